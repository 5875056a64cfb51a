/*
 * Builds the two sub-dialogs of user administration: TF_SISUSU03 asks for a user name and a
 * password, and TF_SISUSU02 asks for a new password only. Both use the restricted fields from
 * AccessFields and an OK/Cancelar box wired to accept and reject. Callers read the typed text
 * after exec returns Accepted.
 */
#include "access/gui/TF_SISUSU.h"
#include "access/gui/AccessFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// The box is parented to the dialog, which owns it; its two roles map directly to accept and
// reject.
QDialogButtonBox *okCancel(QDialog *d)
{
    auto *b = new QDialogButtonBox(d);
    auto *ok = b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK_BitBtn"));
    auto *cancel = b->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel_BitBtn"));
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
} // namespace

TF_SISUSU03::TF_SISUSU03(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_SISUSU03"));
    setWindowTitle(QStringLiteral("Adiciona Usuário"));
    m_user = makeUserNameEdit(QStringLiteral("Usuario_Edit"), this);
    m_password = makePasswordEdit(QStringLiteral("Senha_Edit"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário"), m_user);
    form->addRow(QStringLiteral("Senha"), m_password);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(okCancel(this));
    // Only the name field is filtered, so Enter there moves to the password field; Enter in the
    // password field gets the dialog's usual handling.
    m_user->installEventFilter(this);
}

bool TF_SISUSU03::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_user && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            m_password->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returned as typed, with no trimming; TF_GASISUSU trims the name only when it adds it to its
// list.
QString TF_SISUSU03::userName() const { return m_user->text(); }
QString TF_SISUSU03::password() const { return m_password->text(); }

TF_SISUSU02::TF_SISUSU02(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_SISUSU02"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    m_password = makePasswordEdit(QStringLiteral("NovaSenha_Edit"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nova Senha"), m_password);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(okCancel(this));
}

QString TF_SISUSU02::password() const { return m_password->text(); }

} // namespace pqx
