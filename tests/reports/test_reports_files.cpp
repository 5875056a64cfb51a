// What other programs read from our files: the PDF through pdftotext, the CSV through
// LibreOffice; and the windows of the limit report and the text viewers.
#include "reports/core/Acompanhamento.h"
#include "reports/core/Espelho.h"
#include "reports/core/LimiteFinanceiro.h"
#include "reports/gui/TF_REL_LimFin.h"
#include "ui/gui/TextViewers.h"
#include "tests/access/Shot.h"
#include "tests/reports/ReportsFixture.h"
#include "ui/paint/ReportPainter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace pqx;
using namespace pqx::report;
using pqx::test::peer;
using pqx::test::ReportsDb;

namespace
{

// Starts the program and waits up to two minutes for it. It returns everything the program printed
// on standard output, decoded as UTF-8. When rc is given, it receives the exit code, or -1 when Qt
// reports that the process crashed, so a caller can tell a crash from a failing exit.
QString run(const QString &program, const QStringList &args, int *rc = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The texts in the order given appear one after the other in the text.
::testing::AssertionResult inOrder(const QString &text, const QStringList &parts)
{
    // The search position only moves forward, which is what makes the check depend on order: for
    // parts {"A", "B"} in "B A", "A" is found at 2, then "B" is searched from 3 and is not found,
    // so the assertion fails.
    qsizetype at = 0;
    for (const QString &p : parts) {
        const qsizetype i = text.indexOf(p, at);
        if (i < 0)
            return ::testing::AssertionFailure() << "missing or out of order: " << p.toStdString() << "\n"
                                                 << text.toStdString();
        // Moving past the whole match means a part listed twice needs two separate occurrences:
        // "110,00" below must be found once on the item line and again on the establishment total.
        at = i + p.size();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Competence 202603 with two establishments sharing one procedure, and one financial limit for
// municipality 355030. SetUp commits, so every read in the tests sees these rows.
class ReportFiles : public ReportsDb
{
protected:
    // Holds the PDF, CSV and LibreOffice profile of each test. QTemporaryDir deletes it when the
    // fixture is destroyed.
    QTemporaryDir dir;
    const QString c = QStringLiteral("202603");
    void SetUp() override
    {
        ReportsDb::SetUp();
        // The accented name is what the CSV test looks for after the Windows-1252 round trip
        // through LibreOffice.
        estab(c, QStringLiteral("1111111"), QStringLiteral("HOSPITAL SÃO JOSÉ"));
        estab(c, QStringLiteral("2222222"), QStringLiteral("POSTO B"));
        proc(c, QStringLiteral("030101001"), QStringLiteral("CONSULTA MEDICA EM ATENCAO ESPECIALIZADA"));
        // This row is read back in the PDF as a financial 100,00 which becomes 110,00 with its
        // increment; the difference of 10,00 is the "Total do Incremento" expected there.
        item({c, QStringLiteral("1111111"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 10,
              10, 100, 10, 10});
        // Three units at 1.000,50 give the financial 3.001,50, which is also this establishment's
        // total, since it has no increment.
        item({c, QStringLiteral("2222222"), QStringLiteral("030101001"), QStringLiteral("1"), QStringLiteral("4"), 3,
              1000.5, 3001.5});
        // Expected to print as "1.234,56", with the thousands dot and decimal comma, in the limit
        // report and in its chart.
        limite(c, QStringLiteral("355030"), QStringLiteral("2"), 1234.56, QStringLiteral("MAC "));
        t.tx().commit();
    }
    // Builds the mirror of both establishments with the database's heading. The load is checked
    // with EXPECT, not ASSERT, so a failed load is reported but the report is still built from
    // whatever the DataSource holds.
    std::unique_ptr<Report> espelho()
    {
        DataSource d;
        EXPECT_TRUE(loadEspelho(t.tx(), c, {QStringLiteral("1111111"), QStringLiteral("2222222")}, d));
        return buildEspelhoReport(std::move(d), loadReportHeading(t.tx()));
    }
};

TEST_F(ReportFiles, PdfReadsBackInReadingOrder)
{
    const QString pdftotext = peer("pdftotext");
    // The test is skipped, not failed, on machines without the tool.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    auto r = espelho();
    const QString pdf = dir.filePath(QStringLiteral("espelho.pdf"));
    QString why;
    // Paints an explicit pagination. why receives the cause when writing fails, and it is printed
    // with the failed assertion.
    ASSERT_TRUE(writePdf(*r, r->paginate(), pdf, &why)) << why.toStdString();
    int rc = 0;
    // "-layout" keeps each printed row on one text line in page order, so inOrder follows the page
    // from top to bottom. "-" sends the text to standard output, which run captures.
    const QString text = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(inOrder(
        text,
        {QStringLiteral("SECRETARIA MUNICIPAL DE SAUDE"), QStringLiteral("Espelho da PQX"),
         QStringLiteral("Pagina : 1"), QStringLiteral("Estabelecimento: 1111111 - HOSPITAL SÃO JOSÉ"),
         QStringLiteral("Procedimento"), QStringLiteral("Financeiro"), QStringLiteral("030101001"),
         QStringLiteral("100,00"), QStringLiteral("INCREMENTO Percentual"), QStringLiteral("110,00"),
         QStringLiteral("Total do Estabelecimento:"), QStringLiteral("110,00"), QStringLiteral("Total do Incremento:"),
         QStringLiteral("10,00"), QStringLiteral("Estabelecimento: 2222222 - POSTO B"), QStringLiteral("1.000,50"),
         QStringLiteral("3.001,50"), QStringLiteral("Total do Estabelecimento:"), QStringLiteral("3.001,50")}));
    // Only 1111111 carries an increment, so a second increment total would mean one was printed
    // for POSTO B.
    EXPECT_EQ(text.count(QStringLiteral("Total do Incremento:")), 1);

    // Painted as it is paginated (the command line's road, no page kept): the same text.
    const QString streamed = dir.filePath(QStringLiteral("espelho-fluxo.pdf"));
    int paginas = 0;
    // This overload paginates while painting and returns the page count through paginas. Matching
    // both the count and the extracted text against the first file shows that the two ways of
    // writing give the same PDF text.
    ASSERT_TRUE(writePdf(*r, streamed, &why, &paginas)) << why.toStdString();
    EXPECT_EQ(paginas, int(r->paginate().size()));
    EXPECT_EQ(run(pdftotext, {QStringLiteral("-layout"), streamed, QStringLiteral("-")}), text);

    // The last expected value, 3.101,50, is the programmed total of both establishments: 100,00 +
    // 3.001,50.
    auto lim = buildLimFinReport(t.tx(), loadReportHeading(t.tx()), c, QStringLiteral("355030 - SAO PAULO"));
    const QString pdf2 = dir.filePath(QStringLiteral("limite.pdf"));
    ASSERT_TRUE(writePdf(*lim, lim->paginate(), pdf2, &why));
    EXPECT_TRUE(inOrder(run(pdftotext, {QStringLiteral("-layout"), pdf2, QStringLiteral("-")}),
                        {QStringLiteral("Limite Financeiro X Programação"), QStringLiteral("Competência: 03/2026"),
                         QStringLiteral("Valor do Limite Financeiro"), QStringLiteral("2"), QStringLiteral("MAC"),
                         QStringLiteral("1.234,56"), QStringLiteral("100,00"), QStringLiteral("1.234,56"),
                         QStringLiteral("3.101,50")}));
}

// Long values in every column of the mirror: laid out from their widest texts, the amounts and
// codes read back whole and apart, the headings uncut, the description shortened.
TEST_F(ReportFiles, MirrorColumnsHoldTheirWidestTexts)
{
    const QString pdftotext = peer("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    // A third establishment whose one item has extreme values in every column, so the column
    // widths are driven by these texts.
    estab(c, QStringLiteral("3333333"), QStringLiteral("HOSPITAL GRANDE"));
    proc(c, QStringLiteral("020101002"), QStringLiteral("TRATAMENTO DE INTERCORRENCIAS CLINICAS NA GESTACAO E PARTO"));
    // Written with raw SQL to give code 4, used by the item below, a description long enough that
    // the line check finds only its start "FUNDO DE " in the narrow column.
    sql("insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('48', '4', 'FUNDO DE ACOES ESTRATEGICAS E COMPENSACA')");
    item({c, QStringLiteral("3333333"), QStringLiteral("020101002"), QStringLiteral("4"), QStringLiteral("2"), 99999999,
          1234567.89, 987654321098.76, 12.5, 123456789012.35});
    t.tx().commit();
    DataSource d;
    ASSERT_TRUE(loadEspelho(t.tx(), c, {QStringLiteral("3333333")}, d));
    auto r = buildEspelhoReport(std::move(d), loadReportHeading(t.tx()));
    // This runs before writePdf, so the PDF is painted with the widths it computes from the long
    // values.
    dispoeColunas(*r);
    const QString pdf = dir.filePath(QStringLiteral("largo.pdf"));
    QString why;
    ASSERT_TRUE(writePdf(*r, pdf, &why)) << why.toStdString();
    const QString text = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Returns the first extracted line containing the text, with runs of spaces collapsed by
    // simplified(), so the comparisons do not depend on column spacing. It returns an empty string
    // when no line matches.
    auto linha = [&](const QString &com) {
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (l.contains(com)) return l.simplified();
        return QString();
    };
    // Compared as a whole, so a heading that is cut, merged with its neighbour or missing fails.
    EXPECT_EQ(linha(QStringLiteral("Unitário/Médio")),
              QStringLiteral("Procedimento Físico Unitário/Médio Financeiro Tp.Financ. N.Apuraç"))
        << text.toStdString();
    const QString item = linha(QStringLiteral("020101002"));
    // The single spaces left after simplified() prove that the quantity and the two amounts are
    // printed whole and are read as separate words.
    EXPECT_TRUE(item.contains(QStringLiteral(" 99.999.999 1.234.567,89 987.654.321.098,76 FUNDO DE ")))
        << item.toStdString();
    EXPECT_TRUE(item.endsWith(QStringLiteral(" Sub-Grupo"))) << item.toStdString();
    EXPECT_TRUE(item.startsWith(QStringLiteral("020101002 TRATAMENTO DE"))) << item.toStdString();
    EXPECT_TRUE(
        linha(QStringLiteral("INCREMENTO")).endsWith(QStringLiteral("Valor com Incremento : 1.111.111.110.111,11")))
        << text.toStdString();
    EXPECT_EQ(linha(QStringLiteral("Total do Estabelecimento")),
              QStringLiteral("Total do Estabelecimento: 1.111.111.110.111,11"));

    // The follow-up: its fixed-width heading in pieces over the columns they name.
    producao(c, QStringLiteral("3333333"), QStringLiteral("020101002"), 99999999, 987654321098.76);
    t.tx().commit();
    DataSource a;
    ASSERT_TRUE(loadAcomp(t.tx(), c, c, {QStringLiteral("3333333")}, a));
    auto acomp = buildAcompReport(std::move(a), loadReportHeading(t.tx()), c);
    dispoeColunas(*acomp);
    ASSERT_TRUE(writePdf(*acomp, pdf, &why)) << why.toStdString();
    const QString texto = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(inOrder(texto, {QStringLiteral("Meses"), QStringLiteral("........F Í S I C O........"),
                                QStringLiteral("..............O R Ç A M E N T Á R I O..............")}))
        << texto.toStdString();
    // Simplifying the whole text puts the heading row and the value row on single spaces. The
    // quantity is expected three times and the amount three times, once per programmed, presented
    // and approved column.
    EXPECT_TRUE(
        inOrder(texto.simplified(), {QStringLiteral("Progr. Apres. Aprov. % Programado Apresentado Aprovado %"),
                                     QStringLiteral("202603 99.999.999 99.999.999 99.999.999 987.654.321.098,76 "
                                                    "987.654.321.098,76 987.654.321.098,76")}))
        << texto.simplified().toStdString();
}

// The charts below the tables are painted with them: their titles, legends and labels read back
// from the PDF after the tables; the text export keeps the tables alone.
TEST_F(ReportFiles, ChartsReadBackBelowTheTables)
{
    const QString pdftotext = peer("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    // With this limit of 1.000,00, the 3.001,50 programmed by POSTO B makes PAB the bar above its
    // limit. MAC's 100,00 stays under its 1.234,56.
    limite(c, QStringLiteral("355030"), QStringLiteral("1"), 1000, QStringLiteral("PAB "));
    // Production in two months, so the follow-up charts have the months 01/2026 and 02/2026. Only
    // 1111111 has production in both.
    producao(QStringLiteral("202601"), QStringLiteral("1111111"), QStringLiteral("030101001"), 7, 70);
    producao(QStringLiteral("202602"), QStringLiteral("1111111"), QStringLiteral("030101001"), 1200, 12000);
    producao(QStringLiteral("202602"), QStringLiteral("2222222"), QStringLiteral("030101001"), 5, 50);
    t.tx().commit();
    QString why;

    auto lim = buildLimFinReport(t.tx(), loadReportHeading(t.tx()), c, QStringLiteral("355030 - SAO PAULO"));
    const QString pdf = dir.filePath(QStringLiteral("limite.pdf"));
    ASSERT_TRUE(writePdf(*lim, lim->paginate(), pdf, &why)) << why.toStdString();
    const QString texto = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(inOrder(texto, {QStringLiteral("Valor Programado"), QStringLiteral("3.101,50"),
                                QStringLiteral("Limite Financeiro x Programado - 355030 - SAO PAULO"),
                                QStringLiteral("Limite financeiro"), QStringLiteral("Programado"),
                                QStringLiteral("acima do limite")}))
        << texto.toStdString();
    // Each label below must be found after the chart's title, so a value matched only in the table
    // above fails. If a label is missing, indexOf gives -1 and EXPECT_GT fails as well.
    const qsizetype grafico = texto.indexOf(QStringLiteral("Limite Financeiro x Programado"));
    // No limit is inserted for group 3, and "sem limite" is among the labels expected for it.
    for (const char *rotulo :
         {"1.000,00", "3.001,50", "1.234,56", "100,00", "sem limite", "1 - PAB", "2 - MAC", "3 - FAEC"})
        EXPECT_GT(texto.indexOf(QString::fromUtf8(rotulo), grafico), grafico) << rotulo;
    // Only the over-limit bar (PAB) is named so, besides the legend.
    EXPECT_EQ(texto.count(QStringLiteral("acima do limite")), 2);
    // toText builds the text export from the same pages. The chart title being absent there shows
    // that charts exist only when painted.
    EXPECT_FALSE(toText(lim->paginate()).contains(QStringLiteral("Limite Financeiro x Programado")));

    DataSource a;
    // The follow-up from 202601 to 202603 for both establishments, so each gets its own chart.
    ASSERT_TRUE(
        loadAcomp(t.tx(), QStringLiteral("202601"), c, {QStringLiteral("1111111"), QStringLiteral("2222222")}, a));
    auto acomp = buildAcompReport(std::move(a), loadReportHeading(t.tx()), c);
    dispoeColunas(*acomp);
    ASSERT_TRUE(writePdf(*acomp, pdf, &why)) << why.toStdString();
    const QString acompanhamento = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Each establishment's chart follows its rows, with its months and quantities.
    EXPECT_TRUE(inOrder(acompanhamento,
                        {QStringLiteral("202602"), QStringLiteral("1.200"),
                         QStringLiteral("Quantidades por mês: produção x programação - Estabelecimento 1111111"),
                         QStringLiteral("Programado"), QStringLiteral("Apresentado"), QStringLiteral("Aprovado"),
                         QStringLiteral("01/2026"), QStringLiteral("02/2026"),
                         QStringLiteral("Quantidades por mês: produção x programação - Estabelecimento 2222222"),
                         QStringLiteral("02/2026")}))
        << acompanhamento.toStdString();
    EXPECT_FALSE(toText(acomp->paginate()).contains(QStringLiteral("Quantidades por mês")));
}

TEST_F(ReportFiles, CsvOpensInLibreOfficeWithOneColumnPerField)
{
    // Prefers "soffice" and falls back to "libreoffice".
    const QString soffice = peer("soffice").isEmpty() ? peer("libreoffice") : peer("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) not installed";
    auto r = espelho();
    const QString csv = dir.filePath(QStringLiteral("espelho.csv"));
    // The ANSI file matches the Windows-1252 encoding that the input filter below declares.
    writeTextFileAnsi(csv, toCsv(*r));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Read as ";"-separated Windows-1252, written back separated by tabs in UTF-8.
    int rc = 0;
    // The -env:UserInstallation option gives LibreOffice a new profile inside the temporary
    // directory, so it does not use or lock the user's own profile.
    run(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,1,1"), QStringLiteral("--convert-to"),
         QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1"), QStringLiteral("--outdir"), out, csv},
        &rc);
    ASSERT_EQ(rc, 0);
    // The converted file keeps the input's base name inside out.
    QFile f(QDir(out).filePath(QStringLiteral("espelho.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "LibreOffice wrote nothing";
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line plus one line for each of the two establishments.
    ASSERT_EQ(lines.size(), 3);
    for (const QString &l : lines)
        EXPECT_EQ(l.trimmed().split(QLatin1Char('\t')).size(), r->csv.size()) << l.toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("HOSPITAL SÃO JOSÉ")));
    // The copy is needed because remove() changes the string in place, and lines is const.
    EXPECT_TRUE(QString(lines[0]).remove(QLatin1Char('"')).startsWith(QStringLiteral("Competência\tEstabelecimento")))
        << lines[0].toStdString(); // LibreOffice quotes the texts it writes
}

TEST_F(ReportFiles, LimitWindowRefusesThenPreviewsTheChosenMunicipality)
{
    AppContext ctx = t.ctx();
    TF_REL_LimFin w(ctx);
    QString previewed;
    // Replaces the preview window. The builder is run and its text kept, or an empty string when
    // the report has no pages.
    w.setPreview([&](const ReportBuilder &build) {
        auto r = build();
        previewed = r->paginate().isEmpty() ? QString() : toText(r->paginate());
    });
    auto *cmp = w.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *mun = w.findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    ASSERT_TRUE(cmp && mun);
    EXPECT_EQ(cmp->currentText(), QString());
    // No competence is selected at first, so the first press must be refused.
    EXPECT_EQ(cmp->count(), 2); // the empty entry and 202603
    // ImprimirClick returns false on a refusal and leaves its message as the last dialog text.
    EXPECT_FALSE(w.ImprimirClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Por favor, escolha uma competência"));
    // Choosing the competence fills the municipality list with its empty entry plus 355030.
    cmp->setCurrentIndex(1);
    EXPECT_EQ(mun->count(), 2);
    EXPECT_FALSE(w.ImprimirClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Por favor, escolha um município"));
    mun->setCurrentIndex(1);
    // Only with both choices made does the window build the report and hand it to the preview.
    EXPECT_TRUE(w.ImprimirClick());
    EXPECT_TRUE(previewed.contains(QStringLiteral("Município: 355030 - SAO PAULO"))) << previewed.toStdString();
    EXPECT_TRUE(previewed.contains(QStringLiteral("1.234,56")));
    test::shot(w, QStringLiteral("TF_REL_LimFin"));
}

TEST(TextViewerWindows, MissingReadMeAndASecondFileReplacingTheFirst)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    {
        // The folder has no read-me: the window opens with empty text and reports the missing
        // file, with its path in native separators.
        TFRM_LEIAME w(dialogs, nullptr, dir.path());
        EXPECT_EQ(w.text(), QString());
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Arquivo ") +
                                          QDir::toNativeSeparators(dir.filePath(QStringLiteral("PQX_LEIAME.txt"))) +
                                          QStringLiteral(" não encontrado"));
    }
    // The read-me shipped beside the executables.
    dialogs.clearEntries();
    {
        // The build directory holds the read-me that ships beside the executables, so it loads
        // without any dialog.
        TFRM_LEIAME w(dialogs, nullptr, test::binDir());
        EXPECT_TRUE(dialogs.entries().isEmpty());
        EXPECT_TRUE(w.text().contains(QStringLiteral("Programação Físico-Orçamentária")));
        test::shot(w, QStringLiteral("TFRM_LEIAME"));
    }
    // Bodies with CRLF line endings. The viewer is expected to show them with "\n" and without the
    // final line break, and a ".rej" file is read like a ".txt".
    for (const auto &[name, body] :
         {std::pair{"a.txt", "primeiro\r\n"}, std::pair{"b.rej", "segundo\r\nlinha 2\r\n"}}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    TF_LER_ARQ w(dialogs, nullptr, dir.path());
    w.FileListBox1DblClick(dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(w.text(), QStringLiteral("primeiro"));
    // The second file replaces the first file's text instead of being appended to it.
    w.FileListBox1DblClick(dir.filePath(QStringLiteral("b.rej")));
    EXPECT_EQ(w.text(), QStringLiteral("segundo\nlinha 2"));
    test::shot(w, QStringLiteral("TF_LER_ARQ"));
}
