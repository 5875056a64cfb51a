/*
 * Reads the stored programming (status "0") of one competence from S_IPU, keeps the items of the
 * marked establishments, attaches the names of the establishment, procedure, financing type and
 * apuração level, and prints them either as a report or as fixed-width text lines. loadEspelho
 * fills a DataSource whose columns follow kFields. Both buildEspelhoReport and espelhoTextLines
 * read that source by field name or by index, so it must be loaded first and each appended row
 * must keep the kFields order. espelhoCompetencias supplies the competences to choose from, and
 * espelhoTextName gives the name of the text file.
 */
#include "reports/core/Espelho.h"
#include "base/Helpers.h"
#include "db/core/Database.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "db/core/Query.h"
#include "programming/core/RuleSource.h"
#include "ui/core/Progress.h"

#include <QFileInfo>
#include <QHash>

namespace pqx
{

using namespace report;

QStringList espelhoCompetencias(Transaction &tr)
{
    // The competence text AAAAMM sorts the same way as the date, so DESC puts the newest
    // competence first.
    Query q(tr, QStringLiteral("Select Distinct IPU_CMP from S_IPU order by IPU_CMP DESC"));
    q.open();
    QStringList out;
    while (q.next())
        out << q.str(QStringLiteral("IPU_CMP"));
    q.close();
    return out;
}

QString espelhoNivel(const QString &napu)
{
    static const QHash<QString, QString> names{{QStringLiteral("1"), QStringLiteral("Grupo")},
                                               {QStringLiteral("2"), QStringLiteral("Sub-Grupo")},
                                               {QStringLiteral("3"), QStringLiteral("F.O.")},
                                               {QStringLiteral("4"), QStringLiteral("Proced.")},
                                               {QStringLiteral("5"), QStringLiteral("Proc.atr")}};
    // The code is trimmed for the lookup, but an unknown code comes back as given, untrimmed. For
    // example, " 4" gives "Proced." and "9" gives "9".
    return names.value(napu.trimmed(), napu);
}

namespace
{

// The position of each name here is the position of the value in every row loadEspelho appends.
// The report's group key reads column 1 (IPU_UID) by index, so reordering this list changes the
// grouping.
const QStringList kFields{QStringLiteral("IPU_CMP"),     QStringLiteral("IPU_UID"),   QStringLiteral("IPU_PA"),
                          QStringLiteral("IPU_TPFIN"),   QStringLiteral("IPU_NAPU"),  QStringLiteral("IPU_QT_O"),
                          QStringLiteral("IPU_VU_O"),    QStringLiteral("IPU_VL_O"),  QStringLiteral("IPU_PC_INCR"),
                          QStringLiteral("IPU_VL_INCR"), QStringLiteral("IPU_TT_O"),  QStringLiteral("EST_NOME"),
                          QStringLiteral("PA_DESCR"),    QStringLiteral("FIN_DESCR"), QStringLiteral("NAPU_NOME")};

} // namespace

bool loadEspelho(Transaction &tr, const QString &cmp, const QSet<QString> &marcados, DataSource &out,
                 Progress *progress)
{
    // The source is reset before any early return. An empty selection or a cancelled read then
    // still hands back an empty source with the right fields, never the rows of a previous call.
    out = DataSource(kFields);
    // With no establishment marked, nothing is queried and the result is an empty, successful
    // load.
    if (marcados.isEmpty()) return true;
    const QString notFound = QStringLiteral("Não Encontrado no Cadastro");
    // Establishment and procedure names come from the same competence as the items. The financing
    // names come from code table 48 with a null competence, so codeNames binds no :CMP.
    const auto estabs = codeNames(tr, QStringLiteral("select UPS_ID, UPS_NMFN from S_UPS where UPS_CMP = :CMP"), cmp);
    const auto procs = codeNames(tr, QStringLiteral("select PA_ID, PA_DC from S_PA where PA_CMP = :CMP"), cmp);
    const auto fins =
        codeNames(tr, QStringLiteral("select CDN_IT, CDN_DSCR from S_CDN where CDN_TB = '48'"), QString());

    // The marked establishments are kept out of the SQL text: the competence's items are read
    // in order and those of unmarked establishments skipped.
    Query q(tr);
    q.add(QStringLiteral("Select IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O,"));
    q.add(QStringLiteral("       IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O"));
    q.add(QStringLiteral("From S_IPU"));
    q.add(QStringLiteral("Where IPU_CMP = :CMP"));
    q.add(QStringLiteral("and IPU_STATUS = :STATUS"));
    q.add(QStringLiteral("order by IPU_UID,IPU_PA"));
    // Status "0" selects the stored programming of each item.
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("STATUS"), QStringLiteral("0"));
    q.open();
    if (progress) progress->setText(QStringLiteral("Lendo a programação"));
    qint64 n = 0;
    while (q.next()) {
        // Every row read counts toward the progress step, including rows skipped below, so
        // cancellation is checked once per thousand rows of the competence.
        if (stopRequested(progress, n)) {
            q.close();
            // A cancelled read drops the rows already appended, so the caller never receives a
            // partial mirror.
            out = DataSource(kFields);
            return false;
        }
        const QString uid = q.str(QStringLiteral("IPU_UID")).trimmed();
        // The code is trimmed before the test because set membership compares the exact text.
        if (!marcados.contains(uid)) continue;
        const QString pa = q.str(QStringLiteral("IPU_PA")).trimmed();
        const QString fin = q.str(QStringLiteral("IPU_TPFIN")).trimmed();
        const QString napu = q.str(QStringLiteral("IPU_NAPU")).trimmed();
        // A code missing from its lookup shows "Não Encontrado no Cadastro", or
        // MSG_PROC_NAO_ENCONTRADO for a procedure, instead of an empty name.
        out.append({q.str(QStringLiteral("IPU_CMP")), uid, pa, fin, napu, q.value(QStringLiteral("IPU_QT_O")),
                    q.value(QStringLiteral("IPU_VU_O")), q.value(QStringLiteral("IPU_VL_O")),
                    q.value(QStringLiteral("IPU_PC_INCR")), q.value(QStringLiteral("IPU_VL_INCR")),
                    q.value(QStringLiteral("IPU_TT_O")), estabs.value(uid, notFound),
                    procs.value(pa, MSG_PROC_NAO_ENCONTRADO), fins.value(fin, notFound), espelhoNivel(napu)});
    }
    q.close();
    return true;
}

std::unique_ptr<Report> buildEspelhoReport(DataSource data, const ReportHeading &heading)
{
    auto r = std::make_unique<Report>();
    Report &rep = *r;
    rep.title = QStringLiteral("Espelho da PQX");
    rep.page.size = PageSetup::Letter;
    // The data must be in place before moneyField runs, because moneyField looks up the field
    // index in rep.data at build time.
    rep.data = std::move(data);
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString maskQt = QStringLiteral("###,###,##0");
    // This width is used for the page header fields, the establishment line and the rule under the
    // column titles.
    const double width = rep.page.width() - 20;

    const MoneyFn vl = moneyField(rep, QStringLiteral("IPU_VL_O"));
    const MoneyFn incr = moneyField(rep, QStringLiteral("IPU_VL_INCR"));
    // The key is column 1, IPU_UID. The rows come ordered by establishment, so each establishment
    // forms one group with its own header and totals.
    const int g = rep.addGroup([](const DataSource &d, int row) { return d.value(row, 1).toString(); }, true);
    // The establishment total adds each row's value and its increment. A null in either field
    // counts as zero.
    const int sTotal = rep.addSum([vl, incr](const DataSource &d, int row) { return vl(d, row) + incr(d, row); }, g);
    const int sIncr = rep.addSum(incr, g);
    // Each row with a non-zero increment adds a fixed non-zero amount. The footer only tests
    // whether this sum is non-zero, so it works as a count of rows that have an increment.
    const int sWithIncr =
        rep.addSum([incr](const DataSource &d,
                          int row) { return incr(d, row) != Money() ? Money::fromRaw(Money::kScale) : Money(); },
                   g);

    Band &ph = rep.addBand(BandKind::PageHeader, 0);
    // The date and page line sit just below the heading, which takes 22 mm, and the band ends 7 mm
    // lower.
    const double top = addHeading(rep, ph, heading, rep.title);
    const QString when = rep.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ph.elements << text(0, top, 100, QStringLiteral("Data : ") + when)
                << field(
                       width - 50, top, 50,
                       [](const Context &c) { return QStringLiteral("Pagina : ") + QString::number(c.page); },
                       Align::Right);
    ph.height = top + 7;

    // Codes and amounts are whole, each column as wide as its widest text; the description takes
    // what is left and the financing type is held to a width.
    enum { cCodigo, cDescricao, cFisico, cUnitario, cFinanceiro, cFinanc, cApuracao };
    // The entries follow the enum order above. The same order is used by emColuna and by the
    // widths given to colocaColunas.
    rep.colunas = {{}, {true, 25}, {}, {}, {}, {false, 0, 30}, {}};

    // The header is 17 mm high, with the column titles at 11.5 and the rule at 16.5, so the rule
    // closes the band.
    Band &gh = rep.addBand(BandKind::GroupHeader, 17, g);
    gh.elements << field(
                       0, 1, 60,
                       [](const Context &c) {
                           return QStringLiteral("Competência: ") + c.str(QStringLiteral("IPU_CMP"));
                       },
                       Align::Left, bold())
                << field(
                       0, 6, width,
                       [](const Context &c) {
                           return QStringLiteral("Estabelecimento: ") + c.str(QStringLiteral("IPU_UID")) +
                                  QStringLiteral(" - ") + c.str(QStringLiteral("EST_NOME"));
                       },
                       Align::Left, bold())
                << emColuna(text(0, 11.5, 0, QStringLiteral("Procedimento"), Align::Left, bold()), cCodigo, cDescricao)
                << emColuna(text(0, 11.5, 0, QStringLiteral("Físico"), Align::Right, bold()), cFisico)
                << emColuna(text(0, 11.5, 0, QStringLiteral("Unitário/Médio"), Align::Right, bold()), cUnitario)
                << emColuna(text(0, 11.5, 0, QStringLiteral("Financeiro"), Align::Right, bold()), cFinanceiro)
                << emColuna(text(0, 11.5, 0, QStringLiteral("Tp.Financ."), Align::Left, bold()), cFinanc)
                << emColuna(text(0, 11.5, 0, QStringLiteral("N.Apuraç"), Align::Right, bold()), cApuracao)
                << hline(0, 16.5, width);

    Font small;
    small.points = 8;
    // All detail cells share the top offset 0.3. The column index passed in decides where each
    // cell stands.
    auto coluna = [](int c, TextFn fn, Align a = Align::Left, Font f = {}) {
        return emColuna(field(0, 0.3, 0, std::move(fn), a, std::move(f)), c);
    };
    Band &det = rep.addBand(BandKind::Detail, 4.5);
    det.elements
        << coluna(cCodigo, [](const Context &c) { return c.str(QStringLiteral("IPU_PA")); })
        << coluna(
               cDescricao, [](const Context &c) { return c.str(QStringLiteral("PA_DESCR")).left(35); }, Align::Left,
               small)
        << coluna(
               cFisico, [maskQt](const Context &c) { return formatMask(c.value(QStringLiteral("IPU_QT_O")), maskQt); },
               Align::Right)
        << coluna(
               cUnitario, [mask](const Context &c) { return formatMask(c.value(QStringLiteral("IPU_VU_O")), mask); },
               Align::Right)
        << coluna(
               cFinanceiro, [mask](const Context &c) { return formatMask(c.value(QStringLiteral("IPU_VL_O")), mask); },
               Align::Right)
        << coluna(
               cFinanc, [](const Context &c) { return c.str(QStringLiteral("FIN_DESCR")); }, Align::Left, small)
        << coluna(
               cApuracao, [](const Context &c) { return c.str(QStringLiteral("NAPU_NOME")); }, Align::Right, small);

    // The increment's words and percentage stand under the description, its value under the value.
    Band &inc = rep.addBand(BandKind::Detail, 4.5);
    // The increment line prints only for rows whose increment is non-zero. A null increment counts
    // as zero and prints no line.
    inc.printIf = [incr](const Context &c) { return incr(c.data(), c.row) != Money(); };
    inc.elements << emColuna(field(
                                 0, 0.3, 0,
                                 [](const Context &c) {
                                     return QStringLiteral("INCREMENTO Percentual : ") +
                                            formatMask(c.value(QStringLiteral("IPU_PC_INCR")),
                                                       QStringLiteral("###0.00")) +
                                            QStringLiteral("%   Valor com Incremento :");
                                 },
                                 Align::Left, small),
                             cDescricao, cUnitario)
                 << coluna(
                        cFinanceiro,
                        [vl, incr, mask](const Context &c) {
                            // The value shown is the programmed value plus the increment, the same
                            // amount summed into the establishment total.
                            return formatMask(vl(c.data(), c.row) + incr(c.data(), c.row), mask);
                        },
                        Align::Right);

    // The totals' words end where their value begins.
    Band &gf = rep.addBand(BandKind::GroupFooter, 12, g);
    gf.elements << emColuna(hline(0, 0.5, 0), cFinanceiro)
                << emColuna(text(0, 1.5, 0, QStringLiteral("Total do Estabelecimento:"), Align::Right, bold()),
                            cDescricao, cUnitario)
                << coluna(
                       cFinanceiro, [sTotal, mask](const Context &c) { return formatMask(c.sum(sTotal), mask); },
                       Align::Right, bold());
    // The element just appended is the total value. coluna placed it at 0.3, and this moves it to
    // 1.5 so it stands level with its label.
    gf.elements.last().y = 1.5;
    Element li =
        emColuna(text(0, 6, 0, QStringLiteral("Total do Incremento:"), Align::Right, bold()), cDescricao, cUnitario);
    Element vi = coluna(
        cFinanceiro, [sIncr, mask](const Context &c) { return formatMask(c.sum(sIncr), mask); }, Align::Right, bold());
    vi.y = 6;
    // The label and the value share one test. They appear only when some row of the establishment
    // had an increment, which is judged by the count of such rows rather than by the increment
    // sum.
    li.visible = vi.visible = [sWithIncr](const Context &c) { return c.sum(sWithIncr) != Money(); };
    gf.elements << li << vi;
    // There are seven widths, one per enum entry in the same order. The 0 is the description,
    // which takes the remaining width.
    rep.colocaColunas({18, 0, 16, 28, 25, 20, 16});

    // This helper builds a reader for one text field, with the field name copied into the returned
    // closure.
    auto col = [](const char *f) { return [n = QString::fromLatin1(f)](const Context &c) { return c.str(n); }; };
    auto money = [mask](const char *f) {
        return [n = QString::fromLatin1(f), mask](const Context &c) { return formatMask(c.value(n), mask); };
    };
    // The CSV columns follow the data fields. Quantities use the whole-number mask, and the
    // percentage is printed with the two-decimal money mask.
    rep.csv = {{QStringLiteral("Competência"), col("IPU_CMP")},
               {QStringLiteral("Estabelecimento"), col("IPU_UID")},
               {QStringLiteral("Nome"), col("EST_NOME")},
               {QStringLiteral("Procedimento"), col("IPU_PA")},
               {QStringLiteral("Descrição"), col("PA_DESCR")},
               {QStringLiteral("Físico"),
                [maskQt](const Context &c) { return formatMask(c.value(QStringLiteral("IPU_QT_O")), maskQt); }},
               {QStringLiteral("Unitário/Médio"), money("IPU_VU_O")},
               {QStringLiteral("Financeiro"), money("IPU_VL_O")},
               {QStringLiteral("% Incremento"), money("IPU_PC_INCR")},
               {QStringLiteral("Valor Incremento"), money("IPU_VL_INCR")},
               {QStringLiteral("Tp.Financ."), col("FIN_DESCR")},
               {QStringLiteral("N.Apuraç"), col("NAPU_NOME")}};
    return r;
}

QString espelhoTextName(const QString &chosen)
{
    // Only the file's own name: a dot in a folder name must not cut the path.
    const QFileInfo fi(chosen);
    const QString name = fi.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    // Only the file name is cut at its first dot. For example, "C:/dados.v1/espelho.final.pdf" has
    // the name "espelho.final.pdf", which becomes "espelho.txt". A name with no dot, such as
    // "espelho", becomes "espelho.txt".
    const QString fixed = dot < 0 ? name + QStringLiteral(".txt") : name.left(dot) + QStringLiteral(".txt");
    // The folder part is kept by length, so any dots in it stay untouched.
    return chosen.left(chosen.size() - name.size()) + fixed;
}

QStringList espelhoTextLines(const DataSource &d, const QString &cmp, const QString &versao, const QDateTime &now)
{
    auto money = [](const QVariant &v, const QString &mask) {
        // A null amount prints as zero instead of being passed to the mask.
        return formatMask(v.isNull() ? QVariant(0.0) : v, mask);
    };
    const QString blank = QStringLiteral(" ");
    QStringList out;
    out << now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
               QStringLiteral("      - Procedimentos Programados -              Versão: ") + versao
        << blank;
    const int fUid = d.fieldIndex(QStringLiteral("IPU_UID"));
    QString previous;
    for (int row = 0; row < d.rowCount(); ++row) {
        auto v = [&](const char *f) { return d.value(row, QString::fromLatin1(f)); };
        const QString uid = d.value(row, fUid).toString();
        // A new establishment block starts whenever the code changes. This relies on rows ordered
        // by establishment; rows out of order would repeat a block.
        if (row == 0 || uid != previous) {
            out << blank << blank << blank << QStringLiteral("Competencia    : ") + cmp
                << QStringLiteral("Estabelecimento: ") + uid + QStringLiteral(" - ") + v("EST_NOME").toString() << blank
                << QStringLiteral(
                       "Financ |Procedim |Descrição                                                    |Fisico |"
                       "Medio/Unit |Orçamentario |% Incremento |Valor Increm |Total Orçado | Apuração |");
            previous = uid;
        }
        const QString fin = v("FIN_DESCR").toString();
        const QString desc = v("PA_DESCR").toString().left(57);
        // The financing name is followed by one space plus padding up to 6 characters. For
        // example, "MAC" gives "MAC" and 4 spaces. A name of 6 or more characters gets just the
        // one space.
        QString line = fin + blank + QString(std::max<qsizetype>(0, 6 - fin.size()), QLatin1Char(' '));
        line += v("IPU_PA").toString() + QStringLiteral("   ");
        // The description is capped at 57 characters, so 60 minus its length is at least 3 and the
        // padding count is never negative.
        line += desc + blank + QString(60 - desc.size(), QLatin1Char(' '));
        // The quantity is printed as a whole number, so any fraction is dropped by toLongLong.
        line += Alinha_Direita(QString::number(v("IPU_QT_O").toLongLong()), 6) + QStringLiteral("  ");
        line += Alinha_Direita(money(v("IPU_VU_O"), QStringLiteral("#,###,##0.00")), 10) + QStringLiteral("  ");
        line +=
            Alinha_Direita(money(v("IPU_VL_O"), QStringLiteral("###,###,##0.00")), 12) + QString(8, QLatin1Char(' '));
        line += Alinha_Direita(money(v("IPU_PC_INCR"), QStringLiteral("#,###,##0.00")), 6) + QStringLiteral("  ");
        line += Alinha_Direita(money(v("IPU_VL_INCR"), QStringLiteral("#,###,##0.00")), 12) + QStringLiteral("  ");
        line += Alinha_Direita(money(v("IPU_TT_O"), QStringLiteral("###,###,##0.00")), 12) + QStringLiteral("   ");
        line += v("NAPU_NOME").toString();
        out << line;
    }
    // The file ends with one blank line after the last item.
    out << blank;
    return out;
}

} // namespace pqx
