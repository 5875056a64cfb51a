#include "programming/core/RecalculaProgramacao.h"
#include "base/Competencia.h"
#include "base/Session.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Historico.h"
#include "programming/core/Eligibility.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"
#include "programming/core/TotaisPendentes.h"
#include "schema/core/updates/ValueCodec.h"
#include "session/core/Relatorio.h"
#include "base/Falha.h"
#include "base/OutputFile.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QSet>
#include <optional>
#include <vector>

namespace pqx
{

const ResultadoPasso &ResultadoRecalculo::de(Passo p) const
{
    switch (p) {
    case Passo::Valores:
        return valores;
    case Passo::TipoFinanciamento:
        return tipoFinanciamento;
    case Passo::Incrementos:
        break;
    }
    return incrementos;
}

QString Nome_Passo(Passo p)
{
    switch (p) {
    case Passo::Valores:
        return QStringLiteral("os valores locais");
    case Passo::TipoFinanciamento:
        return QStringLiteral("o ajuste do tipo de financiamento");
    case Passo::Incrementos:
        break;
    }
    return QStringLiteral("os incrementos");
}

std::vector<Passo> ResultadoRecalculo::pendentes() const
{
    std::vector<Passo> v;
    for (Passo p : {Passo::Valores, Passo::TipoFinanciamento, Passo::Incrementos}) {
        const SituacaoPasso s = de(p).situacao;
        if (s != SituacaoPasso::NaoPedido && s != SituacaoPasso::Feito) v.push_back(p);
    }
    return v;
}

QString ResultadoRecalculo::textoPendentes() const
{
    QStringList nomes;
    for (const Passo p : pendentes())
        nomes << Nome_Passo(p);
    if (nomes.size() < 2) return nomes.join(QString());
    const QString ultimo = nomes.takeLast();
    return nomes.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
}

ResultadoRecalculo Recalcula_Programacao(AppContext &ctx, const QString &cmp, const PassosRecalculo &passos)
{
    ResultadoRecalculo r;
    // After a cancel the passes left are not run: they are left to do like the cancelled one.
    const auto roda = [&](bool pedido, Passo p, ResultadoPasso &out, const auto &passo) {
        if (!pedido) return;
        if (cancelRequested().load()) {
            out.situacao = SituacaoPasso::Cancelado;
            return;
        }
        if (passos.antes) passos.antes(p);
        out = passo();
    };
    roda(passos.valores, Passo::Valores, r.valores,
         [&] { return Aplica_Valores_Locais(ctx, cmp, passos.estabs, passos.procedimentos, passos.operacaoValores); });
    roda(passos.tipoFinanciamento, Passo::TipoFinanciamento, r.tipoFinanciamento, [&] {
        return passos.estabs.isEmpty() ? Ajusta_Tipo_Financ_No_S_IPU(ctx)
                                       : Ajusta_Tipo_Financ_No_S_IPU(ctx, cmp, passos.estabs);
    });
    roda(passos.incrementos, Passo::Incrementos, r.incrementos,
         [&] { return Aplica_Incrementos(ctx, cmp, passos.regras, passos.estabs, passos.procedimentos); });
    return r;
}

namespace
{

// A slice of more establishments (or procedures) than this is read without that limit (one
// statement's list).
constexpr qsizetype kMaxRecorte = 1000;

// The items a pass reaches: of these establishments and of these procedures (empty: any).
struct Recorte {
    QStringList estabs, procs;
};

// " and ALIAS.IPU_UID in (:U0, ...) and ALIAS.IPU_PA in (:PX0, ...)"; empty for every item.
QString recorte(const Recorte &r, const QString &alias)
{
    QString out;
    const auto lista = [&](const QStringList &valores, const char *coluna, const char *nome) {
        if (valores.isEmpty() || valores.size() > kMaxRecorte) return;
        QStringList ps;
        for (qsizetype i = 0; i < valores.size(); ++i)
            ps << QStringLiteral(":%1%2").arg(QLatin1String(nome)).arg(i);
        out += QStringLiteral(" and %1.%2 in (%3)").arg(alias, QLatin1String(coluna), ps.join(QStringLiteral(", ")));
    };
    lista(r.estabs, "IPU_UID", "U");
    lista(r.procs, "IPU_PA", "PX");
    return out;
}

void bindRecorte(Query &q, const Recorte &r)
{
    const auto lista = [&](const QStringList &valores, const char *nome) {
        if (valores.isEmpty() || valores.size() > kMaxRecorte) return;
        for (qsizetype i = 0; i < valores.size(); ++i)
            q.bind(QStringLiteral("%1%2").arg(QLatin1String(nome)).arg(i), valores.at(i));
    };
    lista(r.estabs, "U");
    lista(r.procs, "PX");
}

// Amounts are compared and written as four-decimal fixed point (NUMERIC(18,4)), the scale the
// program computes in: a double read from a file and its product rarely match bit for bit, and a
// double test would rewrite nearly every item on every run.
QString money(const QString &expr) { return QStringLiteral("cast(%1 as numeric(18, 4))").arg(expr); }

// The item differs from the table value when its unit value does, or its budget value is not
// quantity times unit value.
QString differs(const QString &item, const QString &value)
{
    return QStringLiteral("(%1 <> %2 or %3 <> cast(%4.IPU_QT_O * %5 as numeric(18, 4)))")
        .arg(money(item + QStringLiteral(".IPU_VU_O")), money(value), money(item + QStringLiteral(".IPU_VL_O")), item,
             money(item + QStringLiteral(".IPU_VU_O")));
}

// A single procedure: seven or nine characters, not ending as a form of organisation (the same
// test as Procedimento_Dos_Incrementos).
const QString kProcedimento =
    QStringLiteral("((char_length(I.IPU_PA) = 7 and substring(I.IPU_PA from 6 for 2) <> '00') or "
                   "(char_length(I.IPU_PA) = 9 and substring(I.IPU_PA from 7 for 3) <> '000'))");

// Where a code's value comes from: table, key columns and value column.
struct ValueSource {
    const char *table, *cmp, *code, *value;
};
constexpr ValueSource kLocal{"S_VPA", "VPA_CMP", "VPA_PA", "VPA_TOTAL"};
constexpr ValueSource kNational{"S_PA", "PA_CMP", "PA_ID", "PA_TOTAL"};

QString sourceRow(const ValueSource &s, const QString &item)
{
    return QStringLiteral("from %1 V where V.%2 = %4.IPU_CMP and V.%3 = %4.IPU_PA")
        .arg(QLatin1String(s.table), QLatin1String(s.cmp), QLatin1String(s.code), item);
}

// Unit value := the table value, budget value := quantity times it (a missing value counts 0).
QString newUnitValue(const ValueSource &s)
{
    const QString v = money(QStringLiteral("coalesce(V.%1, 0)").arg(QLatin1String(s.value)));
    return QStringLiteral("(select %1 %2)").arg(v, sourceRow(s, QStringLiteral("I")));
}
QString newBudgetValue(const ValueSource &s)
{
    const QString v = money(QStringLiteral("coalesce(V.%1, 0)").arg(QLatin1String(s.value)));
    return QStringLiteral("(select cast(I.IPU_QT_O * %1 as numeric(18, 4)) %2)")
        .arg(v, sourceRow(s, QStringLiteral("I")));
}
const QString kSetValues = QStringLiteral("update S_IPU I set IPU_VU_O = %1, IPU_VL_O = %2");
// The history items of the same rows, written before them: values before and after.
const QString kHistoryOfValues =
    QStringLiteral("insert into S_HIST_ITEM (HIT_HIS, HIT_UID, HIT_PA, HIT_TPFIN, HIT_QT_ANT, HIT_QT_NOVA, HIT_VU_ANT, "
                   "HIT_VU_NOVO, HIT_VL_ANT, HIT_VL_NOVO) select :HIS, I.IPU_UID, I.IPU_PA, I.IPU_TPFIN, I.IPU_QT_O, "
                   "I.IPU_QT_O, I.IPU_VU_O, %1, I.IPU_VL_O, %2 from S_IPU I");

// One pass: where the values come from and which financing types it selects by ("in ('1', '2')").
struct PassSql {
    const ValueSource &source;
    QString financing;
    bool everyType; // the rewrite of a selected code reaches the items of every financing type
};

// True (never unknown) when the item's own values differ from the table's.
QString ownDifference(const PassSql &p)
{
    return QStringLiteral("exists (select 1 %1 and %2)")
        .arg(sourceRow(p.source, QStringLiteral("I")),
             differs(QStringLiteral("I"), QStringLiteral("V.") + QLatin1String(p.source.value)));
}

// A code is selected when one of its items of the pass's types differs; every item of the code is
// then rewritten, also those whose own test is unknown (a missing value or quantity). Two
// statements, so that no subquery reads a row its own statement has changed: first the items of
// selected codes that do not differ themselves (none of them comes to differ by the rewrite), then
// the items that differ.
QStringList passStatements(const PassSql &p, const Recorte &fatia, const QString &start)
{
    const QString head = start.arg(newUnitValue(p.source), newBudgetValue(p.source)) +
                         QStringLiteral(" where I.IPU_CMP = :CMP") + recorte(fatia, QStringLiteral("I")) +
                         QStringLiteral(" and ") + kProcedimento;
    const QString own = ownDifference(p);
    const QString selected =
        QStringLiteral("exists (select 1 from S_IPU J join %1 V on V.%2 = J.IPU_CMP and V.%3 = J.IPU_PA where "
                       "J.IPU_CMP = I.IPU_CMP%6 and J.IPU_PA = I.IPU_PA and J.IPU_TPFIN %4 and %5)")
            .arg(QLatin1String(p.source.table), QLatin1String(p.source.cmp), QLatin1String(p.source.code), p.financing,
                 differs(QStringLiteral("J"), QStringLiteral("V.") + QLatin1String(p.source.value)),
                 recorte(fatia, QStringLiteral("J")));
    const QString types = p.everyType ? QString() : QStringLiteral(" and I.IPU_TPFIN ") + p.financing;
    return {head + types + QStringLiteral(" and not (I.IPU_TPFIN %1 and %2) and %3").arg(p.financing, own, selected),
            head + QStringLiteral(" and I.IPU_TPFIN %1 and %2").arg(p.financing, own)};
}

// Whether any item of the pass's types differs, that is whether the pass has anything to rewrite.
// Usually none does (a file read back, a second run), and this one reading costs far less than
// the test of every item's code.
QString anyDifference(const PassSql &p, const Recorte &fatia)
{
    return QStringLiteral("select first 1 1 N from S_IPU I where I.IPU_CMP = :CMP%4 and I.IPU_TPFIN %1 and %2 and %3")
        .arg(p.financing, kProcedimento, ownDifference(p), recorte(fatia, QStringLiteral("I")));
}

struct PassStatements {
    QString probe;
    QStringList updates;
    QStringList history; // one for each update, run before it
};

PassStatements passOf(const PassSql &p, const Recorte &fatia = {})
{
    return {anyDifference(p, fatia), passStatements(p, fatia, kSetValues), passStatements(p, fatia, kHistoryOfValues)};
}

// The largest amount the columns take, compared as the engine's double: an integer quantity times
// a value may pass any fixed-point type of the engine before it is compared.
constexpr double kMaiorValor = 9999999999999.99;

// The items of one kind priced by one source, with the product of quantity and value.
QString precificados(const ValueSource &s, const QString &tipos, const QString &cmp)
{
    return QStringLiteral(
               "select I.IPU_UID as U, I.IPU_PA as P, I.IPU_TPFIN as T, I.IPU_QT_O as Q, V.%1 as X "
               "from S_IPU I join %2 V on V.%3 = I.IPU_CMP and V.%4 = I.IPU_PA where I.IPU_CMP = :%5 and %6%7")
        .arg(QLatin1String(s.value), QLatin1String(s.table), QLatin1String(s.cmp), QLatin1String(s.code), cmp,
             kProcedimento, tipos);
}

// The items the values pass prices (fonte Passes) or the national values would price, with the
// value of each; parameters C1 (and C2 for Passes) take the competence.
QString itensPrecificados(const QString &cmp, FonteValores fonte)
{
    if (fonte == FonteValores::Nacional) return precificados(kNational, QString(), QStringLiteral("C1"));
    const ValueSource &faec = Competencia::de(cmp) > Calendario::fimFaecPelaTabela ? kLocal : kNational;
    return precificados(kLocal, QStringLiteral(" and I.IPU_TPFIN <> '3'"), QStringLiteral("C1")) +
           QStringLiteral(" union all ") +
           precificados(faec, QStringLiteral(" and I.IPU_TPFIN = '3'"), QStringLiteral("C2"));
}

void bindPrecificados(Query &q, const QString &cmp, FonteValores fonte)
{
    q.bind(QStringLiteral("C1"), cmp);
    if (fonte == FonteValores::Passes) q.bind(QStringLiteral("C2"), cmp);
}

// One pass of new unit values over the whole competence, committed together. A lock stops the
// whole routine; any other database error is shown and the next pass still runs.
ResultadoPasso updateValues(AppContext &ctx, Transaction &tr, const PassStatements &pass, const QString &cmp,
                            const Recorte &fatia, const QString &errorMessage, OperacaoHistorico op)
{
    ResultadoPasso r;
    try {
        UnitOfWork uow(tr);
        Query probe(tr, pass.probe);
        probe.bind(QStringLiteral("CMP"), cmp);
        bindRecorte(probe, fatia);
        const bool differs = probe.first();
        probe.close();
        if (differs) {
            Query u(tr);
            std::optional<RegistroHistorico> hist;
            if (!Historico_Suspenso())
                hist.emplace(tr,
                             Origem_Usuario(ctx, op, cmp, fatia.estabs.size() == 1 ? fatia.estabs.front() : QString()));
            for (qsizetype k = 0; k < pass.updates.size(); ++k) {
                if (hist) {
                    Query h(tr, pass.history.at(k));
                    h.bind(QStringLiteral("HIS"), hist->abre());
                    h.bind(QStringLiteral("CMP"), cmp);
                    bindRecorte(h, fatia);
                    h.exec();
                    hist->contaItens(h.rowsAffected());
                }
                const QString &sql = pass.updates.at(k);
                u.setSql(sql);
                u.bind(QStringLiteral("CMP"), cmp);
                bindRecorte(u, fatia);
                u.exec();
                r.alterados += u.rowsAffected();
            }
            if (hist) hist->conclui();
            if (r.alterados > 0)
                Marca_Totais(tr, cmp, fatia.estabs.size() > kMaxRecorte ? QStringList() : fatia.estabs);
        }
        uow.commit();
        r.situacao = SituacaoPasso::Feito;
    } catch (const Cancelado &) { // a stop signal refuses the commit
        r = {SituacaoPasso::Cancelado, 0, {}};
    } catch (const LockConflictError &) {
        r = {SituacaoPasso::Bloqueado, 0, Avisos_Bloqueio_Programacao()};
    } catch (const DbError &) {
        r = {SituacaoPasso::Falhou, 0, {Aviso{MsgKind::Error, errorMessage, {}}}};
    }
    return r;
}
} // namespace

std::optional<ItemForaDaFaixa> ArmazemProgramacao::valorForaDaFaixa(const QString &cmp, FonteValores fonte)
{
    Query q(m_tr, QStringLiteral("select first 1 U, P, Q, X from (%1) D where abs(cast(Q as double precision) * X) > "
                                 ":MAIOR order by U, P")
                      .arg(itensPrecificados(cmp, fonte)));
    bindPrecificados(q, cmp, fonte);
    q.bind(QStringLiteral("MAIOR"), kMaiorValor);
    if (!q.first()) return std::nullopt;
    ItemForaDaFaixa f{q.str(QStringLiteral("U")).trimmed(), q.str(QStringLiteral("P")).trimmed(),
                      q.value(QStringLiteral("Q")).toLongLong(), q.dbl(QStringLiteral("X"))};
    q.close();
    return f;
}

void ArmazemProgramacao::verificaFaixaValores(const QString &cmp, FonteValores fonte)
{
    if (const auto f = valorForaDaFaixa(cmp, fonte)) throw Recusa(f->mensagem());
}

QString ItemForaDaFaixa::mensagem() const
{
    const QString maior = Money::fromRaw(AmountRange::doublePrecision().maxRaw()).format();
    QString v, produto;
    try {
        const Money m = Money::fromDouble(valor);
        v = m.format(m.roundedToCents() == m ? 2 : 4);
        produto = (m * quantidade).format();
    } catch (const AmountError &) {
        produto = QStringLiteral("mais de ") + maior;
        if (v.isEmpty()) v = QString::number(valor, 'f', 2);
    }
    return QStringLiteral("O valor orçado do procedimento %1 do estabelecimento %2 passaria do limite aceito: "
                          "%3 x %4 = %5 (o maior valor aceito é %6). Nada foi gravado.")
        .arg(pa, uid, Money::fromUnits(quantidade).format(0), v, produto, maior);
}

std::optional<QString> Incremento_Fora_Da_Faixa(Transaction &tr, const QString &cmp, RuleSource &rules,
                                                FonteValores fonte)
{
    // A database of an older version (the kit import of an upgrade) has no increment rules yet,
    // and the increments pass does not run on it.
    for (const char *t : {"S_PAIN", "S_PAREGR", "S_PADET", "S_PAHA", "S_ESTAB_INC", "S_UPSHA", "S_UPSAUT"})
        if (!tableExists(tr, QLatin1String(t))) return std::nullopt;
    for (const char *c : {"PA_CNRAC", "PA_ELETIVA", "PA_DOC", "PA_SECUN"})
        if (!columnExists(tr, QStringLiteral("S_PA"), QLatin1String(c))) return std::nullopt;
    struct Item {
        QString uid, pa, tpfin;
        qint64 qt;
        double valor;
    };
    std::vector<Item> itens;
    {
        // Read whole before the rules read in the same transaction.
        Query q(tr,
                QStringLiteral("select U, P, T, Q, X from (%1) D order by U, P, T").arg(itensPrecificados(cmp, fonte)));
        bindPrecificados(q, cmp, fonte);
        q.open();
        while (q.next())
            itens.push_back(
                {q.str(0), q.str(1), q.str(2), q.value(3).toLongLong(), q.dbl(4)}); // as the pass reads them
    }
    const AmountRange faixa = AmountRange::doublePrecision();
    const QString maior = Money::fromRaw(faixa.maxRaw()).format();
    QString carregado;
    bool semChaves = false;
    for (const Item &it : itens) {
        if (!Eh_Procedimento(it.pa)) continue;
        if (carregado != it.uid) { // as the increments pass loads it
            carregado = it.uid;
            try {
                if (!semChaves) (void)rules.Carrega_Incremento_Estabelecimento(it.uid, cmp);
            } catch (const ChavesIndisponiveis &) {
                // The pass refuses to run without them; the rules' own percentages are still checked.
                semChaves = true;
            }
        }
        const Money p = Percentual_Incremento_Item(rules, it.tpfin, it.pa, it.uid, cmp);
        if (p.raw() == 0) continue; // the total is the budget, which verificaFaixaValores checks
        QString v, produto, total;
        try {
            // The unit value as the values pass stores it: four decimals.
            const Money m = Money::fromDouble(it.valor);
            v = m.format(m.roundedToCents() == m ? 2 : 4);
            const TotaisItem t = Calcula_Totais(it.qt, m, p);
            if (faixa.contains(t.valorIncr) && faixa.contains(t.total)) continue;
            produto = t.valorOrcado.format();
            total = t.total.format();
        } catch (const AmountError &) { // past the amount type itself
            if (v.isEmpty()) v = QString::number(it.valor, 'f', 2);
            if (produto.isEmpty()) produto = QStringLiteral("mais de ") + maior;
            total = QStringLiteral("mais de ") + maior;
        }
        return QStringLiteral("O valor total do procedimento %1 do estabelecimento %2 com o incremento de %3% passaria "
                              "do limite aceito: %4 x %5 = %6, com o incremento %7 (o maior valor aceito é %8). Nada "
                              "foi gravado.")
            .arg(it.pa.trimmed(), it.uid.trimmed(), p.format(p.roundedToCents() == p ? 2 : 4),
                 Money::fromUnits(it.qt).format(0), v, produto, total, maior);
    }
    return std::nullopt;
}

void Verifica_Faixa_Totais(Transaction &tr, const QString &cmp, RuleSource &rules, FonteValores fonte)
{
    ArmazemProgramacao(tr).verificaFaixaValores(cmp, fonte);
    if (const auto m = Incremento_Fora_Da_Faixa(tr, cmp, rules, fonte)) throw Recusa(*m);
}

Money Valor_Na_Faixa(Money valor, const QString &coluna, const QString &uid, const QString &pa)
{
    if (AmountRange::doublePrecision().contains(valor)) return valor;
    throw Recusa(
        QStringLiteral("O %1 do procedimento %2 do estabelecimento %3 passa do limite aceito: %4 (o maior "
                       "valor aceito é %5). Nada foi gravado.")
            .arg(coluna, pa, uid, valor.format(), Money::fromRaw(AmountRange::doublePrecision().maxRaw()).format()));
}

ResultadoPasso Aplica_Valores_Locais(AppContext &ctx, const QString &cmp, const QStringList &estabs,
                                     const QStringList &procedimentos, OperacaoHistorico op)
{
    const Recorte fatia{estabs, procedimentos};
    const bool todos = recorte(fatia, QStringLiteral("I")).isEmpty();
    Transaction &tr = ctx.dm.vlrTx();
    // A value the items cannot carry is refused before anything of the pass is written.
    try {
        ReadScope leitura(tr);
        if (const auto f = ArmazemProgramacao(tr).valorForaDaFaixa(cmp))
            return {SituacaoPasso::Falhou, 0, {Aviso{MsgKind::Error, f->mensagem(), {}}}};
    } catch (const LockConflictError &) {
        return {SituacaoPasso::Bloqueado, 0, Avisos_Bloqueio_Programacao()};
    } catch (const DbError &) {
        return {SituacaoPasso::Falhou, 0, {Aviso{MsgKind::Error, MSG_ERRO_VALORES_PAB_MAC, {}}}};
    }
    const PassSql pabMacPass{kLocal, QStringLiteral("in ('1', '2')"), true};
    static const PassStatements pabMacSql = passOf(pabMacPass);
    const ResultadoPasso pabMac =
        updateValues(ctx, tr, todos ? pabMacSql : passOf(pabMacPass, fatia), cmp, fatia, MSG_ERRO_VALORES_PAB_MAC, op);
    if (pabMac.situacao == SituacaoPasso::Bloqueado || pabMac.situacao == SituacaoPasso::Cancelado) return pabMac;
    // FAEC: the national value up to 201509, the local value after.
    const PassSql faecPass{Competencia::de(cmp) > Calendario::fimFaecPelaTabela ? kLocal : kNational,
                           QStringLiteral("= '3'"), false};
    static const PassStatements faecLocal = passOf({kLocal, QStringLiteral("= '3'"), false});
    static const PassStatements faecNational = passOf({kNational, QStringLiteral("= '3'"), false});
    const ResultadoPasso faec = updateValues(ctx, tr,
                                             !todos ? passOf(faecPass, fatia)
                                             : Competencia::de(cmp) > Calendario::fimFaecPelaTabela ? faecLocal
                                                                                                    : faecNational,
                                             cmp, fatia, MSG_ERRO_VALORES_FAEC, op);
    ResultadoPasso r{faec.situacao, pabMac.alterados + faec.alterados, pabMac.avisos + faec.avisos};
    if (pabMac.situacao != SituacaoPasso::Feito) r.situacao = pabMac.situacao;
    return r;
}

namespace
{
// Budget value of an item as the increments compute it: quantity times the four-decimal unit value.
const QString kValorOrcado =
    QStringLiteral("cast(coalesce(I.IPU_QT_O, 0) * cast(coalesce(I.IPU_VU_O, 0) as numeric(18, 4)) as numeric(18, 4))");

// Most items have no increment. Those stored without one get its columns in one statement (only
// where a column would change); the loop then writes only the items with an increment or whose
// stored increment goes away.
QString semIncremento(const Recorte &fatia)
{
    return QStringLiteral("update S_IPU I set IPU_PC_INCR = 0, IPU_VL_INCR = 0, IPU_TT_O = %1 where I.IPU_CMP = :CMP%3 "
                          "and %2 and (I.IPU_PC_INCR is null or I.IPU_PC_INCR = 0) and (I.IPU_PC_INCR is distinct "
                          "from 0 or I.IPU_VL_INCR is distinct from 0 or I.IPU_TT_O is distinct from %1)")
        .arg(kValorOrcado, kProcedimento, recorte(fatia, QStringLiteral("I")));
}

QString percentual(double p)
{
    return QString::number(p, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}
} // namespace

ResultadoPasso Aplica_Incrementos(AppContext &ctx, const QString &cmp, RuleSource *rules, const QStringList &estabs,
                                  const QStringList &procedimentos)
{
    const Recorte fatia{estabs, procedimentos};
    ResultadoPasso r;
    struct Item {
        QString uid, pa, tpfin;
        qint64 qt;
        Money vu;
        std::optional<double> pc, vi, tt; // as stored
    };
    Transaction &tr = ctx.dm.vlrTx();
    QList<Aviso> leituras; // an establishment whose increment could not be read: said however the pass ends
    try {
        UnitOfWork uow(tr);
        std::vector<Item> items;
        {
            Query q(tr);
            q.add(QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, IPU_PC_INCR, IPU_VL_INCR, "
                                 "IPU_TT_O from S_IPU I"));
            q.add(QStringLiteral("where IPU_CMP = :CMP") + recorte(fatia, QStringLiteral("I")));
            q.bind(QStringLiteral("CMP"), cmp);
            bindRecorte(q, fatia);
            q.open();
            enum { UID, PA, TPFIN, QT, VU, PC, VI, TT };
            const auto stored = [&](int i) {
                return q.isNull(i) ? std::nullopt : std::optional<double>(q.value(i).toDouble());
            };
            // A state's million items repeat few codes: each item shares the one copy of its texts.
            QSet<QString> textos;
            const auto unico = [&textos](const QString &t) { return *textos.insert(t); };
            while (q.next())
                items.push_back({unico(q.value(UID).toString()), unico(q.value(PA).toString()),
                                 unico(q.value(TPFIN).toString()), q.value(QT).toLongLong(),
                                 Money::fromDouble(q.value(VU).toDouble()), stored(PC), stored(VI), stored(TT)});
        }
        if (items.empty()) {
            uow.commit();
            r.situacao = SituacaoPasso::Feito;
            return r;
        }

        std::unique_ptr<RulesCache> own;
        if (!rules) {
            own = std::make_unique<RulesCache>(ctx);
            rules = own.get();
        }
        // The total with the increment is the item's total: its old and new are recorded.
        std::optional<RegistroHistorico> hist;
        if (!Historico_Suspenso())
            hist.emplace(tr, Origem_Usuario(ctx, OperacaoHistorico::PassoIncrementos, cmp,
                                            estabs.size() == 1 ? estabs.front() : QString()));
        {
            Query s(tr, semIncremento(fatia));
            s.bind(QStringLiteral("CMP"), cmp);
            bindRecorte(s, fatia);
            s.exec();
            r.alterados += s.rowsAffected();
        }
        Query u(tr);
        u.add(QStringLiteral("update S_IPU set IPU_PC_INCR = :P, IPU_VL_INCR = :VI, IPU_TT_O = :TT"));
        u.add(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN"));
        QString loaded;
        for (const Item &it : items) {
            if (cancelRequested().load()) throw Cancelado(); // at the next record; nothing of the pass stays
            if (!Eh_Procedimento(it.pa)) continue;
            if (loaded != it.uid) { // same state as loading it again for every item
                leituras += rules->Carrega_Incremento_Estabelecimento(it.uid, cmp);
                loaded = it.uid;
            }
            const Money p = Percentual_Incremento_Item(*rules, it.tpfin, it.pa, it.uid, cmp);
            const bool semIncrementoGravado = !it.pc || *it.pc == 0;
            if (p.raw() == 0 && semIncrementoGravado) { // written by kSemIncremento
                // Its history from the item as read: no second reading of the competence.
                const Money total = hist ? Calcula_Totais(it.qt, it.vu, Money()).total : Money();
                if (hist && (!it.tt || Money::fromDouble(*it.tt) != total))
                    hist->programacao(it.uid, it.pa, it.tpfin,
                                      ValoresItemHistorico{it.qt, it.vu, Money::fromDouble(it.tt.value_or(0))},
                                      ValoresItemHistorico{it.qt, it.vu, total}, QStringLiteral("sem incremento"));
                continue;
            }
            TotaisItem t = Calcula_Totais(it.qt, it.vu, p);
            t.valorIncr = Valor_Na_Faixa(t.valorIncr, QStringLiteral("valor do incremento"), it.uid, it.pa);
            t.total = Valor_Na_Faixa(t.total, QStringLiteral("valor total"), it.uid, it.pa);
            const double pc = p.toDouble(), vi = t.valorIncr.toDouble(), tt = t.total.toDouble();
            if (!semIncrementoGravado && it.pc == pc && it.vi == vi && it.tt == tt) continue; // untouched
            u.bind(QStringLiteral("P"), pc)
                .bind(QStringLiteral("VI"), vi)
                .bind(QStringLiteral("TT"), tt)
                .bind(QStringLiteral("CMP"), cmp)
                .bind(QStringLiteral("UID"), it.uid)
                .bind(QStringLiteral("PA"), it.pa)
                .bind(QStringLiteral("TPFIN"), it.tpfin);
            u.exec();
            ++r.alterados;
            const double pcAntes = it.pc.value_or(0), ttAntes = it.tt.value_or(0);
            if (hist && (pcAntes != pc || ttAntes != tt))
                hist->programacao(it.uid, it.pa, it.tpfin,
                                  ValoresItemHistorico{it.qt, it.vu, Money::fromDouble(ttAntes)},
                                  ValoresItemHistorico{it.qt, it.vu, t.total},
                                  QStringLiteral("incremento: de %1 para %2").arg(percentual(pcAntes), percentual(pc)));
        }
        if (hist) hist->conclui();
        uow.commit();
        r.situacao = SituacaoPasso::Feito;
        r.avisos = leituras;
    } catch (const Cancelado &) { // the loop's own stop, or a stop signal that refused the commit
        return {SituacaoPasso::Cancelado, 0, leituras};
    } catch (const LockConflictError &) {
        return {SituacaoPasso::Bloqueado, 0, leituras + Avisos_Bloqueio_Programacao()};
    } catch (const DbError &) {
        return {SituacaoPasso::Falhou, 0, leituras << Aviso{MsgKind::Error, MSG_ERRO_INCREMENTOS, {}}};
    } catch (const ChavesIndisponiveis &e) {
        // Without the keys every stored increment would read as none and be written as 0.
        return {SituacaoPasso::Falhou, 0, leituras << Aviso{MsgKind::Error, e.message(), {}}};
    } catch (const Recusa &e) { // an amount out of range: nothing of the pass stays
        return {SituacaoPasso::Falhou, 0, leituras << Aviso{MsgKind::Error, e.message(), {}}};
    } catch (const AmountError &e) {
        return {SituacaoPasso::Falhou, 0, leituras << Aviso{MsgKind::Error, e.message(), {}}};
    }
    return r;
}

namespace
{

struct ItemTipo {
    QString cmp, uid, pa, tpfin;
};

// The new type, or "0" when the row stays as it is.
QString novoTipo(RuleSource &rules, const ItemTipo &it)
{
    if (Eh_Procedimento(it.pa) && rules.Descricao_Procedimento(it.pa, it.cmp) == MSG_PROC_NAO_ENCONTRADO)
        return QStringLiteral("0");
    const QString t = Novo_Tipo_Financiamento(rules, it.cmp, it.pa, it.uid);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace

ResultadoPasso Ajusta_Tipo_Financ_No_S_IPU(AppContext &ctx, const QString &cmp, const QStringList &estabs)
{
    ResultadoPasso r;
    Transaction &tr = ctx.dm.tx();
    // A slice: its items in its competence only.
    const Recorte estabelecimentos{estabs, {}};
    const bool naFatia = !cmp.isEmpty() && !recorte(estabelecimentos, QStringLiteral("i")).isEmpty();
    const QString fatia =
        naFatia ? QStringLiteral(" and i.IPU_CMP = :CMP") + recorte(estabelecimentos, QStringLiteral("i")) : QString();
    const auto bindFatia = [&](Query &q) {
        if (!naFatia) return;
        q.bind(QStringLiteral("CMP"), cmp);
        bindRecorte(q, estabelecimentos);
    };
    try {
        UnitOfWork uow(tr);
        qint64 qtd = 0;
        {
            Query q(tr);
            q.add(QStringLiteral("select count(*) as QTD"));
            q.add(QStringLiteral("from   S_IPU i"));
            q.add(QStringLiteral("Where (i.IPU_TPFIN = '0'"));
            q.add(QStringLiteral("Or     i.IPU_TPFIN = 'E')") + fatia);
            bindFatia(q);
            qtd = q.first() ? q.integer(QStringLiteral("QTD")) : 0;
        }
        // The rules read columns of later table versions; on an older schema nothing is moved.
        if (qtd == 0 || !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_DOC")) ||
            !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_SECUN")) ||
            !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_CNRAC")) ||
            !tableExists(tr, QStringLiteral("S_PAREGR"))) {
            uow.commit();
            r.situacao = SituacaoPasso::Feito;
            return r;
        }

        std::vector<ItemTipo> items;
        {
            Query q(tr, QStringLiteral("SELECT IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN FROM S_IPU i "
                                       "WHERE (IPU_TPFIN = '0' OR IPU_TPFIN = 'E')") +
                            fatia);
            bindFatia(q);
            q.open();
            while (q.next())
                items.push_back({q.str(QStringLiteral("IPU_CMP")).trimmed(), q.str(QStringLiteral("IPU_UID")).trimmed(),
                                 q.str(QStringLiteral("IPU_PA")).trimmed(),
                                 q.str(QStringLiteral("IPU_TPFIN")).trimmed()});
        }

        QStringList log;
        RulesCache rules(ctx);
        ArmazemProgramacao armazem(tr);
        armazem.registraComo(Origem_Usuario(ctx, OperacaoHistorico::PassoTipoFinanciamento,
                                            cmp.isEmpty() ? ctx.session.Competencia_Atual : cmp,
                                            estabs.size() == 1 ? estabs.front() : QString()));
        for (const ItemTipo &it : items) {
            const QString novo = novoTipo(rules, it);
            if (novo == QLatin1String("0")) continue;
            {
                Query q(tr, QStringLiteral("SELECT IPU_TPFIN FROM S_IPU WHERE IPU_CMP = :CMP AND IPU_UID = :UID "
                                           "AND IPU_PA = :PA AND IPU_TPFIN = :TP"));
                q.bind(QStringLiteral("CMP"), it.cmp).bind(QStringLiteral("UID"), it.uid);
                q.bind(QStringLiteral("PA"), it.pa).bind(QStringLiteral("TP"), novo);
                if (q.first()) continue; // the item already exists under the right type
            }
            armazem.alteraTipo(it.cmp, {it.uid, it.pa, it.tpfin}, novo);
            log << Linha_Relatorio_Tipo_Financ(it.cmp, it.uid, it.pa, it.tpfin, novo);
            ++r.alterados;
        }
        uow.commit();
        // Written after the commit, so that the file never lists a change that was rolled back.
        if (!log.isEmpty()) {
            log << QString(88, QLatin1Char('-'));
            try {
                Grava_Relatorio_Linhas(ctx.session, log, QStringLiteral("PAxIPU.TXT"), false);
            } catch (const OutputError &e) {
                r.avisos << Aviso{MsgKind::Error, e.message(), {}};
            }
        }
        r.situacao = SituacaoPasso::Feito;
        return r;
    } catch (const Cancelado &) {
        return {SituacaoPasso::Cancelado, 0, {}};
    } catch (const DbError &) {
        return {SituacaoPasso::Falhou, 0, {}};
    }
}

} // namespace pqx
