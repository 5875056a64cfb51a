// The three reports' data and layout, the mirror text file and the text viewers' reading.
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "reports/core/Acompanhamento.h"
#include "reports/core/Espelho.h"
#include "reports/core/LimiteFinanceiro.h"
#include "base/TextFile.h"
#include "tests/reports/ReportsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pqx;
using namespace pqx::report;
using pqx::test::ReportsDb;

// Declared inside Qt's namespace so gtest finds it by argument lookup and prints QString values
// quoted in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

// Goes through all pages in order and turns every band of the given kind into one string: its text
// items joined by '|', with other elements skipped. A band without text gives an empty string.
QStringList texts(const QVector<Page> &pages, BandKind kind)
{
    QStringList out;
    for (const Page &p : pages)
        for (const PlacedBand &b : p.bands)
            if (b.kind == kind) {
                QStringList line;
                for (const Item &it : b.items)
                    if (it.kind == Element::Text) line << it.text;
                out << line.join(QLatin1Char('|'));
            }
    return out;
}

} // namespace

// Registers 1234567 in two competences and adds a second municipality, items in several statuses,
// and limit rows that include a split MAC limit and an older competence.
class LimFin : public ReportsDb
{
protected:
    void SetUp() override
    {
        ReportsDb::SetUp();
        for (const char *cmp : {"202602", "202603"})
            estab(QString::fromLatin1(cmp), QStringLiteral("1234567"), QStringLiteral("UBS CENTRO"));
        estab(QStringLiteral("202603"), QStringLiteral("7654321"), QStringLiteral("UBS CAMPINAS"),
              QStringLiteral("350950"));
        const QString c = QStringLiteral("202603");
        // A plain status-zero PAB item of 100 in the municipality under test.
        item({c, QStringLiteral("1234567"), QStringLiteral("030101001"), QStringLiteral("1"), {}, 1, 100, 100});
        // Same type, but with status "A", so it counts toward no total.
        item({c,
              QStringLiteral("1234567"),
              QStringLiteral("030101002"),
              QStringLiteral("1"),
              {},
              1,
              50,
              50,
              0,
              0,
              QStringLiteral("A")});
        // A MAC item of 200 that also carries increment figures; the increment stays out of the
        // programmed value.
        item({c, QStringLiteral("1234567"), QStringLiteral("030101003"), QStringLiteral("2"), {}, 1, 200, 200, 10, 20});
        item({c,
              QStringLiteral("1234567"),
              QStringLiteral("030101004"),
              QStringLiteral("2"),
              {},
              1,
              9,
              9,
              0,
              0,
              QStringLiteral("E")});
        // A PAB item of 999 in 7654321, which is registered under 350950 and so falls outside
        // 355030's totals.
        item({c, QStringLiteral("7654321"), QStringLiteral("030101001"), QStringLiteral("1"), {}, 1, 999, 999});
        limite(c, QStringLiteral("355030"), QStringLiteral("1"), 1000, QStringLiteral("PAB "));
        limite(c, QStringLiteral("355030"), QStringLiteral("2"), 500, QStringLiteral("MAC "));
        // A second MAC limit row under another description. The report adds the two rows: 500 +
        // 300 = 800.
        limite(c, QStringLiteral("355030"), QStringLiteral("2"), 300, QStringLiteral("OUTR"));
        // FAEC gets a limit but no programmed item.
        limite(c, QStringLiteral("355030"), QStringLiteral("3"), 70, QStringLiteral("0001"));
        limite(c, QStringLiteral("350950"), QStringLiteral("1"), 5, QStringLiteral("PAB "));
        // 202601 has a limit but no establishments, and it is still offered as a competence.
        limite(QStringLiteral("202601"), QStringLiteral("355030"), QStringLiteral("1"), 5, QStringLiteral("PAB "));
        t.tx().commit();
    }
};

TEST_F(LimFin, OffersOnlyCompetencesAndMunicipalitiesWithLimits)
{
    // Competences come newest first, and only where a limit exists; 202602 has establishments but
    // no limit.
    EXPECT_EQ(limFinCompetencias(t.tx()), (QStringList{QStringLiteral("202603"), QStringLiteral("202601")}));
    // Municipalities appear as "code - name", ordered by code. 202602 has no limits, so it offers
    // none.
    EXPECT_EQ(limFinMunicipios(t.tx(), QStringLiteral("202603")),
              (QStringList{QStringLiteral("350950 - CAMPINAS"), QStringLiteral("355030 - SAO PAULO")}));
    EXPECT_EQ(limFinMunicipios(t.tx(), QStringLiteral("202602")), QStringList());

    QString m;
    // Blank input counts as no choice: "  " as the competence, and a municipality whose code part
    // is all spaces.
    EXPECT_EQ(checkLimFin(QStringLiteral("  "), QStringLiteral("355030"), &m), LimFinField::Competencia);
    EXPECT_EQ(m, QStringLiteral("Por favor, escolha uma competência"));
    EXPECT_EQ(checkLimFin(QStringLiteral("202603"), QStringLiteral("      - X"), &m), LimFinField::Municipio);
    EXPECT_EQ(m, QStringLiteral("Por favor, escolha um município"));
    EXPECT_EQ(checkLimFin(QStringLiteral("202603"), QStringLiteral("355030 - SAO PAULO"), &m), LimFinField::None);
}

TEST_F(LimFin, ComparesLimitsWithProgrammedValuesOfStatusZeroWithoutIncrement)
{
    // The municipality is passed as it appears in the list, with code and name together.
    auto r = buildLimFinReport(t.tx(), loadReportHeading(t.tx()), QStringLiteral("202603"),
                               QStringLiteral("355030 - SAO PAULO"));
    const QVector<Page> pages = r->paginate();
    ASSERT_EQ(pages.size(), 1);
    // The establishment registered in two competences counts once; "A"/"E" items and the
    // increment stay out; FAEC has a limit and no programming.
    EXPECT_EQ(texts(pages, BandKind::Detail),
              (QStringList{QStringLiteral("1|PAB|1.000,00|100,00"), QStringLiteral("2|MAC|800,00|200,00"),
                           QStringLiteral("3|FAEC|70,00")}));
    // PAB programs 100, because the 50 with status A and 7654321's 999 are left out. MAC has a
    // limit of 500 + 300 and programs 200, because the 9 in error is left out. The summary is
    // therefore 1000 + 800 + 70 = 1870 in limits and 100 + 200 = 300 programmed.
    EXPECT_EQ(texts(pages, BandKind::Summary), QStringList{QStringLiteral("1.870,00|300,00")});
    const QStringList headers = texts(pages, BandKind::GroupHeader);
    // Two group headers; the first one carries the selection as chosen.
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0], QStringLiteral("Competência: 03/2026|Município: 355030 - SAO PAULO"));
    const QString page = texts(pages, BandKind::PageHeader).join(QLatin1Char('|'));
    // The page header combines the heading texts loaded by loadReportHeading with the report's
    // title.
    EXPECT_TRUE(page.contains(QStringLiteral("Secretaria Municipal da Saúde|SECRETARIA MUNICIPAL DE SAUDE")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Município: SAO PAULO"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Limite Financeiro X Programação")));
    // CSV rows are separated by CR LF, and the first row is the column header.
    EXPECT_EQ(toCsv(*r).split(QStringLiteral("\r\n")).first(),
              QStringLiteral("Tipo Financiamento;Descrição;Valor do Limite Financeiro;Valor Programado"));
}

class Mirror : public ReportsDb
{
protected:
    const QString c = QStringLiteral("202603");
    void SetUp() override
    {
        ReportsDb::SetUp();
        estab(c, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
        estab(c, QStringLiteral("2222222"), QStringLiteral("POSTO B"));
        estab(c, QStringLiteral("3333333"), QStringLiteral("SEM PQX"));
        proc(c, QStringLiteral("030101001"), QStringLiteral("CONSULTA MEDICA EM ATENCAO ESPECIALIZADA"));
        // A MAC item of 10 × 10 = 100 with increment figures of 10 and 10; its code "4" shows as
        // "Proced." in the report.
        item({c, QStringLiteral("1111111"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 10,
              10, 100, 10, 10});
        // A procedure missing from the table, with a value over a million, to exercise the
        // description fallback and the column widths.
        item({c, QStringLiteral("1111111"), QStringLiteral("099999999"), QStringLiteral("1"), QStringLiteral("9"), 2,
              1234567.5, 2469135});
        // Status "E", so it is left out of every mirror.
        item({c,
              QStringLiteral("1111111"),
              QStringLiteral("030101002"),
              QStringLiteral("1"),
              {},
              1,
              5,
              5,
              0,
              0,
              QStringLiteral("E")});
        // A FAEC item of 3 × 10 = 30; its code "1" shows as "Grupo".
        item({c, QStringLiteral("2222222"), QStringLiteral("030101001"), QStringLiteral("3"), QStringLiteral("1"), 3,
              10, 30});
        // The same establishment in 202602, which only adds that competence to the list.
        item({QStringLiteral("202602"),
              QStringLiteral("2222222"),
              QStringLiteral("030101001"),
              QStringLiteral("1"),
              {},
              1,
              1,
              1});
        t.tx().commit();
    }
    // Loads the mirror rows of the marked establishments for competence c. A false return is
    // recorded as a non-fatal failure, and d is returned as loaded.
    DataSource load(const QSet<QString> &marked)
    {
        DataSource d;
        EXPECT_TRUE(loadEspelho(t.tx(), c, marked, d));
        return d;
    }
};

TEST_F(Mirror, ListsOnlyMarkedStatusZeroItems)
{
    EXPECT_EQ(espelhoCompetencias(t.tx()), (QStringList{QStringLiteral("202603"), QStringLiteral("202602")}));
    // No establishment marked, and a marked one without items, both give no rows.
    EXPECT_EQ(load({}).rowCount(), 0);
    EXPECT_EQ(load({QStringLiteral("3333333")}).rowCount(), 0);
    const DataSource d = load({QStringLiteral("1111111"), QStringLiteral("2222222")});
    // Three rows, because 1111111's "E" item is excluded.
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.value(1, QStringLiteral("IPU_PA")).toString(), QStringLiteral("099999999"));
    // Code "9" comes back as itself, while code "1" becomes "Grupo".
    EXPECT_EQ(d.value(1, QStringLiteral("NAPU_NOME")).toString(), QStringLiteral("9"));
    EXPECT_EQ(d.value(2, QStringLiteral("NAPU_NOME")).toString(), QStringLiteral("Grupo"));
}

TEST_F(Mirror, IncrementLinesAndTotalsOnlyWhereThereAreIncrements)
{
    auto r =
        buildEspelhoReport(load({QStringLiteral("1111111"), QStringLiteral("2222222")}), loadReportHeading(t.tx()));
    const QVector<Page> pages = r->paginate();
    ASSERT_EQ(pages.size(), 1);
    // Descriptions cut to 35 characters; the value column without the increment.
    EXPECT_EQ(
        texts(pages, BandKind::Detail),
        (QStringList{QStringLiteral("030101001|CONSULTA MEDICA EM ATENCAO ESPECIAL|10|10,00|100,00|MAC|Proced."),
                     QStringLiteral("INCREMENTO Percentual : 10,00%   Valor com Incremento :|110,00"),
                     QStringLiteral("099999999|ERRO - Código do Procedimento não e|2|1.234.567,50|2.469.135,00|PAB|9"),
                     QStringLiteral("030101001|CONSULTA MEDICA EM ATENCAO ESPECIAL|3|10,00|30,00|FAEC|Grupo")}));
    // 1111111's total is 110 (its value plus the increment) + 2469135 = 2469245, and its increment
    // total is 10. 2222222 has no increment, so its footer has no increment part. The same 110
    // shows as "Valor com Incremento" on the increment line.
    EXPECT_EQ(texts(pages, BandKind::GroupFooter),
              (QStringList{QStringLiteral("Total do Estabelecimento:|2.469.245,00|Total do Incremento:|10,00"),
                           QStringLiteral("Total do Estabelecimento:|30,00")}));
    const QStringList groups = texts(pages, BandKind::GroupHeader);
    ASSERT_EQ(groups.size(), 2);
    // Group headers come one per establishment, and the second one starts with the competence and
    // 2222222.
    EXPECT_TRUE(
        groups[1].startsWith(QStringLiteral("Competência: 202603|Estabelecimento: 2222222 - POSTO B|Procedimento")));
}

TEST_F(Mirror, TextFileHasItsFixedLayout)
{
    const DataSource d = load({QStringLiteral("1111111"), QStringLiteral("2222222")});
    // A fixed timestamp and version make the first line comparable exactly.
    const QStringList lines =
        espelhoTextLines(d, c, QStringLiteral("03.00"), QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)));
    const QString heading =
        QStringLiteral("Financ |Procedim |Descrição                                                    |"
                       "Fisico |Medio/Unit |Orçamentario |% Incremento |Valor Increm |Total Orçado | Apuração |");
    // The unknown procedure's description is cut to 57 characters and padded, so its numbers start
    // in the same column as the first row's.
    const QString desc57 = QStringLiteral("ERRO - Código do Procedimento não encontrado na tabela").left(57);
    // Each establishment's block holds blank lines written as " ", then the competence and
    // establishment lines, a blank, the column heading and its rows. Four blanks follow the title,
    // three come before each later block, and one " " ends the list.
    const QStringList expected{
        QStringLiteral("10/03/2026 09:05:07      - Procedimentos Programados -              Versão: 03.00"),
        QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
        QStringLiteral("Competencia    : 202603"), QStringLiteral("Estabelecimento: 1111111 - HOSPITAL A"),
        QStringLiteral(" "), heading,
        QStringLiteral("MAC    030101001   CONSULTA MEDICA EM ATENCAO ESPECIALIZADA                     "
                       "    10       10,00        100,00         10,00         10,00        110,00   Proced."),
        // The unit value of a million keeps its first ten characters.
        QStringLiteral("PAB    099999999   ") + desc57 + QString(60 - desc57.size() + 1, QLatin1Char(' ')) +
            QStringLiteral("     2  1.234.567,  2.469.135,00          0,00          0,00  2.469.135,00   9"),
        QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Competencia    : 202603"),
        QStringLiteral("Estabelecimento: 2222222 - POSTO B"), QStringLiteral(" "), heading,
        QStringLiteral("FAEC   030101001   CONSULTA MEDICA EM ATENCAO ESPECIALIZADA                     "
                       "     3       10,00         30,00          0,00          0,00         30,00   Grupo"),
        QStringLiteral(" ")};
    EXPECT_EQ(lines, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("espelho.txt"));
    // The bytes checked below show the file's encoding and line endings.
    writeTextFile(path, lines);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("Vers\xe3o: 03.00\r\n \r\n")); // Windows-1252, CR LF
    // The file ends with the last row and the closing " " line, each followed by CR LF.
    EXPECT_TRUE(bytes.endsWith("Grupo\r\n \r\n"));
}

TEST(MirrorFileName, TheChosenNameGetsTxt)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"/tmp/espelho.doc", "/tmp/espelho.txt"},
                 {"/tmp/espelho", "/tmp/espelho.txt"},
                 {"/tmp/x.tar.gz", "/tmp/x.txt"},
                 {"/home/a.b/espelho", "/home/a.b/espelho.txt"}};
    // Everything after the first dot of the file name is replaced, and a name without a dot gains
    // ".txt". Dots in directory names are kept ("/home/a.b"), while "x.tar.gz" loses both of its
    // parts.
    for (const auto &c : cases)
        EXPECT_EQ(espelhoTextName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
}

TEST(FollowUpStart, MovesBackAcrossTheYear)
{
    const struct {
        const char *cmp;
        int n;
        const char *start;
    } cases[] = {{"202603", 6, "202509"},
                 {"202603", 3, "202512"},
                 {"202603", 2, "202601"},
                 {"202603", 1, "202602"},
                 {"202601", 13, "202412"}};
    // The start is n months back from the competence: 202603 with 6 gives 202509, and with 1 gives
    // 202602. 202601 with 13 crosses into 202412.
    for (const auto &c : cases)
        EXPECT_EQ(acompCompetenciaInicial(QString::fromLatin1(c.cmp), c.n), QString::fromLatin1(c.start)) << c.n;
    // Anything that is not a positive number, such as "0", "-2", a word or empty text, counts as
    // one month.
    for (const auto &[text, n] :
         {std::pair{"6", 6}, std::pair{"0", 1}, std::pair{"-2", 1}, std::pair{"seis", 1}, std::pair{"", 1}})
        EXPECT_EQ(acompMeses(QString::fromLatin1(text)), n) << text;
}

class FollowUp : public ReportsDb
{
};

TEST_F(FollowUp, RowsFromTheStartOnIncludingLaterOnesUnderOneHeadingPerProcedure)
{
    const QString w = QStringLiteral("202603");
    estab(w, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
    estab(w, QStringLiteral("2222222"), QStringLiteral("POSTO B"));
    proc(w, QStringLiteral("030101001"), QStringLiteral("CONSULTA"));
    // Four competences of one procedure: 202508 lies before the six-month start and 202604 after
    // the working competence.
    for (const char *cmp : {"202508", "202509", "202604", "202601"})
        producao(QString::fromLatin1(cmp), QStringLiteral("1111111"), QStringLiteral("030101001"), 1234, 10.5);
    // 030101002 is not in the procedure table, so its group heading carries the error description.
    producao(w, QStringLiteral("1111111"), QStringLiteral("030101002"), 1, 1);
    producao(w, QStringLiteral("2222222"), QStringLiteral("030101001"), 2, 2);
    // 9999999 is not among the establishments passed below, so its row is left out.
    producao(w, QStringLiteral("9999999"), QStringLiteral("030101001"), 2, 2);
    t.tx().commit();

    DataSource d;
    ASSERT_TRUE(
        loadAcomp(t.tx(), acompCompetenciaInicial(w, 6), w, {QStringLiteral("1111111"), QStringLiteral("2222222")}, d));
    auto r = buildAcompReport(std::move(d), loadReportHeading(t.tx()), w);
    const QVector<Page> pages = r->paginate();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(
        texts(pages, BandKind::GroupHeader),
        (QStringList{QStringLiteral("Procedimento: 030101001 CONSULTA"),
                     QStringLiteral("Procedimento: 030101002 ERRO - Código do Procedimento não encontrado na tabela"),
                     QStringLiteral("Procedimento: 030101001 CONSULTA")}));
    const QStringList det = texts(pages, BandKind::Detail);
    // Five rows: 202509, 202601 and 202604 of the first procedure, one row of 030101002 and one of
    // 2222222.
    ASSERT_EQ(det.size(), 5);
    // A procedure's rows come in competence order. producao's 1234 and 10.5 appear three times
    // each, as 1.234 and 10,50.
    EXPECT_EQ(det[0], QStringLiteral("202509|1.234|1.234|1.234|10,50|10,50|10,50"));
    EXPECT_TRUE(det[1].startsWith(QStringLiteral("202601|")));
    EXPECT_TRUE(det[2].startsWith(QStringLiteral("202604|")));
    // Both establishments fit on the page, which names the first.
    const QString header = texts(pages, BandKind::PageHeader).join(QLatin1Char('|'));
    // The page header names only the first establishment on the page.
    EXPECT_TRUE(header.contains(QStringLiteral("Competência: 202603|Estabelecimento: |1111111 - HOSPITAL A")))
        << header.toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("POSTO B")));
}

TEST(TextViewer, ReadsWindowsTextAndSaysWhatIsMissing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("PQX_LEIAME.txt"));
    // A missing file gives a message that names the path in native form, and no lines.
    TextFileRead r = readTextFile(missing);
    EXPECT_EQ(r.message,
              QStringLiteral("Arquivo ") + QDir::toNativeSeparators(missing) + QStringLiteral(" não encontrado"));
    EXPECT_TRUE(r.lines.isEmpty());
    // leiamePath places PQX_LEIAME.txt in the given folder, which is the same path tested above.
    EXPECT_EQ(leiamePath(dir.path()), missing);

    QFile f(missing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The CR LF endings split the lines, the blank line stays as an empty string, and the last
    // line is kept although it has no terminator.
    f.write("Relat\xf3rio\r\nsegunda linha\r\n\r\nfim");
    f.close();
    r = readTextFile(missing);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("Relatório"), QStringLiteral("segunda linha"), QString(),
                                    QStringLiteral("fim")}));

    QFile e(dir.filePath(QStringLiteral("vazio.txt")));
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    // An empty file is not an error: the message is empty and there are no lines.
    r = readTextFile(e.fileName());
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_TRUE(r.lines.isEmpty());
}
