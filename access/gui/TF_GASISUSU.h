#pragma once
// "Usuários": the accounts and the options each one may use.
#include "access/core/UserAdmin.h"
#include "base/Session.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace pqx
{

class TF_GASISUSU : public QDialog
{
    Q_OBJECT
public:
    explicit TF_GASISUSU(AppContext &ctx, QWidget *parent = nullptr);

    // The sub-dialogs, replaceable by tests: false when cancelled.
    using NewUserPrompt = std::function<bool(QString &user, QString &password)>;
    using PasswordPrompt = std::function<bool(QString &password)>;
    void setNewUserPrompt(NewUserPrompt p) { m_newUserPrompt = std::move(p); }
    void setPasswordPrompt(PasswordPrompt p) { m_passwordPrompt = std::move(p); }

    void Adicionar_Click();
    void AltSenha_Click();
    void Eliminar_Click();
    void Gravar_Click();
    void toggleRow(int row);
    void marcaUsuario(); // re-reads the marks of the selected user
    QString selectedUser() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadUsers();
    void fillGrid();
    void showMarks();
    void guarded(const std::function<void()> &work);
    // In an office: waits a bounded time for the server's account service and says what it did.
    void esperaServidor(const QList<qint64> &pedidos);

    AppContext &m_ctx;
    QComboBox *m_users;
    QTableWidget *m_grid;
    QLabel *m_servidor;
    QList<OptionRow> m_options;
    NewUserPrompt m_newUserPrompt;
    PasswordPrompt m_passwordPrompt;
    bool m_loaded = false;
};

} // namespace pqx
