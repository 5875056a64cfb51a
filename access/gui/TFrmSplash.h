#pragma once
#include "base/Session.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace pqx
{

// Login window. exec() returns QDialog::Accepted after a successful login (the user is then in
// session.LM_USERNAME) and 2, the cancel result, when the user gives up.
class TFrmSplash : public QDialog
{
    Q_OBJECT
public:
    static constexpr int CancelResult = 2;

    explicit TFrmSplash(AppContext &ctx, QWidget *parent = nullptr);
    int exec() override;
    // An office's station: the name and password are the person's server account, with which the
    // database in pasta is opened.
    void setEscritorio(const QString &pasta) { m_pastaEscritorio = pasta; }

    // Every key of the window and of its fields ends here; true when the key was used.
    bool handleKey(int key);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void onEnter();
    void onOk(); // the OK button: the login once both fields are filled
    void tentaEntrar();
    void onEscape();
    void finish(int result);

    AppContext &m_ctx;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_message;
    QLabel *m_version;
    bool m_canClose = false;
    QString m_pastaEscritorio;
};

} // namespace pqx
