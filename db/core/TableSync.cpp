/*
 * Makes a table's rows, within an optional scope, match the rows given to add. The constructor
 * reads the stored rows as fixed-width encoded records and sorts an index of them by key. add then
 * inserts each unknown key, skips a row whose values are unchanged, and queues an update
 * otherwise. finish flushes those writers and deletes every stored row whose key was never given.
 * PresentColumns lets a plan drop value columns the database lacks. TableReplace deletes the scope
 * and only inserts.
 */
#include "db/core/TableSync.h"
#include "db/core/Database.h"
#include "db/core/Query.h"

#include <algorithm>
#include <cstring>

namespace pqx
{
namespace
{
// An empty scope adds no WHERE clause.
QString where(const QString &scope) { return scope.isEmpty() ? QString() : QStringLiteral(" WHERE ") + scope; }
} // namespace

// Maps each user table (system flag 0) to its column names, trimmed of CHAR padding and
// upper-cased, so has() compares without regard to case.
PresentColumns::PresentColumns(Transaction &tr)
{
    Query q(tr, QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    q.open();
    while (q.next())
        m_columns[q.value(0).toString().trimmed().toUpper()].insert(q.value(1).toString().trimmed().toUpper());
}

bool PresentColumns::has(const QString &table, const QString &column) const
{
    const auto it = m_columns.constFind(table.toUpper());
    return it != m_columns.cend() && it->contains(column.toUpper());
}

TableSync::TableSync(Transaction &tr, SyncPlan plan, const PresentColumns *present, ExternalLoad *load)
    : m_tr(tr), m_plan(std::move(plan))
{
    // m_kept holds the indexes, into the caller's full row (keys, then values), of the columns to
    // keep; value columns missing from the table are dropped together with their cut flags. For
    // example, keys [A] and values [B,C,D] with C absent give m_kept {0,1,3} and values [B,D].
    // When nothing is dropped, m_kept is cleared and add passes rows through unchanged.
    if (present) {
        QStringList values;
        std::vector<bool> cut;
        const qsizetype nk = m_plan.keys.size();
        for (qsizetype i = 0; i < nk; ++i) {
            m_kept.push_back(size_t(i));
            cut.push_back(size_t(i) < m_plan.cut.size() && m_plan.cut[size_t(i)]);
        }
        for (qsizetype i = 0; i < m_plan.values.size(); ++i) {
            const size_t c = size_t(nk + i);
            if (!present->has(m_plan.table, m_plan.values[i])) {
                m_leftOut << m_plan.values[i];
                continue;
            }
            values << m_plan.values[i];
            m_kept.push_back(c);
            cut.push_back(c < m_plan.cut.size() && m_plan.cut[c]);
        }
        if (m_leftOut.isEmpty()) {
            m_kept.clear();
        } else {
            m_plan.values = values;
            m_plan.cut = cut;
            m_projected.resize(m_kept.size());
        }
    }
    // The types cover the keys first and then the values, so each record has the key bytes first;
    // the split below relies on that order.
    m_allTypes = columnTypes(tr, m_plan.table, m_plan.keys + m_plan.values);
    m_keyTypes.assign(m_allTypes.begin(), m_allTypes.begin() + m_plan.keys.size());
    m_valueTypes.assign(m_allTypes.begin() + m_plan.keys.size(), m_allTypes.end());
    m_keyWidth = encodedWidth(m_keyTypes);
    m_valueWidth = encodedWidth(m_valueTypes);
    m_stride = m_keyWidth + m_valueWidth;
    m_scratch.resize(size_t(m_stride) + 1);

    const QString sql = QStringLiteral("SELECT ") + (m_plan.keys + m_plan.values).join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + m_plan.table + where(m_plan.scope);
    // Each fetched row is appended as m_stride bytes, so m_stored is n records laid end to end.
    readEncoded(
        tr, sql, m_allTypes, [&](const char *rec) { m_stored.insert(m_stored.end(), rec, rec + m_stride); },
        m_plan.scopeParams);
    const size_t n = m_stride ? m_stored.size() / size_t(m_stride) : 0;
    m_order.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_order[i] = quint32(i);
    const char *base = m_stored.data();
    const size_t kw = size_t(m_keyWidth), st = size_t(m_stride);
    // find uses this order with the same memcmp over the key bytes only, so the two comparisons
    // must agree.
    std::sort(m_order.begin(), m_order.end(),
              [&](quint32 a, quint32 b) { return std::memcmp(base + a * st, base + b * st, kw) < 0; });
    // One flag per stored row, set when add gives its key.
    m_seen.assign(n, 0);

    std::vector<bool> cut = m_plan.cut;
    cut.resize(m_allTypes.size(), false);
    m_inserted = ExternalLoad::inserter(load, tr, m_plan.table, m_plan.keys + m_plan.values, m_allTypes, cut, true);
    // The UPDATE binds the values first and then the keys; addRow rotates each row the same way
    // and ucut is rotated to match. Keys [K] and values [V1,V2] give the order V1, V2, K.
    if (!m_plan.values.isEmpty()) {
        QStringList sets, conds;
        for (const QString &v : m_plan.values)
            sets << v + QStringLiteral(" = :") + v;
        for (const QString &k : m_plan.keys)
            conds << k + QStringLiteral(" = :") + k;
        std::vector<ColumnType> types = m_valueTypes;
        types.insert(types.end(), m_keyTypes.begin(), m_keyTypes.end());
        std::vector<bool> ucut(cut.begin() + m_plan.keys.size(), cut.end());
        ucut.insert(ucut.end(), cut.begin(), cut.begin() + m_plan.keys.size());
        m_updated = std::make_unique<BulkWriter>(tr,
                                                 QStringLiteral("UPDATE ") + m_plan.table + QStringLiteral(" SET ") +
                                                     sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                                                     conds.join(QStringLiteral(" AND ")),
                                                 types, ucut);
    }
}

TableSync::~TableSync() = default;

// Binary search over m_order; returns the stored record's index, or -1 when no stored key has the
// same bytes.
int TableSync::find(const char *key) const
{
    const char *base = m_stored.data();
    const size_t kw = size_t(m_keyWidth), st = size_t(m_stride);
    auto it = std::lower_bound(m_order.begin(), m_order.end(), key,
                               [&](quint32 a, const char *k) { return std::memcmp(base + a * st, k, kw) < 0; });
    if (it == m_order.end() || std::memcmp(base + size_t(*it) * st, key, kw) != 0) return -1;
    return int(*it);
}

void TableSync::add(const Row &row)
{
    if (m_kept.empty()) return addRow(row);
    for (size_t i = 0; i < m_kept.size(); ++i)
        m_projected[i] = row[m_kept[i]];
    addRow(m_projected);
}

// The whole row is encoded, but find reads only the key prefix.
void TableSync::addRow(const Row &row)
{
    encodeCells(m_allTypes, row.data(), m_scratch.data());
    const int i = find(m_scratch.data());
    if (i < 0) {
        // The first-key bytes of every inserted row are kept, so that finish never bulk-deletes a
        // group that received a new row; fromRawData looks the bytes up without copying them.
        const qsizetype w1 = m_keyTypes.front().encodedWidth();
        if (m_insertedFirstKeys.isEmpty() ||
            !m_insertedFirstKeys.contains(QByteArray::fromRawData(m_scratch.data(), w1)))
            m_insertedFirstKeys.insert(QByteArray(m_scratch.data(), w1));
        m_inserted->add(row);
        return;
    }
    // A row whose key was already given is ignored, so the first one stands.
    if (m_seen[size_t(i)]) return; // the same key again: the first row stands
    m_seen[size_t(i)] = 1;
    const char *stored = m_stored.data() + size_t(i) * size_t(m_stride);
    // Equal value bytes mean nothing to write, which is counted as unchanged.
    if (std::memcmp(stored + m_keyWidth, m_scratch.data() + m_keyWidth, size_t(m_valueWidth)) == 0) {
        ++m_unchanged;
        return;
    }
    Row u(row.begin() + m_plan.keys.size(), row.end());
    u.insert(u.end(), row.begin(), row.begin() + m_plan.keys.size());
    m_updated->add(u);
}

void TableSync::finish()
{
    // Inserts and updates are flushed before any delete.
    m_inserted->flush();
    if (m_updated) m_updated->flush();
    const size_t n = m_seen.size();
    // Every stored row was given again, so there is nothing to delete.
    if (std::find(m_seen.begin(), m_seen.end(), char(0)) == m_seen.end()) return;

    // Groups of stored rows by the first key column (the competence, mostly): a group none of
    // whose rows was given again, and into which nothing new went, goes in one statement.
    const ColumnType &k1 = m_keyTypes.front();
    const size_t w1 = size_t(k1.encodedWidth()), st = size_t(m_stride);
    std::vector<char> bulk(n, 0);
    // Groups are formed only on a text first key; since m_order is sorted on the full key bytes,
    // rows sharing the first-key bytes are contiguous.
    if (k1.isText()) {
        size_t a = 0;
        while (a < n) {
            const char *first = m_stored.data() + size_t(m_order[a]) * st;
            size_t b = a;
            bool anySeen = false;
            while (b < n && std::memcmp(m_stored.data() + size_t(m_order[b]) * st, first, w1) == 0) {
                anySeen = anySeen || m_seen[m_order[b]];
                ++b;
            }
            if (!anySeen && !m_insertedFirstKeys.contains(QByteArray(first, qsizetype(w1)))) {
                // Skips the flag byte and strips the CHAR padding: a record cell of flag byte plus
                // "AB   " binds "AB".
                QByteArray v(first + 1, qsizetype(w1 - 1));
                while (v.endsWith(' '))
                    v.chop(1);
                QString sql = QStringLiteral("DELETE FROM ") + m_plan.table + QStringLiteral(" WHERE ");
                if (!m_plan.scope.isEmpty()) sql += QStringLiteral("(") + m_plan.scope + QStringLiteral(") AND ");
                // The scope comes earlier in the text, so its parameters take the first positions
                // and :CHAVE_SYNC the last, matching execSql's order of first use.
                sql += m_plan.keys.front() + QStringLiteral(" = :CHAVE_SYNC");
                QVariantList params;
                for (const QByteArray &p : m_plan.scopeParams)
                    params << p;
                params << v;
                execSql(m_tr, sql, params);
                for (size_t i = a; i < b; ++i)
                    bulk[m_order[i]] = 1;
                m_deleted += qint64(b - a);
            }
            a = b;
        }
    }

    // Rows not covered by a group delete are removed one key at a time.
    QStringList conds;
    for (const QString &k : m_plan.keys)
        conds << k + QStringLiteral(" = :") + k;
    BulkWriter del(m_tr,
                   QStringLiteral("DELETE FROM ") + m_plan.table + QStringLiteral(" WHERE ") +
                       conds.join(QStringLiteral(" AND ")),
                   m_keyTypes);
    Row key(m_keyTypes.size());
    for (size_t i = 0; i < n; ++i) {
        if (m_seen[i] || bulk[i]) continue;
        const char *p = m_stored.data() + i * st;
        for (size_t c = 0; c < m_keyTypes.size(); ++c) {
            const ColumnType &t = m_keyTypes[c];
            // w is the payload width, excluding the one-byte null flag.
            const int w = t.encodedWidth() - 1;
            if (!*p)
                key[c].setNull();
            else if (t.isText())
                key[c].setText(p + 1, w);
            else {
                double v = 0;
                // Numbers are rebuilt as doubles from 8-byte DOUBLE PRECISION, or from 2-, 4- or
                // 8-byte integers shifted by a negative scale: 12345 at scale -2 becomes 123.45.
                if (w == 8 && t.sqlType() == QLatin1String("DOUBLE PRECISION"))
                    std::memcpy(&v, p + 1, 8);
                else if (w == 4) {
                    qint32 x;
                    std::memcpy(&x, p + 1, 4);
                    v = x;
                } else if (w == 2) {
                    qint16 x;
                    std::memcpy(&x, p + 1, 2);
                    v = x;
                } else {
                    qint64 x;
                    std::memcpy(&x, p + 1, 8);
                    v = double(x);
                }
                for (int s = t.scale; s < 0; ++s)
                    v /= 10;
                key[c].setNumber(v);
            }
            // Moves past this cell's flag and payload to the next key cell.
            p += 1 + w;
        }
        del.add(key);
        ++m_deleted;
    }
    del.flush();
}

// Deletes every row in the scope and then gives an inserter for the new rows; nothing is compared.
TableReplace::TableReplace(Transaction &tr, const QString &table, const QStringList &columns, const QString &scope,
                           const QVariantList &scopeParams, std::vector<bool> cut, ExternalLoad *load)
{
    execSql(tr, QStringLiteral("DELETE FROM ") + table + where(scope), scopeParams);
    m_writer = ExternalLoad::inserter(load, tr, table, columns, columnTypes(tr, table, columns), std::move(cut));
}

} // namespace pqx
