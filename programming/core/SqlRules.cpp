/*
 * Answers each rule question with one or a few prepared statements over the reference tables
 * (S_PA, S_PAHA, S_PASRV, S_PACBO and others) and the registry tables (S_UPS, S_UPSHA, S_SRV,
 * S_EMU), then hands the rows to the shared Decide_* and *_Vigente functions for the decision
 * itself. Every statement comes from stmt(), which keeps one prepared Query per SQL text and
 * closes it before reuse, so each method binds all its parameters on every call. Habilitation and
 * authorisation rows are keyed by the first six characters of the establishment, while services,
 * occupations and the registry row use the full identifier. Where a rule needs rows from two
 * tables, the first is read whole into a list before the second is opened or a decision callback
 * runs. Carrega_Incremento_Estabelecimento is the one method that leaves state behind, in
 * m_incEstab, m_incValor and m_incProcs.
 */
#include "programming/core/SqlRules.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/RuleDecisions.h"

#include <QMap>

namespace pqx
{

namespace
{
const QString kCMP = QStringLiteral("CMP");
const QString kPA = QStringLiteral("PA");
const QString kUPS = QStringLiteral("UPS");
} // namespace

SqlRules::SqlRules(AppContext &ctx) : RuleSource(ctx) {}
SqlRules::~SqlRules() = default;

// Each statement is prepared on the transaction current when its text is first used, and kept
// afterwards.
Transaction &SqlRules::tr() { return m_ctx.dm.tx(); }

// Statements stay prepared between calls; each call binds all its parameters again.
Query &SqlRules::stmt(std::initializer_list<QString> lines)
{
    // The lines are joined with newlines, so {"select A", "where B"} becomes "select A\nwhere B";
    // that text is the cache key, and a different split of the same SQL gets a statement of its
    // own.
    QString sql;
    for (const QString &l : lines)
        sql += (sql.isEmpty() ? QString() : QStringLiteral("\n")) + l;
    auto &slot = m_stmts[sql];
    // The first use of a text prepares it; every later call with the same text gets the same Query
    // back.
    if (!slot) slot = std::make_shared<Query>(tr(), Parametros_Texto(sql));
    // Closing drops whatever the previous user of this text left open, so each call starts from a
    // fresh execution.
    slot->close();
    return *slot;
}

Money SqlRules::Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind)
{
    QString col;
    // Only TOTAL and SA name a column; any other kind answers zero without touching the database.
    // The column is spliced into the text, so each kind has its own cached statement.
    if (kind == QLatin1String("TOTAL"))
        col = QStringLiteral("VPA_TOTAL");
    else if (kind == QLatin1String("SA"))
        col = QStringLiteral("VPA_SA");
    else
        return Money();
    Query &q = stmt({QStringLiteral("select %1 V from S_VPA where VPA_CMP = :CMP and VPA_PA = :PA").arg(col)});
    q.bind(kCMP, cmp).bind(kPA, code);
    // A competence and code with no row also give a zero Money, so a missing procedure and a zero
    // value read the same.
    return q.first() ? Money::fromDouble(q.dbl(QStringLiteral("V"))) : Money();
}

Money SqlRules::Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind)
{
    QString col;
    if (kind == QLatin1String("TOTAL"))
        col = QStringLiteral("PA_TOTAL");
    else if (kind == QLatin1String("SA"))
        col = QStringLiteral("PA_SA");
    else
        return Money();
    // The column is chosen as in Valor_Local_Procedimento, but read from S_PA instead of S_VPA.
    Query &q = stmt({QStringLiteral("select %1 V from S_PA where PA_CMP = :CMP and PA_ID = :PA").arg(col)});
    q.bind(kCMP, cmp).bind(kPA, code);
    return q.first() ? Money::fromDouble(q.dbl(QStringLiteral("V"))) : Money();
}

QString SqlRules::Descricao_Procedimento(const QString &code, const QString &cmp)
{
    // Any competence for "999999"; the latest one is the most useful description.
    Query &q = cmp == QLatin1String("999999")
                   ? stmt({QStringLiteral("select PA_DC from S_PA where PA_ID = :PA order by PA_CMP desc")})
                   : stmt({QStringLiteral("select PA_DC from S_PA where PA_ID = :PA and PA_CMP = :CMP")});
    // Only the per-competence text has a :CMP parameter, so it is bound only there. With 999999,
    // first() takes the row of the latest competence, thanks to the descending order.
    if (cmp != QLatin1String("999999")) q.bind(kCMP, cmp);
    q.bind(kPA, code);
    // A code with no row answers with the not-found message rather than an empty string.
    if (!q.first()) return MSG_PROC_NAO_ENCONTRADO;
    return q.str(QStringLiteral("PA_DC")).trimmed();
}

bool SqlRules::Tem_Regra(const QString &code, const QString &cmp, const QString &rule)
{
    // A rule that is not in force at the competence answers false before any query, even when
    // S_PAREGR lists it.
    if (!Regra_Vigente(rule, cmp)) return false;
    Query &q = stmt({QStringLiteral("select first 1 REG_REGRA from S_PAREGR"),
                     QStringLiteral("where REG_CMP = :CMP and REG_PA = :PA and REG_REGRA = :R")});
    q.bind(kCMP, cmp).bind(kPA, code).bind(QStringLiteral("R"), rule);
    return q.first();
}

bool SqlRules::Proc_Exige_1515_3805(const QString &code, const QString &cmp)
{
    // True when the procedure requires either of the two habilitations; no establishment is
    // checked here.
    Query &q = stmt({QStringLiteral("select first 1 PAHA_HA from S_PAHA"),
                     QStringLiteral("where PAHA_CMP = :CMP and PAHA_PA = :PA and PAHA_HA in ('1515', '3805')")});
    q.bind(kCMP, cmp).bind(kPA, code);
    return q.first();
}

bool SqlRules::Estab_Tem_1515_3805(const QString &estab, const QString &cmp)
{
    // Outside the competences where these habilitations count, the answer is false without a
    // query.
    if (!Habilitacao_1515_3805_Vigente(cmp)) return false;
    Query &q = stmt({QStringLiteral("select first 1 UPSHA_HA from S_UPSHA"),
                     QStringLiteral("where UPSHA_UPS = :UPS and UPSHA_HA in ('1515', '3805')"),
                     QStringLiteral("and UPSHA_INI <= :CMP and UPSHA_FIM >= :CMP")});
    // A habilitation holds only when the competence falls inside [UPSHA_INI, UPSHA_FIM]. For
    // example, cmp 202403 against 202401..202412 matches.
    q.bind(kUPS, estab.left(6)).bind(kCMP, cmp);
    return q.first();
}

bool SqlRules::Secundario_Detalhe_053(const QString &code, const QString &cmp)
{
    Query &q = stmt({QStringLiteral("select first 1 DET_COD from S_PADET"),
                     QStringLiteral("where DET_CMP = :CMP and DET_PA = :PA and DET_COD = '053'")});
    q.bind(kCMP, cmp).bind(kPA, code);
    // Both conditions are needed: detail 053 on the procedure and PA_SECUN exactly "S". A missing
    // detail ends the check after one query.
    if (!q.first()) return false;
    Query &p = stmt({QStringLiteral("select PA_SECUN from S_PA where PA_CMP = :CMP and PA_ID = :PA")});
    p.bind(kCMP, cmp).bind(kPA, code);
    return p.first() && p.str(QStringLiteral("PA_SECUN")) == QLatin1String("S");
}

bool SqlRules::temHabilitacaoValida(const QString &estab, const QString &ha, const QString &cmp)
{
    // The same six-character key and validity window as Estab_Tem_1515_3805, applied to one named
    // habilitation.
    Query &q =
        stmt({QStringLiteral("select first 1 UPSHA_HA from S_UPSHA"),
              QStringLiteral("where UPSHA_UPS = :UPS and UPSHA_HA = :HA and UPSHA_INI <= :CMP and UPSHA_FIM >= :CMP")});
    q.bind(kUPS, estab.left(6)).bind(QStringLiteral("HA"), ha).bind(kCMP, cmp);
    return q.first();
}

// Habilitation 0505 valid at the competence together with service 131, classification 006 or 007.
// Any valid 0505 row counts: the registry may keep an expired row beside the current one.
bool SqlRules::caso0505Ok(const QString &estab, const QString &cmp)
{
    if (!temHabilitacaoValida(estab, QStringLiteral("0505"), cmp)) return false;
    Query &q =
        stmt({QStringLiteral("select SRV_CSF from S_SRV where SRV_UID = :UID and SRV_CMP = :CMP and SRV_SR = '131'")});
    // Services are looked up by the full establishment identifier, unlike the habilitation check
    // just above.
    q.bind(QStringLiteral("UID"), estab).bind(kCMP, cmp);
    q.open();
    // Stops at the first service-131 row whose classification Classificacao_Servico_0505 accepts.
    while (q.next())
        if (Classificacao_Servico_0505(q.str(QStringLiteral("SRV_CSF")))) return true;
    return false;
}

Money SqlRules::Percentual_Incremento(const QString &code, const QString &estab, const QString &cmp)
{
    const bool regra0002 = Tem_Regra(code, cmp, QStringLiteral("0002"));
    // The 0505 case is looked up only when rule 0002 applies, which spares its queries otherwise.
    const bool caso0505 = regra0002 && caso0505Ok(estab, cmp);
    Query &q = stmt({QStringLiteral("select PAIN_HA, PAIN_IN from S_PAIN where PAIN_CMP = :CMP and PAIN_PA = :PA")});
    q.bind(kCMP, cmp).bind(kPA, code);
    q.open();
    IncrementosProcedimento rows;
    // All increment rows are collected before Decide_Incremento runs, because its habilitation
    // callback issues a further query for each candidate habilitation.
    while (q.next())
        rows.append({q.str(QStringLiteral("PAIN_HA")), Money::fromDouble(q.dbl(QStringLiteral("PAIN_IN")))});
    return Decide_Incremento(
        rows, [&](const QString &ha) { return temHabilitacaoValida(estab, ha, cmp); }, regra0002, caso0505);
}

QList<Aviso> SqlRules::Carrega_Incremento_Estabelecimento(const QString &estab, const QString &cmp)
{
    // The previous result is cleared first. An out-of-force competence, a missing 3807, no
    // applicable increment or a failed read therefore all leave no procedures and the value "0".
    m_incEstab.clear();
    m_incValor = QStringLiteral("0");
    m_incProcs.clear();
    if (!Incremento_Estabelecimento_Vigente(cmp)) return {};
    // A failed read leaves the transaction as it found it; one that went well keeps it open.
    ReadScope leitura(m_ctx.dm.tx());
    try {
        // The early returns inside the lambda end the reads without error, and keep() below still
        // runs for them.
        [&] {
            Query &h = stmt(
                {QStringLiteral("select first 1 UPSHA_HA from S_UPSHA where UPSHA_UPS = :UPS and UPSHA_HA = '3807'")});
            h.bind(kUPS, estab.left(6));
            // Any 3807 row for the six-character key lets the reading go on; this query checks no
            // date window.
            if (!h.first()) return;
            Query &q = stmt({QStringLiteral("select CO_IBGE, NU_INCREMENTO from S_ESTAB_INC"),
                             QStringLiteral("where CO_RZOL = :UID and COMP_INI <= :CMP and COMP_FIM >= :CMP")});
            q.bind(QStringLiteral("UID"), estab).bind(kCMP, cmp);
            q.open();
            // An empty answer from primeiroIncremento means no increment applies, and the members
            // stay cleared.
            const QString inc = primeiroIncremento(q, estab);
            if (inc.isEmpty()) return;
            Query &p = stmt({QStringLiteral(
                "select PAHA_PA from S_PAHA where PAHA_CMP <= :CMP and PAHA_HA >= '3807' order by PAHA_PA")});
            p.bind(kCMP, cmp);
            p.open();
            QStringList procs;
            while (p.next())
                procs << p.str(QStringLiteral("PAHA_PA"));
            // The three members are set together, and only after every read has succeeded, so a
            // DbError part way through leaves them as they were cleared above.
            m_incEstab = estab;
            m_incValor = inc;
            m_incProcs = procs;
        }();
        leitura.keep();
    } catch (const DbError &e) {
        // The failure becomes one error notice instead of propagating. The ReadScope, never kept
        // on this path, restores the transaction.
        return {Aviso{MsgKind::Error, Mensagem_Erro_Incremento(e.message()), {}}};
    }
    return {};
}

bool SqlRules::Compativel_Servico(const QString &code, const QString &estab, const QString &cmp)
{
    // Outside the competences where the service rule is in force, every procedure passes.
    if (!Regra_Servico_Vigente(cmp)) return true;
    Query &r =
        stmt({QStringLiteral("select PASRV_SRV, PASRV_CSF from S_PASRV where PASRV_CMP = :CMP and PASRV_PA = :PA"),
              QStringLiteral("order by PASRV_SRV, PASRV_CSF")});
    r.bind(kCMP, cmp).bind(kPA, code);
    r.open();
    QStringList req;
    // Service and classification are joined into one string per pair (131 and 006 give "131006"),
    // so the establishment's pairs below can be matched with a plain contains().
    while (r.next())
        req << r.rawStr(QStringLiteral("PASRV_SRV")) + r.rawStr(QStringLiteral("PASRV_CSF"));
    // A procedure with no required services is compatible with any establishment.
    if (req.isEmpty()) return true;
    Query &e = stmt({QStringLiteral("select SRV_SR, SRV_CSF from S_SRV where SRV_CMP = :CMP and SRV_UID = :UID"),
                     QStringLiteral("order by SRV_SR, SRV_CSF")});
    e.bind(kCMP, cmp).bind(QStringLiteral("UID"), estab);
    e.open();
    QStringList has;
    while (e.next())
        has << e.rawStr(QStringLiteral("SRV_SR")) + e.rawStr(QStringLiteral("SRV_CSF"));
    // Decide_Servico is also told whether the establishment has any service at all.
    return Decide_Servico(cmp, req, !has.isEmpty(), [&](const QString &p) { return has.contains(p); });
}

bool SqlRules::Compativel_Habilitacao(const QString &code, const QString &estab, const QString &cmp)
{
    Query &r = stmt({QStringLiteral("select PAHA_GRP, PAHA_HA from S_PAHA where PAHA_CMP = :CMP and PAHA_PA = :PA"),
                     QStringLiteral("order by PAHA_GRP, PAHA_HA")});
    r.bind(kCMP, cmp).bind(kPA, code);
    r.open();
    ExigenciasHabilitacao req;
    while (r.next())
        req.append({r.str(QStringLiteral("PAHA_GRP")), r.str(QStringLiteral("PAHA_HA"))});
    // A procedure that requires no habilitation is compatible at once.
    if (req.isEmpty()) return true;

    Query &e = stmt({QStringLiteral("select UPSHA_HA from S_UPSHA where UPSHA_UPS = :UPS"),
                     QStringLiteral("and UPSHA_INI <= :CMP and UPSHA_FIM >= :CMP order by UPSHA_HA")});
    // Only the habilitations valid at the competence count as held.
    e.bind(kUPS, estab.left(6)).bind(kCMP, cmp);
    e.open();
    QStringList held;
    while (e.next())
        held << e.str(QStringLiteral("UPSHA_HA"));
    // Authorisations are looked up one habilitation at a time, and only when Decide_Habilitacao
    // asks for one.
    auto autorizada = [&](const QString &ha) {
        Query &a = stmt({QStringLiteral("select first 1 UPSAUT_HA from S_UPSAUT where UPSAUT_UPS = :UPS"),
                         QStringLiteral("and UPSAUT_INI <= :CMP and UPSAUT_FIM >= :CMP and UPSAUT_HA = :HA")});
        a.bind(kUPS, estab.left(6)).bind(kCMP, cmp).bind(QStringLiteral("HA"), ha);
        return a.first();
    };
    return Decide_Habilitacao(
        req, cmp, !held.isEmpty(), [&](const QString &ha) { return held.contains(ha); }, autorizada);
}

bool SqlRules::Compativel_CBO(const QString &code, const QString &estab, const QString &cmp, bool servico)
{
    bool dispensa = false;
    // With servico set, a procedure that lists any required service is exempt from the occupation
    // check.
    if (servico) {
        Query &s =
            stmt({QStringLiteral("select first 1 PASRV_SRV from S_PASRV where PASRV_CMP = :CMP and PASRV_PA = :PA")});
        s.bind(kCMP, cmp).bind(kPA, code);
        dispensa = s.first();
    }
    if (dispensa) return true;
    Query &r = stmt(
        {QStringLiteral("select PACBO_CBO from S_PACBO where PACBO_CMP = :CMP and PACBO_PA = :PA order by PACBO_CBO")});
    r.bind(kCMP, cmp).bind(kPA, code);
    r.open();
    QStringList acc;
    while (r.next())
        acc << r.str(QStringLiteral("PACBO_CBO")).trimmed();
    // A procedure with no occupation list accepts any establishment.
    if (acc.isEmpty()) return true;
    // An occupation counts as held only when both its professionals and its hours are above zero.
    Query &e = stmt({QStringLiteral("select EMU_CBO from S_EMU where EMU_UID = :UID and EMU_CMP = :CMP"),
                     QStringLiteral("and EMU_QT_PR > 0 and EMU_QT_HR > 0 order by EMU_CBO")});
    e.bind(QStringLiteral("UID"), estab).bind(kCMP, cmp);
    e.open();
    QStringList has;
    while (e.next())
        has << e.str(QStringLiteral("EMU_CBO")).trimmed();
    // The pair comparison runs lazily inside the callback. It tests every accepted occupation
    // against every held one through CBO_Corresponde for the competence and stops at the first
    // match.
    return Decide_CBO(false, true, !has.isEmpty(), [&] {
        for (const QString &a : acc)
            for (const QString &h : has)
                if (CBO_Corresponde(a, h, cmp)) return true;
        return false;
    });
}

bool SqlRules::Compativel_Tipo_Prestador(const QString &code, const QString &estab, const QString &cmp,
                                         const QString &tipo)
{
    if (!Tipo_Prestador_Vigente(cmp)) return true;
    QString tp = tipo.trimmed();
    // An empty type from the caller is taken from the registry row. With no row, tp stays empty
    // and Decide_Tipo_Prestador judges that case.
    if (tp.isEmpty()) {
        Query &u = stmt({QStringLiteral("select UPS_TP from S_UPS where UPS_CMP = :CMP and UPS_ID = :UID")});
        u.bind(kCMP, cmp).bind(QStringLiteral("UID"), estab);
        if (u.first()) tp = u.str(QStringLiteral("UPS_TP")).trimmed();
    }
    Query &r = stmt({QStringLiteral("select PATP_TP from S_PATP where PATP_CMP = :CMP and PATP_PA = :PA")});
    r.bind(kCMP, cmp).bind(kPA, code);
    r.open();
    QStringList aceitos;
    while (r.next())
        aceitos << r.str(QStringLiteral("PATP_TP")).trimmed();
    return Decide_Tipo_Prestador(cmp, aceitos, tp);
}

bool SqlRules::Compativel_Gestao(const QString &code, const QString &cmp, const QString &financ)
{
    // A positive answer from gestaoSemTabela settles the case without reading the procedure.
    if (gestaoSemTabela(code, financ) > 0) return true;
    Query &q = stmt({QStringLiteral("select PA_CPX, PA_CTF from S_PA where PA_CMP = :CMP and PA_ID = :PA")});
    // Only the first nine characters of the code are looked up.
    q.bind(kCMP, cmp).bind(kPA, code.left(9));
    const bool found = q.first();
    return Decide_Gestao_Tabela(found, found ? q.str(QStringLiteral("PA_CPX")) : QString(),
                                found ? q.str(QStringLiteral("PA_CTF")) : QString());
}

QString SqlRules::Financiamento_Procedimento(const QString &cmp, const QString &code, const QString &estab)
{
    // Rule 0002 together with the 0505 case decides the financing before S_PA is read.
    if (Tem_Regra(code, cmp, QStringLiteral("0002")) && caso0505Ok(estab, cmp))
        return Decide_Financiamento(true, true, QString());
    Query &q = stmt({QStringLiteral("select PA_CTF from S_PA where PA_CMP = :CMP and PA_ID = :PA")});
    q.bind(kCMP, cmp).bind(kPA, code);
    const bool found = q.first();
    return Decide_Financiamento(false, found, found ? q.rawStr(QStringLiteral("PA_CTF")) : QString());
}

bool SqlRules::Exige_So_3802_3806(const QString &code, const QString &cmp)
{
    Query &q = stmt({QStringLiteral("select PAHA_HA from S_PAHA where PAHA_CMP = :CMP and PAHA_PA = :PA")});
    q.bind(kCMP, cmp).bind(kPA, code);
    q.open();
    ExigenciasHabilitacao req;
    // Groups are left empty; only the habilitation codes are passed on to So_3802_3806.
    while (q.next())
        req.append({QString(), q.str(QStringLiteral("PAHA_HA"))});
    return So_3802_3806(req);
}

bool SqlRules::Eh_CNRAC(const QString &code, const QString &cmp)
{
    // When CNRAC is decided by code at this competence, the PA_CNRAC column is not read.
    if (CNRAC_Por_Codigo(cmp)) return Decide_CNRAC(code, cmp, QString());
    Query &q = stmt({QStringLiteral("select PA_CNRAC from S_PA where PA_CMP = :CMP and PA_ID = :PA")});
    q.bind(kCMP, cmp).bind(kPA, code);
    return Decide_CNRAC(code, cmp, q.first() ? q.str(QStringLiteral("PA_CNRAC")) : QString());
}

bool SqlRules::Eh_Eletiva(const QString &cmp, const QString &code)
{
    // In a period without elective procedures, no procedure is elective and no query runs.
    if (Periodo_Sem_Eletivas(cmp)) return false;
    Query &q = stmt({QStringLiteral("select PA_ELETIVA, PA_DOC from S_PA where PA_CMP = :CMP and PA_ID = :PA")});
    q.bind(kCMP, cmp).bind(kPA, code);
    const bool found = q.first();
    return Decide_Eletiva(cmp, found, found ? q.str(QStringLiteral("PA_ELETIVA")) : QString(),
                          found ? q.str(QStringLiteral("PA_DOC")) : QString());
}

int SqlRules::Capacidade_Instalada(const QString &code, const QString &estab, const QString &cmp)
{
    Query &r =
        stmt({QStringLiteral("select first 1 PACBO_CBO from S_PACBO where PACBO_CMP = :CMP and PACBO_PA = :PA")});
    r.bind(kCMP, cmp).bind(kPA, code);
    // A procedure that lists no occupation has an installed capacity of 0.
    if (!r.first()) return 0;
    // Hours are summed over those of the establishment's occupations that the procedure lists, and
    // the sum is then converted by Capacidade_De_Horas.
    Query &q = stmt(
        {QStringLiteral("select sum(EMU_QT_HR) H from S_EMU where EMU_UID = :UID and EMU_CMP = :CMP"),
         QStringLiteral("and EMU_CBO in (select PACBO_CBO from S_PACBO where PACBO_CMP = :CMP and PACBO_PA = :PA)")});
    q.bind(QStringLiteral("UID"), estab).bind(kCMP, cmp).bind(kPA, code);
    const qint64 hours = q.first() ? q.integer(QStringLiteral("H")) : 0;
    return Capacidade_De_Horas(hours);
}

DadosEstabelecimento SqlRules::Dados_Estabelecimento(const QString &estab, const QString &cmp)
{
    DadosEstabelecimento d;
    Query &q =
        stmt({QStringLiteral("select UPS_TP, UPS_NH, UPS_NMFN from S_UPS where UPS_CMP = :CMP and UPS_ID = :UID")});
    q.bind(kCMP, cmp).bind(QStringLiteral("UID"), estab);
    if (q.first()) {
        d.encontrado = true;
        d.tipoPrestador = q.str(QStringLiteral("UPS_TP")).trimmed();
        d.nivelHierarquia = q.str(QStringLiteral("UPS_NH")).trimmed();
        d.nomeFantasia = q.str(QStringLiteral("UPS_NMFN")).trimmed();
    }
    // The four habilitation flags are read whether or not the registry row was found.
    d.ha0203 = temHabilitacaoValida(estab, QStringLiteral("0203"), cmp);
    d.ha3202 = temHabilitacaoValida(estab, QStringLiteral("3202"), cmp);
    d.ha3203 = temHabilitacaoValida(estab, QStringLiteral("3203"), cmp);
    d.ha3801 = temHabilitacaoValida(estab, QStringLiteral("3801"), cmp);
    return d;
}

QStringList SqlRules::Procedimentos(const QString &cmp, const QString &prefix, const QStringList &ctfs)
{
    Query &q = stmt({QStringLiteral(
        "select PA_ID, PA_CTF from S_PA where PA_CMP = :CMP and PA_ID starting with :P order by PA_ID")});
    q.bind(kCMP, cmp).bind(QStringLiteral("P"), prefix);
    q.open();
    QStringList out;
    // An empty ctfs means no filter; otherwise the trimmed PA_CTF must be one of its entries.
    // Results keep the ascending PA_ID order of the query.
    while (q.next())
        if (ctfs.isEmpty() || ctfs.contains(q.str(QStringLiteral("PA_CTF")).trimmed()))
            out << q.str(QStringLiteral("PA_ID"));
    return out;
}

} // namespace pqx
