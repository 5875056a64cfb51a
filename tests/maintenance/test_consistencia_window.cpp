// The consistency window: opened by the export on a clean competence it closes itself; with
// findings it stays, lists them and offers the rejections file.
#include "ConsistFixture.h"
#include "maintenance/gui/TF_Consistencia.h"
#include "base/OutputFile.h"
#include "ui/gui/StringGrid.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>

namespace pqx::test
{
namespace
{

// Drives TF_Consistencia directly through Timer1Timer, the step that runs the consistency check,
// over rows that ups, pa and ipu seed and commit before each window is built. Results are read
// back from the dialog result, the session's Modo_Consistencia, the rejections grid and paging
// controls found by object name, and the ScriptedDialogs log, which keeps messages in the order
// shown. BitBtn3 writes the rejections file under a name queued in place of the save dialog, and a
// fault scope makes that write fail. Clearing the log between runs lets each run's messages be
// compared on their own.
TEST_F(ConsistDb, WindowOpenedByTheExportClosesItselfWhenClean)
{
    // One registered establishment with one type 2 item on a PRD procedure gives nothing to
    // report, so the run accepts the dialog on its own.
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    commit();
    t.session().Modo_Consistencia = QStringLiteral("EXP");
    TF_Consistencia w(ctx);
    w.Timer1Timer();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // A clean run leaves the export mode as it was; only findings change it, as the next test
    // shows.
    EXPECT_EQ(t.session().Modo_Consistencia, QStringLiteral("EXP"));
}

TEST_F(ConsistDb, WindowWithFindingsStaysAndListsThem)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    // Two findings: the type 1 item on the PRD procedure gives 009, and establishment 2000002,
    // never registered by ups, gives 006.
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("1"), QStringLiteral("4"));
    ipu(QStringLiteral("2000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    commit();
    t.session().Modo_Consistencia = QStringLiteral("EXP");
    TF_Consistencia w(ctx);
    w.Timer1Timer();
    // With findings the window does not accept itself, and the mode is switched to ERRO.
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(t.session().Modo_Consistencia, QStringLiteral("ERRO"));
    auto *grid = w.findChild<StringGrid *>(QStringLiteral("StringGrid_rejeitados"));
    ASSERT_TRUE(grid);
    // Row 0 is the header, so two findings give three rows; cell takes the column first, then the
    // row.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->rowTexts(1), (QStringList{QString(), QStringLiteral("2000002"), QString(), QString(),
                                              QStringLiteral("006-Estabelecimento não Cadastrado"), QString()}));
    EXPECT_EQ(grid->cell(4, 2), QStringLiteral("009-Procedimento MAC não pode ser Orçado na ABA PAB"));
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("BitBtn3"))->isEnabled());
    EXPECT_EQ(t.dialogs().lastText(), MSG_CONSISTENCIA_COM_ACHADOS);
}

// What the run said on the way is shown before its ending.
TEST_F(ConsistDb, WindowShowsWhatTheRunSaidBeforeItsEnding)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    // The UPSHA row and the dropped S_ESTAB_INC table make the increment check fail partway
    // through; that error is shown and the run still reaches its concluding message.
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "3807", "200001", "999999"});
    execSql(t.tx(), QStringLiteral("drop table S_ESTAB_INC"));
    commit();
    TF_Consistencia w(ctx);
    w.Timer1Timer();
    const QList<ScriptedDialogs::Entry> &e = t.dialogs().entries();
    // On a wrong count, the streamed join prints every message that was shown.
    ASSERT_EQ(e.size(), 2) << t.dialogs().texts().join('|').toStdString();
    EXPECT_EQ(e.at(0).kind, MsgKind::Error);
    EXPECT_TRUE(e.at(0).text.startsWith(QStringLiteral("Erro ao verificar se tem incremento pt 8.516: ")));
    EXPECT_EQ(e.at(1).text, MSG_CONSISTENCIA_CONCLUIDA);
}

// A state's findings do not fit one grid: it shows a page of them, and the buttons turn the pages.
TEST_F(ConsistDb, WindowPagesThroughTheFindings)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    // One finding more than a page holds: 1001 unregistered establishments, 3000000 to 3001000, so
    // page one is full and page two has a single row.
    const int n = TF_Consistencia::kLinhasPorPagina + 1;
    for (int i = 0; i < n; ++i)
        ipu(QString::number(3000000 + i), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    commit();
    TF_Consistencia w(ctx);
    w.Timer1Timer();
    auto *grid = w.findChild<StringGrid *>(QStringLiteral("StringGrid_rejeitados"));
    auto *pagina = w.findChild<QLabel *>(QStringLiteral("Paginas_Programacao_Label"));
    auto *anteriores = w.findChild<QPushButton *>(QStringLiteral("Anteriores_Programacao_BitBtn"));
    auto *seguintes = w.findChild<QPushButton *>(QStringLiteral("Seguintes_Programacao_BitBtn"));
    ASSERT_TRUE(grid && pagina && anteriores && seguintes);
    EXPECT_EQ(grid->rowCount(), 1 + TF_Consistencia::kLinhasPorPagina);
    EXPECT_EQ(grid->cell(1, 1), QStringLiteral("3000000"));
    // The label gives the first and last shown and the total, with dots as thousands separators.
    EXPECT_EQ(pagina->text(), QStringLiteral("1 a 1.000 de 1.001"));
    EXPECT_FALSE(anteriores->isEnabled());
    seguintes->click();
    // Page two holds only 3001000, so the header plus one row, and the next button is off on the
    // last page.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->rowTexts(1), (QStringList{QString(), QStringLiteral("3001000"), QString(), QString(),
                                              QStringLiteral("006-Estabelecimento não Cadastrado"), QString()}));
    EXPECT_EQ(pagina->text(), QStringLiteral("1.001 a 1.001 de 1.001"));
    EXPECT_FALSE(seguintes->isEnabled());
    anteriores->click();
    // Going back restores the full first page, whose row 1000 is 3000999.
    EXPECT_EQ(grid->cell(1, 1000), QStringLiteral("3000999"));
}

// The window says how the run ended: done, done with findings, or stopped by the database with
// nothing changed.
TEST_F(ConsistDb, WindowShowsHowTheRunEnded)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    // The item starts with status E, which the run sets back to 0; this clean run still shows only
    // the concluding message and leaves BitBtn3 off.
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
        QStringLiteral("E"));
    commit();
    {
        TF_Consistencia w(ctx);
        w.Timer1Timer();
        EXPECT_EQ(t.dialogs().texts(), QStringList{MSG_CONSISTENCIA_CONCLUIDA});
        EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("BitBtn3"))->isEnabled());
    }
    // Clearing the log makes each block's comparison cover only that window's messages.
    t.dialogs().clearEntries();
    ipu(QStringLiteral("2000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    commit();
    {
        TF_Consistencia w(ctx);
        w.Timer1Timer();
        // With a finding, the concluding message comes first and the findings warning is the last
        // entry.
        EXPECT_EQ(t.dialogs().texts(), (QStringList{MSG_CONSISTENCIA_CONCLUIDA, MSG_CONSISTENCIA_COM_ACHADOS}));
        EXPECT_EQ(t.dialogs().entries().last().kind, MsgKind::Warning);
    }
    t.dialogs().clearEntries();
    // Another user holds the row whose status the run would set back to "0".
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_STATUS = 'E' where IPU_UID = '1000001'"));
    commit();
    auto other = t.secondConnection();
    // The second connection's uncommitted update keeps the row locked until the rollback below, so
    // the run's own update of it cannot go through.
    execSql(other->tx(), QStringLiteral("update S_IPU set IPU_AUX = '*' where IPU_UID = '1000001'"));
    {
        TF_Consistencia w(ctx);
        w.Timer1Timer();
        // A database stop shows a single Error that starts with the problems text: no concluding
        // message, no rejections button and no Accepted result.
        ASSERT_EQ(t.dialogs().entries().size(), 1);
        EXPECT_EQ(t.dialogs().entries().first().kind, MsgKind::Error);
        EXPECT_TRUE(t.dialogs().lastText().startsWith(MSG_CONSISTENCIA_PROBLEMAS));
        EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("BitBtn3"))->isEnabled());
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    // Rolling back releases the row lock that the other connection held.
    other->tx().rollback();
}

TEST_F(ConsistDb, WindowWritesTheRejectionsFileAndSaysSo)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("2000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    commit();
    TF_Consistencia w(ctx);
    w.Timer1Timer();
    QTemporaryDir dir;
    t.dialogs().clearEntries();
    // queueFile supplies the name the save dialog returns; the file is written beside it with .rej
    // in place of .txt.
    t.dialogs().queueFile(dir.filePath(QStringLiteral("saida.txt")));
    w.BitBtn3Click();
    EXPECT_EQ(t.dialogs().texts(), QStringList{MSG_REJEICOES_GRAVADAS});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saida.rej"))));

    t.dialogs().clearEntries();
    t.dialogs().queueFile(dir.filePath(QStringLiteral("cheio.txt")));
    {
        // Every Write step fails with ENOSPC while the scope lives, and other steps return 0; the
        // scope ends before the checks below.
        OutputFaultScope cheio(
            [](OutputStep s, const QString &, qint64) { return s == OutputStep::Write ? ENOSPC : 0; });
        w.BitBtn3Click();
    }
    ASSERT_EQ(t.dialogs().entries().size(), 1);
    EXPECT_EQ(t.dialogs().entries().first().kind, MsgKind::Error);
    EXPECT_TRUE(t.dialogs().lastText().startsWith(QStringLiteral("Erro na gravação do arquivo: ")));
    // The failed write shows just one Error and leaves no rejections file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cheio.rej"))));
}

} // namespace
} // namespace pqx::test
