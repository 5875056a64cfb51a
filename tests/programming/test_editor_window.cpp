// The editor window forwards its events to the model and paints what the model holds.
#include "EditorFixture.h"
#include "programming/core/Consultas.h"
#include "programming/gui/TFCons_Proced.h"
#include "tests/support/Keys.h"
#include "tests/support/Tela.h"
#include "programming/gui/TF_CAD_FCO.h"
#include "base/IniFile.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

namespace pqx::test
{
namespace
{

// PQXZEL_SHOTS=folder keeps a picture of the window for a look.
void shot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class EditorWindow : public EditorDb
{
protected:
    QTemporaryDir iniDir;
    void SetUp() override
    {
        EditorDb::SetUp();
        qputenv("PQXZEL_INI", (iniDir.path() + QStringLiteral("/PQXZEL.ini")).toLocal8Bit());
    }
    void TearDown() override { qunsetenv("PQXZEL_INI"); }
    void open(TF_CAD_FCO &w, bool possiveis = false)
    {
        w.resize(1280, 600);
        w.show();
        w.model().Modo_Possiveis = possiveis;
        w.findChild<QLineEdit *>(QStringLiteral("codigo_Edit"))->setText(QString::fromLatin1(kEstab));
        w.codigoEnter();
    }
};

// The window as the keyboard and the mouse reach it: shown, active, the cell clicked.
class EditorKeys : public EditorWindow
{
protected:
    void activate(QWidget &w)
    {
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void click(StringGrid *g, int col, int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row - 1, col)).center());
    }
};

// Clicking the empty "Procedimento" cell and typing starts the entry of a code; so does a digit
// typed anywhere on the empty entry row. The window says how.
TEST_F(EditorKeys, TypingOnTheEmptyEntryRowEntersACode)
{
    for (int col : {int(C_CODIGO), int(C_FISICO), int(C_DESCRICAO)}) {
        TF_CAD_FCO w(ctx);
        open(w);
        activate(w);
        StringGrid *pab = w.grid(G_PAB);
        ASSERT_EQ(pab->rowCount(), 3);
        click(pab, col, 2);
        QTest::keyClicks(pab, QStringLiteral("030101002"));
        QTest::keyClick(pab, Qt::Key_Return);
        EXPECT_EQ(pab->cell(C_DESCRICAO, 2), QStringLiteral("PROC PAB DOIS")) << "column " << col;
        EXPECT_EQ(pab->col(), int(C_FISICO));
        const auto *dica = w.findChild<QLabel *>(QStringLiteral("Dica_Label"));
        ASSERT_NE(dica, nullptr);
        EXPECT_TRUE(dica->text().contains(QStringLiteral("Insert")));
        t.dm().rollbackOpenWork();
    }
}

// Ctrl+PgDn / Ctrl+Tab and Ctrl+PgUp / Ctrl+Shift+Tab switch tabs from the grid; Tab and Shift+Tab
// leave it; every button answers to its own Alt key.
TEST_F(EditorKeys, KeyboardReachesEveryTabAndControl)
{
    TF_CAD_FCO w(ctx);
    open(w);
    activate(w);
    auto *abas = w.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    w.grid(G_PAB)->setFocus();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int tab;
    } steps[] = {{Qt::Key_PageDown, Qt::ControlModifier, G_MAC},
                 {Qt::Key_Tab, Qt::ControlModifier, G_FAEC},
                 {Qt::Key_PageUp, Qt::ControlModifier, G_MAC},
                 {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, G_PAB}};
    for (const Step &s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key, s.mods);
        EXPECT_EQ(abas->currentIndex(), s.tab);
        EXPECT_EQ(QApplication::focusWidget(), w.grid(s.tab));
    }
    QTest::keyClick(w.grid(G_PAB), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.grid(G_PAB));
    w.grid(G_PAB)->setFocus();
    QTest::keyClick(w.grid(G_PAB), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), w.grid(G_PAB));

    QSet<QChar> letras;
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
        // The tab bar's scroll arrows and the grids' corner buttons are Qt's own.
        if (qobject_cast<QTabBar *>(b->parentWidget()) || qobject_cast<QAbstractItemView *>(b->parentWidget()))
            continue;
        const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
        ASSERT_TRUE(amp >= 0 || !b->shortcut().isEmpty())
            << b->metaObject()->className() << " " << b->objectName().toStdString() << " " << b->text().toStdString();
        if (amp < 0) continue;
        const QChar letra = b->text().at(amp + 1).toUpper();
        EXPECT_FALSE(letras.contains(letra)) << "two buttons on Alt+" << QString(letra).toStdString();
        letras.insert(letra);
    }
    // A mnemonic clicks its button after a short animation.
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.findChild<QStackedWidget *>(QStringLiteral("Paineis"))->currentIndex() == 3; }, 2000));
}

// Leaving with unsaved changes asks first; a save says what it saved in the main window's status
// bar.
TEST_F(EditorKeys, UnsavedChangesAreNotLostWithoutAQuestion)
{
    const QString pergunta = QStringLiteral("Deseja sair sem gravar as alterações?");
    {
        TF_CAD_FCO w(ctx);
        open(w);
        activate(w);
        QTest::keyClick(w.grid(G_PAB), Qt::Key_Escape); // nothing changed: no question
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(t.dialogs().texts().contains(pergunta));
        t.dm().rollbackOpenWork();
    }
    TF_CAD_FCO w(ctx);
    open(w);
    activate(w);
    StringGrid *pab = w.grid(G_PAB);
    click(pab, C_FISICO, 1);
    QTest::keyClicks(pab, QStringLiteral("25"));
    for (auto leave : {std::function<void()>([&] { QTest::keyClick(pab, Qt::Key_Escape); }),
                       std::function<void()>([&] { w.findChild<QPushButton *>(QStringLiteral("Sair_BitBtn"))->click(); }),
                       std::function<void()>([&] { w.close(); })}) {
        t.dialogs().clearEntries();
        t.dialogs().queueAnswer(false);
        leave();
        EXPECT_EQ(t.dialogs().texts(), QStringList{pergunta});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(pab->cell(C_FISICO, 1), QStringLiteral("25"));
    }
    t.dialogs().queueAnswer(true);
    QTest::keyClick(pab, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    t.dm().rollbackOpenWork();
    EXPECT_TRUE(stored().contains(QStringLiteral("030101001/1/10/8/4/0")));

    QMainWindow main;
    TF_CAD_FCO g(ctx, &main);
    open(g);
    activate(g);
    click(g.grid(G_PAB), C_FISICO, 1);
    QTest::keyClicks(g.grid(G_PAB), QStringLiteral("25"));
    QTest::keyClick(g.grid(G_PAB), Qt::Key_Return);
    t.dialogs().queueAnswer(true);
    QTest::keyClick(&g, Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !g.isVisible(); }, 2000));
    // The item the unified-table conversion excluded is in no grid: the save removes it.
    EXPECT_EQ(main.statusBar()->currentMessage(),
              QStringLiteral("Programação de 1234567 gravada: 3 itens (PAB 1, MAC 1, FAEC 1); 1 excluído"));
    EXPECT_TRUE(stored().contains(QStringLiteral("030101001/1/25/10/4/0")));
}

// Backspace on a row whose quantity was never typed does not unmark anything; Enter in the
// quantity of the empty entry row adds no row.
TEST_F(EditorKeys, BackspaceAndEnterKeepToTheEntryRules)
{
    {
        TF_CAD_FCO w(ctx);
        open(w);
        activate(w);
        StringGrid *pab = w.grid(G_PAB);
        click(pab, C_FISICO, 2);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(pab, Qt::Key_Return);
        EXPECT_EQ(pab->rowCount(), 3);
        t.dm().rollbackOpenWork();
    }
    TF_CAD_FCO w(ctx);
    open(w, true);
    activate(w);
    StringGrid *pab = w.grid(G_PAB);
    ASSERT_EQ(pab->cell(C_CODIGO, 1), QStringLiteral("030000000"));
    ASSERT_EQ(pab->cell(C_MARCA, 4), QStringLiteral("*"));
    click(pab, C_FISICO, 1);
    t.dialogs().queueAnswer(true);
    QTest::keyClick(pab, Qt::Key_Backspace);
    EXPECT_TRUE(t.dialogs().entries().isEmpty()) << t.dialogs().lastText().toStdString();
    EXPECT_EQ(pab->cell(C_MARCA, 4), QStringLiteral("*"));
    // A quantity typed and cleared, then Backspace: the row is unmarked.
    click(pab, C_FISICO, 4);
    QTest::keyClick(pab, Qt::Key_Backspace);
    QTest::keyClick(pab, Qt::Key_Backspace);
    EXPECT_EQ(pab->cell(C_FISICO, 4), QString());
    EXPECT_EQ(pab->cell(C_MARCA, 4), QStringLiteral("*"));
    QTest::keyClick(pab, Qt::Key_Backspace);
    EXPECT_EQ(pab->cell(C_MARCA, 4), QStringLiteral(" "));
    t.dm().rollbackOpenWork();
}

TEST_F(EditorWindow, ShowsTheLoadedEstablishmentAndForwardsTyping)
{
    TF_CAD_FCO w(ctx);
    open(w);
    StringGrid *pab = w.grid(G_PAB);
    EXPECT_EQ(pab->cell(C_CODIGO, 1), QStringLiteral("030101001"));
    EXPECT_EQ(pab->item(0, C_TOTAL)->foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(pab->item(0, C_TOTAL)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_Geral"))->text(), QStringLiteral("200,00"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("Nome_Edit"))->text(), QStringLiteral("CLINICA TESTE"));
    EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("Procura_UPS_SpeedButton"))->isEnabled());
    shot(w, QStringLiteral("editor_normal"));
    cabeNaTela(w);

    // A quantity typed on the grid goes through the model and comes back painted.
    pab->setCurrent(C_FISICO, 1);
    key(pab, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(pab->cell(C_FISICO, 1), QStringLiteral("2"));
    EXPECT_EQ(pab->cell(C_ORCADO, 1), QStringLiteral("20,00"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_PAB"))->text(), QStringLiteral("20,00"));

    // Insert opens the entry row; a typed code is listed and sorted into place.
    key(pab, Qt::Key_Insert);
    EXPECT_EQ(pab->row(), 2);
    for (QChar c : QStringLiteral("030101002"))
        key(pab, Qt::Key_0 + (c.unicode() - '0'), QString(c));
    key(pab, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(pab->cell(C_DESCRICAO, 2), QStringLiteral("PROC PAB DOIS"));
    EXPECT_EQ(pab->cell(C_UNITARIO, 2), QStringLiteral("5,00"));
    EXPECT_EQ(pab->col(), int(C_FISICO));

    w.findChild<QPushButton *>(QStringLiteral("Habilit_Button"))->click();
    EXPECT_EQ(w.findChild<QStackedWidget *>(QStringLiteral("Paineis"))->currentIndex(), 3);
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("PQX_Button"))->isVisible());
    shot(w, QStringLiteral("editor_habilitacoes"));
    w.findChild<QPushButton *>(QStringLiteral("PQX_Button"))->click();
    EXPECT_EQ(w.findChild<QStackedWidget *>(QStringLiteral("Paineis"))->currentIndex(), 0);

    // "Sair" asks before dropping the typed quantity, then closes without writing.
    t.dialogs().queueAnswer(true);
    w.findChild<QPushButton *>(QStringLiteral("Sair_BitBtn"))->click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Deseja sair sem gravar as alterações?"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored().size(), 4);
}

// Amounts and codes are never cut, at the saved widths, after "A+" and in the indented lists; a
// saved width wider than the text still applies.
TEST_F(EditorWindow, AmountsAndCodesFitTheirColumnsAtEveryFontSize)
{
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_QT_O = 17593 where IPU_PA = '030101001'"));
    commit();
    IniFile(iniFilePath()).write(QStringLiteral("PQX"), QStringLiteral("CADCOL3"), QStringLiteral("500"));
    TF_CAD_FCO w(ctx);
    open(w);
    StringGrid *pab = w.grid(G_PAB);
    ASSERT_EQ(pab->cell(C_TOTAL, 1), QStringLiteral("175.930,00"));
    auto fits = [&](int col, int row) {
        return pab->colWidth(col) >= pab->fontMetrics().horizontalAdvance(pab->cell(col, row)) + 6;
    };
    for (int step = 0; step < 4; ++step) {
        for (int col : {int(C_FISICO), int(C_UNITARIO), int(C_ORCADO), int(C_TOTAL), int(C_CODIGO)})
            EXPECT_TRUE(fits(col, 1)) << "column " << col << " at font " << w.tamanhoFonte();
        w.findChild<QPushButton *>(QStringLiteral("Aumenta_Fonte_Button"))->click();
    }
    EXPECT_GE(pab->colWidth(C_DESCRICAO), 500);
    shot(w, QStringLiteral("editor_fonte_grande"));
    w.findChild<QPushButton *>(QStringLiteral("Sair_BitBtn"))->click();

    TF_CAD_FCO p(ctx);
    open(p, true);
    StringGrid *lista = p.grid(G_PAB);
    for (int r = 1; r < lista->rowCount(); ++r)
        EXPECT_GE(lista->colWidth(C_CODIGO), lista->fontMetrics().horizontalAdvance(lista->cell(C_CODIGO, r)) + 6);
}

// Messages are shown as boxes once the event is handled, in order, each once: the model's for a
// group not found, then the window's endings of a listing that cannot be written and of one that is.
TEST_F(EditorWindow, MessagesAreShownOnceAfterTheEvent)
{
    TF_CAD_FCO w(ctx);
    open(w);
    t.dialogs().clearEntries();
    w.findChild<QLineEdit *>(QStringLiteral("Grupo_Edit"))->setText(QStringLiteral("9"));
    w.Grupo_ButtonClick();
    QTemporaryDir dir;
    t.dialogs().queueFile(dir.filePath(QStringLiteral("falta/LISTA.TXT")));
    w.Gerar_ArqClick();
    t.dialogs().queueFile(dir.filePath(QStringLiteral("LISTA.TXT")));
    w.Gerar_ArqClick();
    const QList<ScriptedDialogs::Entry> &e = t.dialogs().entries();
    ASSERT_EQ(e.size(), 3) << t.dialogs().texts().join('|').toStdString();
    EXPECT_EQ(e.at(0).kind, MsgKind::Information);
    EXPECT_EQ(e.at(0).text, QStringLiteral("Grupo 09 não encontrado"));
    EXPECT_EQ(e.at(1).kind, MsgKind::Error);
    EXPECT_TRUE(e.at(1).text.contains(QStringLiteral("falta"))) << e.at(1).text.toStdString();
    EXPECT_EQ(e.at(2).kind, MsgKind::Information);
    EXPECT_EQ(e.at(2).text, QStringLiteral("Arquivo texto gerado com sucesso"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("LISTA.txt"))));
    EXPECT_TRUE(w.model().avisos().isEmpty());
}

TEST_F(EditorWindow, PossibleModeAndRejectionTab)
{
    TF_CAD_FCO w(ctx);
    open(w, true);
    EXPECT_EQ(w.grid(G_PAB)->cell(C_CODIGO, 2), QStringLiteral("    030100000"));
    shot(w, QStringLiteral("editor_possiveis"));
    w.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(G_REJ);
    EXPECT_EQ(w.grid(G_REJ)->cell(1, 1), QStringLiteral("030101003"));
    shot(w, QStringLiteral("editor_rejeicoes"));
}

TEST_F(EditorWindow, CompanionWindowsShowTheirLines)
{
    TF_CAD_FCO w(ctx);
    open(w);
    w.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(G_REJ);
    w.ProducaoClick();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Consulta Liberada Apenas para Abas de Programação"));
    shot(w, QStringLiteral("editor_botoes"));

    TFCons_Proced c(ctx, QStringLiteral("202603"), QStringLiteral("030101003"));
    c.resize(900, 500);
    c.show();
    c.carrega();
    EXPECT_TRUE(c.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))
                    ->toPlainText()
                    .startsWith(QStringLiteral(" Codigo:030101003-0 PROC PAB EXIGE HAB")))
        << c.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->toPlainText().toStdString();
    ASSERT_EQ(c.findChild<QListWidget *>(QStringLiteral("Lista1"))->count(), 1);
    EXPECT_EQ(c.findChild<QListWidget *>(QStringLiteral("Lista1"))->item(0)->text(), QStringLiteral("01   0505 "));
    shot(c, QStringLiteral("consulta_procedimento"));

    TF_Memo m(
        ctx, QStringLiteral("TFRM_TOTALIZA"), QStringLiteral("TOTALIZA"),
        QStringLiteral("Totalização da Programação por Grupo"),
        Totaliza_Grupos(ctx, QStringLiteral("202603"), QString::fromLatin1(kEstab), QStringLiteral("CLINICA TESTE")),
        true);
    m.show();
    shot(m, QStringLiteral("totaliza"));
}

} // namespace
} // namespace pqx::test
