/*
 * Builds one user's set of grants from their ACESSO rows and answers lookups against it. load
 * feeds each row to addRow, which turns it into string keys, and grants tests one joined key. The
 * free functions wrap grants in a callable so the menu rules can use it.
 */
#include "access/core/Permissions.h"
#include "db/core/Query.h"

namespace pqx
{

Permissions Permissions::load(Transaction &tr, const QString &user)
{
    Permissions p;
    Query q(tr);
    q.add(QStringLiteral("SELECT * FROM Acesso"));
    q.add(QStringLiteral("WHERE Username =:USERNAME"));
    q.bind(QStringLiteral("USERNAME"), user.trimmed());
    q.open();
    while (q.next())
        p.addRow(q.str(QStringLiteral("MODULO")), q.str(QStringLiteral("ROTINA")), q.str(QStringLiteral("FUNCAO")));
    q.close();
    return p;
}

void Permissions::addRow(const QString &modulo, const QString &rotina, const QString &funcao)
{
    const QString m = modulo.trimmed();
    // "TUDO" sets the flag and still goes on to add its keys; an empty module adds nothing, so a
    // blank row grants no item.
    if (m == QLatin1String("TUDO")) m_all = true;
    if (m.isEmpty()) return;
    m_keys.insert(m);
    // The codes are joined without a separator: "CON", "USU" and a padded blank function give the
    // key "CONUSU", which is what grantsItem("CONUSU") looks up.
    m_keys.insert(m + rotina.trimmed() + funcao.trimmed());
}

bool Permissions::grants(const QString &modulo, const QString &rotina, const QString &funcao) const
{
    if (m_all) return true;
    return m_keys.contains(modulo.trimmed() + rotina.trimmed() + funcao.trimmed());
}

GrantFn grantsOf(const Permissions &perms)
{
    // The lambda holds perms by reference, so the Permissions must outlive the returned GrantFn.
    return [&perms](const QString &m, const QString &r, const QString &f) { return perms.grants(m, r, f); };
}

bool menuItemAllowed(const Permissions &perms, const Session &session, const QString &itemName)
{
    return menuItemAllowed(grantsOf(perms), session, itemName);
}

QStringList allowedMenuItems(const Permissions &perms, const Session &session)
{
    return allowedMenuItems(grantsOf(perms), session);
}

} // namespace pqx
