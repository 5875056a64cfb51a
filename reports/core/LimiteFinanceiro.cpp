/*
 * Compares, for each financing type of code table 48, the financial limit of one municipality and
 * competence with the programmed values of that municipality's establishments. The result is a
 * table with totals, followed by a bar chart. limFinCompetencias and limFinMunicipios fill the
 * choices, and checkLimFin checks them. buildLimFinReport then loads the rows through loadLimFin
 * and lays out the bands, and the appendix chart reads the same rows at print time.
 */
#include "reports/core/LimiteFinanceiro.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "session/core/Municipio.h"
#include "ui/core/Grafico.h"

#include <QHash>

namespace pqx
{

using namespace report;

QStringList limFinCompetencias(Transaction &tr)
{
    Query q(tr);
    q.add(QStringLiteral("Select Distinct LF_CMP from S_LF order by LF_CMP DESC"));
    q.open();
    QStringList out;
    while (q.next())
        out << q.str(QStringLiteral("LF_CMP")).left(6);
    q.close();
    return out;
}

QStringList limFinMunicipios(Transaction &tr, const QString &cmp)
{
    Query q(tr);
    q.add(QStringLiteral("Select Distinct LF_CMP,LF_MN from S_LF"));
    q.add(QStringLiteral("Where  LF_CMP = :CMP"));
    q.add(QStringLiteral("order by LF_MN"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    QStringList codes;
    while (q.next())
        codes << q.str(QStringLiteral("LF_MN"));
    q.close();
    QStringList out;
    for (const QString &mn : codes)
        out << (mn + QStringLiteral(" - ") + Nome_Municipio(tr, mn)).trimmed();
    return out;
}

LimFinField checkLimFin(const QString &cmp, const QString &municipio, QString *message)
{
    // message is written only when the check fails, so a valid choice leaves it untouched.
    if (cmp.trimmed().isEmpty()) {
        *message = QStringLiteral("Por favor, escolha uma competência");
        return LimFinField::Competencia;
    }
    // The municipality arrives as the "code - name" text, so an empty code means nothing was
    // chosen.
    if (municipio.left(6).trimmed().isEmpty()) {
        *message = QStringLiteral("Por favor, escolha um município");
        return LimFinField::Municipio;
    }
    return LimFinField::None;
}

namespace
{

void loadLimFin(Transaction &tr, DataSource &d, const QString &cmp, const QString &mn)
{
    // Summed once per financing type, not once per row of the code table: a subquery per row read
    // the whole competence again each time. The establishment's registry row of the report's
    // competence, so an establishment registered in several competences counts once.
    const auto somas = [&](const QString &sql) {
        QHash<QString, QVariant> out;
        Query q(tr, sql);
        q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("MN"), mn);
        // STATUS is bound only for the programmed-amount query, the one whose text uses it.
        if (sql.contains(QLatin1String(":STATUS"))) q.bind(QStringLiteral("STATUS"), QStringLiteral("0"));
        q.open();
        while (q.next())
            out.insert(q.value(0).toString().trimmed(), q.value(1));
        q.close();
        return out;
    };
    // Joining on UPS_CMP = IPU_CMP takes each establishment's municipality from its registry row
    // in the report's competence.
    const QHash<QString, QVariant> orcado = somas(QStringLiteral(
        "select b.IPU_TPFIN, sum(b.IPU_VL_O) from S_IPU b join S_UPS D on D.UPS_ID = b.IPU_UID and D.UPS_CMP = "
        "b.IPU_CMP where b.IPU_CMP = :CMP and b.IPU_STATUS = :STATUS and D.UPS_MN = :MN group by b.IPU_TPFIN"));
    const QHash<QString, QVariant> limite = somas(QStringLiteral(
        "select c.LF_TPFIN, sum(c.LF_VALOR) from S_LF c where c.LF_CMP = :CMP and c.LF_MN = :MN group by c.LF_TPFIN"));
    Query q(tr);
    q.add(QStringLiteral("select a.CDN_IT, A.CDN_DSCR from S_CDN a WHERE CDN_TB = '48'"));
    q.add(QStringLiteral("order by a.CDN_IT"));
    q.open();
    while (q.next()) {
        const QString it = q.str(QStringLiteral("CDN_IT")).trimmed();
        // Every financing type becomes a row, even with no limit or no programming. A missing
        // amount is an empty QVariant, which reads as null. The value order matches the fields set
        // in buildLimFinReport.
        d.append({it, q.str(QStringLiteral("CDN_DSCR")).trimmed(), limite.value(it), orcado.value(it)});
    }
    q.close();
}

} // namespace

QVector<Item> Grafico_Limite_Financeiro(const DataSource &d, const QString &municipio, const QString &mask, double w,
                                        double h)
{
    QVector<GrupoBarras> grupos;
    for (int r = 0; r < d.rowCount(); ++r) {
        const QVariant lf = d.value(r, QStringLiteral("VL_LF")), orc = d.value(r, QStringLiteral("VL_ORCADO"));
        GrupoBarras g;
        g.rotulo = d.value(r, QStringLiteral("CDN_IT")).toString() + QStringLiteral(" - ") +
                   d.value(r, QStringLiteral("CDN_DSCR")).toString();
        // A type without a limit gets no limit bar and the text "sem limite". A null programmed
        // amount draws as 0.
        g.valores = {lf.isNull() ? std::nullopt : std::optional<double>(lf.toDouble()), orc.toDouble()};
        g.textos = {lf.isNull() ? QStringLiteral("sem limite") : formatMask(lf, mask),
                    formatMask(QVariant(orc.toDouble()), mask)};
        // The amounts are compared as Money rather than as doubles. Only a type that has a limit
        // can be marked; destaque 1 is the programmed bar, the second value.
        if (!lf.isNull() && Money::fromDouble(orc.toDouble()) > Money::fromDouble(lf.toDouble())) {
            g.destaque = 1;
            g.textoDestaque = QStringLiteral("acima do limite");
        }
        grupos << g;
    }
    // The two series are listed in the same order as each group's values: the limit first, then
    // the programmed amount.
    return Barras(QStringLiteral("Limite Financeiro x Programado - ") + municipio, w, h,
                  {{QStringLiteral("Limite financeiro"), QStringLiteral("#9ea7b0")},
                   {QStringLiteral("Programado"), QStringLiteral("#2e75b6")}},
                  grupos);
}

std::unique_ptr<Report> buildLimFinReport(Transaction &tr, const ReportHeading &heading, const QString &cmp,
                                          const QString &municipioText)
{
    auto r = std::make_unique<Report>();
    Report &rep = *r;
    rep.title = QStringLiteral("Limite Financeiro X Programação");
    rep.page.size = PageSetup::A4;
    // The report prints even when no financing type is found.
    rep.printIfEmpty = true;
    rep.data = DataSource(
        {QStringLiteral("CDN_IT"), QStringLiteral("CDN_DSCR"), QStringLiteral("VL_LF"), QStringLiteral("VL_ORCADO")});
    // The municipality code is the first six characters of the chosen text.
    loadLimFin(tr, rep.data, cmp.trimmed(), municipioText.left(6).trimmed());

    const QString maskLf = QStringLiteral("###,###,###,##0.00");
    const QString mask = QStringLiteral("###,###,##0.00");
    // These two sums feed the summary band at the end of the table.
    const int sLf = rep.addSum(moneyField(rep, QStringLiteral("VL_LF")));
    const int sOrc = rep.addSum(moneyField(rep, QStringLiteral("VL_ORCADO")));

    Band &ph = rep.addBand(BandKind::PageHeader, 0);
    ph.height = addHeading(rep, ph, heading, rep.title) + 4;

    // Both keys are constant, so all rows form a single group. Each header therefore prints once:
    // h1 the competence and municipality, h2 the column titles.
    const int g1 = rep.addGroup([](const DataSource &, int) { return QString(); }, false);
    const int g2 = rep.addGroup([](const DataSource &, int) { return QString(); }, false);
    Band &h1 = rep.addBand(BandKind::GroupHeader, 12, g1);
    h1.elements << text(0, 2, 60, QStringLiteral("Competência: ") + competenciaMesAno(cmp.trimmed()))
                << text(60, 2, 130, QStringLiteral("Município: ") + municipioText.trimmed());
    // The code and the amounts as wide as their widest text; the description takes the rest.
    enum { cCodigo, cDescricao, cLimite, cProgramado };
    rep.colunas = {{}, {true, 30}, {}, {}};
    Band &h2 = rep.addBand(BandKind::GroupHeader, 9, g2);
    h2.elements << emColuna(text(0, 1, 0, QStringLiteral("Tipo Financiamento"), Align::Left, bold()), cCodigo,
                            cDescricao)
                << emColuna(text(0, 1, 0, QStringLiteral("Valor do Limite Financeiro"), Align::Right, bold()), cLimite)
                << emColuna(text(0, 1, 0, QStringLiteral("Valor Programado"), Align::Right, bold()), cProgramado)
                << hline(0, 7, 190);

    auto coluna = [](int c, double y, TextFn fn, Align a = Align::Left, Font f = {}) {
        return emColuna(field(0, y, 0, std::move(fn), a, std::move(f)), c);
    };
    Band &det = rep.addBand(BandKind::Detail, 6);
    det.elements << coluna(cCodigo, 0.5, [](const Context &c) { return c.str(QStringLiteral("CDN_IT")); })
                 << coluna(cDescricao, 0.5, [](const Context &c) { return c.str(QStringLiteral("CDN_DSCR")); })
                 << coluna(
                        cLimite, 0.5,
                        [maskLf](const Context &c) { return formatMask(c.value(QStringLiteral("VL_LF")), maskLf); },
                        Align::Right)
                 << coluna(
                        cProgramado, 0.5,
                        [mask](const Context &c) { return formatMask(c.value(QStringLiteral("VL_ORCADO")), mask); },
                        Align::Right);

    Band &sum = rep.addBand(BandKind::Summary, 10);
    sum.elements << emColuna(hline(0, 1, 0), cLimite) << emColuna(hline(0, 1, 0), cProgramado)
                 << coluna(
                        cLimite, 2.5, [sLf, mask](const Context &c) { return formatMask(c.sum(sLf), mask); },
                        Align::Right, bold())
                 << coluna(
                        cProgramado, 2.5, [sOrc, mask](const Context &c) { return formatMask(c.sum(sOrc), mask); },
                        Align::Right, bold());
    // The widths follow the enum order. The description gets 0 and takes the rest.
    rep.colocaColunas({10, 0, 55, 55});

    // Below the table: the limit and the programmed amount of each type side by side.
    constexpr double kAlturaGrafico = 100;
    Band &graf = rep.addBand(BandKind::Appendix, kAlturaGrafico + 10);
    // The chart is built when the band prints, from the report's own rows, with the mask and the
    // trimmed municipality text captured here.
    graf.elements << drawing(0, 8, 190, kAlturaGrafico, [mask, municipio = municipioText.trimmed()](const Context &c) {
        return Grafico_Limite_Financeiro(c.data(), municipio, mask, 190, kAlturaGrafico);
    });

    Band &pf = rep.addBand(BandKind::PageFooter, 8);
    const QString when = rep.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    pf.elements << field(
                       0, 2, 190, [](const Context &c) { return QString::number(c.page); }, Align::Center)
                << text(130, 2, 60, when, Align::Right);

    // The CSV uses the shorter mask for both amounts, unlike the printed limit column.
    rep.csv = {{QStringLiteral("Tipo Financiamento"), [](const Context &c) { return c.str(QStringLiteral("CDN_IT")); }},
               {QStringLiteral("Descrição"), [](const Context &c) { return c.str(QStringLiteral("CDN_DSCR")); }},
               {QStringLiteral("Valor do Limite Financeiro"),
                [mask](const Context &c) { return formatMask(c.value(QStringLiteral("VL_LF")), mask); }},
               {QStringLiteral("Valor Programado"),
                [mask](const Context &c) { return formatMask(c.value(QStringLiteral("VL_ORCADO")), mask); }}};
    return r;
}

} // namespace pqx
