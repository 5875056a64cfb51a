// The application shell on the command line: the status values of the control record as info
// lines, the month's panel, and the menu items a user may use.
#include "access/core/Permissions.h"
#include "db/core/DbError.h"
#include "reports/core/PainelMes.h"
#include "session/core/MenuTree.h"
#include "session/core/StatusValues.h"
#include "cli/Cli.h"

namespace pqx::cli
{

// Loads the control record's status values into the session. loginEscritorio calls it right after
// the server attach, so the session shows the database just opened.
void loadStatus(Env &env)
{
    // env.ctx() dereferences env.dm, so this may run only once a DataModule exists.
    AppContext ctx = env.ctx();
    Muda_Label_CMP(ctx);
    env.session.Versao_BDKWT = Descricao_Versao_BDKWT(ctx);
}

namespace
{

int runInfo(Env &env)
{
    // info takes no positional arguments: any word gives Usage.
    if (!env.args.isEmpty()) return env.usage();
    // An empty menu item lets any logged-in user read these values.
    if (!env.open()) return Failed;
    const Session &s = env.session;
    // Prints each pair as "name: value", in this fixed order, from the session that open() loaded.
    const QPair<const char *, QString> lines[] = {{"Competencia_Atual", s.Competencia_Atual},
                                                  {"Estado_Sistema", s.Estado_Sistema},
                                                  {"Tipo_Gestao", s.Tipo_Gestao},
                                                  {"Municipio_Instalacao", s.Municipio_Instalacao},
                                                  {"Versao_Sistema", s.Versao_Sistema},
                                                  {"Condicao_Gestao", s.Condicao_Gestao},
                                                  {"Competencia_Corte_Compl", s.Competencia_Corte_Compl},
                                                  {"Versao_BDKWT", s.Versao_BDKWT}};
    for (const auto &l : lines)
        env.out << l.first << ": " << l.second << Qt::endl;
    return Done;
}

// The main window's panel as text. Due steps are not a failure: only a database that cannot be
// read is.
int runStatus(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    if (!env.open()) return Failed;
    AppContext ctx = env.ctx();
    try {
        // Le_Painel_Mes reads the month's panel and Texto_Painel turns it into lines. Due steps
        // only show in those lines and never change the exit status.
        for (const QString &l : Texto_Painel(Le_Painel_Mes(ctx)))
            env.out << l << Qt::endl;
    } catch (const DbError &e) {
        // Only a DbError fails the command: its message is printed and the exit status is 1.
        env.dialogs.error(e.message());
        return Failed;
    }
    return Done;
}

int runMenus(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    if (!env.open()) return Failed;
    // The permissions belong to the account that permitido stored in LM_USERNAME during open().
    const Permissions perms = Permissions::load(env.dm->tx(), env.session.LM_USERNAME);
    for (const QString &name : allowedMenuItems(perms, env.session))
        env.out << name << Qt::endl;
    return Done;
}

} // namespace

// Registers three commands, none with arguments or options, each refusing any positional word.
void addAppCommands(Commands &c)
{
    c.add(QStringLiteral("info"), QString(),
          QStringLiteral("mostra os valores do sistema (competência, versão, gestor)"), runInfo);
    c.add(QStringLiteral("status"), QString(),
          QStringLiteral("mostra onde está o trabalho da competência: cada etapa do mês com sua situação, e o "
                         "programado por tipo de financiamento diante dos limites"),
          runStatus);
    c.add(QStringLiteral("menus"), QString(), QStringLiteral("lista os itens de menu que o usuário pode usar"),
          runMenus);
}

} // namespace pqx::cli
