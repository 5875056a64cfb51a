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
#include <QMenu>
#include <QTimer>
#include <QUndoStack>
#include <QAccessible>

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
    QTest::keyClick(pab, Qt::Key_Return);
    for (auto leave : {std::function<void()>([&] { QTest::keyClick(pab, Qt::Key_Escape); }), std::function<void()>([&] {
                           w.findChild<QPushButton *>(QStringLiteral("Sair_BitBtn"))->click();
                       }),
                       std::function<void()>([&] { w.close(); })}) {
        t.dialogs().clearEntries();
        t.dialogs().queueAnswer(false);
        leave();
        EXPECT_EQ(t.dialogs().texts(), QStringList{pergunta});
        EXPECT_FALSE(t.dialogs().entries().at(0).defaultYes); // a plain Enter stays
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
              QStringLiteral("Programação de 1234567 gravada: 3 itens (PAB 1, MAC 1, FAEC 1), total R$ 350,00; 1 "
                             "excluído"));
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

// What the grids show: every cell of the three programming grids and the totals bar.
QStringList telas(TF_CAD_FCO &w)
{
    QStringList out;
    for (int g = 0; g < 3; ++g)
        for (int r = 1; r < w.grid(g)->rowCount(); ++r)
            if (!w.grid(g)->cell(C_CODIGO, r).isEmpty()) out << w.grid(g)->rowTexts(r).join(QLatin1Char('|'));
    for (const char *n : {"Total_PAB", "Total_MAC", "Total_FAEC", "Total_Geral"})
        out << w.findChild<QLabel *>(QString::fromLatin1(n))->text();
    return out;
}

// "Não" to an implausible amount gives the cell back what it held, whether Enter, leaving the row
// or "Gravar" took it; the cursor stays for a new value, the totals follow and nothing refused is
// stored.
TEST_F(EditorKeys, RefusedAmountIsGivenBackAndNeverStored)
{
    // 20,00 each and 30 % of increment.
    const QString pergunta = QStringLiteral("O valor orçado do item 040101001 (R$ 78.000.000,00) passa de R$ "
                                            "50.000.000,00 no mês.\n\nConfirma a quantidade e o valor?");
    struct Caso {
        const char *nome;
        std::function<void(TF_CAD_FCO &, StringGrid *)> toma;
    } casos[] = {
        {"Enter", [](TF_CAD_FCO &, StringGrid *mac) { QTest::keyClick(mac, Qt::Key_Return); }},
        {"seta", [](TF_CAD_FCO &, StringGrid *mac) { QTest::keyClick(mac, Qt::Key_Down); }},
        {"Gravar", [](TF_CAD_FCO &w, StringGrid *) { w.Grava_BitBtnClick(); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TF_CAD_FCO w(ctx);
        open(w);
        activate(w);
        QTest::keyClick(w.grid(G_PAB), Qt::Key_PageDown, Qt::ControlModifier);
        StringGrid *mac = w.grid(G_MAC);
        ASSERT_EQ(mac->cell(C_FISICO, 1), QStringLiteral("5"));
        const QString total = mac->cell(C_TOTAL, 1);
        click(mac, C_FISICO, 1);
        QTest::keyClicks(mac, QStringLiteral("3000000"));
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_MAC"))->text(), QStringLiteral("78.000.000,00"));
        t.dialogs().clearEntries();
        t.dialogs().queueAnswer(false);
        c.toma(w, mac);
        ASSERT_EQ(t.dialogs().texts(), QStringList{pergunta});
        EXPECT_FALSE(t.dialogs().entries().at(0).defaultYes);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(mac->cell(C_FISICO, 1), QStringLiteral("5"));
        EXPECT_EQ(mac->cell(C_TOTAL, 1), total);
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_MAC"))->text(), total);
        EXPECT_EQ(mac->row(), 1);
        EXPECT_EQ(mac->col(), int(C_FISICO));
        // A new value goes into the same cell; then the save stores what the grid shows.
        QTest::keyClicks(mac, QStringLiteral("7"));
        QTest::keyClick(mac, Qt::Key_Return);
        EXPECT_EQ(mac->cell(C_FISICO, 1), QStringLiteral("7"));
        t.dialogs().queueAnswer(true);
        w.Grava_BitBtnClick();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(stored().contains(QStringLiteral("040101001/2/7/20/4/0"))) << stored().join(' ').toStdString();
        execSql(t.tx(), QStringLiteral("update S_IPU set IPU_QT_O = 5 where IPU_PA = '040101001'"));
        commit();
    }
}

// Esc first leaves the cell being typed, giving it back what it held; a second Esc leaves the
// window, asking when something is still unsaved: a code taken with Enter is.
TEST_F(EditorKeys, EscLeavesTheCellBeingTypedFirst)
{
    const QString pergunta = QStringLiteral("Deseja sair sem gravar as alterações?");
    struct Caso {
        const char *nome;
        std::function<void(StringGrid *)> digita;
        int col, row;
        QString celula; // the cell after the first Esc
        bool pergunta;  // the second Esc asks
    } casos[] = {
        {"quantidade de uma linha gravada",
         [](StringGrid *pab) {
             click(pab, C_FISICO, 1);
             QTest::keyClicks(pab, QStringLiteral("25"));
         },
         C_FISICO, 1, QStringLiteral("10"), false},
        {"meio código", [](StringGrid *pab) { QTest::keyClicks(pab, QStringLiteral("0301")); }, C_CODIGO, 2, QString(),
         false},
        {"código e quantidade sem Enter",
         [](StringGrid *pab) {
             QTest::keyClicks(pab, QStringLiteral("030101002"));
             QTest::keyClick(pab, Qt::Key_Return);
             QTest::keyClicks(pab, QStringLiteral("7"));
             EXPECT_EQ(pab->cell(C_ORCADO, 2), QStringLiteral("35,00"));
         },
         C_FISICO, 2, QString(), true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TF_CAD_FCO w(ctx);
        open(w);
        activate(w);
        StringGrid *pab = w.grid(G_PAB);
        c.digita(pab);
        t.dialogs().clearEntries();
        QTest::keyClick(pab, Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(t.dialogs().entries().isEmpty());
        EXPECT_EQ(pab->cell(c.col, c.row), c.celula);
        EXPECT_EQ(pab->row(), c.row);
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_PAB"))->text(), QStringLiteral("100,00"));
        t.dialogs().queueAnswer(false);
        QTest::keyClick(pab, Qt::Key_Escape);
        EXPECT_EQ(t.dialogs().texts(), c.pergunta ? QStringList{pergunta} : QStringList{});
        EXPECT_EQ(w.isVisible(), c.pergunta);
        if (c.pergunta) EXPECT_EQ(pab->cell(C_DESCRICAO, 2), QStringLiteral("PROC PAB DOIS"));
        t.dm().rollbackOpenWork();
    }
}

// Every kind of change is undone back to the state as loaded and redone, by Ctrl+Z / Ctrl+Y and
// by the buttons; the totals follow, and once all is undone there is nothing to ask on leaving.
TEST_F(EditorKeys, UndoAndRedoEveryKindOfChange)
{
    struct Caso {
        const char *nome;
        std::function<void(TF_CAD_FCO &)> altera;
        int passos; // changes made
    } casos[] = {
        {"código incluído",
         [](TF_CAD_FCO &w) {
             QTest::keyClicks(w.grid(G_PAB), QStringLiteral("030101002"));
             QTest::keyClick(w.grid(G_PAB), Qt::Key_Return);
         },
         1},
        {"código e quantidade",
         [](TF_CAD_FCO &w) {
             QTest::keyClicks(w.grid(G_PAB), QStringLiteral("030101002"));
             QTest::keyClick(w.grid(G_PAB), Qt::Key_Return);
             QTest::keyClicks(w.grid(G_PAB), QStringLiteral("4"));
             QTest::keyClick(w.grid(G_PAB), Qt::Key_Return);
         },
         2},
        {"quantidade alterada",
         [](TF_CAD_FCO &w) {
             click(w.grid(G_PAB), C_FISICO, 1);
             QTest::keyClicks(w.grid(G_PAB), QStringLiteral("25"));
             QTest::keyClick(w.grid(G_PAB), Qt::Key_Down);
         },
         1},
        {"linha excluída",
         [this](TF_CAD_FCO &w) {
             click(w.grid(G_PAB), C_CODIGO, 1);
             t.dialogs().queueAnswer(true);
             QTest::keyClick(w.grid(G_PAB), Qt::Key_Delete);
         },
         1},
        {"desmarcada",
         [](TF_CAD_FCO &w) {
             StringGrid *pab = w.grid(G_PAB);
             click(pab, C_MARCA, 1);
             QTest::mouseDClick(pab->viewport(), Qt::LeftButton, {},
                                pab->visualItemRect(pab->item(0, C_MARCA)).center());
         },
         1},
        {"nível escolhido",
         [](TF_CAD_FCO &w) {
             // The level menu opens on the click; its last item is "Proc.atr".
             QTimer::singleShot(0, [] {
                 auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                 ASSERT_NE(menu, nullptr);
                 menu->setActiveAction(menu->actions().last());
                 QTest::keyClick(menu, Qt::Key_Return);
             });
             click(w.grid(G_PAB), C_APURACAO, 1);
         },
         1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TF_CAD_FCO w(ctx);
        open(w);
        activate(w);
        const QStringList carregado = telas(w);
        c.altera(w);
        const QStringList alterado = telas(w);
        ASSERT_NE(alterado, carregado);
        EXPECT_EQ(w.pilhaDesfazer()->count(), c.passos);
        for (int i = 0; i < c.passos; ++i)
            QTest::keyClick(w.grid(w.aba()), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(telas(w), carregado);
        for (int i = 0; i < c.passos; ++i)
            QTest::keyClick(w.grid(w.aba()), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(telas(w), alterado);
        auto *desfazer = w.findChild<QPushButton *>(QStringLiteral("Desfazer_Button"));
        for (int i = 0; i < c.passos; ++i)
            desfazer->click();
        EXPECT_EQ(telas(w), carregado);
        EXPECT_FALSE(desfazer->isEnabled());
        t.dialogs().clearEntries();
        w.findChild<QPushButton *>(QStringLiteral("Sair_BitBtn"))->click();
        EXPECT_TRUE(t.dialogs().entries().isEmpty()) << t.dialogs().lastText().toStdString();
        EXPECT_FALSE(w.isVisible());
        t.dm().rollbackOpenWork();
    }
}

// Once the establishment is chosen, by its code and Enter or by F1, the keyboard is on the entry
// row of the PAB grid: digits type a code there at once.
TEST_F(EditorKeys, ChoosingTheEstablishmentPutsTheKeyboardOnTheEntryRow)
{
    for (bool f1 : {false, true}) {
        SCOPED_TRACE(f1 ? "F1" : "código");
        TF_CAD_FCO w(ctx);
        w.setProcuraUps([] { return QString::fromLatin1(kEstab); });
        w.resize(1280, 600);
        w.show();
        activate(w);
        auto *codigo = w.findChild<QLineEdit *>(QStringLiteral("codigo_Edit"));
        ASSERT_EQ(QApplication::focusWidget(), codigo);
        if (f1) {
            QTest::keyClick(codigo, Qt::Key_F1);
            QTest::qWaitFor([&] { return w.model().carregado(); }, 2000);
        } else {
            QTest::keyClicks(codigo, QString::fromLatin1(kEstab));
            QTest::keyClick(codigo, Qt::Key_Return);
        }
        ASSERT_TRUE(w.model().carregado());
        StringGrid *pab = w.grid(G_PAB);
        EXPECT_EQ(QApplication::focusWidget(), pab);
        EXPECT_EQ(w.aba(), int(G_PAB));
        EXPECT_EQ(pab->row(), 2);
        EXPECT_EQ(pab->col(), int(C_CODIGO));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("030101002"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(pab->cell(C_DESCRICAO, 2), QStringLiteral("PROC PAB DOIS"));
        t.dm().rollbackOpenWork();
    }
}

// A screen reader finds every field and grid of the window by a name.
TEST_F(EditorWindow, EveryFieldAndGridHasAName)
{
    TF_CAD_FCO w(ctx);
    open(w);
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!qobject_cast<QLineEdit *>(c) && !qobject_cast<StringGrid *>(c)) continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << c->objectName().toStdString();
    }
}

// A code sorted into place above the rows already there takes the cursor with it.
TEST_F(EditorKeys, CursorFollowsTheItemSortedIntoPlace)
{
    TF_CAD_FCO w(ctx);
    open(w);
    activate(w);
    StringGrid *pab = w.grid(G_PAB);
    QTest::keyClicks(pab, QStringLiteral("030101000")); // a form: its members are listed under it
    QTest::keyClick(pab, Qt::Key_Return);
    ASSERT_EQ(pab->cell(C_CODIGO, 1), QStringLiteral("030101000"));
    EXPECT_EQ(pab->row(), 1);
    EXPECT_EQ(pab->col(), int(C_FISICO));
    QTest::keyClicks(pab, QStringLiteral("3"));
    EXPECT_EQ(pab->cell(C_FISICO, 1), QStringLiteral("3"));
}

// Ctrl+F finds on the current tab by the beginning of a code or by words of a description, in any
// order, case and accents aside; Enter goes to the next one; digits typed on a cell that takes no
// typing start the same search.
TEST_F(EditorKeys, FindByCodeOrWordsOnTheCurrentTab)
{
    TF_CAD_FCO w(ctx);
    open(w, true);
    activate(w);
    StringGrid *pab = w.grid(G_PAB);
    auto *campo = w.findChild<QLineEdit *>(QStringLiteral("Localiza_Edit"));
    auto *msg = w.findChild<QLabel *>(QStringLiteral("Localiza_Label"));
    pab->setFocus();
    QTest::keyClick(pab, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), campo);
    struct Passo {
        QString digitado;
        bool enter;
        QString codigo; // "" not found
    } passos[] = {
        {QStringLiteral("dois pab"), false, QStringLiteral("030101002")},
        {QStringLiteral("0301"), false, QStringLiteral("030100000")},
        {QStringLiteral("0301"), true, QStringLiteral("030101000")},
        {QStringLiteral("SUBGRÚPO"), false, QStringLiteral("030100000")},
        {QStringLiteral("nada disso"), false, QString()},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.digitado.toStdString());
        if (campo->text() != p.digitado) {
            campo->clear();
            pab->setCurrent(C_FISICO, 1);
            QTest::keyClicks(campo, p.digitado);
        }
        if (p.enter) QTest::keyClick(campo, Qt::Key_Return);
        if (p.codigo.isEmpty()) {
            EXPECT_EQ(msg->text(), QStringLiteral("Não encontrado"));
        } else {
            EXPECT_EQ(pab->cell(C_CODIGO, pab->row()).trimmed(), p.codigo);
            EXPECT_TRUE(msg->text().isEmpty());
        }
    }
    // Esc goes back to the grid and leaves the window open.
    QTest::keyClick(campo, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), pab);
    EXPECT_TRUE(w.isVisible());
    pab->setCurrent(C_CODIGO, 1);
    QTest::keyClick(pab, Qt::Key_0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("301010"));
    EXPECT_EQ(campo->text(), QStringLiteral("0301010"));
    EXPECT_EQ(pab->cell(C_CODIGO, pab->row()).trimmed(), QStringLiteral("030101000"));
}

} // namespace
} // namespace pqx::test
