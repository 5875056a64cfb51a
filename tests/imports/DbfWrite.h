#pragma once
// Writes small dBASE III tables for tests and benchmarks: character fields, which is how the kit
// stores its codes, texts and amounts, and numeric fields where a layout declares them.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace pqx::test
{

struct DbfLayout {
    std::vector<std::pair<QString, int>> fields; // name, width
    QHash<QString, int> numeric = {};            // numeric fields (type N) and their decimals
};

class DbfWriter
{
public:
    DbfWriter(const QString &path, const DbfLayout &layout) : m_file(path), m_layout(layout)
    {
        m_recLen = 1;
        for (const auto &f : layout.fields)
            m_recLen += f.second;
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        writeHeader();
    }
    ~DbfWriter() { finish(); }
    // Values in field order, as Windows-1252 bytes; shorter values are padded with blanks.
    void add(const std::vector<QByteArray> &values, bool deleted = false)
    {
        QByteArray rec(m_recLen, ' ');
        rec[0] = deleted ? '*' : ' ';
        int off = 1;
        for (size_t i = 0; i < m_layout.fields.size(); ++i) {
            const int w = m_layout.fields[i].second;
            // Numbers stand to the right of their field, as dBASE writes them.
            const int at = m_layout.numeric.contains(m_layout.fields[i].first) && i < values.size()
                               ? std::max<int>(0, w - int(values[i].size()))
                               : 0;
            if (i < values.size())
                rec.replace(off + at, std::min<int>(w - at, int(values[i].size())), values[i].left(w - at));
            off += w;
        }
        m_buf += rec;
        ++m_count;
        if (m_buf.size() > (1 << 20)) flush();
    }
    void add(const QStringList &values, bool deleted = false)
    {
        std::vector<QByteArray> v;
        for (const QString &s : values)
            v.push_back(s.toLatin1());
        add(v, deleted);
    }
    void finish()
    {
        if (!m_file.isOpen()) return;
        flush();
        m_file.write("\x1A", 1);
        m_file.seek(4);
        const quint32 n = m_count;
        const char c[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char((n >> 24) & 0xff)};
        m_file.write(c, 4);
        m_file.close();
    }

private:
    void flush()
    {
        m_file.write(m_buf);
        m_buf.clear();
    }
    void writeHeader()
    {
        const int hl = 32 + 32 * int(m_layout.fields.size()) + 1;
        QByteArray h(32, '\0');
        h[0] = 0x03;
        h[1] = char(125);
        h[2] = 1;
        h[3] = 15;
        h[8] = char(hl & 0xff);
        h[9] = char(hl >> 8);
        h[10] = char(m_recLen & 0xff);
        h[11] = char(m_recLen >> 8);
        for (const auto &f : m_layout.fields) {
            QByteArray d(32, '\0');
            const QByteArray name = f.first.toLatin1().left(10);
            d.replace(0, name.size(), name);
            const auto n = m_layout.numeric.constFind(f.first);
            d[11] = n == m_layout.numeric.cend() ? 'C' : 'N';
            d[16] = char(f.second);
            d[17] = n == m_layout.numeric.cend() ? char(0) : char(*n);
            h += d;
        }
        h += '\r';
        m_file.write(h);
    }
    QFile m_file;
    DbfLayout m_layout;
    int m_recLen;
    quint32 m_count = 0;
    QByteArray m_buf;
};

} // namespace pqx::test
