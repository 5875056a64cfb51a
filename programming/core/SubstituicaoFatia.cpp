/*
 * Replaces the programmed items (S_IPU rows) of one slice, a competence optionally narrowed to
 * establishments and financing types, with a new list, and rewrites only the rows that differ.
 * bloqueia() must run first. It locks the rows with a select for update and keeps each as a
 * fixed-width encoded record: key, programmed values, one flag byte for empty tracking columns,
 * and increments. An open-addressing hash table on the encoded key indexes these records. aplica()
 * then matches items to records, deletes through exclui() every record that neither an item nor a
 * preserved key claimed, and rewrites or inserts the rest through cached BulkWriter statements.
 * When a history is attached, deletions, inserts and amount changes are recorded, either per item
 * or by statements that let the database copy the amounts.
 */
#include "programming/core/SubstituicaoFatia.h"
#include "base/Encoding.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/Historico.h"
#include "programming/core/TotaisPendentes.h"
#include "programming/core/ApplyRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace pqx
{

namespace
{

// The encoded key and every key parameter below follow this order: UID, PA, TPFIN.
const QStringList kChave{QStringLiteral("IPU_UID"), QStringLiteral("IPU_PA"), QStringLiteral("IPU_TPFIN")};
const QStringList kValores{QStringLiteral("IPU_NAPU"), QStringLiteral("IPU_QT_O"), QStringLiteral("IPU_VU_O"),
                           QStringLiteral("IPU_VL_O"), QStringLiteral("IPU_STATUS")};
// Stored records keep only whether these tracking columns are all empty; a rewrite either leaves
// them alone or clears them.
const QStringList kAcompanhamento{QStringLiteral("IPU_QT_P"), QStringLiteral("IPU_VU_P"), QStringLiteral("IPU_VL_P"),
                                  QStringLiteral("IPU_QT_A"), QStringLiteral("IPU_VU_A"), QStringLiteral("IPU_VL_A")};
const QStringList kIncrementos{QStringLiteral("IPU_PC_INCR"), QStringLiteral("IPU_VL_INCR"),
                               QStringLiteral("IPU_TT_O")};

QByteArray codifica(const std::vector<ColumnType> &tipos, const Row &celulas)
{
    // Records have a fixed width given by the column types, so they can be compared and hashed as
    // plain bytes.
    QByteArray out(encodedWidth(tipos), '\0');
    encodeCells(tipos, celulas.data(), out.data());
    return out;
}

void texto(Cell &c, const QString &s)
{
    // An empty string is written as NULL, so an empty field and a NULL column encode alike.
    if (s.isEmpty())
        c.setNull();
    else
        c.setText(toAnsi(s));
}

QString juntas(const QStringList &a) { return a.join(QStringLiteral(", ")); }

// A number of an encoded record (see encodeCells); NULL as 0. duplo: a floating-point column.
double numero(const ColumnType &t, bool duplo, const char *p)
{
    // The first byte is the NULL flag, with 0 meaning NULL; the value follows it.
    if (*p == 0) return 0;
    ++p;
    double v = 0;
    // The width after the flag picks the storage: 2 bytes is a 16-bit integer and 4 a 32-bit one.
    // Anything else is 8 bytes, read as a double or a 64-bit integer, and a text column reads as
    // 0.
    switch (t.encodedWidth() - 1) {
    case 2: {
        qint16 x;
        std::memcpy(&x, p, 2);
        v = x;
        break;
    }
    case 4: {
        qint32 x;
        std::memcpy(&x, p, 4);
        v = x;
        break;
    }
    default:
        if (t.isText()) return 0;
        if (duplo) {
            std::memcpy(&v, p, 8);
            return v;
        }
        qint64 x;
        std::memcpy(&x, p, 8);
        v = double(x);
    }
    // Scaled integers are divided by 10 once for each step of negative scale, so 12345 with scale
    // -2 gives 123.45.
    for (int s = t.scale; s < 0; ++s)
        v /= 10;
    return v;
}

QString textoCodificado(const char *p, int w)
{
    if (*p == 0) return {};
    // Trailing spaces are dropped. With w 5 and the bytes flag,'A','B',' ',' ', n falls from 4 to
    // 2 and the result is "AB"; an all-space field gives an empty string.
    int n = w - 1;
    while (n > 0 && p[n] == ' ')
        --n;
    return fromAnsi(QByteArray(p + 1, n));
}

ValoresItemHistorico novos(const ItemProgramacao &it) { return {it.quantidade, it.valorUnitario, it.valorOrcado}; }

} // namespace

SubstituicaoFatia::SubstituicaoFatia(Transaction &tr, const Fatia &f) : m_tr(tr), m_fatia(f)
{
    // Establishment codes are stored trimmed, as is every lookup made against them. Blank types
    // are left out, so an empty set means all types.
    for (const QString &e : f.estabs)
        m_estabs.insert(e.trimmed());
    for (const QString &t : f.tipos)
        if (!t.trimmed().isEmpty()) m_tipos.insert(t.trimmed());
}

SubstituicaoFatia::~SubstituicaoFatia() = default;

void SubstituicaoFatia::bloqueia(bool competencia)
{
    m_chave = columnTypes(m_tr, QStringLiteral("S_IPU"), kChave);
    m_valores = columnTypes(m_tr, QStringLiteral("S_IPU"), kValores);
    m_acompanhamento = columnTypes(m_tr, QStringLiteral("S_IPU"), kAcompanhamento);
    m_incrementos = columnTypes(m_tr, QStringLiteral("S_IPU"), kIncrementos);
    m_tipoCmp = columnTypes(m_tr, QStringLiteral("S_IPU"), {QStringLiteral("IPU_CMP")});
    m_paVariavel = m_chave[1].sqlType().startsWith(QLatin1String("VARCHAR")); // its length is the code's
    // The encoding of an all-NULL tracking row. Each stored record's tracking columns are compared
    // against it once, while reading.
    m_acompanhamentoVazio = codifica(m_acompanhamento, Row(kAcompanhamento.size()));
    std::vector<ColumnType> todas = m_chave;
    for (const auto *v : {&m_valores, &m_acompanhamento, &m_incrementos})
        todas.insert(todas.end(), v->begin(), v->end());
    const int wChave = encodedWidth(m_chave), wValores = encodedWidth(m_valores);
    const int wAcomp = encodedWidth(m_acompanhamento), wIncr = encodedWidth(m_incrementos);
    const int wUid = m_chave[0].encodedWidth(), wPa = m_chave[1].encodedWidth();
    m_wChave = wChave;
    m_wValores = wValores;
    // A stored record holds the key, the values, one flag byte and the increments, so it drops the
    // tracking columns that the query reads.
    m_wRegistro = wChave + wValores + 1 + wIncr;
    // Marks which of the columns after NAPU are DOUBLE, so numero() decodes them as floating point
    // rather than as scaled integers.
    for (size_t i = 0; i < m_duplo.size(); ++i)
        m_duplo[i] = m_valores[1 + i].sqlType().startsWith(QLatin1String("DOUBLE"));

    // Only the slice's items are kept; the lock reaches the slice's establishments (the whole
    // competence when asked, or when they are too many for one statement's list).
    const bool porEstab = !competencia && !m_estabs.isEmpty() && m_estabs.size() <= 1000;
    // Parameters are positional: the competence first, then one for each listed establishment,
    // matching the placeholders added below.
    QList<QByteArray> params{toAnsi(m_fatia.cmp)};
    QString sql = QStringLiteral("select %1, %2, %3, %4 from S_IPU where IPU_CMP = ?")
                      .arg(juntas(kChave), juntas(kValores), juntas(kAcompanhamento), juntas(kIncrementos));
    if (porEstab) {
        QStringList marcas;
        for (const QString &e : std::as_const(m_estabs)) {
            marcas << QStringLiteral("?");
            params << toAnsi(e);
        }
        sql += QStringLiteral(" and IPU_UID in (%1)").arg(marcas.join(QStringLiteral(", ")));
    }
    // Rows are locked as they are read, including rows of a whole-competence read that the filter
    // below then drops.
    sql += QStringLiteral(" for update with lock");
    readEncoded(
        m_tr, sql, todas,
        [&](const char *r) {
            const auto campo = [](const char *p, int w) {
                int n = w - 1;
                while (n > 0 && p[1 + n - 1] == ' ')
                    --n;
                return fromAnsi(QByteArray(p + 1, n));
            };
            // The filters are applied again to each record, because the query may cover the whole
            // competence and never filters by type.
            if (!m_estabs.isEmpty() && !m_estabs.contains(campo(r, wUid))) return;
            if (!m_tipos.isEmpty() && !m_tipos.contains(campo(r + wUid + wPa, m_chave[2].encodedWidth()))) return;
            const char *acomp = r + wChave + wValores;
            m_registros.append(r, wChave + wValores);
            // A single byte replaces the tracking columns: '1' when they are byte for byte the
            // empty encoding, '0' otherwise.
            m_registros.append(std::memcmp(acomp, m_acompanhamentoVazio.constData(), size_t(wAcomp)) == 0 ? '1' : '0');
            m_registros.append(acomp + wAcomp, wIncr);
        },
        params);
    // Trims the spare capacity once every record is in.
    m_registros.squeeze();
    indexa();
}

void SubstituicaoFatia::indexa()
{
    const qsizetype n = gravados();
    // Every record starts unclaimed.
    m_vistos.assign(size_t(n), false);
    size_t tamanho = 16;
    // The table size is a power of two, at least 16 and at least twice the record count, which
    // keeps the load at half or below; 20 records give 64 slots.
    while (tamanho < size_t(n) * 2)
        tamanho *= 2;
    m_tabela.assign(tamanho, 0);
    for (qsizetype i = 0; i < n; ++i) {
        size_t b = qHash(chave(i)) & (tamanho - 1);
        while (m_tabela[b] != 0)
            b = (b + 1) & (tamanho - 1);
        // Slots hold the record index plus one, so 0 marks an empty slot; collisions probe
        // linearly.
        m_tabela[b] = quint32(i + 1);
    }
}

qsizetype SubstituicaoFatia::procura(QByteArrayView k) const
{
    // A key of a different width cannot match, and before bloqueia the empty table answers -1 for
    // everything.
    if (m_tabela.empty() || k.size() != m_wChave) return -1;
    const size_t mascara = m_tabela.size() - 1;
    // Probing ends at the first empty slot, and the table, at most half full, always has one.
    for (size_t b = qHash(k) & mascara; m_tabela[b] != 0; b = (b + 1) & mascara)
        if (chave(m_tabela[b] - 1) == k) return qsizetype(m_tabela[b]) - 1;
    return -1;
}

QByteArray SubstituicaoFatia::chaveCodificada(const ChaveItem &k) const
{
    // Built with texto() like the keys in linha(), so it encodes just as the same item's key
    // would.
    Row c(kChave.size());
    texto(c[0], k.uid);
    texto(c[1], k.pa);
    texto(c[2], k.tpfin);
    return codifica(m_chave, c);
}

ValoresItemHistorico SubstituicaoFatia::gravado(qsizetype i) const
{
    // The programmed columns: NAPU, QT, VU, VL, STATUS.
    const char *p = valores(i).data();
    std::array<double, 3> v{};
    p += m_valores[0].encodedWidth();
    for (size_t i = 0; i < 3; ++i) {
        // QT, VU and VL follow NAPU in that order; the quantity is rounded to the nearest integer.
        v[i] = numero(m_valores[1 + i], m_duplo[i], p);
        p += m_valores[1 + i].encodedWidth();
    }
    return {qint64(std::llround(v[0])), Money::fromDouble(v[1]), Money::fromDouble(v[2])};
}

ChaveItem SubstituicaoFatia::chaveDe(QByteArrayView k) const
{
    const int wUid = m_chave[0].encodedWidth(), wPa = m_chave[1].encodedWidth(), wTp = m_chave[2].encodedWidth();
    const char *p = k.constData();
    // Reverses the key encoding, dropping trailing spaces.
    return {textoCodificado(p, wUid), textoCodificado(p + wUid, wPa), textoCodificado(p + wUid + wPa, wTp)};
}

SubstituicaoFatia::Linha SubstituicaoFatia::linha(const ItemProgramacao &item, bool comoOPasso) const
{
    Linha l;
    l.chave.resize(kChave.size());
    texto(l.chave[0], item.uid);
    texto(l.chave[1], item.pa);
    texto(l.chave[2], item.tpfin);
    l.valores.resize(kValores.size());
    texto(l.valores[0], item.napu);
    // cabe passes each amount to Valor_Na_Faixa together with the column's label and the item's
    // establishment and procedure, and writes the double it returns.
    const auto cabe = [&item](Money v, const char *coluna) {
        return Valor_Na_Faixa(v, QString::fromUtf8(coluna), item.uid, item.pa).toDouble();
    };
    l.valores[1].setNumber(double(item.quantidade));
    l.valores[2].setNumber(cabe(item.valorUnitario, "valor unitário"));
    l.valores[3].setNumber(cabe(item.valorOrcado, "valor orçado"));
    texto(l.valores[4], item.status);
    l.incrementos.resize(kIncrementos.size());
    // An item with its own increment writes its percentage, value and total. Otherwise the
    // increment cells stay as constructed, unless the pass-style case below applies.
    if (item.incremento) {
        l.incrementos[0].setNumber(item.incremento->percentual.toDouble());
        l.incrementos[1].setNumber(cabe(item.incremento->valor, "valor do incremento"));
        l.incrementos[2].setNumber(cabe(item.incremento->total, "valor total"));
    } else if (comoOPasso && m_paVariavel && Procedimento_Dos_Incrementos(item.pa)) {
        // Any other item gets its increment from the pass, as a new row would.
        l.incrementos[0].setNumber(0);
        l.incrementos[1].setNumber(0);
        // The total is unit value times quantity, so 12.50 times 4 gives 50.00. An overflowing
        // product becomes the largest raw amount, so that cabe refuses it with the item named.
        Money total;
        try {
            total = item.valorUnitario * item.quantidade;
        } catch (const AmountError &) {
            total = Money::fromRaw(INT64_MAX); // refused below, naming the item
        }
        l.incrementos[2].setNumber(cabe(total, "valor total"));
    }
    return l;
}

ResultadoSubstituicao SubstituicaoFatia::aplica(const std::vector<ItemProgramacao> &itens, const OpcoesSubstituicao &op)
{
    // Adapts a vector to the index-based item source.
    return aplica(
        qsizetype(itens.size()), [&itens](qsizetype i) -> const ItemProgramacao & { return itens[size_t(i)]; }, op);
}

ResultadoSubstituicao SubstituicaoFatia::aplica(qsizetype quantos, const FonteItens &item, const OpcoesSubstituicao &op)
{
    ResultadoSubstituicao res;
    // Preserved keys are claimed before any matching, so their rows are neither deleted nor
    // claimed by an item.
    for (const ChaveItem &k : op.preserva) {
        if (const qsizetype g = procura(chaveCodificada(k)); g >= 0)
            m_vistos[size_t(g)] = true; // neither deleted nor written
    }
    // What each item needs, before anything is written: the deletions go first.
    enum Acao : unsigned char { Manter, Alterar, Inserir };
    std::vector<Acao> acoes(size_t(quantos), Inserir);
    // The totals of every establishment the write may reach: the slice's, and any other an item names.
    QSet<QString> fora;
    for (qsizetype i = 0; i < quantos; ++i) {
        const ItemProgramacao &it = item(i);
        // Establishments named by items but outside a non-empty slice set are gathered so that
        // their totals are marked too.
        if (!m_estabs.isEmpty() && !m_estabs.contains(it.uid.trimmed())) fora.insert(it.uid.trimmed());
        const Linha l = linha(it, op.incrementoComoOPasso);
        const qsizetype g = procura(codifica(m_chave, l.chave));
        // Only the first item that matches a stored row claims it. An item with no stored row, or
        // whose row is preserved or already claimed, keeps the Inserir action.
        if (g < 0 || m_vistos[size_t(g)]) continue;
        m_vistos[size_t(g)] = true;
        // Kept only when it is byte for byte the row the write would leave: the passes after it
        // then see the same rows either way.
        const bool igual = valores(g) == codifica(m_valores, l.valores) &&
                           incrementos(g) == codifica(m_incrementos, l.incrementos) &&
                           (op.mantemAcompanhamento || semAcompanhamento(g));
        // With mantemAcompanhamento the tracking columns are not rewritten, so their contents do
        // not enter the comparison.
        acoes[size_t(i)] = igual ? Manter : Alterar;
    }
    // A slice with nothing stored receives only new items: their history is read back from the
    // rows written at the end, in one statement, rather than sent item by item.
    const bool novosNoFim = m_historico && gravados() == 0;
    // A changed item's history is written by the engine in the statement that rewrites it (an
    // editor's save); beyond a few thousand, the items go in blocks of many rows instead, whose one
    // preparation then costs less than the per-item statements.
    constexpr qsizetype kHistoricoNoBanco = 5000;
    const bool historicoNoBanco = m_historico && std::count(acoes.cbegin(), acoes.cend(), Alterar) <= kHistoricoNoBanco;
    // Totals are marked before any deletion or write.
    Marca_Totais(m_tr, m_fatia.cmp, m_estabs.isEmpty() ? QStringList() : QStringList((m_estabs + fora).values()));
    qint64 inseridos = 0;
    m_atual = -1;
    // exclui() works from the claims made above, so preserved and matched rows survive it.
    res.excluidos = exclui();
    for (qsizetype i = 0; i < quantos; ++i) {
        m_atual = i;
        if (acoes[size_t(i)] == Manter) {
            ++res.mantidos;
        } else {
            const bool alterando = acoes[size_t(i)] == Alterar;
            try {
                const ItemProgramacao &it = item(i);
                const Linha l = linha(it, op.incrementoComoOPasso);
                // An item rewritten for its status or increment only: its amounts did not change.
                const ValoresItemHistorico depois = novos(it);
                const auto mudou = [&depois](const ValoresItemHistorico &antes) {
                    return antes.quantidade != depois.quantidade || antes.valorUnitario != depois.valorUnitario ||
                           antes.valorOrcado != depois.valorOrcado;
                };
                std::optional<ValoresItemHistorico> antes;
                // The old amounts come from the stored record, which is found again by the encoded
                // key.
                if (alterando && m_historico) antes = gravado(procura(codifica(m_chave, l.chave)));
                // No entry is made when the amounts are unchanged, that is, for a rewrite of
                // status or increments only. An insert registers with no old amounts.
                const bool registra = m_historico && !novosNoFim && (!antes || mudou(*antes));
                if (alterando) {
                    // The old amounts are taken by the engine from the row it is about to rewrite.
                    const bool noBanco = registra && historicoNoBanco;
                    // abre() supplies the history id only when the engine is to write the entry; 0
                    // selects the writer without the history insert.
                    altera(l, op.mantemAcompanhamento, noBanco ? m_historico->abre() : 0);
                    if (noBanco) m_historico->contaItens(1);
                } else {
                    insere(l);
                }
                // Counters are bumped only after the write has succeeded, so a refused item counts
                // only in recusados.
                ++(alterando ? res.alterados : res.inseridos);
                if (novosNoFim)
                    ++inseridos;
                else if (registra && !(alterando && historicoNoBanco))
                    m_historico->programacao(it.uid, it.pa, it.tpfin, antes, depois);
            } catch (const DbError &e) {
                using A = OpcoesSubstituicao::Acao;
                // Without an aoFalhar handler, or when the handler declines, the DbError
                // propagates and aplica stops.
                if (!op.aoFalhar || !op.aoFalhar(i, alterando ? A::Altera : A::Insere, e)) throw;
                ++res.recusados;
            }
        }
        // Stopping early returns before historicoDosNovos and conclui(), with completa false and
        // the counts so far.
        if (op.continua && !op.continua(i)) {
            res.completa = false;
            return res;
        }
    }
    m_atual = -1;
    // inseridos counts only successful inserts, so an insert refused through aoFalhar stays out of
    // the exact-count check.
    if (novosNoFim && inseridos > 0) historicoDosNovos(inseridos);
    if (m_historico) m_historico->conclui();
    return res;
}

void SubstituicaoFatia::historicoDosNovos(qint64 n)
{
    // Pending inserts must reach the database before the rows are selected back.
    if (m_insert) m_insert->flush();
    // The rows this transaction wrote in the slice's competence and types, of its establishments
    // when they are few enough to list.
    QStringList tipos(m_tipos.cbegin(), m_tipos.cend()), estabs;
    if (m_estabs.size() <= 1000) estabs = QStringList(m_estabs.cbegin(), m_estabs.cend());
    // RDB$RECORD_VERSION = CURRENT_TRANSACTION picks the rows whose current version this Firebird
    // transaction wrote.
    QString onde = QStringLiteral(" from S_IPU where IPU_CMP = :CMP and RDB$RECORD_VERSION = CURRENT_TRANSACTION");
    const auto lista = [&onde](const char *coluna, const char *marca, const QStringList &valores) {
        if (valores.isEmpty()) return;
        QStringList marcas;
        // Placeholders are numbered per list, so two types give :T0 and :T1, and liga binds the
        // values under the same indexes.
        for (qsizetype i = 0; i < valores.size(); ++i)
            marcas << QStringLiteral(":%1%2").arg(QLatin1String(marca)).arg(i);
        onde += QStringLiteral(" and %1 in (%2)").arg(QLatin1String(coluna), juntas(marcas));
    };
    lista("IPU_TPFIN", "T", tipos);
    lista("IPU_UID", "E", estabs);
    const auto liga = [&](Query &q) {
        q.bind(QStringLiteral("CMP"), m_fatia.cmp);
        for (qsizetype i = 0; i < tipos.size(); ++i)
            q.bind(QStringLiteral("T%1").arg(i), tipos[i]);
        for (qsizetype i = 0; i < estabs.size(); ++i)
            q.bind(QStringLiteral("E%1").arg(i), estabs[i]);
    };
    const qint64 id = m_historico->abre();
    // The savepoint lets a copy of the wrong size be undone without losing the slice's writes.
    execSql(m_tr, QStringLiteral("savepoint HIST_NOVOS"));
    Query q(m_tr, QStringLiteral("insert into S_HIST_ITEM (HIT_HIS, HIT_UID, HIT_PA, HIT_TPFIN, HIT_QT_NOVA, "
                                 "HIT_VU_NOVO, HIT_VL_NOVO) select :HIS, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, "
                                 "IPU_VU_O, IPU_VL_O") +
                      onde);
    q.bind(QStringLiteral("HIS"), id);
    liga(q);
    q.exec();
    // The copy is kept only when it touched exactly the n rows inserted here; otherwise the rows
    // are recorded one by one below.
    const bool exatos = q.rowsAffected() == n;
    if (!exatos) execSql(m_tr, QStringLiteral("rollback to savepoint HIST_NOVOS"));
    execSql(m_tr, QStringLiteral("release savepoint HIST_NOVOS"));
    if (exatos) {
        m_historico->contaItens(n);
        return;
    }
    // Rows of other establishments written before in this transaction came along: the rows are
    // read back and those of the slice recorded one by one.
    Query r(m_tr, QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, IPU_VL_O") + onde);
    liga(r);
    r.open();
    while (r.next()) {
        const QString uid = r.str(0).trimmed();
        // The read-back drops rows of establishments outside a non-empty slice set.
        if (!m_estabs.isEmpty() && !m_estabs.contains(uid)) continue;
        m_historico->programacao(uid, r.str(1).trimmed(), r.str(2).trimmed(), std::nullopt,
                                 ValoresItemHistorico{qint64(std::llround(r.dbl(3))), Money::fromDouble(r.dbl(4)),
                                                      Money::fromDouble(r.dbl(5))});
    }
    r.close();
}

void SubstituicaoFatia::altera(const Linha &l, bool mantemAcompanhamento, qint64 historico)
{
    // Four cached writers, one for each combination of keeping the tracking columns and writing
    // the history in the same statement.
    std::unique_ptr<BulkWriter> &w = m_update[mantemAcompanhamento ? 1 : 0][historico != 0 ? 1 : 0];
    const QStringList colunas = kValores + (mantemAcompanhamento ? QStringList() : kAcompanhamento) + kIncrementos;
    const QString onde = QStringLiteral(" where IPU_UID = ? and IPU_PA = ? and IPU_TPFIN = ? and IPU_CMP = ?");
    if (!w) {
        QStringList sets;
        for (const QString &c : colunas)
            sets << c + QStringLiteral(" = ?");
        std::vector<ColumnType> tipos;
        QString sql;
        if (historico != 0) {
            // The old amounts as stored, the new as about to be written, then the write itself.
            tipos = columnTypes(m_tr, QStringLiteral("S_HIST_ITEM"), {QStringLiteral("HIT_HIS")});
            // The history part takes its parameters in this order: history id, new QT, VU and VL,
            // then the key and the competence for its select.
            tipos.insert(tipos.end(), m_valores.begin() + 1, m_valores.begin() + 4);
            tipos.insert(tipos.end(), m_chave.begin(), m_chave.end());
            tipos.push_back(m_tipoCmp.front());
            // The insert reads the old amounts from the row before the update that follows it in
            // the same compound statement rewrites that row.
            sql = QStringLiteral("insert into S_HIST_ITEM (HIT_HIS, HIT_UID, HIT_PA, HIT_TPFIN, HIT_QT_ANT, "
                                 "HIT_VU_ANT, HIT_VL_ANT, HIT_QT_NOVA, HIT_VU_NOVO, HIT_VL_NOVO) select ?, IPU_UID, "
                                 "IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, IPU_VL_O, ?, ?, ? from S_IPU") +
                  onde + QStringLiteral(";\n");
        }
        tipos.insert(tipos.end(), m_valores.begin(), m_valores.end());
        if (!mantemAcompanhamento) tipos.insert(tipos.end(), m_acompanhamento.begin(), m_acompanhamento.end());
        tipos.insert(tipos.end(), m_incrementos.begin(), m_incrementos.end());
        tipos.insert(tipos.end(), m_chave.begin(), m_chave.end());
        tipos.push_back(m_tipoCmp.front());
        sql += QStringLiteral("update S_IPU set %1").arg(juntas(sets)) + onde;
        w = std::make_unique<BulkWriter>(m_tr, sql, tipos);
        w->setBlockRows(1); // a refused row is the one being written
        w->setCompoundRow(historico != 0);
    }
    Row r;
    if (historico != 0) {
        r.emplace_back().setNumber(double(historico));
        r.insert(r.end(), l.valores.begin() + 1, l.valores.begin() + 4);
        r.insert(r.end(), l.chave.begin(), l.chave.end());
        r.emplace_back().setText(toAnsi(m_fatia.cmp));
    }
    r.insert(r.end(), l.valores.begin(), l.valores.end());
    // Without mantemAcompanhamento, default cells are added for the tracking columns; these are
    // the same empty cells whose encoding bloqueia compares against.
    if (!mantemAcompanhamento) r.resize(r.size() + kAcompanhamento.size());
    r.insert(r.end(), l.incrementos.begin(), l.incrementos.end());
    r.insert(r.end(), l.chave.begin(), l.chave.end());
    r.emplace_back().setText(toAnsi(m_fatia.cmp));
    w->add(r);
}

void SubstituicaoFatia::insere(const Linha &l)
{
    // The tracking columns are not part of the insert.
    if (!m_insert) {
        std::vector<ColumnType> tipos = m_tipoCmp;
        tipos.insert(tipos.end(), m_chave.begin(), m_chave.end());
        tipos.insert(tipos.end(), m_valores.begin(), m_valores.end());
        tipos.insert(tipos.end(), m_incrementos.begin(), m_incrementos.end());
        const QStringList cols = QStringList{QStringLiteral("IPU_CMP")} + kChave + kValores + kIncrementos;
        m_insert = std::make_unique<BulkWriter>(m_tr, insertSql(QStringLiteral("S_IPU"), cols), tipos);
        m_insert->setBlockRows(1);
    }
    Row r(1);
    r[0].setText(toAnsi(m_fatia.cmp));
    r.insert(r.end(), l.chave.begin(), l.chave.end());
    r.insert(r.end(), l.valores.begin(), l.valores.end());
    r.insert(r.end(), l.incrementos.begin(), l.incrementos.end());
    m_insert->add(r);
}

// The slice's items not given: an establishment that keeps none of them loses them in one
// statement (per financing type replaced, or all of its types), the others one by one.
qint64 SubstituicaoFatia::exclui()
{
    const int wUid = m_chave[0].encodedWidth(), wPa = m_chave[1].encodedWidth(), wTp = m_chave[2].encodedWidth();
    QHash<QByteArray, int> fica; // establishment (encoded) -> items it keeps
    const qsizetype n = gravados();
    // Each stored row adds 1 to its establishment when claimed and 0 otherwise, so every
    // establishment in the slice gets an entry.
    for (qsizetype i = 0; i < n; ++i)
        fica[chave(i).first(wUid).toByteArray()] += m_vistos[size_t(i)] ? 1 : 0;

    const QStringList tipos(m_tipos.cbegin(), m_tipos.cend());
    std::vector<ColumnType> tiposTodos{m_tipoCmp.front(), m_chave[0]};
    QString sqlTodos = QStringLiteral("delete from S_IPU where IPU_CMP = ? and IPU_UID = ?");
    // With types in the slice, the whole-establishment delete is limited to them, one placeholder
    // per type. With none, it removes every type of the establishment in the competence.
    if (!tipos.isEmpty()) {
        QStringList marcas;
        for (qsizetype i = 0; i < tipos.size(); ++i) {
            tiposTodos.push_back(m_chave[2]);
            marcas << QStringLiteral("?");
        }
        sqlTodos += QStringLiteral(" and IPU_TPFIN in (%1)").arg(juntas(marcas));
    }
    BulkWriter todos(m_tr, sqlTodos, tiposTodos);
    todos.setBlockRows(1);
    std::vector<ColumnType> tiposUm = m_chave;
    tiposUm.push_back(m_tipoCmp.front());
    BulkWriter um(
        m_tr, QStringLiteral("delete from S_IPU where IPU_UID = ? and IPU_PA = ? and IPU_TPFIN = ? and IPU_CMP = ?"),
        tiposUm);
    um.setBlockRows(1);

    const auto campo = [](Cell &c, const char *p, int w) {
        // Key fields are passed as stored, padding included, and as NULL when the flag byte is 0.
        if (*p == 0)
            c.setNull();
        else
            c.setText(p + 1, w - 1);
    };
    qint64 excluidos = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (m_vistos[size_t(i)]) continue;
        ++excluidos;
        // The history of every deletion is recorded before any delete runs, with the stored
        // amounts as old and no new ones.
        if (m_historico) {
            const ChaveItem k = chaveDe(chave(i));
            m_historico->programacao(k.uid, k.pa, k.tpfin, gravado(i), std::nullopt);
        }
    }
    for (auto f = fica.cbegin(); f != fica.cend(); ++f) {
        // An establishment that keeps no row is deleted in one statement, for example one whose 2
        // rows are both unclaimed. One with 3 rows and 1 claimed loses the other 2 one by one
        // below.
        if (f.value() != 0) continue;
        Row r(2 + tipos.size());
        r[0].setText(toAnsi(m_fatia.cmp));
        campo(r[1], f.key().constData(), wUid);
        for (qsizetype i = 0; i < tipos.size(); ++i)
            r[2 + i].setText(toAnsi(tipos[i]));
        todos.add(r);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (m_vistos[size_t(i)]) continue;
        const char *k = registro(i);
        // Rows of establishments already deleted whole are skipped.
        if (fica.value(chave(i).first(wUid).toByteArray()) == 0) continue;
        Row r(4);
        campo(r[0], k, wUid);
        campo(r[1], k + wUid, wPa);
        campo(r[2], k + wUid + wPa, wTp);
        r[3].setText(toAnsi(m_fatia.cmp));
        um.add(r);
    }
    return excluidos;
}

} // namespace pqx
