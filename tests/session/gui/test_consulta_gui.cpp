/*
 * Tests the lookup browse TF_Consulta. For every definition key it checks that the browse opens on
 * a freshly created database with the expected caption, headings and column widths. It then checks
 * that typed digits scroll the grid to the first matching code and that Enter, Escape and a double
 * click close the dialog with the expected value. Finally it checks that Gerar writes the grid as
 * a Windows-1252 text file. makeProcedures fills the S_CTR and S_PA rows that the "PA" browse
 * reads, and press sends synthetic keys straight to the grid. Each test builds its own TestDb, so
 * no state carries between them.
 */
#include "schema/core/CreateDatabase.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "session/gui/TF_Consulta.h"
#include "tests/support/TestDb.h"
#include "ui/gui/StringGrid.h"
#include "tests/support/RealSchema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;

namespace
{

void press(QWidget *w, int key, const QString &text = {})
{
    // The text argument is the typed character; Backspace and Return are sent with empty text, and
    // letters and digits carry theirs.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent is synchronous, so the grid has handled the key before the caller checks the
    // search or the row.
    QApplication::sendEvent(w, &e);
}

// The procedure table and control record as the browse reads them after the upgrade.
void makeProcedures(test::TestDb &t, const QStringList &codes)
{
    Transaction &tr = t.tx();
    test::createRealTables(tr, {QStringLiteral("S_CTR"), QStringLiteral("S_PA")});
    // One control row with competence 202401; the 202312 row below does not appear, which is why
    // the grid in the scrolling test has 120 data rows.
    execSql(tr, QStringLiteral("insert into S_CTR (CTR_MVM) values ('202401')"));
    Query q(tr);
    // Prepared once and rebound for each code. The fixed PA_DV '1' becomes the "-1" suffix in the
    // code column, 12.5 shows as "12,5", and 'MAC ' shows trimmed as "MAC".
    q.setSql(QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_DC, PA_RUB, PA_CNRAC, PA_ELETIVA) "
                            "values (:CMP, :ID, '1', 12.5, :DC, 'MAC ', 'N', 'S')"));
    for (const QString &c : codes) {
        q.bind(QStringLiteral("CMP"), QStringLiteral("202401")).bind(QStringLiteral("ID"), c);
        q.bind(QStringLiteral("DC"), QStringLiteral("PROCEDIMENTO ") + c);
        q.exec();
    }
    // A procedure of another competence never shows.
    q.bind(QStringLiteral("CMP"), QStringLiteral("202312")).bind(QStringLiteral("ID"), QStringLiteral("010100000"));
    q.bind(QStringLiteral("DC"), QStringLiteral("OUTRA"));
    q.exec();
    tr.commit();
}

} // namespace

TEST(Consulta, EveryKeyRunsOnTheSchemaWithItsCaptionAndHeadings)
{
    test::TestDb t;
    AppContext ctx = t.ctx();
    // The database comes from the template without its upgrade, so the two columns the procedure
    // browse reads must be added by hand.
    Cria_Banco(ctx);
    // Columns the browse of procedures reads, added by the upgrade.
    execSql(t.tx(), QStringLiteral("alter table S_PA add PA_CNRAC VARCHAR(1), add PA_ELETIVA VARCHAR(1)"));
    t.tx().commit();
    // Cleared so that any entry seen inside the loop can only come from opening a browse.
    t.dialogs().clearEntries();

    for (const QString &key : consultaKeys()) {
        const ConsultaDef def = *consultaDef(key);
        TF_Consulta w(ctx, def);
        w.activate();
        // An entry here means the browse reported an error while running its query; the message
        // shows which key failed.
        EXPECT_TRUE(t.dialogs().entries().isEmpty())
            << key.toStdString() << ": " << t.dialogs().lastText().toStdString();
        EXPECT_EQ(w.windowTitle(), def.caption);
        StringGrid *g = w.grid();
        EXPECT_EQ(g->fixedRows(), 1);
        EXPECT_EQ(g->rowTexts(0), def.headings) << key.toStdString();
        // The widths asked for; a heading wider than its column widens it.
        for (int c = 0; c < def.widths.size(); ++c) {
            EXPECT_EQ(g->requestedColWidth(c), def.widths.at(c)) << key.toStdString();
            // A column is never narrower than its requested width or its heading; for example, a
            // heading 80 wide over a 40-wide request gives a column of at least 80.
            EXPECT_GE(g->colWidth(c), std::max(def.widths.at(c), g->textWidth(def.headings.at(c), true)));
        }
        // No record: the headings and one empty row; OK gives an empty value.
        EXPECT_EQ(g->rowCount(), 2);
        // With no record the grid still holds row 0 with the headings and row 1 empty, so rowCount
        // is 2.
        EXPECT_EQ(g->rowTexts(1).join(QString()), QString());
        w.findChild<QPushButton *>(QStringLiteral("OK_BitBtn"))->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.chosenValue(), QString());
    }

    const std::optional<ConsultaDef> pa = consultaDef(QStringLiteral("PA"));
    EXPECT_EQ(pa->headings, QStringList({"Procedimento", "Valor", "Descrição", "Rubrica", "CNRAC", "ELETIVA"}));
    EXPECT_EQ(pa->widths, QList<int>({65, 70, 400, 40, 40, 40}));
    EXPECT_EQ(consultaDef(QStringLiteral("NH"))->sql,
              QStringLiteral("Select cdn_it, cdn_dscr from s_cdn Where cdn_tb = '09' Order by cdn_it"));
    // An unknown key yields an empty optional, and Consulta_Tabela then returns an empty string
    // rather than failing.
    EXPECT_FALSE(consultaDef(QStringLiteral("XYZ")));
    EXPECT_EQ(Consulta_Tabela(ctx, QStringLiteral("XYZ")), QString());
}

TEST(Consulta, DigitsScrollToTheFirstMatchingCodeAndKeysClose)
{
    test::TestDb t;
    QStringList codes;
    for (const char *g : {"0100", "0101", "0102"})
        for (int i = 0; i < 40; ++i)
            codes << QString::fromLatin1(g) + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    // Index 45 is the sixth "0101" code. Once replaced by 010199999 it sorts last of its group:
    // rows 1-40 hold "0100", rows 41-80 hold "0101" and rows 81-120 hold "0102".
    codes[45] = QStringLiteral("010199999"); // last of the "0101" codes, grid row 80
    makeProcedures(t, codes);
    AppContext ctx = t.ctx();

    TF_Consulta w(ctx, *consultaDef(QStringLiteral("PA")));
    w.resize(900, 400);
    w.show();
    // The window is laid out before topRow is read, so scrolling can be observed.
    QApplication::processEvents();
    StringGrid *g = w.grid();
    ASSERT_EQ(g->rowCount(), 121);
    // cell takes the column first, then the row.
    EXPECT_EQ(g->cell(0, 1), QStringLiteral("010000000-1"));
    EXPECT_EQ(g->cell(1, 1), QStringLiteral("12,5"));
    EXPECT_EQ(g->cell(2, 1), QStringLiteral("PROCEDIMENTO 010000000"));
    EXPECT_EQ(g->rowTexts(1).mid(3), QStringList({"MAC", "N", "S"}));
    EXPECT_EQ(g->cell(0, 41), QStringLiteral("010100000-1"));
    EXPECT_EQ(g->cell(0, 80), QStringLiteral("010199999-1"));
    EXPECT_EQ(g->topRow(), 1);

    struct Step {
        int key;
        const char *text, *search;
        int top;
    };
    // Trace: "0", "01" and "010" all match 010000000 at row 1; "0101" first matches at row 41;
    // "01019" matches only 010199999 at row 80; after Backspace the search is "0101" again, which
    // gives row 41.
    const Step steps[] = {
        {Qt::Key_0, "0", "0", 1},      {Qt::Key_1, "1", "01", 1},     {Qt::Key_0, "0", "010", 1},
        {Qt::Key_1, "1", "0101", 41},  {Qt::Key_9, "9", "01019", 80}, {Qt::Key_Backspace, "", "0101", 41},
        {Qt::Key_7, "7", "01017", 41}, // no code begins so: the view stays
        {Qt::Key_A, "a", "01017", 41}, // letters are not part of the search
    };
    for (const Step &s : steps) {
        press(g, s.key, QString::fromLatin1(s.text));
        EXPECT_EQ(w.search().text(), QString::fromLatin1(s.search));
        EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("Pesquisa_Edit"))->text(), QString::fromLatin1(s.search));
        EXPECT_EQ(g->topRow(), s.top) << s.search;
        EXPECT_EQ(g->row(), s.top) << s.search; // the row found is the one Enter takes
    }

    // Enter takes the row the search found, not the first one.
    press(g, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The last search, "01017", left row 41 current, so Enter returns its code and not row 1's.
    EXPECT_EQ(w.chosenValue(), QStringLiteral("010100000-1"));
    TF_Consulta esc(ctx, *consultaDef(QStringLiteral("PA")));
    esc.activate();
    press(esc.grid(), Qt::Key_Escape);
    EXPECT_EQ(esc.result(), QDialog::Rejected);

    // Enter takes the current row's first column; a double click takes the clicked column.
    TF_Consulta w2(ctx, *consultaDef(QStringLiteral("PA")));
    w2.activate();
    // Column 0 of row 3 holds the third code, 010000002, with its "-1" suffix.
    w2.grid()->setCurrent(0, 3);
    press(w2.grid(), Qt::Key_Return);
    EXPECT_EQ(w2.result(), QDialog::Accepted);
    EXPECT_EQ(w2.chosenValue(), QStringLiteral("010000002-1"));
    TF_Consulta w3(ctx, *consultaDef(QStringLiteral("PA")));
    w3.activate();
    w3.grid()->setCurrent(2, 2);
    // The expected value is the description of the second code, so the double-clicked cell decides
    // the result rather than the current cell set above.
    emit w3.grid()->cellDoubleClicked(1, 2);
    EXPECT_EQ(w3.result(), QDialog::Accepted);
    EXPECT_EQ(w3.chosenValue(), QStringLiteral("PROCEDIMENTO 010000001"));
}

TEST(Consulta, GerarArquivoWritesTheGridAsText)
{
    test::TestDb t;
    // The codes are inserted out of order; the file lists 010100001 first, so the rows come out
    // sorted by code.
    makeProcedures(t, {QStringLiteral("030100001"), QStringLiteral("010100001")});
    AppContext ctx = t.ctx();
    TF_Consulta w(ctx, *consultaDef(QStringLiteral("PA")));
    w.activate();

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/saida.v2");
    QDir().mkpath(folder);
    const QString expected = folder + QStringLiteral("/consulta.txt");
    QFile old(expected);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An older, larger file already sits at the target path; exactly eight lines afterwards shows
    // that it was replaced, not appended to.
    old.write(QByteArray(5000, 'x'));
    old.close();

    // The chosen name "consulta.TXT.bak" ends up as consulta.txt in that folder, while the dot in
    // "saida.v2" is kept.
    t.dialogs().queueFile(folder + QStringLiteral("/consulta.TXT.bak"));
    w.findChild<QPushButton *>(QStringLiteral("Gerar_BitBtn"))->click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Arquivo texto gerado com sucesso"));
    QFile f(expected);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Lines end in CRLF, so splitting gives the title, a blank line, the headings, two rows and
    // three empty trailing parts.
    const QStringList lines = fromAnsi(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8) << bytes.toStdString();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d .*Selecione o Procedimento.*Versão: 03\.00$)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QString());
    // Each cell is written with a leading space and separated by four spaces, and the line ends in
    // three spaces.
    EXPECT_EQ(lines[2], QStringLiteral(" Procedimento    Valor    Descrição    Rubrica    CNRAC    ELETIVA   "));
    EXPECT_EQ(lines[3], QStringLiteral(" 010100001-1    12,5    PROCEDIMENTO 010100001    MAC    N    S   "));
    EXPECT_EQ(lines[4], QStringLiteral(" 030100001-1    12,5    PROCEDIMENTO 030100001    MAC    N    S   "));
    EXPECT_EQ(lines.mid(5), QStringList({"", "", ""}));
    EXPECT_TRUE(bytes.contains("Descri\xE7\xE3o")); // Windows-1252

    // A file that cannot be written is reported, not announced as generated.
    t.dialogs().queueFile(dir.path() + QStringLiteral("/nao/existe/x.txt"));
    // Called directly with a path whose folder does not exist; the message names that path
    // followed by " (".
    w.Gerar_Arquivo();
    EXPECT_TRUE(t.dialogs().lastText().startsWith(QStringLiteral("Erro na gravação do arquivo: ") + dir.path() +
                                                  QStringLiteral("/nao/existe/x.txt (")))
        << t.dialogs().lastText().toStdString();
}
