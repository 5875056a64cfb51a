/*
 * Declares the password change dialog. It holds a reference to the AppContext, so the context must
 * outlive it, and it overrides reject and closeEvent so that only Cancel, Escape or a successful
 * OK end it.
 */
#pragma once
// "Altera Senha": the logged-in user changes his own password.
#include "base/Session.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace pqx
{

class TF_GASISPAS : public QDialog
{
    Q_OBJECT
public:
    explicit TF_GASISPAS(AppContext &ctx, QWidget *parent = nullptr);
    void OK_Click();
    void Cancel_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    AppContext &m_ctx;
    QLabel *m_user;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    bool m_canClose = false;
};

} // namespace pqx
