/*
 * GUI tests of the login splash, the users window with its two small dialogs, and the own-password
 * window, each on the fixture's fresh database. Controls are found by object name through child,
 * which throws when a name is missing, so a renamed control fails the test at once. Keys and text
 * go through the test helpers. Answers to questions are queued on the scripted dialogs before the
 * click that asks them, and results are checked in the widgets, the session and the database.
 */
#include "access/core/Accounts.h"
#include "base/PasswordHash.h"
#include "access/gui/TF_GASISPAS.h"
#include "tests/support/Keys.h"
#include "access/gui/TF_GASISUSU.h"
#include "access/gui/TF_SISUSU.h"
#include "access/gui/TFrmSplash.h"
#include "tests/access/AccessFixture.h"
#include "tests/access/Shot.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace pqx;
using pqx::test::AccessDb;
using pqx::test::key;
using pqx::test::typeText;

namespace
{
// Looks up a child by exact object name and type; throwing instead of returning null keeps a later
// dereference from crashing the test binary.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("sem o controle ") + name);
    return c;
}

class AccessWindows : public AccessDb
{
};
} // namespace

TEST_F(AccessWindows, LoginEnterAndEscape)
{
    AppContext ctx = t.ctx();
    // Set before the window is built and shown so that the version label reflects it.
    t.session().Versao_Sistema = QStringLiteral("03.00");
    TFrmSplash w(ctx);
    w.show();
    auto *user = child<QLineEdit>(&w, "USERNAME");
    auto *pass = child<QLineEdit>(&w, "PASSWORD");
    auto *message = child<QLabel>(&w, "Mensagem_Label");
    EXPECT_EQ(child<QLabel>(&w, "Versao_Label")->text(), QStringLiteral("VERSÃO: 03.00"));
    EXPECT_EQ(w.focusWidget(), user);

    test::shot(w, QStringLiteral("TFrmSplash"));
    // Enter with an empty password only moves the focus.
    typeText(user, QStringLiteral("fulano"));
    // The field upper-cases the text as it is typed.
    EXPECT_EQ(user->text(), QStringLiteral("FULANO"));
    key(user, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), pass);
    EXPECT_TRUE(message->text().isEmpty());
    EXPECT_TRUE(w.isVisible());

    typeText(pass, QStringLiteral("m"));
    key(pass, Qt::Key_Return);
    // With both fields filled, Enter submits; an unknown user sends focus back to the user field
    // and leaves the window open.
    EXPECT_EQ(message->text(), QStringLiteral("Usuário não cadastrado"));
    EXPECT_EQ(w.focusWidget(), user);
    EXPECT_TRUE(w.isVisible());

    // Enter in the user field with a password already typed checks the login.
    user->clear();
    typeText(user, QStringLiteral("mestre"));
    pass->clear();
    typeText(pass, QStringLiteral("x"));
    user->setFocus();
    key(user, Qt::Key_Return);
    EXPECT_EQ(message->text(), QStringLiteral("Senha Inválida"));
    // A wrong password sends focus to the password field instead.
    EXPECT_EQ(w.focusWidget(), pass);
    EXPECT_TRUE(w.isVisible());

    // The window cannot be closed otherwise.
    w.close();
    EXPECT_TRUE(w.isVisible());

    pass->clear();
    typeText(pass, QStringLiteral("m"));
    key(pass, Qt::Key_Return);
    // A correct login hides the dialog with Accepted and stores the upper-cased name in the
    // session.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(t.session().LM_USERNAME, QStringLiteral("MESTRE"));

    TFrmSplash again(ctx);
    again.show();
    key(child<QLineEdit>(&again, "USERNAME"), Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), TFrmSplash::CancelResult);
    // Escape on a second dialog gives CancelResult and sets the shared session's user to a single
    // blank, replacing the MESTRE left by the first dialog.
    EXPECT_EQ(t.session().LM_USERNAME, QStringLiteral(" "));
}

// The login shows its OK and Cancel buttons and says that Enter submits; OK without a password asks
// for it, with one it logs in; Cancel gives the cancel result.
TEST_F(AccessWindows, LoginHasOkAndCancelButtons)
{
    AppContext ctx = t.ctx();
    TFrmSplash w(ctx);
    w.show();
    auto *user = child<QLineEdit>(&w, "USERNAME");
    auto *pass = child<QLineEdit>(&w, "PASSWORD");
    auto *ok = child<QPushButton>(&w, "OK_Button");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(child<QLabel>(&w, "Dica_Label")->text().contains(QStringLiteral("Enter")));
    typeText(user, QStringLiteral("mestre"));
    // OK with the password still empty keeps the window open and moves focus to the password
    // field.
    ok->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.focusWidget(), pass);
    typeText(pass, QStringLiteral("m"));
    ok->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(t.session().LM_USERNAME, QStringLiteral("MESTRE"));

    TFrmSplash again(ctx);
    again.show();
    child<QPushButton>(&again, "Cancela_Button")->click();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), TFrmSplash::CancelResult);
}

TEST_F(AccessWindows, FieldsTakeWhatTheColumnsHold)
{
    AppContext ctx = t.ctx();
    TFrmSplash w(ctx);
    w.show();
    auto *user = child<QLineEdit>(&w, "USERNAME");
    auto *pass = child<QLineEdit>(&w, "PASSWORD");
    // The typed text has blanks, accents, a symbol and 20 characters; after upper-casing only the
    // first 15 remain.
    typeText(user, QStringLiteral("jo ão!é1234567890123"));
    // Upper case, any Windows-1252 character, blanks included, at most 15 / 6.
    EXPECT_EQ(user->text(), QStringLiteral("JO ÃO!É12345678"));
    typeText(pass, QStringLiteral("a b\u4E2Dcdefgh"));
    // The CJK character is dropped rather than counted, so six characters remain: 'A', blank, 'B',
    // 'C', 'D', 'E'.
    EXPECT_EQ(pass->text(), QStringLiteral("A BCDE"));
    // Names carried over from older databases can be typed or pasted.
    user->clear();
    // QLineEdit::insert is the path a paste takes, so a name with a blank survives it intact.
    user->insert(QStringLiteral("ANA MARIA"));
    EXPECT_EQ(user->text(), QStringLiteral("ANA MARIA"));
}

TEST_F(AccessWindows, UsersWindowMarksSavesAndAdds)
{
    AppContext ctx = t.ctx();
    TF_GASISUSU w(ctx);
    // The callback always supplies ZE / ABC and reports acceptance, so Adicionar_Click needs no
    // typing.
    w.setNewUserPrompt([](QString &u, QString &p) {
        u = QStringLiteral("ZE");
        p = QStringLiteral("ABC");
        return true;
    });
    w.show();
    auto *users = child<QComboBox>(&w, "Usuarios_ComboBox");
    auto *grid = child<QTableWidget>(&w, "Opcoes_StringGrid");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Usuários"));
    ASSERT_EQ(users->count(), 1);
    test::shot(w, QStringLiteral("TF_GASISUSU"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Todas as Opcoes do Sistema"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral(" > ")); // MESTRE has TUDO

    // The first add inserts ZE; the second gets the same name from the callback and is refused
    // with a message, so the list keeps two users.
    w.Adicionar_Click();
    ASSERT_EQ(users->count(), 2);
    EXPECT_EQ(users->itemText(1), QStringLiteral("ZE"));
    w.Adicionar_Click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Usuário já existe."));

    // Selecting ZE reloads the grid with every row unmarked, since a new user has no grants.
    // Column 0 holds the mark, column 1 the description, columns 2 and 3 the module and routine
    // codes.
    users->setCurrentIndex(1);
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_EQ(grid->item(r, 0)->text(), QStringLiteral("   ")) << r;
    int usu = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 2)->text() == QLatin1String("CON") && grid->item(r, 3)->text() == QLatin1String("USU"))
            usu = r;
    ASSERT_GE(usu, 0);
    grid->setCurrentCell(usu, 1);
    // Return on the current row toggles its mark.
    key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->item(usu, 0)->text(), QStringLiteral(" > "));

    // Answering No to the save question writes nothing; Yes writes one acesso row with module CON,
    // routine USU and a blank function, which trims to CON/USU/.
    t.dialogs().queueAnswer(false);
    w.Gravar_Click();
    EXPECT_TRUE(acesso(QStringLiteral("ZE")).isEmpty());
    t.dialogs().queueAnswer(true);
    w.Gravar_Click();
    EXPECT_EQ(t.dialogs().entries().last().title, QStringLiteral("AVISO"));
    EXPECT_EQ(t.dialogs().entries().last().text, QStringLiteral("Deseja Gravar as Alterações?"));
    EXPECT_EQ(acesso(QStringLiteral("ZE")), QStringList{QStringLiteral("CON/USU/")});

    // Unmarking everything and saving leaves no row.
    w.toggleRow(usu);
    // The toggled row was the only mark, so this save deletes all of ZE's rows.
    t.dialogs().queueAnswer(true);
    w.Gravar_Click();
    EXPECT_TRUE(acesso(QStringLiteral("ZE")).isEmpty());

    t.dialogs().queueAnswer(true);
    // After confirmation ZE is deleted, and MESTRE is left as the only and selected user.
    w.Eliminar_Click();
    EXPECT_EQ(t.dialogs().entries().last().text, QStringLiteral("Confirma Exclusão do Usuário?"));
    EXPECT_EQ(users->count(), 1);
    EXPECT_EQ(users->currentText(), QStringLiteral("MESTRE"));
}

TEST_F(AccessWindows, SmallDialogsOfTheUsersWindow)
{
    // These dialogs take no AppContext; the test checks their titles, the upper-casing of the
    // name, and that Enter in the user field moves focus to the password field.
    TF_SISUSU03 add;
    add.show();
    EXPECT_EQ(add.windowTitle(), QStringLiteral("Adiciona Usuário"));
    auto *user = child<QLineEdit>(&add, "Usuario_Edit");
    typeText(user, QStringLiteral("novo"));
    user->setFocus();
    key(user, Qt::Key_Return);
    EXPECT_EQ(add.focusWidget(), child<QLineEdit>(&add, "Senha_Edit"));
    EXPECT_EQ(add.userName(), QStringLiteral("NOVO"));
    test::shot(add, QStringLiteral("TF_SISUSU03"));
    TF_SISUSU02 pwd;
    pwd.show();
    EXPECT_EQ(pwd.windowTitle(), QStringLiteral("Altera Senha"));
    test::shot(pwd, QStringLiteral("TF_SISUSU02"));
}

TEST_F(AccessWindows, PasswordWindowStaysOpenUntilChanged)
{
    AppContext ctx = t.ctx();
    // The window works on the session's user, so the user is set before construction; the label
    // shows it.
    t.session().LM_USERNAME = QStringLiteral("MESTRE");
    TF_GASISPAS w(ctx);
    w.show();
    EXPECT_EQ(child<QLabel>(&w, "Usuario_Label")->text(), QStringLiteral("MESTRE"));
    test::shot(w, QStringLiteral("TF_GASISPAS"));
    auto *old = child<QLineEdit>(&w, "SenhaAnterior_Edit");
    auto *neu = child<QLineEdit>(&w, "NovaSenha_Edit");
    auto *conf = child<QLineEdit>(&w, "Confirma_Edit");
    typeText(old, QStringLiteral("x"));
    typeText(neu, QStringLiteral("n"));
    typeText(conf, QStringLiteral("n"));
    // Old password X is wrong for MESTRE, so the window reports it, stays open and ignores
    // close().
    w.OK_Click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Senha Anterior Inválida."));
    EXPECT_TRUE(w.isVisible());
    w.close();
    EXPECT_TRUE(w.isVisible());

    old->clear();
    typeText(old, QStringLiteral("m"));
    // With the old password corrected, the same new and confirmation 'n' are accepted and the
    // window hides; MESTRE then logs in with 'N', because the field upper-cased it.
    w.OK_Click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Senha Alterada !"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("MESTRE"), QStringLiteral("N")).result, LoginResult::Ok);
}
