#pragma once
// pqxzel-cli: the program's operations without windows. Each command registers itself with
// PQXZEL_CLI_COMMAND in its own file under cli/.
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "programming/core/RecalculaProgramacao.h"
#include "ui/core/Dialogs.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace pqx::cli {

struct Env {
    QStringList args;      // arguments after the command name
    QString dbFolder;      // --db, or the folder recorded in PQXZEL.ini
    QString user, password;
    ScriptedDialogs dialogs;
    Session session;
    std::unique_ptr<DataModule> dm;
    QTextStream out{stdout};
    QTextStream err{stderr};
    int mensagensAposSinal = 0; // messages printed after a stop signal came (a command's ending)

    AppContext ctx() { return {*dm, dialogs, session}; }
    // Opens the database in dbFolder: the folder as a path, then "localhost:" + folder.
    bool connect();
    // connect(), log in with --user/--password and check that the user may use menuItem
    // (empty: any logged-in user). Prints the refusal and returns false when not allowed.
    bool open(const QString &menuItem = {});
    // Value of "--name VALUE" among args (removed from args), or def.
    QString option(const QString &name, const QString &def = {});
    bool flag(const QString &name); // "--name" present (removed from args)
};

// Exit status of a command that stopped on a cancel: 128 + the signal, 1 when no signal came.
int statusCancelado();

// The one ending of a command whose writes are committed and which then ran the passes after a
// write: sucesso when every pass asked for was done (exit 0); otherwise feito, the passes left
// and the commands that finish them (exit 1, or 128 + signal when a cancel left them).
int fimComRecalculo(Env &env, const QString &sucesso, const QString &feito, const ResultadoRecalculo &r);

// The kit import of folder with its one ending (import-kit and the upgrade); the exit status.
int importaKit(Env &env, AppContext &ctx, const QString &folder);

using Fn = std::function<int(Env &)>;

struct Command {
    QString name;
    QString usage;
    Fn run;
    bool needsGui = false; // paints (PDF): runs under a QGuiApplication (offscreen without a display)
};

void registerCommand(Command c);
const QList<Command> &commands();

// Set by the access module: logs the user in and checks the grant; prints its own messages.
using LoginHook = std::function<bool(Env &, const QString &menuItem)>;
void setLoginHook(LoginHook hook);
// Run after a successful connect (status-bar values and the like).
void addAfterConnectHook(std::function<void(Env &)> hook);

struct Registrar {
    Registrar(const char *name, const char *usage, Fn fn, bool needsGui = false)
    {
        registerCommand({QString::fromUtf8(name), QString::fromUtf8(usage), std::move(fn), needsGui});
    }
};

} // namespace pqx::cli

#define PQXZEL_CLI_CAT2(a, b) a##b
#define PQXZEL_CLI_CAT(a, b) PQXZEL_CLI_CAT2(a, b)
#define PQXZEL_CLI_COMMAND(name, usage, fn) \
    static ::pqx::cli::Registrar PQXZEL_CLI_CAT(pqxzelCliRegistrar, __LINE__)(name, usage, fn)
#define PQXZEL_CLI_GUI_COMMAND(name, usage, fn) \
    static ::pqx::cli::Registrar PQXZEL_CLI_CAT(pqxzelCliRegistrar, __LINE__)(name, usage, fn, true)
