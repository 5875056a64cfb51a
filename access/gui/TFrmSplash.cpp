/*
 * Runs the login window shown before the program, with a title panel and version, user and
 * password fields, a message line for refusals, and OK and Cancelar buttons. Keys from the window
 * and from both fields go through handleKey: Enter steps between the fields and tries a login once
 * a password is typed, and Escape cancels. tentaEntrar checks the account locally, or against the
 * server account when setEscritorio gave an office folder. Only finish sets m_canClose, so reject
 * and the close event are refused until a login succeeds or the user cancels.
 */
#include "access/gui/TFrmSplash.h"
#include "ui/gui/Acao.h"
#include "access/core/Accounts.h"
#include "access/core/ContasServidor.h"
#include "access/gui/AccessFields.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/core/Dialogs.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TFrmSplash::TFrmSplash(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setWindowTitle(QStringLiteral("PQX Zelvano"));
    // No border icons: the window ends only through Enter or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *title = new QFrame(this);
    title->setObjectName(QStringLiteral("Titulo_Panel"));
    title->setFrameShape(QFrame::StyledPanel);
    // The style is scoped by object name, so only the panel gets the dark background; labels
    // inside it turn white.
    title->setStyleSheet(QStringLiteral("#Titulo_Panel { background: #1f4e79; } QLabel { color: white; }"));
    auto *titleText = new QLabel(QStringLiteral("PQX Zelvano TAB-UNIF"), title);
    titleText->setObjectName(QStringLiteral("Titulo_Label"));
    QFont f = titleText->font();
    // The title is eight points larger than the default font.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    titleText->setFont(f);
    auto *subtitle = new QLabel(QStringLiteral("Programação Orçamentária Ambulatorial - SUS"), title);
    m_version = new QLabel(title);
    m_version->setObjectName(QStringLiteral("Versao_Label"));
    // The version is set again in showEvent, which picks up any later change to the session.
    m_version->setText(QStringLiteral("VERSÃO: ") + ctx.session.Versao_Sistema);
    auto *tl = new QVBoxLayout(title);
    tl->addWidget(titleText);
    tl->addWidget(subtitle);
    tl->addWidget(m_version, 0, Qt::AlignRight);

    m_user = makeUserNameEdit(QStringLiteral("USERNAME"), this);
    m_password = makePasswordEdit(QStringLiteral("PASSWORD"), this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Mensagem_Label"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *userLabel = new QLabel(QStringLiteral("Usuário:"), this);
    userLabel->setBuddy(m_user);
    auto *passLabel = new QLabel(QStringLiteral("Senha:"), this);
    passLabel->setBuddy(m_password);

    auto *grid = new QGridLayout;
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(m_user, 0, 1);
    // The message row sits between the name and the password, so a refusal appears right under the
    // name.
    grid->addWidget(m_message, 1, 1);
    grid->addWidget(passLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *dica = new QLabel(QStringLiteral("Digite o usuário e a senha e tecle Enter."), this);
    dica->setObjectName(QStringLiteral("Dica_Label"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK_Button"));
    auto *cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    cancela->setObjectName(QStringLiteral("Cancela_Button"));
    // Enter keeps its own rule in the fields (next field, then the login).
    ok->setAutoDefault(false);
    cancela->setAutoDefault(false);
    Conecta_Acao(ok, &QPushButton::clicked, this, m_ctx.dialogs, &TFrmSplash::onOk);
    Conecta_Acao(cancela, &QPushButton::clicked, this, m_ctx.dialogs, &TFrmSplash::onEscape);
    dica->setWordWrap(true);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(ok);
    botoes->addWidget(cancela);

    auto *main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addSpacing(8);
    main->addLayout(grid);
    main->addWidget(dica);
    main->addLayout(botoes);
    // Tab moves user, then password, then OK, then Cancelar.
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancela);

    // The filter sees the fields' key presses first, so Enter and Escape reach handleKey before
    // the line edits.
    for (QObject *o : {static_cast<QObject *>(m_user), static_cast<QObject *>(m_password)})
        o->installEventFilter(this);
    setMinimumWidth(420);
}

int TFrmSplash::exec() { return QDialog::exec(); }

void TFrmSplash::showEvent(QShowEvent *e)
{
    // Each showing starts with empty fields, no message, and the window not closable.
    m_user->clear();
    m_password->clear();
    m_message->clear();
    m_version->setText(QStringLiteral("VERSÃO: ") + m_ctx.session.Versao_Sistema);
    m_canClose = false;
    m_user->setFocus();
    QDialog::showEvent(e);
}

bool TFrmSplash::handleKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        onEnter();
        return true;
    }
    if (key == Qt::Key_Escape) {
        onEscape();
        return true;
    }
    // False lets other keys fall through to the base handling, or to the field.
    return false;
}

void TFrmSplash::keyPressEvent(QKeyEvent *e)
{
    if (!handleKey(e->key())) QDialog::keyPressEvent(e);
}

bool TFrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // True stops the key before it reaches the field.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

// Example: Enter in the user field with an empty password only moves focus to the password. Enter
// typed in the password field sends focus back to the user field. Enter with a password typed,
// from either field, tries the login.
void TFrmSplash::onEnter()
{
    // Enter moves on; a login is tried only once a password has been typed.
    (focusWidget() == m_password ? m_user : m_password)->setFocus();
    if (m_password->text().isEmpty()) return;
    tentaEntrar();
}

void TFrmSplash::onOk()
{
    // Unlike Enter, OK also needs a name; focus goes to the first empty field.
    if (m_user->text().isEmpty()) {
        m_user->setFocus();
        return;
    }
    if (m_password->text().isEmpty()) {
        m_password->setFocus();
        return;
    }
    tentaEntrar();
}

void TFrmSplash::tentaEntrar()
{
    m_canClose = false;
    LoginCheck r;
    try {
        // An empty office folder means checkLogin on a local transaction; otherwise
        // entraNoServidor opens the database in that folder with the typed account.
        r = m_pastaEscritorio.isEmpty()
                ? checkLogin(m_ctx.dm.tx(), m_user->text(), m_password->text())
                : entraNoServidor(m_ctx.dm, m_pastaEscritorio, m_user->text(), m_password->text());
    } catch (const DbError &e) {
        // A DbError is shown as an error, and the window stays open with the message line
        // unchanged.
        m_ctx.dialogs.error(e.message());
        return;
    }
    // UnknownUser returns focus to the name and WrongPassword to the password, each showing its
    // message. Ok stores the name as typed and ends with Accepted.
    switch (r.result) {
    case LoginResult::UnknownUser:
        m_message->setText(r.message);
        m_user->setFocus();
        break;
    case LoginResult::WrongPassword:
        m_message->setText(r.message);
        m_password->setFocus();
        break;
    case LoginResult::Ok:
        m_password->setFocus();
        m_ctx.session.LM_USERNAME = m_user->text();
        finish(QDialog::Accepted);
        break;
    }
}

void TFrmSplash::onEscape()
{
    m_password->setFocus();
    // A single space marks a cancelled login, and trimmed() turns it into an empty name.
    m_ctx.session.LM_USERNAME = QStringLiteral(" ");
    // CancelResult, which is 2, lets the caller tell giving up apart from QDialog::Rejected (0).
    finish(CancelResult);
}

void TFrmSplash::finish(int result)
{
    // The flag is set before done() so that reject and closeEvent let this ending through.
    m_canClose = true;
    done(result);
}

void TFrmSplash::reject()
{
    // Escape is handled by handleKey; any other reject is ignored until finish has run.
    if (m_canClose) QDialog::reject();
}

void TFrmSplash::closeEvent(QCloseEvent *e)
{
    if (!m_canClose) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace pqx
