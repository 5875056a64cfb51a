#pragma once
// Logic of the user administration window: the user list, the catalogue of options with the
// marks of one user, saving the marks as ACESSO rows, adding, re-keying and deleting users.
#include <QList>
#include <QString>
#include <QStringList>

namespace pqx
{

class Transaction;

struct OptionRow {
    QString descricao;              // indented by level, as shown
    QString modulo, rotina, funcao; // trimmed codes; empty where a level does not apply
    bool marked = false;
};

QStringList listUsers(Transaction &tr);

// Row 0 is "Todas as Opcoes do Sistema" ("TUDO"); then the catalogue in the server's order.
QList<OptionRow> loadOptions(Transaction &tr);

// Marks the options granted by the user's ACESSO rows (and the whole-menu row of each module).
void markOptions(Transaction &tr, const QString &user, QList<OptionRow> &options);

// In an office whose account service is set up (access/core/ContasServidor.h), each change below
// also queues the request that brings the person's server account along, in the same
// transaction; pedidos receives its number for the caller to wait on.

// Replaces the user's ACESSO rows by the marked options, in one transaction.
void savePermissions(Transaction &tr, const QString &user, const QList<OptionRow> &options,
                     QList<qint64> *pedidos = nullptr);

// Returns the refusal message ("Usuário inválido.", "Senha inválida.", "Usuário já existe.", or
// why the server would not take the name) or an empty text when the user was added and committed.
QString addUser(Transaction &tr, const QString &user, const QString &password, QList<qint64> *pedidos = nullptr);

// An empty password is ignored (the dialog treats it as cancelled); returns true when changed.
bool setUserPassword(Transaction &tr, const QString &user, const QString &password, QList<qint64> *pedidos = nullptr);

void deleteUser(Transaction &tr, const QString &user, QList<qint64> *pedidos = nullptr);

namespace msg
{
inline QString marca() { return QStringLiteral(" > "); }
inline QString semMarca() { return QStringLiteral("   "); }
} // namespace msg

} // namespace pqx
