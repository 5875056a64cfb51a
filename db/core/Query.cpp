/*
 * Runs SQL through the Firebird interface: the text is rewritten so each :name becomes a ?,
 * prepared once per rewritten text, filled from bound QVariants, then executed or opened as a
 * cursor whose rows are read straight out of a byte buffer. The usual order is setSql or add, then
 * bind, then exec or open, then next, then the readers such as value, str or integer. Query::Impl
 * holds everything the calls share: the cached parse (parsedValid), the prepared statement and its
 * text, the input and output layouts, their buffers and the open cursor. A change to the text
 * marks the parse stale, and the next prepare finds the rewritten text different and prepares
 * again.
 */
#include "db/core/Query.h"
#include "db/core/Database.h"
#include "base/Encoding.h"
#include "db/core/FbStatus.h"
#include "db/core/ObservaSql.h"

#include <QHash>
#include <cstring>
#include <ibase.h>

using namespace Firebird;

namespace pqx
{

// Copies the text one character at a time. Literals, quoted identifiers and comments are copied
// unchanged, so a colon or question mark inside them is never taken as a parameter. Example:
// "WHERE A = :id AND B = ?" becomes "WHERE A = ? AND B = ?" with names {"ID", "1"}.
ParsedSql parseNamedParameters(const QString &sql)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql.at(i);
        // A doubled quote, as in 'it''s', stays inside the literal. An unclosed literal runs to
        // the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // literal or quoted identifier
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.sql += sql.mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype start = i;
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out.sql += sql.mid(start, i - start);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment is copied through to the end of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += sql.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // Names are upper-cased so that bind matches them in any case.
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // A positional ? is named by how many parameters come before it, so the third
            // parameter gets "2".
            out.names << QStringLiteral("%1").arg(out.names.size()); // positional "?" kept positional
            out.sql += c;
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

namespace
{
// The layout of one output column as the prepared statement reports it. The offsets index into
// outBuf, and type has the nullable bit removed.
struct FieldInfo {
    QString name;
    unsigned type = 0, length = 0, offset = 0, nullOffset = 0;
    int scale = 0;
};

// Only these statement types go through a cursor; every other type is executed.
bool isSelectType(unsigned t) { return t == isc_info_sql_stmt_select || t == isc_info_sql_stmt_select_for_upd; }

// Gives 10^n by repeated multiplication, and 1 for any n <= 0. readValue passes -scale, so a scale
// of -2 gives 100.
double pow10(int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}
} // namespace

struct Query::Impl {
    ParsedSql parsed;
    // The rewritten text the statement was prepared from; prepareIfNeeded compares it to decide
    // whether it can reuse the statement.
    QString preparedText;
    bool parsedValid = false;
    QHash<QString, QVariant> params;
    IStatement *stmt = nullptr;
    unsigned stmtType = 0;
    ITransaction *cursorTra = nullptr;
    IResultSet *rs = nullptr;
    IMessageMetadata *outMeta = nullptr;
    std::vector<unsigned char> outBuf;
    std::vector<FieldInfo> fields;
    QHash<QString, int> fieldIndex;
    bool hasRow = false;
    // input message
    IMessageMetadata *inMeta = nullptr;
    std::vector<unsigned char> inBuf;
    // Mirrors the current inMeta, so that buildInput can reuse the layout while each new value
    // still fits it.
    std::vector<std::pair<unsigned, unsigned>> inSig; // type, length of each param
    // One status object for every fetch of the query (a fresh one per row costs as much as the
    // rest of the client side of the fetch).
    IStatus *fetchStatus = nullptr;

    ~Impl()
    {
        if (fetchStatus) fetchStatus->dispose();
    }

    // If closing the cursor fails, the cursor is released instead, so the handle is dropped in
    // either case. hasRow becomes false, which makes the readers throw "Nenhum registro corrente".
    void releaseCursor()
    {
        if (rs) {
            try {
                fb::call([&](ThrowStatusWrapper &st) { rs->close(&st); });
            } catch (...) { // also a cancel raised by a stop signal: this runs in destructors
                rs->release();
            }
            rs = nullptr;
        }
        hasRow = false;
        cursorTra = nullptr;
    }
    // The cursor goes first because it belongs to the statement. Clearing preparedText makes the
    // next prepareIfNeeded prepare again.
    void releaseStatement()
    {
        releaseCursor();
        if (inMeta) {
            inMeta->release();
            inMeta = nullptr;
        }
        inSig.clear();
        if (outMeta) {
            outMeta->release();
            outMeta = nullptr;
        }
        if (stmt) {
            try {
                fb::call([&](ThrowStatusWrapper &st) { stmt->free(&st); });
            } catch (...) { // as above
                stmt->release();
            }
            stmt = nullptr;
        }
        preparedText.clear();
        fields.clear();
        fieldIndex.clear();
    }
};

// The query keeps only a reference to tr, so the transaction must outlive the query.
Query::Query(Transaction &tr) : d(std::make_unique<Impl>()), m_tr(tr) {}

Query::Query(Transaction &tr, const QString &sql) : Query(tr) { setSql(sql); }

Query::~Query() { d->releaseStatement(); }

// Drops the lines and the bound values. The prepared statement stays until a later prepare finds
// that its text differs.
void Query::clear()
{
    close();
    m_lines.clear();
    d->params.clear();
    d->parsedValid = false;
}

// Bound values are kept. Marking the parse stale makes the next use re-read the new text.
Query &Query::add(const QString &line)
{
    close();
    m_lines << line;
    d->parsedValid = false;
    return *this;
}

// Goes through clear, so the values bound for the previous text are dropped as well.
void Query::setSql(const QString &sql)
{
    clear();
    m_lines << sql;
}

// Parses only when the cached parse is stale. The cache lives in Impl, so const methods such as
// parameterNames can fill it.
static ParsedSql &parsedOf(Query::Impl *d, const QString &sql)
{
    if (!d->parsedValid) {
        d->parsed = parseNamedParameters(sql);
        d->parsedValid = true;
    }
    return d->parsed;
}

// Distinct names in order of first appearance: ":A, :B, :A" gives A, B. Positional markers get
// distinct numeric names, so none of them is merged.
QStringList Query::parameterNames() const
{
    QStringList out;
    for (const QString &n : parsedOf(d.get(), sql()).names)
        if (!out.contains(n)) out << n;
    return out;
}

// "id", "ID" and ":id" all bind the same key. A name the statement never uses is stored but never
// sent.
Query &Query::bind(const QString &name, const QVariant &value)
{
    QString key = name.toUpper();
    if (key.startsWith(QLatin1Char(':'))) key.remove(0, 1);
    d->params.insert(key, value);
    return *this;
}

// position indexes the distinct names. In "... :A ... ? ... :A" the names are A and "1", so
// position 1 binds the ?.
Query &Query::bind(int position, const QVariant &value)
{
    const QStringList names = parameterNames();
    if (position < 0 || position >= names.size())
        throw DbError(QStringLiteral("Parâmetro %1 inexistente").arg(position));
    d->params.insert(names.at(position), value);
    return *this;
}

void Query::prepare() { prepareIfNeeded(); }

// Reuses the statement while the rewritten text is unchanged. Otherwise it frees the old
// statement, shows the text to the listener, converts it with toAnsi and prepares it in dialect 3
// in the query's transaction, then reads the output layout.
void Query::prepareIfNeeded()
{
    const ParsedSql &p = parsedOf(d.get(), sql());
    if (d->stmt && d->preparedText == p.sql) return;
    d->releaseStatement();
    Observa_Sql(p.sql);
    const QByteArray text = toAnsi(p.sql);
    ITransaction *tra = m_tr.handle();
    IAttachment *att = m_tr.database().attachment();
    d->stmt = fb::call([&](ThrowStatusWrapper &st) {
        return att->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    });
    d->preparedText = p.sql;
    fb::call([&](ThrowStatusWrapper &st) {
        d->stmtType = d->stmt->getType(&st);
        d->outMeta = d->stmt->getOutputMetadata(&st);
        const unsigned count = d->outMeta->getCount(&st);
        d->fields.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            FieldInfo &f = d->fields[i];
            f.name = fromAnsi(QByteArray(d->outMeta->getAlias(&st, i))).toUpper();
            // The low bit only marks a column as nullable; it is cleared so the type compares
            // equal to the SQL_ constants.
            f.type = d->outMeta->getType(&st, i) & ~1u;
            f.length = d->outMeta->getLength(&st, i);
            f.scale = d->outMeta->getScale(&st, i);
            f.offset = d->outMeta->getOffset(&st, i);
            f.nullOffset = d->outMeta->getNullOffset(&st, i);
            // When two columns share an alias, lookup by name finds the first of them.
            if (!d->fieldIndex.contains(f.name)) d->fieldIndex.insert(f.name, int(i));
        }
        // Each fetched row lands in this buffer, and the readers take each field at its offset.
        d->outBuf.assign(d->outMeta->getMessageLength(&st), 0);
    });
}

namespace
{
// One bound value, converted into a type the input message can carry. With no value it stays null
// and typed SQL_NULL.
struct InValue {
    unsigned type = SQL_NULL;
    QByteArray bytes; // for text
    int64_t i = 0;
    double dbl = 0;
    QDate date;
    QTime time;
    bool isNull = true;
};

// Every integer type is widened to SQL_INT64. A QByteArray is sent as its bytes, and any other
// type is sent as its toString text through toAnsi.
InValue toInValue(const QVariant &v)
{
    InValue r;
    if (!v.isValid() || v.isNull()) return r;
    r.isNull = false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        r.type = SQL_INT64;
        r.i = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        r.type = SQL_DOUBLE;
        r.dbl = v.toDouble();
        break;
    case QMetaType::Bool:
        r.type = SQL_BOOLEAN;
        r.i = v.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate:
        r.type = SQL_TYPE_DATE;
        r.date = v.toDate();
        break;
    case QMetaType::QTime:
        r.type = SQL_TYPE_TIME;
        r.time = v.toTime();
        break;
    case QMetaType::QDateTime:
        r.type = SQL_TIMESTAMP;
        r.date = v.toDateTime().date();
        r.time = v.toDateTime().time();
        break;
    case QMetaType::QByteArray:
        r.type = SQL_VARYING;
        r.bytes = v.toByteArray();
        break;
    default:
        r.type = SQL_VARYING;
        r.bytes = toAnsi(v.toString());
        break;
    }
    return r;
}

// The size of the value's slot in the message. A text is counted as at least 1 byte, so an empty
// string still has a slot.
unsigned lengthOf(const InValue &v)
{
    switch (v.type) {
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_TIMESTAMP:
        return 8;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 4;
    case SQL_BOOLEAN:
        return 1;
    case SQL_VARYING:
        return unsigned(std::max<qsizetype>(v.bytes.size(), 1));
    default:
        return 0;
    }
}
} // namespace

// Values are taken in the order of the parsed names, so a repeated :name fills each of its places.
// A name that was never bound is sent as null.
static void buildInput(Query::Impl *d, const QStringList &names)
{
    std::vector<InValue> vals;
    vals.reserve(names.size());
    for (const QString &n : names)
        vals.push_back(toInValue(d->params.value(n)));
    // A text's length travels in 16 bits and no text column takes more than 32765 bytes: a longer
    // one would be cut. Refused with the limit of the place it goes to.
    constexpr qsizetype kMaiorTexto = 32765;
    // The declared type is read only when a text exceeds the limit. A text column reports its own
    // declared length; any other column reports the 32765-byte limit.
    for (unsigned i = 0; i < vals.size(); ++i) {
        if (vals[i].isNull || vals[i].type != SQL_VARYING || vals[i].bytes.size() <= kMaiorTexto) continue;
        const auto [tipo, limite] = fb::call([&](ThrowStatusWrapper &st) {
            IMessageMetadata *declared = d->stmt->getInputMetadata(&st);
            const std::pair<unsigned, unsigned> r{declared->getType(&st, i) & ~1u, declared->getLength(&st, i)};
            declared->release();
            return r;
        });
        const bool texto = tipo == SQL_TEXT || tipo == SQL_VARYING;
        throw DbError(QStringLiteral("Valor longo demais para o seu campo: o campo aceita %1 caracteres e o valor tem "
                                     "%2.")
                          .arg(texto ? qsizetype(limite) : kMaiorTexto)
                          .arg(vals[i].bytes.size()));
    }
    fb::call([&](ThrowStatusWrapper &st) {
        // Rebuild the message layout only when a type changes or a text outgrows its slot.
        bool rebuild = !d->inMeta || d->inSig.size() != vals.size();
        // No layout yet, or a different number of parameters, always means a rebuild. A null value
        // never forces one.
        if (!rebuild)
            for (size_t i = 0; i < vals.size(); ++i) {
                if (vals[i].type == SQL_NULL) continue;
                if (d->inSig[i].first != vals[i].type || d->inSig[i].second < lengthOf(vals[i])) {
                    rebuild = true;
                    break;
                }
            }
        if (rebuild) {
            IMessageMetadata *declared = d->stmt->getInputMetadata(&st);
            IMetadataBuilder *b = declared->getBuilder(&st);
            std::vector<std::pair<unsigned, unsigned>> sig(vals.size());
            for (unsigned i = 0; i < vals.size(); ++i) {
                unsigned type = vals[i].type, len = lengthOf(vals[i]);
                // A null keeps the type its slot had before, so a value that comes back later does
                // not force a rebuild.
                if (type == SQL_NULL) { // keep the declared type; only the null flag matters
                    type = declared->getType(&st, i) & ~1u;
                    len = declared->getLength(&st, i);
                    if (!d->inSig.empty() && i < d->inSig.size() && d->inSig[i].first != SQL_NULL) {
                        type = d->inSig[i].first;
                        len = d->inSig[i].second;
                    }
                } else if (type == SQL_VARYING) {
                    // A text slot is at least 32 bytes and never shrinks. For values of 5, 40 and
                    // 10 bytes the slots are 32, 40 and 40, so the third value needs no rebuild.
                    len = std::max(len, 32u);
                    if (i < d->inSig.size() && d->inSig[i].first == SQL_VARYING)
                        len = std::max(len, d->inSig[i].second);
                }
                // The nullable bit is set so that the engine reads each null flag.
                b->setType(&st, i, type | 1u);
                b->setLength(&st, i, len);
                b->setScale(&st, i, 0);
                if (type == SQL_VARYING || type == SQL_TEXT) b->setCharSet(&st, i, 0);
                if (type == SQL_BLOB) b->setSubType(&st, i, declared->getSubType(&st, i));
                sig[i] = {type, len};
            }
            if (d->inMeta) d->inMeta->release();
            d->inMeta = b->getMetadata(&st);
            b->release();
            declared->release();
            d->inSig = sig;
            // The buffer is zero-filled again only when the layout changes; otherwise each call
            // overwrites every slot.
            d->inBuf.assign(d->inMeta->getMessageLength(&st), 0);
        }
        IUtil *util = fb::master()->getUtilInterface();
        for (unsigned i = 0; i < vals.size(); ++i) {
            unsigned char *p = d->inBuf.data() + d->inMeta->getOffset(&st, i);
            auto *nul = reinterpret_cast<short *>(d->inBuf.data() + d->inMeta->getNullOffset(&st, i));
            const InValue &v = vals[i];
            *nul = v.isNull ? -1 : 0;
            if (v.isNull) continue;
            switch (v.type) {
            case SQL_INT64: {
                int64_t x = v.i;
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_DOUBLE:
                std::memcpy(p, &v.dbl, 8);
                break;
            case SQL_BOOLEAN:
                *p = static_cast<unsigned char>(v.i);
                break;
            case SQL_TYPE_DATE: {
                ISC_DATE x =
                    util->encodeDate(unsigned(v.date.year()), unsigned(v.date.month()), unsigned(v.date.day()));
                std::memcpy(p, &x, 4);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME x = util->encodeTime(unsigned(v.time.hour()), unsigned(v.time.minute()),
                                              unsigned(v.time.second()), unsigned(v.time.msec()) * 10);
                std::memcpy(p, &x, 4);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                x.timestamp_date =
                    util->encodeDate(unsigned(v.date.year()), unsigned(v.date.month()), unsigned(v.date.day()));
                x.timestamp_time = util->encodeTime(unsigned(v.time.hour()), unsigned(v.time.minute()),
                                                    unsigned(v.time.second()), unsigned(v.time.msec()) * 10);
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_VARYING: {
                // A two-byte length followed by the bytes. The check above keeps the size within
                // 32765, so it fits in 16 bits.
                const unsigned short n = static_cast<unsigned short>(v.bytes.size());
                std::memcpy(p, &n, 2);
                std::memcpy(p + 2, v.bytes.constData(), n);
                break;
            }
            default:
                break;
            }
        }
    });
}

// Throws if the database is closed. A select run through exec opens its cursor and closes it at
// once, leaving rowsAffected at 0. Any other statement writes its output, if it has one, into
// outBuf.
void Query::exec()
{
    if (!m_tr.database().isOpen()) throw DbError(QStringLiteral("Banco de dados não conectado"));
    close();
    prepareIfNeeded();
    buildInput(d.get(), d->parsed.names);
    ITransaction *tra = m_tr.handle();
    fb::call([&](ThrowStatusWrapper &st) {
        if (isSelectType(d->stmtType)) {
            IResultSet *rs = d->stmt->openCursor(&st, tra, d->inMeta, d->inBuf.data(), d->outMeta, 0);
            rs->close(&st);
            m_affected = 0;
            return;
        }
        const bool hasOut = !d->fields.empty();
        d->stmt->execute(&st, tra, d->inMeta, d->inBuf.data(), hasOut ? d->outMeta : nullptr,
                         hasOut ? d->outBuf.data() : nullptr);
        m_affected = int(d->stmt->getAffectedRecords(&st));
        // "insert ... returning": the row it gave back is read like a fetched one.
        d->hasRow = hasOut;
    });
}

// A statement that is not a select runs through exec, so a RETURNING row can still be read. A
// select leaves the cursor before its first row, and next must be called to reach it.
void Query::open()
{
    if (!m_tr.database().isOpen()) throw DbError(QStringLiteral("Banco de dados não conectado"));
    close();
    prepareIfNeeded();
    if (!isSelectType(d->stmtType)) {
        exec();
        return;
    }
    buildInput(d.get(), d->parsed.names);
    ITransaction *tra = m_tr.handle();
    d->rs = fb::call([&](ThrowStatusWrapper &st) {
        return d->stmt->openCursor(&st, tra, d->inMeta, d->inBuf.data(), d->outMeta, 0);
    });
    d->cursorTra = tra;
}

// Returns false when no cursor is open. The status object is reused for every row, and init clears
// any error left from the previous fetch. A fetch error becomes DbError through rethrow.
bool Query::next()
{
    if (!d->rs) return false;
    if (!d->fetchStatus) d->fetchStatus = fb::master()->getStatus();
    d->fetchStatus->init();
    ThrowStatusWrapper st(d->fetchStatus);
    int r = IStatus::RESULT_NO_DATA;
    try {
        r = d->rs->fetchNext(&st, d->outBuf.data());
    } catch (const FbException &e) {
        fb::rethrow(e);
    }
    d->hasRow = r == IStatus::RESULT_OK;
    return d->hasRow;
}

// Runs the query again through open, so it always starts again from the first row.
bool Query::first()
{
    open();
    return next();
}

void Query::close() { d->releaseCursor(); }

bool Query::isOpen() const { return d->rs != nullptr; }

int Query::fieldCount() const { return int(d->fields.size()); }

QString Query::fieldName(int i) const { return d->fields.at(size_t(i)).name; }

// Returns -1 when neither the name as given nor its upper-case form matches a column.
int Query::fieldIndex(const QString &name) const
{
    // Callers mostly spell the names as the database returns them: no upper-case copy then.
    const auto it = d->fieldIndex.constFind(name);
    if (it != d->fieldIndex.cend()) return *it;
    return d->fieldIndex.value(name.toUpper(), -1);
}

// The name is checked before the row, so a misspelt column is reported even when no row is
// current.
int Query::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Campo %1 não encontrado").arg(name));
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    return i;
}

// With no current row it answers true instead of throwing.
bool Query::isNull(int i) const
{
    if (!d->hasRow) return true;
    const FieldInfo &f = d->fields.at(size_t(i));
    return *reinterpret_cast<const short *>(d->outBuf.data() + f.nullOffset) != 0;
}

bool Query::isNull(const QString &name) const { return isNull(requireField(name)); }

// Text columns straight from the row's buffer: loops over many rows pay for a QVariant per value
// otherwise.
static bool readText(const Query::Impl *d, int i, bool trimChar, QString *out)
{
    // Returns false for a column that is not text, so the caller can fall back to readValue.
    // trimChar strips the padding spaces a CHAR column carries.
    const FieldInfo &f = d->fields.at(size_t(i));
    if (f.type != SQL_TEXT && f.type != SQL_VARYING) return false;
    if (*reinterpret_cast<const short *>(d->outBuf.data() + f.nullOffset) != 0) {
        *out = QString();
        return true;
    }
    const unsigned char *p = d->outBuf.data() + f.offset;
    int n;
    if (f.type == SQL_TEXT) {
        n = int(f.length); // the padding dropped before the conversion: no second copy
        if (trimChar)
            while (n > 0 && p[n - 1] == ' ')
                --n;
    } else {
        unsigned short len;
        std::memcpy(&len, p, 2);
        n = len;
        p += 2;
    }
    *out = fromAnsi(reinterpret_cast<const char *>(p), n);
    return true;
}

// Integer columns with a scale come back as double: a raw 12345 at scale -2 gives 123.45. Scale 0
// gives a qlonglong.
static QVariant readValue(Query::Impl *d, Transaction &tr, int i, bool trimChar)
{
    const FieldInfo &f = d->fields.at(size_t(i));
    const unsigned char *p = d->outBuf.data() + f.offset;
    if (*reinterpret_cast<const short *>(d->outBuf.data() + f.nullOffset) != 0) return QVariant();
    IUtil *util = fb::master()->getUtilInterface();
    auto scaled = [&](int64_t raw) -> QVariant {
        if (f.scale == 0) return QVariant::fromValue<qlonglong>(raw);
        return double(raw) / pow10(-f.scale);
    };
    switch (f.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        QString text;
        readText(d, i, trimChar, &text);
        return text;
    }
    case SQL_SHORT: {
        int16_t x;
        std::memcpy(&x, p, 2);
        return scaled(x);
    }
    case SQL_LONG: {
        int32_t x;
        std::memcpy(&x, p, 4);
        return scaled(x);
    }
    case SQL_INT64: {
        int64_t x;
        std::memcpy(&x, p, 8);
        return scaled(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, 4);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, 8);
        return x;
    }
    case SQL_BOOLEAN:
        return bool(*p);
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, 4);
        unsigned y, m, dd;
        util->decodeDate(x, &y, &m, &dd);
        return QDate(int(y), int(m), int(dd));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, 4);
        unsigned h, m, s, fr;
        util->decodeTime(x, &h, &m, &s, &fr);
        return QTime(int(h), int(m), int(s), int(fr / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, 8);
        unsigned y, m, dd, h, mi, s, fr;
        util->decodeDate(x.timestamp_date, &y, &m, &dd);
        util->decodeTime(x.timestamp_time, &h, &mi, &s, &fr);
        return QDateTime(QDate(int(y), int(m), int(dd)), QTime(int(h), int(mi), int(s), int(fr / 10)));
    }
    // The whole blob is read into memory in 16 KiB segments and returned as text through fromAnsi,
    // whatever its subtype.
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        QByteArray data;
        fb::call([&](ThrowStatusWrapper &st) {
            IBlob *blob = tr.database().attachment()->openBlob(&st, tr.handle(), &id, 0, nullptr);
            char buf[16384];
            for (;;) {
                unsigned len = 0;
                const int r = blob->getSegment(&st, sizeof buf, buf, &len);
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                    data.append(buf, int(len));
                else
                    break;
            }
            blob->close(&st);
        });
        return fromAnsi(data);
    }
    default:
        return QVariant();
    }
}

// Throws when no row is current. CHAR padding is trimmed.
QVariant Query::value(int i) const
{
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    return readValue(d.get(), m_tr, i, true);
}

QVariant Query::value(const QString &name) const { return value(requireField(name)); }

QString Query::str(const QString &name) const { return str(requireField(name)); }

// A scaled integer shows exactly -scale decimals: a NUMERIC(9,2) holding 5 gives "5.00". A
// floating column gives up to 15 significant digits.
QString Query::str(int i) const
{
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    QString text;
    if (readText(d.get(), i, true, &text)) return text;
    const QVariant v = value(i);
    if (!v.isValid()) return QString();
    if (v.typeId() == QMetaType::Double) {
        const FieldInfo &f = d->fields[size_t(i)];
        // A scaled integer (NUMERIC, DECIMAL) shows its decimals; a floating column its own digits.
        if (f.type == SQL_DOUBLE || f.type == SQL_FLOAT || f.type == SQL_D_FLOAT)
            return QString::number(v.toDouble(), 'g', 15);
        return QString::number(v.toDouble(), 'f', -f.scale);
    }
    return v.toString();
}

QString Query::rawStr(const QString &name) const { return rawStr(requireField(name)); }

// Like str, but CHAR padding is kept and a scaled value uses QVariant's own formatting.
QString Query::rawStr(int i) const
{
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    QString text;
    if (readText(d.get(), i, false, &text)) return text;
    const QVariant v = readValue(d.get(), m_tr, i, false);
    return v.isValid() ? v.toString() : QString();
}

qint64 Query::integer(const QString &name) const { return integer(requireField(name)); }

// A null gives 0. Unscaled integers are read directly; any other column goes through value and is
// rounded half away from zero, so 2.5 gives 3.
qint64 Query::integer(int i) const
{
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    const FieldInfo &f = d->fields.at(size_t(i));
    const unsigned char *p = d->outBuf.data() + f.offset;
    if (*reinterpret_cast<const short *>(d->outBuf.data() + f.nullOffset) != 0) return 0;
    if (f.scale == 0) {
        if (f.type == SQL_SHORT) {
            int16_t x;
            std::memcpy(&x, p, 2);
            return x;
        }
        if (f.type == SQL_LONG) {
            int32_t x;
            std::memcpy(&x, p, 4);
            return x;
        }
        if (f.type == SQL_INT64) {
            int64_t x;
            std::memcpy(&x, p, 8);
            return x;
        }
    }
    const QVariant v = value(i);
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

// The view points into outBuf, so it is only good until the next fetch, close or prepare. A null
// gives an empty view, and CHAR padding is always trimmed.
QByteArrayView Query::bytes(int i) const
{
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    const FieldInfo &f = d->fields.at(size_t(i));
    if (f.type != SQL_TEXT && f.type != SQL_VARYING) throw DbError(QStringLiteral("Campo não é texto: ") + f.name);
    if (*reinterpret_cast<const short *>(d->outBuf.data() + f.nullOffset) != 0) return {};
    const char *p = reinterpret_cast<const char *>(d->outBuf.data() + f.offset);
    qsizetype n;
    if (f.type == SQL_TEXT) {
        n = qsizetype(f.length);
        while (n > 0 && p[n - 1] == ' ')
            --n;
    } else {
        unsigned short len;
        std::memcpy(&len, p, 2);
        n = len;
        p += 2;
    }
    return QByteArrayView(p, n);
}

double Query::dbl(const QString &name) const { return dbl(requireField(name)); }

// The direct path is taken only for a non-null DOUBLE column. Anything else goes through value,
// where a null becomes 0.0.
double Query::dbl(int i) const
{
    if (!d->hasRow) throw DbError(QStringLiteral("Nenhum registro corrente"));
    const FieldInfo &f = d->fields.at(size_t(i));
    if (f.type == SQL_DOUBLE && *reinterpret_cast<const short *>(d->outBuf.data() + f.nullOffset) == 0) {
        double x;
        std::memcpy(&x, d->outBuf.data() + f.offset, 8);
        return x;
    }
    return value(i).toDouble();
}

Money Query::money(const QString &name) const
{
    const int i = requireField(name);
    const FieldInfo &f = d->fields.at(size_t(i));
    if (isNull(i)) return Money();
    if ((f.type == SQL_SHORT || f.type == SQL_LONG || f.type == SQL_INT64) && f.scale <= 0 && f.scale >= -4) {
        int64_t raw = 0;
        const unsigned char *p = d->outBuf.data() + f.offset;
        if (f.type == SQL_SHORT) {
            int16_t x;
            std::memcpy(&x, p, 2);
            raw = x;
        } else if (f.type == SQL_LONG) {
            int32_t x;
            std::memcpy(&x, p, 4);
            raw = x;
        } else
            std::memcpy(&raw, p, 8);
        for (int k = f.scale; k > -4; --k)
            raw *= 10;
        return Money::fromRaw(raw);
    }
    return Money::fromDouble(value(i).toDouble());
}

// A timestamp column gives its date part; a null gives an invalid QDate.
QDate Query::date(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return v.toDate();
}

// Binds params by position over the distinct parameter names, runs the statement and returns the
// number of rows it changed.
int execSql(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    q.exec();
    return q.rowsAffected();
}

} // namespace pqx
