/*
 * Runs the dialog in which the logged-in user changes his own password, using three masked fields
 * where Enter steps from one field to the next and confirms on the last. OK_Click uses the server
 * account path when contaDoServidor is true, and otherwise calls changeOwnPassword on a
 * transaction. In both cases it shows the returned text, and only a success closes the window.
 * m_canClose gates closeEvent, so the title-bar close is refused until Cancel, Escape or a
 * successful OK; showEvent clears it again on each showing.
 */
#include "access/gui/TF_GASISPAS.h"
#include "ui/gui/Acao.h"
#include "access/core/Accounts.h"
#include "access/core/ContasServidor.h"
#include "access/gui/AccessFields.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/core/Dialogs.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TF_GASISPAS::TF_GASISPAS(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_GASISPAS"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    m_user = new QLabel(this);
    m_user->setObjectName(QStringLiteral("Usuario_Label"));
    QFont f = m_user->font();
    f.setBold(true);
    m_user->setFont(f);
    // The name is shown trimmed, so the single space stored by a cancelled login displays as an
    // empty label.
    m_user->setText(ctx.session.LM_USERNAME.trimmed());
    m_old = makePasswordEdit(QStringLiteral("SenhaAnterior_Edit"), this);
    m_new = makePasswordEdit(QStringLiteral("NovaSenha_Edit"), this);
    m_confirm = makePasswordEdit(QStringLiteral("Confirma_Edit"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Senha anterior"), m_old);
    form->addRow(QStringLiteral("Nova senha"), m_new);
    form->addRow(QStringLiteral("Confirme a nova senha "), m_confirm);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK_BitBtn"));
    // With auto-default off, no button becomes the default for Enter, which stays with the field
    // event filter.
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Cancel_BitBtn"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *l = new QVBoxLayout(this);
    l->addWidget(m_user, 0, Qt::AlignHCenter);
    l->addLayout(form);
    l->addLayout(buttons);
    Conecta_Acao(ok, &QPushButton::clicked, this, m_ctx.dialogs, &TF_GASISPAS::OK_Click);
    Conecta_Acao(cancel, &QPushButton::clicked, this, m_ctx.dialogs, &TF_GASISPAS::Cancel_Click);
    // Each field's key presses reach eventFilter first, which gives Enter its per-field meaning.
    for (QLineEdit *e : {m_old, m_new, m_confirm})
        e->installEventFilter(this);
}

void TF_GASISPAS::showEvent(QShowEvent *e)
{
    // Refreshed on every showing, and the close flag is reset so only the buttons can end this
    // showing.
    m_user->setText(m_ctx.session.LM_USERNAME.trimmed());
    m_old->setFocus();
    m_canClose = false;
    QDialog::showEvent(e);
}

bool TF_GASISPAS::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter moves to the next field; on the last one it confirms.
            if (watched == m_old)
                m_new->setFocus();
            else if (watched == m_new)
                m_confirm->setFocus();
            else
                OK_Click();
            // Returning true consumes Enter so neither the field nor the dialog acts on it again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_GASISPAS::OK_Click()
{
    // ok stays false if the call throws; a DbError is shown as an error and the dialog stays open
    // with the typed text.
    bool ok = false;
    QString text;
    try {
        text = contaDoServidor(m_ctx.dm)
                   ? trocaSenhaNoServidor(m_ctx.dm, m_old->text(), m_new->text(), m_confirm->text(), &ok)
                   : changeOwnPassword(m_ctx.dm.tx(), m_ctx.session.LM_USERNAME, m_old->text(), m_new->text(),
                                       m_confirm->text(), &ok);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return;
    }
    // A refusal is still shown as information, and the dialog remains open for another try.
    if (ok) m_canClose = true;
    m_ctx.dialogs.info(text);
    if (ok) accept();
}

void TF_GASISPAS::Cancel_Click()
{
    m_canClose = true;
    // Calls the base reject directly because reject() is overridden to come here, and calling it
    // would recurse.
    QDialog::reject();
}

// Escape is the Cancel button; the title-bar close stays refused (closeEvent).
void TF_GASISPAS::reject() { Cancel_Click(); }

void TF_GASISPAS::closeEvent(QCloseEvent *e)
{
    // The title-bar close is ignored until Cancel, Escape or a successful OK has set the flag.
    if (!m_canClose) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace pqx
