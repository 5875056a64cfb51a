/*
 * Moves many rows between memory and the engine without a QVariant per value. columnTypes asks the
 * engine for a table's column types, and BulkWriter uses them to prepare an EXECUTE BLOCK that
 * repeats one row's statement. Each add copies a row's cells into the block's input message at the
 * row's slot, and a full block executes at once. A partial block, or a block refused for a
 * duplicate key when duplicates are allowed, goes row by row through the single-row statement.
 * readEncoded goes the other way and turns fetched rows into the fixed-width records of
 * encodeCells, so a row from a file and a row from the database compare byte for byte.
 */
#include "db/core/BulkWriter.h"
#include "base/Encoding.h"
#include "db/core/Database.h"
#include "db/core/FbStatus.h"
#include "db/core/ObservaSql.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"

#include <cstring>
#include <ibase.h>

using namespace Firebird;

namespace pqx
{
// Matches by either engine error code, or by the engine's message text when the error carries
// neither code.
bool isDuplicateKey(const DbError &e)
{
    return e.code() == isc_unique_key_violation || e.code() == isc_no_dup ||
           e.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"));
}

// A text longer than the column is cut to its length in bytes or refused, as cut says. For
// example, "ABCDEFGH" in a CHAR(6) becomes "ABCDEF" when cut is true.
QByteArray cellText(const ColumnType &t, const Cell &c, bool cut)
{
    // A number becomes text with up to 15 significant digits, so 1234.5 gives "1234.5". A null
    // cell gives an empty text.
    QByteArray v = c.kind == Cell::Text ? c.text : QByteArray::number(c.number, 'g', 15);
    if (unsigned(v.size()) > t.length) {
        if (!cut)
            throw ImportError(QStringLiteral("Valor \"") + fromAnsi(v) + QStringLiteral("\" maior que o campo ") +
                              t.name + QStringLiteral(" (%1 caracteres)").arg(t.length));
        v.truncate(t.length);
    }
    return v;
}

namespace
{

// Bytes a value takes in a message and in an encoded record: the declared length for text, 2 for
// SMALLINT, 4 for INTEGER, and 8 for every other type.
unsigned dataWidth(const ColumnType &c)
{
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return c.length;
    case SQL_SHORT:
        return 2;
    case SQL_LONG:
        return 4;
    default:
        return 8;
    }
}
} // namespace

bool ColumnType::isText() const { return type == SQL_TEXT || type == SQL_VARYING; }

// The engine reports scale as zero or negative, so it is negated for the declaration. The
// precision follows the storage size: an SQL_LONG with scale -2 gives "NUMERIC(9,2)".
QString ColumnType::sqlType() const
{
    switch (type) {
    case SQL_TEXT:
        return QStringLiteral("CHAR(%1)").arg(length);
    case SQL_VARYING:
        return QStringLiteral("VARCHAR(%1)").arg(length);
    case SQL_SHORT:
        return scale ? QStringLiteral("NUMERIC(4,%1)").arg(-scale) : QStringLiteral("SMALLINT");
    case SQL_LONG:
        return scale ? QStringLiteral("NUMERIC(9,%1)").arg(-scale) : QStringLiteral("INTEGER");
    case SQL_INT64:
        return scale ? QStringLiteral("NUMERIC(18,%1)").arg(-scale) : QStringLiteral("BIGINT");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    default:
        return QStringLiteral("DOUBLE PRECISION");
    }
}

// One leading byte for the null flag, then the value. A CHAR(6) takes 7 bytes and a SMALLINT takes
// 3.
int ColumnType::encodedWidth() const { return 1 + int(dataWidth(*this)); }

int encodedWidth(const std::vector<ColumnType> &types)
{
    int w = 0;
    for (const ColumnType &t : types)
        w += t.encodedWidth();
    return w;
}

// Each column name gets a colon, and the names are joined with ", ". For example, A and B give
// ":A, :B".
QString parameterNames(const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names << QLatin1Char(':') + c;
    return names.join(QStringLiteral(", "));
}

QString insertSql(const QString &table, const QStringList &columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), parameterNames(columns));
}

// Stores the text without its trailing blanks, so "AB  " is kept as "AB".
void Cell::setText(const char *p, qsizetype n)
{
    kind = Text;
    while (n > 0 && p[n - 1] == ' ')
        --n;
    // A cell reused for the next row keeps its buffer when the bytes are unchanged, which avoids
    // one allocation per value.
    if (text.size() == n && std::memcmp(text.constData(), p, size_t(n)) == 0) return;
    text = QByteArray(p, n);
}

std::vector<ColumnType> columnTypes(Transaction &tr, const QString &table, const QStringList &columns)
{
    // A query that returns no rows is enough to prepare the statement and read its output
    // metadata. It fails when the table or a column does not exist.
    const QString text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                         table + QStringLiteral(" WHERE 1 = 0");
    Observa_Sql(text);
    const QByteArray sql = toAnsi(text);
    IAttachment *att = tr.database().attachment();
    ITransaction *tra = tr.handle();
    std::vector<ColumnType> out;
    fb::call([&](ThrowStatusWrapper &st) {
        IStatement *s = att->prepare(&st, tra, 0, sql.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *m = s->getOutputMetadata(&st);
        for (unsigned i = 0; i < m->getCount(&st); ++i) {
            ColumnType c;
            // Names come from the requested column list, upper-cased, not from the engine. The
            // engine's output order matches that list.
            c.name = columns.at(int(i)).trimmed().toUpper();
            // Clearing the low bit drops the engine's nullable flag, so ColumnType::type holds the
            // bare type code.
            c.type = m->getType(&st, i) & ~1u;
            c.length = m->getLength(&st, i);
            c.scale = m->getScale(&st, i);
            out.push_back(c);
        }
        m->release();
        s->free(&st);
    });
    return out;
}

// Each column gets a flag byte (0 for null, 1 otherwise) and dataWidth bytes. A text column is
// padded with blanks and a number column is filled with zeros, so equal rows give equal bytes.
void encodeCells(const std::vector<ColumnType> &types, const Cell *cells, char *out)
{
    for (size_t i = 0; i < types.size(); ++i) {
        const ColumnType &t = types[i];
        const Cell &c = cells[i];
        const unsigned w = dataWidth(t);
        *out = c.kind == Cell::Null ? 0 : 1;
        char *d = out + 1;
        if (t.isText()) {
            std::memset(d, ' ', w);
            if (c.kind == Cell::Text)
                std::memcpy(d, c.text.constData(), std::min<size_t>(w, size_t(c.text.size())));
            else if (c.kind == Cell::Number) {
                const QByteArray s = QByteArray::number(c.number, 'g', 15);
                std::memcpy(d, s.constData(), std::min<size_t>(w, size_t(s.size())));
            }
        } else {
            std::memset(d, 0, w);
            double v = c.kind == Cell::Number ? c.number : c.kind == Cell::Text ? c.text.trimmed().toDouble() : 0;
            // Turns -0.0 into +0.0, because the two are equal but their bytes differ.
            if (v == 0) v = 0; // one zero
            if (t.type == SQL_DOUBLE || t.type == SQL_FLOAT || t.type == SQL_D_FLOAT)
                std::memcpy(d, &v, 8);
            else {
                // A scaled column stores value × 10^-scale as an integer. For example, 3.14159 in
                // a NUMERIC with scale -2 gives 314.159, which is stored as 314.
                double scaled = v;
                for (int s = t.scale; s < 0; ++s)
                    scaled *= 10;
                const qint64 n = qint64(std::llround(scaled));
                if (w == 2) {
                    const qint16 x = qint16(n);
                    std::memcpy(d, &x, 2);
                } else if (w == 4) {
                    const qint32 x = qint32(n);
                    std::memcpy(d, &x, 4);
                } else
                    std::memcpy(d, &n, 8);
            }
        }
        out += 1 + w;
    }
}

struct BulkWriter::Stmt {
    IStatement *stmt = nullptr;
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buf;
    std::vector<unsigned> offset, nullOffset; // per parameter
    int rows = 0;
};

// The parameter count must match the number of types. parsed.sql holds the statement with one "?"
// per value, and statementFor rewrites each "?" per row.
BulkWriter::BulkWriter(Transaction &tr, const QString &rowSql, std::vector<ColumnType> types, std::vector<bool> cut)
    : m_tr(tr), m_types(std::move(types)), m_cut(std::move(cut))
{
    const ParsedSql parsed = parseNamedParameters(rowSql);
    if (parsed.names.size() != qsizetype(m_types.size()))
        throw DbError(QStringLiteral("Comando com %1 parâmetros para %2 valores: %3")
                          .arg(parsed.names.size())
                          .arg(m_types.size())
                          .arg(rowSql));
    m_rowSql = parsed.sql;
    // A short cut list means that the remaining columns are refused, not cut.
    m_cut.resize(m_types.size(), false);
    // Rows per block: bounded by the engine's limits on a statement's text and message.
    int rowBytes = 0;
    // Counts 4 extra bytes per value on top of its width as a margin in the message-size limit.
    for (const ColumnType &t : m_types)
        rowBytes += int(dataWidth(t)) + 4;
    // Example: a CHAR(10) and an INTEGER give rowBytes 22, so 48000/22 = 2181. A 60-character row
    // statement gives 30000/100 = 300, and two columns give 1000/2 = 500. The block then holds
    // min(200, 2181, 300, 500) = 200 rows.
    m_blockRows = std::max(1, std::min({200, 48000 / std::max(1, rowBytes), 30000 / int(m_rowSql.size() + 40),
                                        1000 / std::max<int>(1, int(m_types.size()))}));
}

BulkWriter::~BulkWriter()
{
    // Each Stmt owns its statement and its metadata, and releases them here.
    for (auto &s : m_stmts) {
        if (s->meta) s->meta->release();
        if (s->stmt) {
            // Also while a stop signal unwinds the work: nothing may leave a destructor.
            try {
                fb::call([&](ThrowStatusWrapper &st) { s->stmt->free(&st); });
            } catch (...) {
                // If free fails, release still drops the handle.
                s->stmt->release();
            }
        }
    }
}

// Statements are cached by row count. In practice only two are kept: the full block and the single
// row.
BulkWriter::Stmt &BulkWriter::statementFor(int rows)
{
    for (auto &s : m_stmts)
        if (s->rows == rows) return *s;
    auto s = std::make_unique<Stmt>();
    s->rows = rows;
    QString sql;
    const int n = int(m_types.size());
    // A simple single-row statement runs as it stands. Every other case is wrapped in an EXECUTE
    // BLOCK that declares one typed parameter per value.
    if (rows == 1 && !m_compoundRow) {
        sql = m_rowSql;
    } else {
        QStringList decl;
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < n; ++i)
                decl << QStringLiteral("P%1 %2 = ?").arg(r * n + i).arg(m_types[size_t(i)].sqlType());
        sql = QStringLiteral("EXECUTE BLOCK (") + decl.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN\n");
        for (int r = 0; r < rows; ++r) {
            QString line;
            int k = 0;
            // Each "?" in row r becomes :P(r·n+k). With two columns, the second row's markers
            // become :P2 and :P3.
            for (QChar c : m_rowSql) {
                if (c == QLatin1Char('?'))
                    line += QStringLiteral(":P%1").arg(r * n + k++);
                else
                    line += c;
            }
            sql += line + QStringLiteral(";\n");
        }
        sql += QStringLiteral("END");
    }
    Observa_Sql(sql);
    const QByteArray text = toAnsi(sql);
    IAttachment *att = m_tr.database().attachment();
    ITransaction *tra = m_tr.handle();
    fb::call([&](ThrowStatusWrapper &st) {
        s->stmt = att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *declared = s->stmt->getInputMetadata(&st);
        IMetadataBuilder *b = declared->getBuilder(&st);
        const unsigned count = declared->getCount(&st);
        // The single-row statement takes the column types too, so that both messages agree.
        for (unsigned i = 0; i < count; ++i) {
            const ColumnType &t = m_types[i % unsigned(n)];
            b->setType(&st, i, t.type | 1u);
            b->setLength(&st, i, dataWidth(t));
            b->setScale(&st, i, t.scale);
            if (t.isText()) b->setCharSet(&st, i, 0);
        }
        s->meta = b->getMetadata(&st);
        b->release();
        declared->release();
        // The buffer is sized once and reused by every execution. The offsets give each
        // parameter's value and null indicator.
        s->buf.assign(s->meta->getMessageLength(&st), 0);
        for (unsigned i = 0; i < count; ++i) {
            s->offset.push_back(s->meta->getOffset(&st, i));
            s->nullOffset.push_back(s->meta->getNullOffset(&st, i));
        }
    });
    m_stmts.push_back(std::move(s));
    return *m_stmts.back();
}

// Writes one row into the message at the given slot. The engine's null indicator is a short, -1
// for null and 0 otherwise, and the value bytes of a null are left as they were.
void BulkWriter::fill(Stmt &s, int slot, const Cell *cells)
{
    const size_t n = m_types.size();
    for (size_t i = 0; i < n; ++i) {
        const ColumnType &t = m_types[i];
        const Cell &c = cells[i];
        const size_t p = size_t(slot) * n + i;
        unsigned char *d = s.buf.data() + s.offset[p];
        short nul = c.kind == Cell::Null ? -1 : 0;
        std::memcpy(s.buf.data() + s.nullOffset[p], &nul, sizeof nul);
        if (nul) continue;
        if (t.isText()) {
            const QByteArray v = cellText(t, c, m_cut[i]);
            // CHAR is blank-padded to the full length. VARCHAR takes a 2-byte length followed by
            // the bytes.
            if (t.type == SQL_TEXT) {
                std::memset(d, ' ', t.length);
                std::memcpy(d, v.constData(), size_t(v.size()));
            } else {
                const unsigned short len = static_cast<unsigned short>(v.size());
                std::memcpy(d, &len, 2);
                std::memcpy(d + 2, v.constData(), len);
            }
        } else {
            // Numbers reuse encodeCells on a single column, then copy the value without the flag
            // byte. The 9-byte tmp fits one flag byte plus at most 8 value bytes.
            Cell num;
            num.setNumber(c.kind == Cell::Number ? c.number : c.text.trimmed().toDouble());
            char tmp[9];
            ColumnType one = t;
            encodeCells({one}, &num, tmp);
            std::memcpy(d, tmp + 1, dataWidth(t));
        }
    }
}

// Retries with half the rows (200, 100, 50 and so on) only when no row is pending yet. Rows
// already filled sit in the current block's buffer, so the block cannot change size under them.
BulkWriter::Stmt &BulkWriter::blockStatement()
{
    for (;;) {
        try {
            return statementFor(m_blockRows);
        } catch (const DbError &e) {
            // A row statement may open several contexts of its tables (an UPDATE two, UPDATE OR
            // INSERT more); a block may hold 256 in all, so the block is made smaller.
            if (m_blockRows == 1 || m_pendingCount > 0 || !e.message().contains(QLatin1String("Too many Contexts")))
                throw;
            m_blockRows = std::max(1, m_blockRows / 2);
        }
    }
}

// The row goes into the next free slot, and the block executes as soon as every slot is filled.
void BulkWriter::add(const Cell *cells)
{
    Stmt &s = blockStatement();
    fill(s, m_pendingCount, cells);
    ++m_pendingCount;
    if (m_pendingCount == m_blockRows) flush();
}

void BulkWriter::flush()
{
    if (m_pendingCount == 0) return;
    const int count = m_pendingCount;
    // Cleared before running, so a failed run leaves no rows counted as pending.
    m_pendingCount = 0;
    // The block statement needs exactly m_blockRows rows. A shorter remainder goes row by row from
    // the same buffer.
    if (count == m_blockRows) {
        run(statementFor(m_blockRows), count);
    } else {
        runOneByOne(count);
    }
}

void BulkWriter::run(Stmt &s, int count)
{
    ITransaction *tra = m_tr.handle();
    try {
        fb::call([&](ThrowStatusWrapper &st) { s.stmt->execute(&st, tra, s.meta, s.buf.data(), nullptr, nullptr); });
        // Rows are counted only after the engine accepts the whole block.
        m_rows += count;
    } catch (const DbError &e) {
        // A failed block is undone as a whole; with duplicates allowed, it goes again row by row.
        if (!m_skipDuplicates || !isDuplicateKey(e) || s.rows == 1) throw;
        runOneByOne(count);
    }
}

void BulkWriter::runOneByOne(int count)
{
    // The rows were filled into the block statement's buffer, so each row is copied from there
    // into the single-row message.
    Stmt &block = statementFor(m_blockRows);
    Stmt &one = statementFor(1);
    const size_t n = m_types.size();
    ITransaction *tra = m_tr.handle();
    for (int r = 0; r < count; ++r) {
        for (size_t i = 0; i < n; ++i) {
            const size_t p = size_t(r) * n + i;
            std::memcpy(one.buf.data() + one.nullOffset[i], block.buf.data() + block.nullOffset[p], sizeof(short));
            const ColumnType &t = m_types[i];
            // Copies the value bytes, plus the 2-byte length prefix for a VARCHAR. The null
            // indicator was copied just before.
            std::memcpy(one.buf.data() + one.offset[i], block.buf.data() + block.offset[p],
                        dataWidth(t) + (t.type == SQL_VARYING ? 2 : 0));
        }
        try {
            fb::call([&](ThrowStatusWrapper &st) {
                one.stmt->execute(&st, tra, one.meta, one.buf.data(), nullptr, nullptr);
            });
            ++m_rows;
        } catch (const DbError &e) {
            if (!m_skipDuplicates || !isDuplicateKey(e)) throw;
            // A duplicate row is counted as skipped. Rows before and after it still go in.
            ++m_skipped;
        }
    }
}

void readEncoded(Transaction &tr, const QString &namedSql, const std::vector<ColumnType> &types,
                 const std::function<void(const char *)> &sink, const QList<QByteArray> &namedParams)
{
    const ParsedSql parsed = parseNamedParameters(namedSql);
    QStringList distinct;
    QList<QByteArray> params; // one per marker
    // Maps each marker to the value of its name's first use. For ":A … :B … :A", the markers take
    // values 0, 1 and 0. A name without a value throws DbError.
    for (const QString &n : parsed.names) {
        if (!distinct.contains(n)) distinct << n;
        const qsizetype k = distinct.indexOf(n);
        if (k >= namedParams.size())
            throw DbError(QStringLiteral("Falta o valor do parâmetro %1: %2").arg(n, namedSql));
        params << namedParams.at(k);
    }
    Observa_Sql(parsed.sql);
    const QByteArray text = toAnsi(parsed.sql);
    IAttachment *att = tr.database().attachment();
    ITransaction *tra = tr.handle();
    // One record buffer is reused for every row, so a record is valid only during its sink call.
    std::vector<char> rec(size_t(encodedWidth(types)) + 1);
    // Released also when a fetch fails midway (a row locked by another user, say).
    struct Handles {
        IStatement *s = nullptr;
        IResultSet *rs = nullptr;
        IMessageMetadata *out = nullptr, *inMeta = nullptr;
        ~Handles()
        {
            if (rs) rs->release();
            if (out) out->release();
            if (inMeta) inMeta->release();
            if (s) s->release();
        }
    } h;
    fb::call([&](ThrowStatusWrapper &st) {
        IStatement *s = h.s = att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        // Parameters as texts.
        IMessageMetadata *&inMeta = h.inMeta;
        std::vector<unsigned char> inBuf;
        if (!params.isEmpty()) {
            IMessageMetadata *declared = s->getInputMetadata(&st);
            IMetadataBuilder *b = declared->getBuilder(&st);
            for (unsigned i = 0; i < unsigned(params.size()); ++i) {
                // Every parameter is sent as a nullable VARCHAR of the value's own length, at
                // least 1 byte, and the engine converts it to the declared type.
                b->setType(&st, i, SQL_VARYING | 1u);
                b->setLength(&st, i, unsigned(std::max<qsizetype>(1, params[int(i)].size())));
                b->setCharSet(&st, i, 0);
                b->setScale(&st, i, 0);
            }
            inMeta = b->getMetadata(&st);
            b->release();
            declared->release();
            inBuf.assign(inMeta->getMessageLength(&st), 0);
            for (unsigned i = 0; i < unsigned(params.size()); ++i) {
                const QByteArray &v = params[int(i)];
                const unsigned short len = static_cast<unsigned short>(v.size());
                std::memcpy(inBuf.data() + inMeta->getOffset(&st, i), &len, 2);
                std::memcpy(inBuf.data() + inMeta->getOffset(&st, i) + 2, v.constData(), len);
                short nul = 0;
                std::memcpy(inBuf.data() + inMeta->getNullOffset(&st, i), &nul, 2);
            }
        }
        IMessageMetadata *out = h.out = s->getOutputMetadata(&st);
        std::vector<unsigned char> buf(out->getMessageLength(&st));
        const unsigned count = out->getCount(&st);
        std::vector<unsigned> off(count), noff(count), typ(count);
        for (unsigned i = 0; i < count; ++i) {
            off[i] = out->getOffset(&st, i);
            noff[i] = out->getNullOffset(&st, i);
            // The engine's own type decides how to read a text value (VARCHAR or CHAR). Its width
            // comes from the caller's types, which must cover every column the SELECT returns.
            typ[i] = out->getType(&st, i) & ~1u;
        }
        IResultSet *rs = h.rs = s->openCursor(&st, tra, inMeta, inMeta ? inBuf.data() : nullptr, out, 0);
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            char *o = rec.data();
            for (unsigned i = 0; i < count; ++i) {
                const ColumnType &t = types[i];
                const unsigned w = dataWidth(t);
                short nul;
                std::memcpy(&nul, buf.data() + noff[i], 2);
                *o = nul ? 0 : 1;
                const unsigned char *d = buf.data() + off[i];
                if (t.isText()) {
                    std::memset(o + 1, ' ', w);
                    if (!nul) {
                        if (typ[i] == SQL_VARYING) {
                            unsigned short len;
                            std::memcpy(&len, d, 2);
                            // A VARCHAR longer than the record's width is cut to that width, and a
                            // shorter one keeps the blank padding.
                            std::memcpy(o + 1, d + 2, std::min<unsigned>(len, w));
                        } else {
                            std::memcpy(o + 1, d, w);
                        }
                    }
                } else {
                    std::memset(o + 1, 0, w);
                    if (!nul) {
                        std::memcpy(o + 1, d, w);
                        // Normalises -0.0 as encodeCells does, so a zero read here matches a zero
                        // encoded from a file.
                        if (w == 8 && (typ[i] == SQL_DOUBLE)) {
                            double v;
                            std::memcpy(&v, d, 8);
                            if (v == 0) {
                                v = 0;
                                std::memcpy(o + 1, &v, 8);
                            }
                        }
                    }
                }
                o += 1 + w;
            }
            sink(rec.data());
        }
        // On success the cursor and statement are closed here and their handles cleared, so
        // Handles releases only the metadata. On an exception, Handles releases everything still
        // held.
        rs->close(&st);
        h.rs = nullptr;
        s->free(&st);
        h.s = nullptr;
    });
}

} // namespace pqx
