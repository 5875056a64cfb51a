#pragma once
// The grants of one user (ACESSO rows): a row grants its MODULO alone and MODULO+ROTINA+FUNCAO;
// "TUDO" grants everything.
#include "session/core/MenuTree.h"

#include <QSet>
#include <QString>

namespace pqx
{

class Transaction;

class Permissions
{
public:
    static Permissions load(Transaction &tr, const QString &user);
    // Adds one ACESSO row (codes as read; blanks and padding are trimmed).
    void addRow(const QString &modulo, const QString &rotina, const QString &funcao);
    bool grants(const QString &modulo, const QString &rotina = {}, const QString &funcao = {}) const;
    // A menu item by its name ("CON", "CONUSU", "HLPCONTAB").
    bool grantsItem(const QString &itemName) const { return grants(itemName); }
    bool all() const { return m_all; }
    bool isEmpty() const { return !m_all && m_keys.isEmpty(); }

private:
    bool m_all = false;
    QSet<QString> m_keys;
};

// The menu rules of session/core/MenuTree.h applied to a user's grants.
GrantFn grantsOf(const Permissions &perms);
bool menuItemAllowed(const Permissions &perms, const Session &session, const QString &itemName);
QStringList allowedMenuItems(const Permissions &perms, const Session &session);

} // namespace pqx
