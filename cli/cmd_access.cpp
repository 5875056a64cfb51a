// Login of the command line: --user / --password (or PQXZEL_USER / PQXZEL_PASSWORD) are checked
// with the login window's rule and messages, then the grant of the operation's menu item.
#include "access/core/Accounts.h"
#include "access/core/Permissions.h"
#include "session/core/MenuTree.h"
#include "cli/Cli.h"
#include "db/core/DbError.h"

namespace pqx::cli
{
namespace
{

QString itemCaption(const QString &item)
{
    const MenuItem *m = findMenuItem(item);
    if (!m) return item;
    QString c = m->caption;
    return c.remove(QLatin1Char('&'));
}

} // namespace

bool login(Env &env, const QString &menuItem)
{
    // The fields turn letters to upper case; what they would refuse cannot name an account.
    const QString user = upperFieldText(env.user.trimmed());
    const QString password = upperFieldText(env.password);
    if (user.isEmpty() || password.isEmpty()) {
        env.dialogs.error(QStringLiteral("Informe o usuário e a senha (--user NOME --password SENHA, "
                                         "ou PQXZEL_USER e PQXZEL_PASSWORD)"));
        return false;
    }
    try {
        if (cleanUserName(user) != user) {
            env.dialogs.error(msg::usuarioNaoCadastrado());
            return false;
        }
        const LoginCheck r = checkLogin(env.dm->tx(), user, cleanPassword(password) == password ? password : QString());
        if (r.result != LoginResult::Ok) {
            env.dialogs.error(r.message.isEmpty() ? msg::senhaInvalida() : r.message);
            return false;
        }
        env.session.LM_USERNAME = user;
        if (menuItem.isEmpty()) return true;
        const Permissions perms = Permissions::load(env.dm->tx(), user);
        if (!menuItemAllowed(perms, env.session, menuItem)) {
            env.dialogs.error(QStringLiteral("Usuário sem permissão para ") + itemCaption(menuItem));
            return false;
        }
        return true;
    } catch (const DbError &e) {
        falhou(env, e);
        return false;
    }
}

} // namespace pqx::cli
