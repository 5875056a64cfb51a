#include "db/core/ExternalLoad.h"
#include "base/OutputFile.h"
#include "db/core/Database.h"
#include "db/core/DbError.h"
#include "db/core/EmbeddedEngine.h"
#include "db/core/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace pqx
{

namespace
{

std::atomic<int> g_minimumRows{1000};

const QLatin1String kPrefix("PQXZEL_CARGA_");

// Widths of a number written as text: the shortest text that reads back as the same double, and
// an integer with its sign and decimal point.
unsigned textWidth(const ColumnType &t)
{
    if (t.isText()) return t.length;
    switch (t.type) {
    case SQL_SHORT:
        return 8;
    case SQL_LONG:
        return 13;
    case SQL_INT64:
        return 22;
    default:
        return 24;
    }
}

QByteArray numberText(const ColumnType &t, double v)
{
    char buf[40];
    if (t.type == SQL_DOUBLE || t.type == SQL_FLOAT || t.type == SQL_D_FLOAT) {
        if (v == 0) v = 0; // one zero, as the row statement stores it
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        return QByteArray(buf, qsizetype(r.ptr - buf));
    }
    // The same rounding and width as the row statement's message.
    double scaled = v;
    for (int s = t.scale; s < 0; ++s)
        scaled *= 10;
    qint64 n = qint64(std::llround(scaled));
    if (t.type == SQL_SHORT)
        n = qint16(n);
    else if (t.type == SQL_LONG)
        n = qint32(n);
    QByteArray digits = QByteArray::number(n < 0 ? -(n + 1) + 1ULL : quint64(n));
    if (t.scale < 0) {
        const int d = -t.scale;
        if (digits.size() <= d) digits = QByteArray(d + 1 - digits.size(), '0') + digits;
        digits.insert(digits.size() - d, '.');
    }
    return n < 0 ? '-' + digits : digits;
}

// The external table's columns: per column a null flag and the value as text.
QStringList definitions(const std::vector<ColumnType> &types)
{
    QStringList defs;
    for (size_t i = 0; i < types.size(); ++i)
        defs << QStringLiteral("N%1 CHAR(1) CHARACTER SET NONE").arg(i)
             << QStringLiteral("V%1 CHAR(%2) CHARACTER SET NONE").arg(i).arg(textWidth(types[i]));
    return defs;
}

QString quoted(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Probed once per database and folder for the process: "" when the engine reads the folder's
// files, otherwise why not.
QMutex g_probedMutex;
QHash<QString, QString> g_probed;

// A temporary file in the load folder, named as the program's other temporaries so that one left
// by a killed run is removed with them.
std::unique_ptr<OutputFile> newFile(const QString &folder, bool server)
{
    auto f = std::make_unique<OutputFile>(QDir(folder).filePath(QStringLiteral("carga")),
                                          server ? OutputFile::Readers::Everyone : OutputFile::Readers::OwnerOnly);
    f->create();
    return f;
}

// Inserts through the external file when the load is active and the table has enough rows,
// otherwise through the row statement.
class Inserter final : public RowInserter
{
public:
    Inserter(ExternalLoad *load, Transaction &tr, const QString &table, const QStringList &columns,
             std::vector<ColumnType> types, std::vector<bool> cut, bool skipDuplicates, int blockRows)
        : m_load(load && load->active() ? load : nullptr), m_tr(tr), m_table(table), m_columns(columns),
          m_types(std::move(types)), m_cut(std::move(cut)), m_skipDuplicates(skipDuplicates), m_blockRows(blockRows)
    {
        m_cut.resize(m_types.size(), false);
        m_nullSeen.assign(m_types.size(), false);
        ownLayout();
    }

    void add(const Cell *cells) override
    {
        if (!m_load) return writer().add(cells);
        if (!m_file) {
            if (m_held.size() < size_t(ExternalLoad::minimumRows())) {
                // Checked now, as the row statement would: a bad value stops the import here.
                encode(cells);
                m_held.emplace_back(cells, cells + m_types.size());
                return;
            }
            if (auto p = m_load->takePrepared(m_table); p && usePrepared(*p)) {
                m_file = std::move(p->file);
                m_external = p->name;
            } else {
                ownLayout();
                m_external.clear();
                m_file = newFile(m_load->folder(), !serverOf(m_tr.database().name()).isEmpty());
            }
            for (const Row &r : m_held)
                write(r.data());
            m_held.clear();
        }
        write(cells);
    }

    void flush() override
    {
        if (m_file) {
            load();
        } else if (!m_held.empty()) {
            for (const Row &r : m_held)
                writer().add(r);
            m_held.clear();
        }
        if (m_writer) m_writer->flush();
    }

    qint64 rows() const override { return m_loaded + (m_writer ? m_writer->rows() : 0); }

private:
    BulkWriter &writer()
    {
        if (!m_writer) {
            m_writer = std::make_unique<BulkWriter>(m_tr, insertSql(m_table, m_columns), m_types, m_cut);
            m_writer->setSkipDuplicates(m_skipDuplicates);
            if (m_blockRows > 0) m_writer->setBlockRows(m_blockRows);
        }
        return *m_writer;
    }

    // A record of our columns only, in their order.
    void ownLayout()
    {
        m_offset.clear();
        m_slot.clear();
        m_width = 0;
        for (size_t i = 0; i < m_types.size(); ++i) {
            m_offset.push_back(m_width);
            m_slot.push_back(int(i));
            m_width += 1 + int(textWidth(m_types[i]));
        }
    }

    // The prepared table's record, every column of the table, when it has each of ours with the
    // same type; the columns this load leaves out stay blank and are not read.
    bool usePrepared(const ExternalLoad::Prepared &p)
    {
        std::vector<int> offset, slot;
        for (size_t i = 0; i < m_types.size(); ++i) {
            const qsizetype k = p.columns.indexOf(m_columns[qsizetype(i)].toUpper());
            if (k < 0 || textWidth(p.types[size_t(k)]) != textWidth(m_types[i])) return false;
            int at = 0;
            for (qsizetype j = 0; j < k; ++j)
                at += 1 + int(textWidth(p.types[size_t(j)]));
            offset.push_back(at);
            slot.push_back(int(k));
        }
        int width = 0;
        for (const ColumnType &t : p.types)
            width += 1 + int(textWidth(t));
        m_offset = std::move(offset);
        m_slot = std::move(slot);
        m_width = width;
        return true;
    }

    // One record: per column a null flag ('0' null, '1' a value) and the value, blank-padded.
    const char *encode(const Cell *cells)
    {
        m_record.assign(size_t(m_width), ' ');
        for (size_t i = 0; i < m_types.size(); ++i) {
            char *o = m_record.data() + m_offset[i];
            const ColumnType &t = m_types[i];
            const Cell &c = cells[i];
            const unsigned w = textWidth(t);
            if (c.kind == Cell::Null) {
                *o = '0';
                m_nullSeen[i] = true;
            } else {
                *o = '1';
                const QByteArray v =
                    t.isText() ? cellText(t, c, m_cut[i])
                               : numberText(t, c.kind == Cell::Number ? c.number : c.text.trimmed().toDouble());
                std::memcpy(o + 1, v.constData(), size_t(std::min<qsizetype>(v.size(), w)));
            }
        }
        return m_record.data();
    }

    void write(const Cell *cells)
    {
        m_buffer.append(encode(cells), m_width);
        ++m_pending;
        if (m_buffer.size() >= (1 << 20)) {
            m_file->put(m_buffer);
            m_buffer.clear();
        }
    }

    void load()
    {
        if (!m_buffer.isEmpty()) m_file->put(m_buffer);
        m_buffer.clear();
        const QString path = m_file->handOver(OutputFile::Sync::No);
        QStringList exprs;
        for (size_t i = 0; i < m_types.size(); ++i) {
            const ColumnType &t = m_types[i];
            const QString v = QStringLiteral("V%1").arg(m_slot[i]);
            // A VARCHAR gets its text without the padding, as the row statement writes it.
            QString e = t.type == SQL_TEXT      ? v
                        : t.type == SQL_VARYING ? QStringLiteral("TRIM(TRAILING FROM %1)").arg(v)
                                                : QStringLiteral("CAST(%1 AS %2)").arg(v, t.sqlType());
            if (m_nullSeen[i]) e = QStringLiteral("CASE WHEN N%1 = '1' THEN %2 END").arg(m_slot[i]).arg(e);
            exprs << e;
        }
        const QString external = m_external.isEmpty() ? m_load->declare(path, definitions(m_types)) : m_external;
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(m_table, m_columns.join(QStringLiteral(", ")), exprs.join(QStringLiteral(", ")), external);
        try {
            execSql(m_tr, sql);
            m_loaded += m_pending;
        } catch (const DbError &e) {
            // The failed statement is undone as a whole; a repeated key then goes row by row, the
            // first row standing, as the row statement does.
            if (!m_skipDuplicates || !isDuplicateKey(e)) throw;
            replay(path);
        }
        m_pending = 0;
        m_nullSeen.assign(m_types.size(), false);
        m_file.reset(); // the rows are in the table: the file goes
    }

    void replay(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Arquivo de carga ") + path + QStringLiteral(" ilegível"));
        Row r(m_types.size());
        QByteArray rec;
        while ((rec = f.read(m_width)).size() == m_width) {
            for (size_t i = 0; i < m_types.size(); ++i) {
                const char *p = rec.constData() + m_offset[i];
                const ColumnType &t = m_types[i];
                const unsigned w = textWidth(t);
                if (*p == '0')
                    r[i].setNull();
                else if (t.isText())
                    r[i].setText(p + 1, w);
                else
                    r[i].setNumber(QByteArray(p + 1, w).trimmed().toDouble());
            }
            writer().add(r);
        }
        writer().flush();
    }

    ExternalLoad *m_load;
    Transaction &m_tr;
    QString m_table;
    QStringList m_columns;
    std::vector<ColumnType> m_types;
    std::vector<bool> m_cut;
    bool m_skipDuplicates;
    int m_blockRows;
    int m_width = 0;           // bytes of a record
    std::vector<int> m_offset; // per column, where its null flag lies in a record
    std::vector<int> m_slot;   // per column, its number in the external table (N<slot>, V<slot>)
    std::vector<bool> m_nullSeen;
    std::vector<Row> m_held;
    std::unique_ptr<OutputFile> m_file;
    QString m_external; // the table prepared over m_file, if any
    std::string m_record;
    QByteArray m_buffer;
    qint64 m_pending = 0, m_loaded = 0;
    std::unique_ptr<BulkWriter> m_writer;
};

} // namespace

void ExternalLoad::setMinimumRows(int rows) { g_minimumRows = std::max(0, rows); }
int ExternalLoad::minimumRows() { return g_minimumRows; }

QString Pasta_Carga(const QString &databaseName, QString *why)
{
    QString reason, folder;
    if (serverOf(databaseName).isEmpty()) {
        folder = Pasta_Carga_Embutida();
        if (folder.isEmpty()) reason = QStringLiteral("o motor embutido não usa a configuração do programa");
    } else {
        folder = qEnvironmentVariable("PQXZEL_CARGA_SERVIDOR");
        if (folder.isEmpty())
            reason = QStringLiteral("o servidor não tem pasta de carga (PQXZEL_CARGA_SERVIDOR)");
        else if (!QDir::isAbsolutePath(folder) || folder.contains(QLatin1Char('\'')) ||
                 folder.contains(QLatin1Char(';')) || !QFileInfo(folder).isDir())
            reason = QStringLiteral("a pasta de carga do servidor não serve: ") + folder;
        if (!reason.isEmpty()) folder.clear();
    }
    if (why) *why = reason;
    return folder;
}

ExternalLoad::ExternalLoad(Database &db) : m_db(db)
{
    if (qEnvironmentVariable("PQXZEL_CARGA_EXTERNA") == QLatin1String("0")) {
        m_road = QStringLiteral("Carga linha a linha: a carga pelo banco foi desligada (PQXZEL_CARGA_EXTERNA=0).");
        return;
    }
    QString why;
    m_folder = Pasta_Carga(db.name(), &why);
    if (m_folder.isEmpty()) {
        m_road = QStringLiteral("Carga linha a linha: ") + why + QLatin1Char('.');
        return;
    }
    const QString key = db.name() + QLatin1Char('\n') + m_folder;
    QString refused;
    {
        QMutexLocker lock(&g_probedMutex);
        const auto it = g_probed.constFind(key);
        if (it != g_probed.cend()) {
            refused = *it;
        } else {
            // A tiny table declared and read back: a server's configuration cannot be read from here.
            try {
                const bool server = !serverOf(db.name()).isEmpty();
                QString name;
                {
                    auto f = newFile(m_folder, server);
                    f->put("1abc");
                    name = declare(f->handOver(), {QStringLiteral("N0 CHAR(1) CHARACTER SET NONE"),
                                                   QStringLiteral("V0 CHAR(3) CHARACTER SET NONE")});
                    Transaction t(db, Transaction::Acesso::Leitura);
                    Query q(t, QStringLiteral("SELECT V0 FROM ") + name);
                    q.open();
                    if (!q.next() || q.str(0) != QLatin1String("abc"))
                        refused = QStringLiteral("o arquivo lido não confere");
                    q.close();
                    t.commit();
                }
            } catch (const DbError &e) {
                refused = e.message();
            } catch (const OutputError &e) {
                refused = e.message();
            }
            dropDeclared();
            g_probed.insert(key, refused);
        }
    }
    if (!refused.isEmpty()) {
        m_road = QStringLiteral("Carga linha a linha: o banco recusou o arquivo externo (") + refused.simplified() +
                 QStringLiteral(").");
        m_folder.clear();
        return;
    }
    m_active = true;
    m_road =
        QStringLiteral("Carga pelo banco, de arquivos em ") + QDir::toNativeSeparators(m_folder) + QLatin1Char('.');
    removeLeftovers();
}

ExternalLoad::~ExternalLoad() { dropDeclared(); }

QString ExternalLoad::newName() const
{
    return kPrefix + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFULL, 16)
                         .toUpper()
                         .rightJustified(10, QLatin1Char('0'));
}

void ExternalLoad::prepare(const QStringList &tables)
{
    if (!m_active) return;
    const bool server = !serverOf(m_db.name()).isEmpty();
    std::vector<std::unique_ptr<Prepared>> made;
    try {
        Transaction t(m_db);
        for (const QString &table : tables) {
            auto p = std::make_unique<Prepared>();
            p->table = table.toUpper();
            {
                Query q(t, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                          "ORDER BY RDB$FIELD_POSITION"));
                q.bind(QStringLiteral("T"), p->table);
                q.open();
                while (q.next())
                    p->columns << q.str(0).trimmed();
                q.close();
            }
            if (p->columns.isEmpty()) continue; // not in this database yet
            p->types = columnTypes(t, p->table, p->columns);
            p->file = newFile(m_folder, server);
            p->name = newName();
            execSql(t, QStringLiteral("CREATE TABLE ") + p->name + QStringLiteral(" EXTERNAL FILE ") +
                           quoted(p->file->temporaryPath()) + QStringLiteral(" (") +
                           definitions(p->types).join(QStringLiteral(", ")) + QLatin1Char(')'));
            made.push_back(std::move(p));
        }
        t.commit();
    } catch (const DbError &) {
        return; // each load declares its own
    } catch (const OutputError &) {
        return;
    }
    for (auto &p : made) {
        m_declared << p->name;
        m_prepared.push_back(std::move(p));
    }
}

std::unique_ptr<ExternalLoad::Prepared> ExternalLoad::takePrepared(const QString &table)
{
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if ((*it)->table.compare(table, Qt::CaseInsensitive) != 0) continue;
        std::unique_ptr<Prepared> p = std::move(*it);
        m_prepared.erase(it);
        return p;
    }
    return nullptr;
}

QString ExternalLoad::declare(const QString &file, const QStringList &columnDefinitions)
{
    const QString name = newName();
    Transaction t(m_db);
    execSql(t, QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" EXTERNAL FILE ") + quoted(file) +
                   QStringLiteral(" (") + columnDefinitions.join(QStringLiteral(", ")) + QLatin1Char(')'));
    t.commit();
    m_declared << name;
    return name;
}

void ExternalLoad::dropDeclared()
{
    // What cannot be dropped now (the connection gone) is dropped by a later run.
    for (const QString &name : std::as_const(m_declared)) {
        try {
            Transaction t(m_db);
            execSql(t, QStringLiteral("DROP TABLE ") + name);
            t.commit();
        } catch (...) { // a cancel too: this runs from the destructor
        }
    }
    m_declared.clear();
}

void ExternalLoad::removeLeftovers()
{
    // Files first: only when no run of the program is writing in the folder. A declaration whose
    // file is gone is then a killed run's.
    OutputFile::removeStale(m_folder);
    try {
        QStringList stale;
        {
            Transaction t(m_db, Transaction::Acesso::Leitura);
            Query q(t, QStringLiteral("SELECT RDB$RELATION_NAME, RDB$EXTERNAL_FILE FROM RDB$RELATIONS "
                                      "WHERE RDB$RELATION_NAME STARTING WITH :P AND RDB$EXTERNAL_FILE IS NOT NULL"));
            q.bind(QStringLiteral("P"), QString(kPrefix));
            q.open();
            while (q.next())
                if (!QFileInfo::exists(q.str(1).trimmed())) stale << q.str(0).trimmed();
            q.close();
            t.commit();
        }
        m_declared = stale;
        dropDeclared();
    } catch (const DbError &) {
    }
}

std::unique_ptr<RowInserter> ExternalLoad::inserter(ExternalLoad *load, Transaction &tr, const QString &table,
                                                    const QStringList &columns, std::vector<ColumnType> types,
                                                    std::vector<bool> cut, bool skipDuplicates, int blockRows)
{
    return std::make_unique<Inserter>(load, tr, table, columns, std::move(types), std::move(cut), skipDuplicates,
                                      blockRows);
}

} // namespace pqx
