#pragma once
// A registry export (VMUX text files) of a large state: 30,000 establishments and about 300,000
// lines, shaped like the real files: most units attend the public system, some are only
// qualified and some are dropped; units with one to four occupations of one to three
// professionals each; services some of which a contracted provider (another establishment)
// provides; habilitations for one unit in five; every municipality of the country.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace pqx::bench
{

struct RegistrySize {
    int units = 30000;
    int municipalities = 5570;
    int profterc = 5000;
};

// Writes lines into a file in large blocks; a text is put at its 1-based position.
class LineFile
{
public:
    explicit LineFile(const QString &path) : m_file(path) { m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    ~LineFile()
    {
        m_file.write(m_buf);
        m_file.close();
    }
    LineFile &put(int pos, const QByteArray &text)
    {
        if (m_line.size() < pos - 1 + text.size())
            m_line.append(QByteArray(pos - 1 + text.size() - m_line.size(), ' '));
        m_line.replace(pos - 1, text.size(), text);
        return *this;
    }
    // Ends the line, padded to its layout's width.
    void end(int width)
    {
        if (m_line.size() < width) m_line.append(QByteArray(width - m_line.size(), ' '));
        m_buf += m_line;
        m_buf += "\r\n";
        m_line.clear();
        ++m_lines;
        if (m_buf.size() > (1 << 20)) {
            m_file.write(m_buf);
            m_buf.clear();
        }
    }
    qint64 lines() const { return m_lines; }

private:
    QFile m_file;
    QByteArray m_buf, m_line;
    qint64 m_lines = 0;
};

inline QByteArray digits(qint64 v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }
inline QByteArray unitId(int i) { return "3550308" + digits(i, 24); }
inline QByteArray estabCode(int i) { return digits(2000000 + i, 7); }

// Occupations, services and classifications the generator draws from.
inline QByteArray cbo(int k)
{
    static const char *const list[] = {"225125", "225142", "225170", "223505", "223208", "322205", "322245", "515105",
                                       "251510", "223605", "223710", "223810", "225103", "225112", "225120", "225124",
                                       "225130", "225133", "225135", "225139", "225148", "225150", "225151", "225155",
                                       "225160", "225165", "225180", "225185", "225195", "225203", "225210", "225215",
                                       "225225", "225230", "225235", "225240", "225250", "225255", "225260", "225265"};
    return list[k % 40];
}
inline QByteArray service(int k) { return digits(100 + (k % 30) * 3, 3); }
inline QByteArray classification(int k) { return digits(1 + k % 5, 3); }

// Lines written per file (the ones the import counts, headings included).
inline qint64 writeRegistry(const QString &folder, const QByteArray &cmp, const RegistrySize &n = {})
{
    const QDir d(folder);
    qint64 total = 0;
    {
        LineFile f(d.filePath(QStringLiteral("CVMUX000.txt")));
        f.put(1, cmp + "2240").end(10);
    }
    // A unit in ten does not attend the public system; half of those are qualified.
    auto attends = [](int i) { return i % 10 != 9; };
    {
        LineFile f(d.filePath(QStringLiteral("lvmux004.txt")));
        f.put(1, "CABECALHO").end(235);
        for (int i = 0; i < n.units; ++i) {
            f.put(1, unitId(i)).put(32, estabCode(i)).put(53, i % 7 ? "J" : "F");
            f.put(54, "HOSPITAL MUNICIPAL DE SAUDE " + digits(i, 6)).put(114, "UNIDADE " + digits(i, 6));
            f.put(185, digits(46000000000000LL + i, 14)).put(203, "35" + digits(i % 645, 4) + "0");
            f.end(235);
        }
        total += f.lines();
    }
    {
        LineFile f(d.filePath(QStringLiteral("lvmux006.txt")));
        f.put(1, "CABECALHO").end(59);
        for (int i = 0; i < n.units; ++i) {
            f.put(1, unitId(i)).put(32, "01").put(34, "02").end(59);
            f.put(1, unitId(i)).put(32, attends(i) ? digits(2 + i % 6, 2) : QByteArray("08")).put(34, "01").end(59);
        }
        total += f.lines();
    }
    {
        LineFile f(d.filePath(QStringLiteral("nvmux073.txt")));
        for (int i = 9; i < n.units; i += 10)
            f.put(1, unitId(i)).put(33, i % 20 == 9 ? "1" : "0").end(40);
    }
    {
        // Unit i: 1 + i % 4 occupations of 1 + (i + j) % 3 professionals each.
        LineFile f(d.filePath(QStringLiteral("lvmux021.txt")));
        f.put(1, "CABECALHO").end(115);
        qint64 prof = 0;
        for (int i = 0; i < n.units; ++i)
            for (int j = 0; j <= i % 4; ++j)
                for (int k = 0; k <= (i + j) % 3; ++k) {
                    f.put(1, unitId(i)).put(32, digits(700000000000000LL + ++prof, 16)).put(48, cbo(i + j * 7));
                    f.put(61, k % 2 ? " 10" : "  0").put(64, (i + k) % 3 ? " 20" : " 40").end(115);
                }
        total += f.lines();
    }
    {
        // Unit i: 1 + i % 2 services; one in eight provided by a contracted provider (the next
        // establishment); one in ten not for the public system.
        LineFile f(d.filePath(QStringLiteral("lvmux032.txt")));
        f.put(1, "CABECALHO").end(80);
        qint64 s = 0;
        for (int i = 0; i < n.units; ++i)
            for (int j = 0; j <= i % 2; ++j, ++s) {
                f.put(1, unitId(i)).put(32, service(i + j * 11)).put(39, s % 10 == 3 ? "0" : "1");
                f.put(64, classification(i + j));
                if (s % 8 == 5) f.put(67, estabCode((i + 1) % n.units));
                f.end(80);
            }
        total += f.lines();
    }
    {
        // Every service and classification with twenty occupations.
        LineFile f(d.filePath(QStringLiteral("nvmux041.txt")));
        f.put(1, "CABECALHO").end(18);
        for (int s = 0; s < 30; ++s)
            for (int c = 0; c < 5; ++c)
                for (int q = 0; q < 20; ++q)
                    f.put(1, service(s) + classification(c) + digits(q + 1, 6) + cbo(s + c + q)).end(18);
        total += f.lines();
    }
    {
        LineFile f(d.filePath(QStringLiteral("lvmux045.txt")));
        f.put(1, "CABECALHO").end(53);
        for (int i = 0; i < n.units; i += 5)
            f.put(1, unitId(i)).put(32, digits(100 + i % 50, 4)).put(36, "201501").put(42, "209912").end(53);
        total += f.lines();
    }
    {
        static const char *const ufs[] = {"11", "12", "13", "14", "15", "16", "17", "21", "22",
                                          "23", "24", "25", "26", "27", "28", "29", "31", "32",
                                          "33", "35", "41", "42", "43", "50", "51", "52", "53"};
        LineFile f(d.filePath(QStringLiteral("nvmux005.txt")));
        f.put(1, "CABECALHO").end(99);
        for (int m = 0; m < n.municipalities; ++m) {
            f.put(1, QByteArray(ufs[m % 27]) + digits(m / 27, 4)).put(7, "MUNICIPIO " + digits(m, 5));
            f.put(67, "SP").put(70, m % 3 ? "SNSNSS" : "NNNNNN").put(76, "012006122099012007122099").end(99);
        }
        total += f.lines();
    }
    {
        // Professionals of the contracted providers; a line in ten is outside the competence.
        LineFile f(d.filePath(QStringLiteral("PROFTERC.TXT")));
        f.put(1, "CABECALHO").end(51);
        for (int k = 0; k < n.profterc; ++k) {
            const int i = (k * 7) % n.units;
            f.put(1, estabCode(i)).put(8, digits(800000000000000LL + k, 15)).put(23, cbo(k)).put(29, "1");
            f.put(30, "000").put(33, k % 4 ? "020" : "000").put(36, "20200101");
            f.put(44, k % 10 == 7 ? QByteArray("20201231") : QByteArray("20991231")).end(51);
        }
        total += f.lines();
    }
    return total;
}

} // namespace pqx::bench
