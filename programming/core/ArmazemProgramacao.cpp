/*
 * Reads and writes programming rows of S_IPU inside one Transaction held by reference, optionally
 * recording each change in a history. registraComo sets up that history: it creates a
 * RegistroHistorico unless history is suspended, and single-item writes then read the row first so
 * the entry gets its before values. Statements keyed by the full item key are prepared once per
 * kind in m_preparadas and rebound on each call. Status updates over n codes are cached per n in
 * m_statusPorCodigos. Every write except the level change calls Marca_Totais on the competence, or
 * on the establishment it touched.
 */
#include "programming/core/ArmazemProgramacao.h"
#include "base/Session.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/Historico.h"
#include "programming/core/RuleSource.h"
#include "programming/core/SubstituicaoFatia.h"
#include "programming/core/TotaisPendentes.h"

#include <map>

namespace pqx
{

ArmazemProgramacao::ArmazemProgramacao(Transaction &tr) : m_tr(tr) {}
ArmazemProgramacao::~ArmazemProgramacao() = default;

void ArmazemProgramacao::registraComo(const OrigemHistorico &origem)
{
    // Replaces any earlier recorder. With history suspended m_historico is null, so writes skip
    // the before read and record nothing, and substitutions created afterwards get null too.
    m_historico = Historico_Suspenso() ? nullptr : std::make_shared<RegistroHistorico>(m_tr, origem);
}

namespace
{
ValoresItemHistorico valoresDe(const ItemProgramacao &it) { return {it.quantidade, it.valorUnitario, it.valorOrcado}; }
} // namespace

std::vector<ItemProgramacao> ArmazemProgramacao::le(const Fatia &f, Bloqueio b)
{
    Query q(m_tr);
    q.add(QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_PC_INCR,"));
    q.add(QStringLiteral("IPU_VL_INCR, IPU_TT_O, IPU_STATUS from S_IPU"));
    // Compared as text of any length: a code longer than its column finds nothing instead of failing.
    q.add(Parametros_Texto(QStringLiteral("where IPU_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), f.cmp);
    // Adds an IN filter with one named parameter per value, prefix plus index. For example, two
    // establishments give ":U0, :U1". An empty list adds no filter, so every establishment or type
    // matches.
    const auto lista = [&](const QString &coluna, const QStringList &valores, const QString &prefixo) {
        if (valores.isEmpty()) return;
        QStringList marcas;
        for (qsizetype i = 0; i < valores.size(); ++i)
            marcas << QStringLiteral(":%1%2").arg(prefixo).arg(i);
        q.add(Parametros_Texto(QStringLiteral("and %1 in (%2)").arg(coluna, marcas.join(QStringLiteral(", ")))));
        for (qsizetype i = 0; i < valores.size(); ++i)
            q.bind(QStringLiteral("%1%2").arg(prefixo).arg(i), valores[i].trimmed());
    };
    lista(QStringLiteral("IPU_UID"), f.estabs, QStringLiteral("U"));
    lista(QStringLiteral("IPU_TPFIN"), f.tipos, QStringLiteral("T"));
    q.add(QStringLiteral("order by IPU_TPFIN, IPU_PA"));
    // With Bloqueio::Sim the selected rows are locked for this transaction as they are read.
    if (b == Bloqueio::Sim) q.add(QStringLiteral("for update with lock"));
    q.open();
    // Positions of the select list above. The two must stay in the same order.
    enum { UID, PA, TPFIN, NAPU, QT, VU, VL, PC, VI, TT, STATUS };
    std::vector<ItemProgramacao> itens;
    while (q.next()) {
        ItemProgramacao it;
        it.uid = q.str(UID).trimmed();
        it.pa = q.str(PA).trimmed();
        // Type and level are kept as stored, untrimmed, unlike uid and pa.
        it.tpfin = q.str(TPFIN);
        it.napu = q.str(NAPU);
        it.quantidade = q.value(QT).toLongLong();
        it.valorUnitario = Money::fromDouble(q.dbl(VU));
        it.valorOrcado = Money::fromDouble(q.dbl(VL));
        it.incremento =
            IncrementoItem{Money::fromDouble(q.dbl(PC)), Money::fromDouble(q.dbl(VI)), Money::fromDouble(q.dbl(TT))};
        it.status = q.str(STATUS);
        itens.push_back(std::move(it));
    }
    return itens;
}

bool ArmazemProgramacao::temProgramacao(const QString &cmp)
{
    // "first 1" stops at the first matching row, so only existence is tested.
    Query q(m_tr, QStringLiteral("select first 1 IPU_CMP from S_IPU where IPU_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    const bool tem = q.first();
    q.close();
    return tem;
}

QString ArmazemProgramacao::ultimaCompetencia()
{
    Query q(m_tr, QStringLiteral("select max(IPU_CMP) as X from S_IPU"));
    const QString cmp = q.first() ? q.str(QStringLiteral("X")) : QString();
    q.close();
    return cmp;
}

std::unique_ptr<SubstituicaoFatia> ArmazemProgramacao::substituicao(const Fatia &f, bool bloqueiaCompetencia)
{
    std::unique_ptr<SubstituicaoFatia> s(new SubstituicaoFatia(m_tr, f));
    // The substitution shares this store's recorder, so its changes land in the same history.
    s->m_historico = m_historico;
    s->bloqueia(bloqueiaCompetencia);
    return s;
}

namespace
{
// The statement of an item's key, after the columns it sets.
void chave(Query &q, const QString &cmp, const ChaveItem &k)
{
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("UID"), k.uid);
    q.bind(QStringLiteral("PA"), k.pa).bind(QStringLiteral("TPFIN"), k.tpfin);
}
const QString kOndeChave =
    QStringLiteral(" where IPU_CMP = :CMP and IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN");
// Items whose status the conversion to the unified table gave (excluded, dismembered) keep it.
const QString kSemStatusConversao = QStringLiteral("(IPU_STATUS is null or IPU_STATUS not in ('F', 'G'))");
} // namespace

Query &ArmazemProgramacao::porChave(Preparada p, const QString &inicio)
{
    // One cached statement per Preparada kind. inicio is used only on the first call, so each kind
    // must always be requested with the same start.
    std::unique_ptr<Query> &q = m_preparadas[size_t(p)];
    if (!q) q = std::make_unique<Query>(m_tr, inicio + kOndeChave);
    return *q;
}

std::optional<ItemProgramacao> ArmazemProgramacao::leItem(const QString &cmp, const ChaveItem &k)
{
    Query &q = porChave(Preparada::Le, QStringLiteral("select IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_NAPU from S_IPU"));
    chave(q, cmp, k);
    // Closed on a miss as well, so the cached statement can be rebound and reopened next time.
    if (!q.first()) {
        q.close();
        return std::nullopt;
    }
    ItemProgramacao it;
    it.uid = k.uid;
    it.pa = k.pa;
    it.tpfin = k.tpfin;
    // Columns by position: quantity, unit value, budgeted value, level.
    it.quantidade = q.integer(0);
    it.valorUnitario = Money::fromDouble(q.dbl(1));
    it.valorOrcado = Money::fromDouble(q.dbl(2));
    it.napu = q.str(3).trimmed();
    q.close();
    return it;
}

void ArmazemProgramacao::alteraTipo(const QString &cmp, const ChaveItem &k, const QString &novo)
{
    // The row is read before the update only when history is on. If no row matched, rowsAffected
    // is zero and nothing is recorded.
    const std::optional<ItemProgramacao> antes = m_historico ? leItem(cmp, k) : std::nullopt;
    Query &q = porChave(Preparada::Tipo, QStringLiteral("update S_IPU set IPU_TPFIN = :NOVO"));
    q.bind(QStringLiteral("NOVO"), novo);
    chave(q, cmp, k);
    q.exec();
    // Marks the establishment's totals even when no row matched.
    Marca_Totais(m_tr, cmp, {k.uid});
    if (antes && q.rowsAffected() > 0) {
        // The type change leaves quantity and values untouched, so before and after carry the same
        // values and the entry's type is the new one.
        m_historico->programacao(k.uid, k.pa, novo, valoresDe(*antes), valoresDe(*antes),
                                 QStringLiteral("financiamento: de %1 para %2").arg(k.tpfin.trimmed(), novo.trimmed()));
        m_historico->conclui();
    }
}

void ArmazemProgramacao::alteraNivel(const QString &cmp, const ChaveItem &k, const QString &napu)
{
    const std::optional<ItemProgramacao> antes = m_historico ? leItem(cmp, k) : std::nullopt;
    Query &q = porChave(Preparada::Nivel, QStringLiteral("update S_IPU set IPU_NAPU = :NAPU"));
    q.bind(QStringLiteral("NAPU"), napu);
    chave(q, cmp, k);
    q.exec();
    if (antes && q.rowsAffected() > 0) {
        m_historico->programacao(k.uid, k.pa, k.tpfin, valoresDe(*antes), valoresDe(*antes),
                                 QStringLiteral("nível: de %1 para %2").arg(antes->napu, napu.trimmed()));
        m_historico->conclui();
    }
}

void ArmazemProgramacao::exclui(const QString &cmp, const ChaveItem &k)
{
    const std::optional<ItemProgramacao> antes = m_historico ? leItem(cmp, k) : std::nullopt;
    Query &q = porChave(Preparada::Exclui, QStringLiteral("delete from S_IPU"));
    chave(q, cmp, k);
    q.exec();
    Marca_Totais(m_tr, cmp, {k.uid});
    if (antes && q.rowsAffected() > 0) {
        // An empty after-value records the item as deleted.
        m_historico->programacao(k.uid, k.pa, k.tpfin, valoresDe(*antes), std::nullopt);
        m_historico->conclui();
    }
}

void ArmazemProgramacao::excluiEstabelecimento(const QString &cmp, const QString &uid, const QStringList &tipos)
{
    // History entries come from a read of the same slice before the delete. An empty tipos covers
    // every financing type, matching the delete's missing type filter.
    if (m_historico) {
        for (const ItemProgramacao &it : le(Fatia{cmp, {uid.trimmed()}, tipos}))
            m_historico->programacao(it.uid, it.pa, it.tpfin, valoresDe(it), std::nullopt);
    }
    Query q(m_tr);
    q.add(QStringLiteral("delete from S_IPU"));
    q.add(Parametros_Texto(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID")));
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("UID"), uid.trimmed());
    if (!tipos.isEmpty()) {
        QStringList marcas;
        for (qsizetype i = 0; i < tipos.size(); ++i) {
            marcas << QStringLiteral(":T%1").arg(i);
            q.bind(QStringLiteral("T%1").arg(i), tipos[i]);
        }
        q.add(QStringLiteral("and IPU_TPFIN in (%1)").arg(marcas.join(QStringLiteral(", "))));
    }
    q.exec();
    Marca_Totais(m_tr, cmp, {uid});
    // The history is concluded once for the whole establishment, after all its entries.
    if (m_historico) m_historico->conclui();
}

void ArmazemProgramacao::marcaStatus(const QString &cmp, const QString &status)
{
    // Items with conversion status F or G keep it, and every other row of the competence gets the
    // new status.
    Query q(m_tr, QStringLiteral("update S_IPU set IPU_STATUS = :ST where IPU_CMP = :CMP and ") + kSemStatusConversao);
    q.bind(QStringLiteral("ST"), status).bind(QStringLiteral("CMP"), cmp);
    q.exec();
    Marca_Totais(m_tr, cmp);
}

// Expects items grouped by establishment: each run of consecutive items with the same uid is one
// group, and the same uid appearing apart is handled as two groups. Returns false when continua
// says stop, and groups already written stay in the transaction.
bool ArmazemProgramacao::gravaStatus(const QString &cmp, const std::vector<StatusItem> &itens,
                                     const std::function<bool()> &continua)
{
    std::unique_ptr<Query> &todosQ = m_preparadas[size_t(Preparada::StatusEstab)];
    if (!todosQ) {
        todosQ = std::make_unique<Query>(m_tr);
        todosQ->add(QStringLiteral("update S_IPU set IPU_STATUS = :ST"));
        todosQ->add(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and ") + kSemStatusConversao);
        // Skips rows that already hold the status, so unchanged rows are not rewritten.
        todosQ->add(QStringLiteral("  and (IPU_STATUS is null or IPU_STATUS <> :ST)"));
    }
    Query &todos = *todosQ;
    // The status update of n codes of one establishment and financing, prepared once per n.
    constexpr qsizetype kLote = 100;
    // Codes go in slices of kLote. For example, 250 codes give statements for 100, 100 and 50
    // codes, so only the 100 and 50 versions are prepared and then reused.
    const auto porN = [&](qsizetype n) -> Query & {
        auto &q = m_statusPorCodigos[n];
        if (!q) {
            QStringList marcas;
            for (qsizetype c = 0; c < n; ++c)
                marcas << QStringLiteral(":P%1").arg(c);
            q = std::make_unique<Query>(m_tr);
            q->add(QStringLiteral("update S_IPU set IPU_STATUS = :ST"));
            q->add(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and IPU_TPFIN = :TPFIN"));
            q->add(QStringLiteral("  and IPU_PA in (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        return *q;
    };
    // An item counts as changed only when its new status differs from its old one.
    const auto muda = [](const StatusItem &s) { return s.antes != s.novo; };
    // An establishment whose items all end alike takes one statement; the others one per status
    // and financing type.
    size_t i = 0;
    while (i < itens.size()) {
        size_t fim = i;
        QString unica;
        bool varias = false, mudou = false;
        while (fim < itens.size() && itens[fim].chave.uid == itens[i].chave.uid) {
            const StatusItem &s = itens[fim];
            // unica takes the first item's new status. varias turns true as soon as any later item
            // in the run differs from it.
            if (unica.isNull())
                unica = s.novo;
            else if (unica != s.novo)
                varias = true;
            mudou = mudou || muda(s);
            ++fim;
        }
        // Asked once per establishment, before its writes, so a stop never leaves one
        // establishment half written.
        if (continua && !continua()) return false;
        // Totals are marked only for establishments where at least one status changes.
        if (mudou) Marca_Totais(m_tr, cmp, {itens[i].chave.uid});
        // When all items end alike, one statement updates every row of the establishment that
        // lacks that status, not only the listed items, skipping F and G rows.
        if (mudou && !varias) {
            todos.bind(QStringLiteral("ST"), unica).bind(QStringLiteral("CMP"), cmp);
            todos.bind(QStringLiteral("UID"), itens[i].chave.uid);
            todos.exec();
        } else if (mudou) {
            // Keys join status and type with a bar, for example "A|1", and map to the changed
            // codes. ordem keeps the order in which keys were first seen.
            QHash<QString, QStringList> grupos; // status + tpfin -> codes
            QStringList ordem;
            for (size_t k = i; k < fim; ++k) {
                const StatusItem &s = itens[k];
                if (!muda(s)) continue;
                const QString g = s.novo + QLatin1Char('|') + s.chave.tpfin;
                if (!grupos.contains(g)) ordem << g;
                grupos[g] << s.chave.pa;
            }
            for (const QString &g : std::as_const(ordem)) {
                const QStringList &codigos = grupos[g];
                const qsizetype barra = g.indexOf(QLatin1Char('|'));
                for (qsizetype ini = 0; ini < codigos.size(); ini += kLote) {
                    const QStringList lote = codigos.mid(ini, kLote);
                    Query &u = porN(lote.size());
                    u.bind(QStringLiteral("ST"), g.left(barra)).bind(QStringLiteral("CMP"), cmp);
                    u.bind(QStringLiteral("UID"), itens[i].chave.uid).bind(QStringLiteral("TPFIN"), g.mid(barra + 1));
                    for (qsizetype c = 0; c < lote.size(); ++c)
                        u.bind(QStringLiteral("P%1").arg(c), lote[c]);
                    u.exec();
                }
            }
        }
        i = fim;
    }
    return true;
}

void ArmazemProgramacao::copiaCompetencia(const QString &origem, const QString &nova)
{
    // Every column the table has, read from the catalogue (a later table version keeps the ones it
    // added); the follow-up columns and the work mark start empty in the new competence.
    static const QStringList kVazias{QStringLiteral("IPU_QT_P"), QStringLiteral("IPU_VU_P"), QStringLiteral("IPU_VL_P"),
                                     QStringLiteral("IPU_QT_A"), QStringLiteral("IPU_VU_A"), QStringLiteral("IPU_VL_A"),
                                     QStringLiteral("IPU_AUX")};
    QStringList insere, seleciona;
    // The catalogue supplies the columns, and IPU_CMP is replaced by :NOVA. For columns IPU_CMP
    // and IPU_UID this builds "insert into S_IPU (IPU_CMP,IPU_UID) select :NOVA,IPU_UID from S_IPU
    // where IPU_CMP = :ORIGEM".
    for (const QString &col : tableColumns(m_tr, QStringLiteral("S_IPU"))) {
        if (kVazias.contains(col)) continue;
        insere << col;
        seleciona << (col == QLatin1String("IPU_CMP") ? QStringLiteral(":NOVA") : col);
    }
    Query q(m_tr);
    q.add(QStringLiteral("insert into S_IPU (%1)").arg(insere.join(QLatin1Char(','))));
    q.add(QStringLiteral("select %1 from S_IPU where IPU_CMP = :ORIGEM").arg(seleciona.join(QLatin1Char(','))));
    q.bind(QStringLiteral("NOVA"), nova).bind(QStringLiteral("ORIGEM"), origem);
    q.exec();
    Marca_Totais(m_tr, nova);
}

void ArmazemProgramacao::substituiPelaTabelaConversao(const QString &cmp)
{
    // Deletes the competence's rows, then rebuilds them from S_IPU_TEMP in the same transaction,
    // so the rows are fully replaced.
    Query d(m_tr, QStringLiteral("delete from S_IPU where IPU_CMP = :CMP"));
    d.bind(QStringLiteral("CMP"), cmp);
    d.exec();
    Query i(m_tr);
    i.add(QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_STATUS, IPU_VU_O,"));
    i.add(QStringLiteral("IPU_QT_O, IPU_VL_O)"));
    // TRIM: the work table's CHAR(9) would leave blanks after the old seven-character codes.
    i.add(QStringLiteral("select IPU_CMP, IPU_UID, TRIM(IPU_PA), IPU_TPFIN, IPU_NAPU, IPU_STATUS, IPU_VU_O,"));
    i.add(QStringLiteral("SUM(IPU_QT_O), SUM(IPU_VL_O) from S_IPU_TEMP where IPU_CMP = :CMP"));
    // Work-table rows that agree on every grouped column become one row, with quantities and
    // budgeted values summed. "1" names the first selected column, IPU_CMP.
    i.add(QStringLiteral("group by 1, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_STATUS, IPU_VU_O"));
    i.bind(QStringLiteral("CMP"), cmp);
    i.exec();
    Marca_Totais(m_tr, cmp);
}

} // namespace pqx
