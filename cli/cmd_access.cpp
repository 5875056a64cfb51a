// Login of the command line: --user / --password (or PQXZEL_USER / PQXZEL_PASSWORD) are checked
// with the login window's rule and messages, then the grant of the operation's menu item. In an
// office (--db on a server) the name and password are the person's server account: the attach
// itself checks them, and the password never stands on the command line.
#include "access/core/Accounts.h"
#include "access/core/ContasServidor.h"
#include "session/core/Settings.h"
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

namespace
{
bool permitido(Env &env, const QString &user, const QString &menuItem)
{
    env.session.LM_USERNAME = user;
    if (menuItem.isEmpty()) return true;
    const Permissions perms = Permissions::load(env.dm->tx(), user);
    if (!menuItemAllowed(perms, env.session, menuItem)) {
        env.dialogs.error(QStringLiteral("Usuário sem permissão para ") + itemCaption(menuItem));
        return false;
    }
    return true;
}

bool loginEscritorio(Env &env, const QString &user, const QString &password, const QString &menuItem)
{
    if (env.senhaNaLinha) {
        env.dialogs.error(QStringLiteral("No servidor do escritório a senha é a da sua conta e não vai na linha de "
                                         "comando, onde outros usuários desta máquina a veem: use PQXZEL_PASSWORD "
                                         "ou --password-fd N."));
        return false;
    }
    if (const QString aviso = avisoSenhaNaEstacao(); !aviso.isEmpty()) env.dialogs.warning(aviso);
    if (!env.dm) env.dm = std::make_unique<DataModule>(DbCredentials{});
    const LoginCheck r = entraNoServidor(*env.dm, env.dbFolder, user, password);
    if (r.result != LoginResult::Ok) {
        env.dialogs.error(r.message);
        return false;
    }
    env.session.Pasta_Banco = env.dbFolder;
    loadStatus(env);
    if (precisaTrocarSenha(env.dm->tx())) {
        env.dialogs.error(QStringLiteral("Sua senha é provisória: entre no programa e escolha uma nova antes de usar "
                                         "o pqxzel-cli."));
        return false;
    }
    return permitido(env, user, menuItem);
}
} // namespace

bool login(Env &env, const QString &menuItem)
{
    const bool escritorio = modoEscritorio(env.dbFolder);
    if (!escritorio && !env.connect()) return false;
    // The fields turn letters to upper case; what they would refuse cannot name an account.
    const QString user = upperFieldText(env.user.trimmed());
    const QString password = upperFieldText(env.password);
    if (user.isEmpty() || password.isEmpty()) {
        env.dialogs.error(escritorio ? QStringLiteral("Informe o usuário e a senha (--user NOME e PQXZEL_PASSWORD ou "
                                                      "--password-fd N, ou PQXZEL_USER e PQXZEL_PASSWORD)")
                                     : QStringLiteral("Informe o usuário e a senha (--user NOME --password SENHA, "
                                                      "ou PQXZEL_USER e PQXZEL_PASSWORD)"));
        return false;
    }
    try {
        if (cleanUserName(user) != user) {
            env.dialogs.error(msg::usuarioNaoCadastrado());
            return false;
        }
        const QString typed = cleanPassword(password) == password ? password : QString();
        if (escritorio) return loginEscritorio(env, user, typed, menuItem);
        const LoginCheck r = checkLogin(env.dm->tx(), user, typed);
        if (r.result != LoginResult::Ok) {
            env.dialogs.error(r.message.isEmpty() ? msg::senhaInvalida() : r.message);
            return false;
        }
        return permitido(env, user, menuItem);
    } catch (const DbError &e) {
        falhou(env, e);
        return false;
    }
}

} // namespace pqx::cli
