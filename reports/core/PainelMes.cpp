/*
 * Gathers the panel of the working competence. Le_Painel_Mes reads the control row, then builds
 * each step in a fixed order from counts, the stage records and the last recorded change, and
 * finishes with the programmed amounts and limits of the three financing types. Texto_Painel turns
 * the result into lines. Counts go through conta and sums through somas, both binding :CMP. When
 * the stored totals table exists, one query in leTotais yields both the count of programmed
 * establishments and the sums, and those sums are handed to financiamentos so the items are not
 * read again; otherwise each is queried separately.
 */
#include "reports/core/PainelMes.h"
#include "base/Session.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/TotaisProgramacao.h"
#include "session/core/Etapas.h"
#include "session/core/Municipio.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace pqx
{

namespace
{

// Runs a query that yields one number for the competence bound to :CMP; when the query returns no
// row the result is 0.
qint64 conta(Transaction &tr, const QString &sql, const QString &cmp)
{
    Query q(tr, sql);
    q.bind(QStringLiteral("CMP"), cmp);
    const qint64 n = q.first() ? q.integer(0) : 0;
    q.close();
    return n;
}

// A competence is six digits whose last two form a month from 1 to 12: "202601" passes, "202613"
// fails on the month and "2026A1" fails on the digits.
bool competenciaValida(const QString &cmp)
{
    if (cmp.size() != 6 || !std::all_of(cmp.cbegin(), cmp.cend(), [](QChar c) { return c.isDigit(); })) return false;
    const int mes = cmp.mid(4, 2).toInt();
    return mes >= 1 && mes <= 12;
}

// The last change of the competence's programming or values a user made (the recalculation passes,
// the values check and the clearing of old entries do not count): what a later consistency check
// or export has to see.
QDateTime ultimaAlteracao(Transaction &tr, const QString &cmp)
{
    // Without the history table, or with no matching entry (the max is then null), the result is
    // an invalid date, which the panel treats as no known change.
    if (!tableExists(tr, QStringLiteral("S_HIST"))) return {};
    Query q(tr, QStringLiteral("select max(HIS_DATA) from S_HIST where HIS_CMP = :CMP and HIS_OPERACAO in "
                               "(1, 2, 3, 4, 5, 6, 7, 11, 12)"));
    q.bind(QStringLiteral("CMP"), cmp);
    QDateTime d;
    if (q.first() && !q.isNull(0)) d = q.value(0).toDateTime();
    q.close();
    return d;
}

PassoPainel passo(const QString &nome, const QString &item, const QString &titulo)
{
    PassoPainel p;
    p.nome = nome;
    p.item = item;
    p.titulo = titulo;
    return p;
}

// Maps the first column, trimmed, to the second as Money. Rows whose sum is null are left out, so
// callers see that key as absent. :MN is bound only when mn is non-empty, so an SQL that names :MN
// must come with a key.
QHash<QString, Money> somas(Transaction &tr, const QString &sql, const QString &cmp, const QString &mn)
{
    QHash<QString, Money> out;
    Query q(tr, sql);
    q.bind(QStringLiteral("CMP"), cmp);
    if (!mn.isEmpty()) q.bind(QStringLiteral("MN"), mn);
    q.open();
    while (q.next())
        if (!q.isNull(1)) out.insert(q.str(0).trimmed(), Money::fromDouble(q.dbl(1)));
    q.close();
    return out;
}

// The municipality's establishments: a state's manager has the whole state.
QString filtroMunicipio(const QString &mn, QString *chave)
{
    // A code ending in four zeros stands for a state. "350000" gives the key "35" and a prefix
    // match, so every establishment whose code starts with 35 counts; "355030" gives an exact
    // match.
    const bool estado = mn.size() == 6 && mn.endsWith(QLatin1String("0000"));
    *chave = estado ? mn.left(2) : mn;
    return estado ? QStringLiteral("U.UPS_MN starting with :MN") : QStringLiteral("U.UPS_MN = :MN");
}

// From the stored totals: the registered establishments with items and the programmed amount of
// each type, in one pass over the totals and the registry. The join goes by hashing both sides
// (the key compared as an expression): probing an index once per establishment costs several
// times more on a state's 30,000 establishments.
qint64 leTotais(Transaction &tr, const QString &cmp, const QString &mn, QHash<QString, Money> &programado)
{
    QString chave;
    // Without a municipality there is no condition and no key, so the sums cover every joined row
    // and :MN is never bound.
    const QString cond = mn.isEmpty() ? QString() : filtroMunicipio(mn, &chave);
    // Each type's column is summed whole, or through iif only where the establishment passes the
    // municipality filter, so only the sums narrow and count(*) stays over every joined row. With
    // "355030" this gives sum(iif(U.UPS_MN = :MN, T.TOT_PAB, 0)).
    QStringList colunas;
    for (const char *col : {"TOT_PAB", "TOT_MAC", "TOT_FAEC"})
        colunas << (cond.isEmpty() ? QStringLiteral("sum(T.%1)").arg(QLatin1String(col))
                                   : QStringLiteral("sum(iif(%1, T.%2, 0))").arg(cond, QLatin1String(col)));
    Query q(tr, QStringLiteral("select count(*), %1 from S_IPU_TOT T join S_UPS U on U.UPS_ID || '' = T.TOT_UID || ''"
                               " where T.TOT_CMP = :CMP and U.UPS_CMP = :CMP")
                    .arg(colunas.join(QStringLiteral(", "))));
    q.bind(QStringLiteral("CMP"), cmp);
    if (!chave.isEmpty()) q.bind(QStringLiteral("MN"), chave);
    qint64 n = 0;
    // The keys "1", "2" and "3" follow the column order PAB, MAC, FAEC, which are the keys
    // financiamentos looks up. A null sum leaves its key out.
    if (q.first()) {
        n = q.integer(0);
        for (int i = 0; i < 3; ++i)
            if (!q.isNull(i + 1)) programado.insert(QString::number(i + 1), Money::fromDouble(q.dbl(i + 1)));
    }
    q.close();
    // The whole map is replaced, so in this case the sums from the join above are discarded and
    // only its count is kept.
    if (mn.isEmpty()) {
        // Without a municipality every item counts, registered or not.
        programado = somas(tr,
                           QStringLiteral("select '1', sum(TOT_PAB) from S_IPU_TOT where TOT_CMP = :CMP union all "
                                          "select '2', sum(TOT_MAC) from S_IPU_TOT where TOT_CMP = :CMP union all "
                                          "select '3', sum(TOT_FAEC) from S_IPU_TOT where TOT_CMP = :CMP"),
                           cmp, {});
    }
    return n;
}

// Fills p.financiamentos with one entry per type, in the order PAB, MAC, FAEC. The programmed
// amounts come from totais when the caller has read them, otherwise from the items grouped by
// type. Limits are read only with a municipality, so without one every entry has no limit.
void financiamentos(Transaction &tr, PainelMes &p, const QString &mn, const QHash<QString, Money> *totais)
{
    // As the limit x programming report counts it: items of status "0", without the increment, of
    // the municipality's establishments (every item without a municipality).
    QHash<QString, Money> programado;
    if (totais) {
        programado = *totais;
    } else {
        QString sql = QStringLiteral("select I.IPU_TPFIN, sum(I.IPU_VL_O) from S_IPU I");
        QString chave;
        if (mn.isEmpty()) {
            sql += QStringLiteral(" where I.IPU_CMP = :CMP and I.IPU_STATUS = '0'");
        } else {
            // The join keeps only the items of establishments registered in the same competence,
            // so an item whose establishment is missing from the registry is not counted here.
            sql += QStringLiteral(" join S_UPS U on U.UPS_ID = I.IPU_UID and U.UPS_CMP = I.IPU_CMP"
                                  " where I.IPU_CMP = :CMP and I.IPU_STATUS = '0' and ") +
                   filtroMunicipio(mn, &chave);
        }
        sql += QStringLiteral(" group by I.IPU_TPFIN");
        // chave stays empty without a municipality, so :MN is not bound.
        programado = somas(tr, sql, p.cmp, chave);
    }
    QHash<QString, Money> limite;
    if (!mn.isEmpty())
        limite = somas(tr,
                       QStringLiteral("select LF_TPFIN, sum(LF_VALOR) from S_LF where LF_CMP = :CMP and LF_MN = :MN "
                                      "group by LF_TPFIN"),
                       p.cmp, mn);
    // Type codes outside 1 to 3 are read but never looked up. A type with no programmed sum gets a
    // default Money.
    const char *const siglas[] = {"PAB", "MAC", "FAEC"};
    for (int i = 0; i < 3; ++i) {
        const QString tp = QString::number(i + 1);
        FinanciamentoPainel f;
        f.sigla = QString::fromLatin1(siglas[i]);
        f.programado = programado.value(tp);
        // The limit is set only when its key is present, so a type without a row stays without a
        // limit and Texto_Painel reports that no limit is registered.
        if (limite.contains(tp)) f.limite = limite.value(tp);
        p.financiamentos << f;
    }
}

} // namespace

// "202612" becomes "12/2026"; a string of any other length is returned unchanged.
QString Competencia_Painel(const QString &cmp)
{
    return cmp.size() == 6 ? cmp.mid(4, 2) + QLatin1Char('/') + cmp.left(4) : cmp;
}

QString Nome_Estado_Passo(EstadoPasso e)
{
    switch (e) {
    case EstadoPasso::Feito:
        return QStringLiteral("feito");
    case EstadoPasso::Pendente:
        return QStringLiteral("pendente");
    case EstadoPasso::Informativo:
        // Informativo falls through to the final return, which also covers any value outside the
        // enum.
        break;
    }
    return QStringLiteral("informação");
}

QString Data_Painel(const QDateTime &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QString Inteiro_Painel(qint64 n) { return Money::fromUnits(n).format(0); }

// Reads everything inside one ReadScope on the module's transaction. The steps are appended in
// display order, and the reading order matters: registrados is needed by the registry and
// programming steps, and the totals read for the programming step are reused for the financing
// types.
PainelMes Le_Painel_Mes(AppContext &ctx)
{
    PainelMes p;
    Transaction &tr = ctx.dm.tx();
    ReadScope leitura(tr);

    QString tipo, mn, nome;
    {
        // Only the first row of the control table is read. With no row, the competence, type,
        // municipality and name stay empty, and the competence step then reports an invalid
        // competence.
        Query q(tr, QStringLiteral("select CTR_MVM, CTR_TIPO, CTR_MN, CTR_NOME from S_CTR"));
        if (q.first()) {
            p.cmp = q.str(0).trimmed();
            tipo = q.str(1).trimmed();
            mn = q.str(2).trimmed();
            nome = q.str(3).trimmed();
        }
        q.close();
    }
    const QString &cmp = p.cmp;
    if (!mn.isEmpty()) p.municipio = (mn + QStringLiteral(" - ") + Nome_Municipio(tr, mn)).trimmed();
    const QHash<int, RegistroEtapa> etapas = Le_Etapas(tr, cmp);
    const QDateTime alterada = ultimaAlteracao(tr, cmp);
    // Looks up a stage record by its enum value and returns nullptr when the stage was never
    // recorded. The pointer points into etapas, which is const and outlives every use below.
    const auto registro = [&](Etapa e) -> const RegistroEtapa * {
        const auto it = etapas.constFind(int(e));
        return it == etapas.cend() ? nullptr : &*it;
    };

    {
        PassoPainel s = passo(QStringLiteral("Passo_Competencia"), QStringLiteral("CONGES"),
                              QStringLiteral("Competência e gestor"));
        // This check comes first, so with an invalid competence the step points to the competence
        // item instead of the manager profile, whatever the profile holds.
        if (!competenciaValida(cmp)) {
            s.item = QStringLiteral("UTLCMP");
            s.situacao = QStringLiteral("competência de trabalho inválida (") + cmp + QLatin1Char(')');
            s.acao = QStringLiteral("Altere a competência de trabalho");
        } else if (tipo.isEmpty() || mn.isEmpty()) {
            s.situacao = Competencia_Painel(cmp) + QStringLiteral("; gestor não cadastrado");
            s.acao = QStringLiteral("Cadastre o perfil do gestor");
        } else {
            s.estado = EstadoPasso::Feito;
            // Shows the manager's name when it is set, otherwise the municipality text.
            s.situacao = Competencia_Painel(cmp) + QStringLiteral("; ") + (nome.isEmpty() ? p.municipio : nome);
        }
        p.passos << s;
    }
    {
        PassoPainel s =
            passo(QStringLiteral("Passo_Kit"), QStringLiteral("UTLKWT"), QStringLiteral("Tabelas nacionais (kit)"));
        const qint64 n = conta(tr, QStringLiteral("select count(*) from S_PA where PA_CMP = :CMP"), cmp);
        // The details are looked for only when procedures exist and the details table is present.
        // The exists query over a one-row table counts 0 or 1, so it stops at the first matching
        // detail instead of counting them all.
        const bool detalhes = n > 0 && tableExists(tr, QStringLiteral("S_PADET")) &&
                              conta(tr,
                                    QStringLiteral("select count(*) from RDB$DATABASE where exists "
                                                   "(select 1 from S_PADET where DET_CMP = :CMP)"),
                                    cmp) > 0;
        if (const RegistroEtapa *r = registro(Etapa::ImportaKit)) s.data = r->data;
        if (n == 0) {
            s.situacao = QStringLiteral("não importadas");
            s.acao = QStringLiteral("Importe as tabelas nacionais do kit mensal da competência");
        } else if (!detalhes) {
            s.situacao = Inteiro_Painel(n) + QStringLiteral(" procedimentos, sem os detalhes");
            s.acao = QStringLiteral("Importe de novo o BDKWT da competência");
        } else {
            s.estado = EstadoPasso::Feito;
            s.situacao = Inteiro_Painel(n) + QStringLiteral(" procedimentos");
        }
        p.passos << s;
    }
    // Counted for the whole competence, not per municipality; both the registry step and the
    // programming step use it.
    p.registrados = conta(tr, QStringLiteral("select count(*) from S_UPS where UPS_CMP = :CMP"), cmp);
    {
        PassoPainel s = passo(QStringLiteral("Passo_Cadastro"), QStringLiteral("UTLCNS"),
                              QStringLiteral("Cadastro de estabelecimentos (RZOL)"));
        if (const RegistroEtapa *r = registro(Etapa::ImportaRegistro)) s.data = r->data;
        if (p.registrados == 0) {
            s.situacao = QStringLiteral("não importado");
            s.acao = QStringLiteral("Importe o cadastro de estabelecimentos (TXT do RZOL) da competência");
        } else {
            s.estado = EstadoPasso::Feito;
            s.situacao = Inteiro_Painel(p.registrados) + QStringLiteral(" estabelecimentos");
        }
        p.passos << s;
    }
    {
        PassoPainel s =
            passo(QStringLiteral("Passo_Valores"), QStringLiteral("UTLVAL"), QStringLiteral("Valores locais"));
        const qint64 n = conta(tr, QStringLiteral("select count(*) from S_VPA where VPA_CMP = :CMP"), cmp);
        if (n == 0) {
            s.situacao = QStringLiteral("nenhum valor local");
            s.acao = QStringLiteral("Cadastre ou importe os valores locais dos procedimentos");
        } else {
            s.estado = EstadoPasso::Feito;
            s.situacao = Inteiro_Painel(n) + QStringLiteral(" procedimentos com valor local");
        }
        p.passos << s;
    }
    // Registered establishments that have items: from the stored totals where the database keeps
    // them, otherwise one probe of the programming's key per establishment.
    std::optional<QHash<QString, Money>> totais;
    // totais stays empty when the table is missing, and that later makes financiamentos sum the
    // items itself.
    if (tableExists(tr, kTabelaTotaisProgramacao)) {
        totais.emplace();
        p.programados = leTotais(tr, cmp, mn, *totais);
    } else {
        p.programados =
            conta(tr,
                  QStringLiteral("select count(*) from S_UPS U where U.UPS_CMP = :CMP and exists "
                                 "(select 1 from S_IPU I where I.IPU_CMP = U.UPS_CMP and I.IPU_UID = U.UPS_ID)"),
                  cmp);
    }
    {
        PassoPainel s =
            passo(QStringLiteral("Passo_Programacao"), QStringLiteral("ORCCAD"), QStringLiteral("Programação"));
        s.data = alterada;
        // The shortfall is registrados minus programados: 1.000 registered with 800 programmed
        // reads "800 de 1.000 estabelecimentos com programação (200 sem)".
        s.situacao = QStringLiteral("%1 de %2 estabelecimentos com programação (%3 sem)")
                         .arg(Inteiro_Painel(p.programados), Inteiro_Painel(p.registrados),
                              Inteiro_Painel(p.registrados - p.programados));
        // Any programmed establishment marks the step done; it stays pending only when no
        // establishment has items.
        if (p.programados == 0)
            s.acao = QStringLiteral("Elabore a programação dos estabelecimentos");
        else
            s.estado = EstadoPasso::Feito;
        p.passos << s;
    }
    // A stage is stale when the last recorded change is later than the stage's own date. With no
    // known change, no stage is stale.
    const auto depoisDe = [&](const RegistroEtapa &r) { return alterada.isValid() && alterada > r.data; };
    {
        PassoPainel s =
            passo(QStringLiteral("Passo_Consistencia"), QStringLiteral("UTLCONS"), QStringLiteral("Consistência"));
        if (const RegistroEtapa *r = registro(Etapa::Consistencia)) {
            s.data = r->data;
            s.situacao = r->resumo;
            // Staleness is checked before rejections, so a changed programming asks for a new run
            // even when the last run had rejections.
            if (depoisDe(*r)) {
                s.situacao += QStringLiteral("; programação alterada depois");
                s.acao = QStringLiteral("Execute a consistência de novo");
            } else if (r->quantidade > 0) {
                s.acao = QStringLiteral("Corrija as rejeições e execute a consistência de novo");
            } else {
                s.estado = EstadoPasso::Feito;
            }
        } else {
            s.situacao = QStringLiteral("não executada");
            s.acao = QStringLiteral("Execute a consistência da programação");
        }
        p.passos << s;
    }
    {
        PassoPainel s =
            passo(QStringLiteral("Passo_Kwt"), QStringLiteral("ORCKWT"), QStringLiteral("Exportação para o KWT"));
        if (const RegistroEtapa *r = registro(Etapa::ExportaKwt)) {
            s.data = r->data;
            s.situacao = Inteiro_Painel(r->quantidade) + QStringLiteral(" itens em ") + r->resumo;
            if (depoisDe(*r)) {
                s.situacao += QStringLiteral("; programação alterada depois");
                s.acao = QStringLiteral("Exporte a programação para o KWT de novo");
            } else {
                s.estado = EstadoPasso::Feito;
            }
        } else {
            s.situacao = QStringLiteral("não exportada");
            s.acao = QStringLiteral("Exporte a programação para o KWT");
        }
        p.passos << s;
    }
    {
        PassoPainel s =
            passo(QStringLiteral("Passo_Pqx"), QStringLiteral("ORCEXP"), QStringLiteral("Troca de arquivo .PQX"));
        // This step is never done or pending, so Texto_Painel never adds an action to it.
        s.estado = EstadoPasso::Informativo;
        const RegistroEtapa *exp = registro(Etapa::ExportaPqx);
        const RegistroEtapa *imp = registro(Etapa::ImportaPqx);
        // Shows the newer of export and import, and the export wins on equal dates. When the
        // import is shown, the menu item switches to ORCIMP.
        if (exp && (!imp || exp->data >= imp->data)) {
            s.data = exp->data;
            s.situacao = QStringLiteral("exportados ") + Inteiro_Painel(exp->quantidade) +
                         QStringLiteral(" itens em ") + exp->resumo;
        } else if (imp) {
            s.item = QStringLiteral("ORCIMP");
            s.data = imp->data;
            s.situacao = QStringLiteral("importados ") + Inteiro_Painel(imp->quantidade) +
                         QStringLiteral(" itens de ") + imp->resumo;
        } else {
            s.situacao = QStringLiteral("nenhuma nesta competência");
        }
        p.passos << s;
    }
    // The totals are passed only when they were read above; otherwise null makes financiamentos
    // query the items.
    financiamentos(tr, p, mn, totais ? &*totais : nullptr);
    return p;
}

// The first line gives the competence and, when known, the municipality. Then comes one line per
// step and one per financing type.
QStringList Texto_Painel(const PainelMes &p)
{
    QStringList out;
    out << QStringLiteral("Competência ") + Competencia_Painel(p.cmp) +
               (p.municipio.isEmpty() ? QString() : QStringLiteral(" - Município ") + p.municipio);
    for (const PassoPainel &s : p.passos) {
        QString l = s.titulo + QStringLiteral(": ") + Nome_Estado_Passo(s.estado);
        if (s.data.isValid()) l += QStringLiteral(" em ") + Data_Painel(s.data);
        l += QStringLiteral(" - ") + s.situacao;
        // Only pending steps have their action printed.
        if (s.estado == EstadoPasso::Pendente && !s.acao.isEmpty()) l += QStringLiteral(". ") + s.acao;
        out << l;
    }
    for (const FinanciamentoPainel &f : p.financiamentos) {
        QString l = f.sigla + QStringLiteral(": programado ") + f.programado.format();
        if (!f.limite) {
            l += QStringLiteral(", sem limite financeiro cadastrado");
        } else {
            l += QStringLiteral(", limite ") + f.limite->format();
            // The excess is the programmed amount minus the limit: 1200 programmed against a limit
            // of 1000 adds an excess of 200.
            if (f.acimaDoLimite()) l += QStringLiteral(", acima do limite em ") + (f.programado - *f.limite).format();
        }
        out << l;
    }
    return out;
}

} // namespace pqx
