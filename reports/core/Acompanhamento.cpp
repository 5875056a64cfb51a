/*
 * Builds the report comparing programmed, presented and approved quantities and values of the
 * marked establishments by month. loadAcomp fills a DataSource whose column order is kFields,
 * sorted by establishment, procedure and competence. buildAcompReport and Grafico_Acompanhamento
 * rely on that order: by index (1 establishment, 0 competence, 3–5 quantities) and by name. The
 * report groups rows by establishment and by establishment with procedure, prints a detail line
 * per competence, and ends each establishment with a line chart of its monthly quantities.
 */
#include "reports/core/Acompanhamento.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "programming/core/RuleSource.h"
#include "ui/core/Grafico.h"
#include "ui/core/Progress.h"

#include <QHash>
#include <QMap>

namespace pqx
{

using namespace report;

int acompMeses(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Blank, non-numeric, zero or negative text gives 1; for example, " 3 " gives 3 and "0" gives
    // 1.
    return ok && n > 0 ? n : 1;
}

// Steps back meses months from a "YYYYMM" competence. For "202403" with 3: the month goes 2, 1,
// then 0, which wraps to 12 and makes the year 2023, giving "202312".
QString acompCompetenciaInicial(const QString &cmp, int meses)
{
    int ano = cmp.left(4).toInt();
    int mes = cmp.mid(4, 2).toInt();
    for (int i = 0; i < meses; ++i) {
        if (--mes < 1) {
            mes = 12;
            --ano;
        }
    }
    return QString::number(ano).rightJustified(4, QLatin1Char('0')) +
           QString::number(mes).rightJustified(2, QLatin1Char('0'));
}

namespace
{

// The column order of the loaded DataSource; the indexes used in the chart and the groups follow
// it.
const QStringList kFields{QStringLiteral("PRD_CMP"),  QStringLiteral("PRD_UID"),  QStringLiteral("PRD_PA"),
                          QStringLiteral("PRD_QT_O"), QStringLiteral("PRD_QT_P"), QStringLiteral("PRD_QT_A"),
                          QStringLiteral("PRD_VL_O"), QStringLiteral("PRD_VL_P"), QStringLiteral("PRD_VL_A"),
                          QStringLiteral("EST_NOME"), QStringLiteral("PA_DESCR")};

} // namespace

bool loadAcomp(Transaction &tr, const QString &inicio, const QString &cmpTrabalho, const QSet<QString> &marcados,
               DataSource &out, Progress *progress)
{
    // The output is reset first, so an empty selection or a stop leaves only the columns, with no
    // rows.
    out = DataSource(kFields);
    if (marcados.isEmpty()) return true;
    // Names are looked up by code in the working competence. A missing code falls back to the
    // fixed texts below.
    const auto estabs =
        codeNames(tr, QStringLiteral("select UPS_ID, UPS_NMFN from S_UPS where UPS_CMP = :CMP"), cmpTrabalho);
    const auto procs = codeNames(tr, QStringLiteral("select PA_ID, PA_DC from S_PA where PA_CMP = :CMP"), cmpTrabalho);
    // The marked establishments stay out of the SQL text; unmarked rows are skipped as read.
    Query q(tr);
    q.add(
        QStringLiteral("Select PRD_CMP, PRD_UID, PRD_PA, PRD_QT_O, PRD_QT_P, PRD_QT_A, PRD_VL_O, PRD_VL_P, PRD_VL_A"));
    q.add(QStringLiteral("From S_PRD"));
    q.add(QStringLiteral("Where PRD_CMP >= :INICIO"));
    // This ordering keeps each establishment's rows together and by month, which the groups and
    // the backward walk in Grafico_Acompanhamento need.
    q.add(QStringLiteral("order by PRD_UID,PRD_PA,PRD_CMP"));
    q.bind(QStringLiteral("INICIO"), inicio);
    q.open();
    qint64 n = 0;
    while (q.next()) {
        // On a stop, the rows already read are dropped and false is returned.
        if (stopRequested(progress, n)) {
            q.close();
            out = DataSource(kFields);
            return false;
        }
        const QString uid = q.str(QStringLiteral("PRD_UID")).trimmed();
        if (!marcados.contains(uid)) continue;
        const QString pa = q.str(QStringLiteral("PRD_PA")).trimmed();
        out.append({q.str(QStringLiteral("PRD_CMP")), uid, pa, q.value(QStringLiteral("PRD_QT_O")),
                    q.value(QStringLiteral("PRD_QT_P")), q.value(QStringLiteral("PRD_QT_A")),
                    q.value(QStringLiteral("PRD_VL_O")), q.value(QStringLiteral("PRD_VL_P")),
                    q.value(QStringLiteral("PRD_VL_A")),
                    estabs.value(uid, QStringLiteral("Não Encontrado no Cadastro")),
                    procs.value(pa, MSG_PROC_NAO_ENCONTRADO)});
    }
    q.close();
    return true;
}

QVector<Item> Grafico_Acompanhamento(const DataSource &d, int ultima, double w, double h)
{
    // A negative row means there is no data to chart.
    if (ultima < 0) return {};
    // The establishment's rows end at `ultima`; its quantities summed by month over its procedures.
    const QString uid = d.value(ultima, 1).toString();
    struct Mes {
        double programado = 0, apresentado = 0, aprovado = 0;
    };
    QMap<QString, Mes> meses;
    // The walk goes back from ultima while the establishment code matches. Because rows are sorted
    // by establishment, this covers all of its procedures; quantities of the same month add up.
    for (int r = ultima; r >= 0 && d.value(r, 1).toString() == uid; --r) {
        Mes &m = meses[d.value(r, 0).toString()];
        m.programado += d.value(r, 3).toDouble();
        m.apresentado += d.value(r, 4).toDouble();
        m.aprovado += d.value(r, 5).toDouble();
    }
    QStringList pontos;
    SerieLinhas programado{{QStringLiteral("Programado"), QStringLiteral("#2e75b6")}, {}, true, false};
    SerieLinhas apresentado{{QStringLiteral("Apresentado"), QStringLiteral("#d9730d")}, {}, true, true};
    SerieLinhas aprovado{{QStringLiteral("Aprovado"), QStringLiteral("#2f9e44")}, {}, false, false};
    // QMap orders its keys, so "YYYYMM" keys come out in time order; "202312" becomes the label
    // "12/2023".
    for (auto it = meses.cbegin(); it != meses.cend(); ++it) {
        pontos << it.key().mid(4, 2) + QLatin1Char('/') + it.key().left(4);
        programado.valores << it->programado;
        apresentado.valores << it->apresentado;
        aprovado.valores << it->aprovado;
    }
    return Linhas(QStringLiteral("Quantidades por mês: produção x programação - Estabelecimento ") + uid, w, h, pontos,
                  {programado, apresentado, aprovado},
                  [](double v) { return formatMask(QVariant(qint64(std::llround(v))), QStringLiteral("##,###,##0")); });
}

std::unique_ptr<Report> buildAcompReport(DataSource data, const ReportHeading &heading, const QString &cmpTrabalho)
{
    auto r = std::make_unique<Report>();
    Report &rep = *r;
    rep.title = QStringLiteral("Acompanhamento Físico Orçamentário");
    rep.page.size = PageSetup::Letter;
    rep.data = std::move(data);
    const double width = rep.page.width() - 20;
    Font courier;
    courier.family = QStringLiteral("Courier New");

    // The page header carries the heading, the competence, the current establishment, and the two
    // lines of column titles.
    Band &ph = rep.addBand(BandKind::PageHeader, 0);
    double y = addHeading(rep, ph, heading, rep.title);
    ph.elements << text(0, y, width, QStringLiteral("Competência: ") + cmpTrabalho, Align::Center, bold(14));
    y += 8;
    Element est = field(0, y, width, [](const Context &c) {
        // Before the first row (row < 0) the field is empty.
        return c.row < 0 ? QString()
                         : c.str(QStringLiteral("PRD_UID")) + QStringLiteral(" - ") + c.str(QStringLiteral("EST_NOME"));
    });
    // The bold label takes 33 mm of Arial 10.
    est.x = 36;
    est.w = width - est.x;
    ph.elements << text(0, y, 36, QStringLiteral("Estabelecimento: "), Align::Left, bold()) << est;
    y += 6;
    // The two heading lines in a fixed-width font, their pieces over the columns they name: each
    // column as wide as its widest text, the titles of the two blocks across theirs.
    enum { cMes, cProgr, cApres, cAprov, cPerc, cProgramado, cApresentado, cAprovado, cPerc2 };
    rep.colunas = QVector<Coluna>(9);
    // Places heading text across columns de to ate in Courier New; dy 0 is the block titles line,
    // and 4.5 is the subtitle line.
    auto titulo = [&](double dy, const char *t, int de, int ate, Align a) {
        ph.elements << emColuna(text(0, y + dy, 0, QString::fromUtf8(t), a, courier), de, ate);
    };
    titulo(0, "Meses", cMes, cMes, Align::Left);
    titulo(0, "........F Í S I C O........", cProgr, cPerc, Align::Center);
    titulo(0, "..............O R Ç A M E N T Á R I O..............", cProgramado, cPerc2, Align::Center);
    const struct {
        const char *t;
        int c;
    } subtitulos[] = {{"Progr.", cProgr},          {"Apres.", cApres},
                      {"Aprov.", cAprov},          {"%", cPerc},
                      {"Programado", cProgramado}, {"Apresentado", cApresentado},
                      {"Aprovado", cAprovado},     {"%", cPerc2}};
    for (const auto &st : subtitulos)
        titulo(4.5, st.t, st.c, st.c, Align::Right);
    ph.elements << hline(0, y + 9.5, width);
    // The header ends 1 mm below the rule drawn at y + 9.5.
    ph.height = y + 10.5;

    // Each establishment's rows end with the chart of its months.
    const int gEstab = rep.addGroup([](const DataSource &d, int row) { return d.value(row, 1).toString(); }, false);
    const int g =
        rep.addGroup([](const DataSource &d,
                        int row) { return d.value(row, 1).toString() + QLatin1Char('|') + d.value(row, 2).toString(); },
                     true);
    Band &gh = rep.addBand(BandKind::GroupHeader, 6, g);
    gh.elements << field(
        0, 1, width,
        [](const Context &c) {
            return QStringLiteral("Procedimento: ") + c.str(QStringLiteral("PRD_PA")) + QStringLiteral(" ") +
                   c.str(QStringLiteral("PA_DESCR"));
        },
        Align::Left, bold());

    Font small;
    small.points = 8;
    Band &det = rep.addBand(BandKind::Detail, 4);
    det.elements << emColuna(
        field(
            0, 0.3, 0, [](const Context &c) { return c.str(QStringLiteral("PRD_CMP")); }, Align::Left, small),
        cMes);
    const struct {
        const char *field;
        int coluna;
        bool money;
    } cols[] = {{"PRD_QT_O", cProgr, false},     {"PRD_QT_P", cApres, false},      {"PRD_QT_A", cAprov, false},
                {"PRD_VL_O", cProgramado, true}, {"PRD_VL_P", cApresentado, true}, {"PRD_VL_A", cAprovado, true}};
    for (const auto &c : cols) {
        const QString name = QString::fromLatin1(c.field);
        const QString mask = c.money ? QStringLiteral("###,###,##0.00") : QStringLiteral("##,###,##0");
        det.elements << emColuna(field(
                                     0, 0.3, 0,
                                     [name, mask](const Context &x) { return formatMask(x.value(name), mask); },
                                     Align::Right, small),
                                 c.coluna);
    }
    constexpr double kAlturaGrafico = 62;
    // The footer of each establishment gets the chart plus 8 mm, drawn from the footer's row as
    // the establishment's last row.
    Band &gf = rep.addBand(BandKind::GroupFooter, kAlturaGrafico + 8, gEstab);
    gf.elements << drawing(0, 4, width, kAlturaGrafico, [width](const Context &c) {
        return Grafico_Acompanhamento(c.data(), c.row, width, kAlturaGrafico);
    });

    // Before they are measured: the places the heading's characters give.
    constexpr double cw = 10 * 0.6 * 25.4 / 72; // mm of one Courier New 10 character
    rep.colocaColunas({8 * cw, 6 * cw, 6 * cw, 6 * cw, 4 * cw, 17 * cw, 14 * cw, 13 * cw, 5 * cw});

    // col returns a column's text as is; num formats it with the same masks as the detail band.
    auto col = [](const char *f) { return [n = QString::fromLatin1(f)](const Context &c) { return c.str(n); }; };
    auto num = [](const char *f, const char *mask) {
        return [n = QString::fromLatin1(f), m = QString::fromLatin1(mask)](const Context &c) {
            return formatMask(c.value(n), m);
        };
    };
    // The CSV writes one line per data row, with names and descriptions in separate columns,
    // independent of the page layout.
    rep.csv = {{QStringLiteral("Estabelecimento"), col("PRD_UID")},
               {QStringLiteral("Nome"), col("EST_NOME")},
               {QStringLiteral("Procedimento"), col("PRD_PA")},
               {QStringLiteral("Descrição"), col("PA_DESCR")},
               {QStringLiteral("Competência"), col("PRD_CMP")},
               {QStringLiteral("Físico Programado"), num("PRD_QT_O", "##,###,##0")},
               {QStringLiteral("Físico Apresentado"), num("PRD_QT_P", "##,###,##0")},
               {QStringLiteral("Físico Aprovado"), num("PRD_QT_A", "##,###,##0")},
               {QStringLiteral("Orçamentário Programado"), num("PRD_VL_O", "###,###,##0.00")},
               {QStringLiteral("Orçamentário Apresentado"), num("PRD_VL_P", "###,###,##0.00")},
               {QStringLiteral("Orçamentário Aprovado"), num("PRD_VL_A", "###,###,##0.00")}};
    return r;
}

} // namespace pqx
