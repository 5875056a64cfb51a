#pragma once
// The two small dialogs of the user administration: a new user, and a user's new password.
#include <QDialog>

class QLineEdit;

namespace pqx
{

// "Adiciona Usuário": user name and password; Enter moves to the next field.
class TF_SISUSU03 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SISUSU03(QWidget *parent = nullptr);
    QString userName() const;
    QString password() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};

// "Altera Senha": one field "Nova Senha".
class TF_SISUSU02 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SISUSU02(QWidget *parent = nullptr);
    QString password() const;

private:
    QLineEdit *m_password;
};

} // namespace pqx
