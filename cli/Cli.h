#pragma once
// pqxzel-cli: the program's operations without windows. Every command declares its arguments and
// options in a Command; cli/main.cpp gathers the commands of every file (addXCommands) in one
// table, parses the global options, then the command's own with Qt's command-line parser, and
// answers "--help" from those declarations.
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "programming/core/RecalculaProgramacao.h"
#include "exchange/core/FiltroEstabelecimentos.h"
#include "maintenance/core/Consistencia.h"
#include "ui/core/Dialogs.h"
#include "base/OutputFile.h"

#include <QCommandLineParser>
#include <QHash>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

namespace pqx::cli
{

// The exit status of every command: 0 when all of its work happened, 1 when it failed, 2 for a
// usage error and for findings where a command says so (consist), 128 + the signal's number when
// a signal stopped it.
enum Exit : int { Done = 0, Failed = 1, Usage = 2, Findings = 2 };

// "--todos" or "--filtro ESTADO|REGIAO|MUNICIPIO|DISTRITO|ESTAB CODIGO".
struct Filtro {
    ItemFiltro item = ItemFiltro::Todos;
    QString codigo; // empty with --todos
    bool todos() const { return item == ItemFiltro::Todos; }
};

struct Command;

struct Env {
    QStringList args; // the command's positional arguments
    QString dbFolder; // --db, or the folder recorded in PQXZEL.ini
    QString user, password;
    bool senhaNaLinha = false; // the password came by --password, which ps shows
    ScriptedDialogs dialogs;
    Session session;
    std::unique_ptr<DataModule> dm;
    QTextStream out{stdout};
    QTextStream err{stderr};
    int mensagensAposSinal = 0; // messages printed after a stop signal came (a command's ending)
    QString menuItem;           // the item open() let the user in for: what the statements' trace names

    AppContext ctx() { return {*dm, dialogs, session}; }
    // Opens the database in dbFolder: the folder as a path, then "localhost:" + folder; then the
    // status values of the control record.
    bool connect();
    // connect(), log in with --user/--password and check that the user may use menuItem
    // (empty: any logged-in user). Prints the refusal and returns false when not allowed. In an
    // office the login is the attach, with the person's own account.
    bool open(const QString &menuItem = {});

    // The command's options as parsed ("--estab" or "estab"): the value (def when absent), every
    // value of a repeated option, whether a flag is set.
    QString option(const QString &name, const QString &def = {}) const;
    QStringList values(const QString &name) const;
    bool flag(const QString &name) const;
    // The selection of a command declared withFilter(); nullopt (message printed) when neither or
    // a wrong one was given.
    std::optional<Filtro> filtro();
    // Prints "Erro: uso: pqxzel-cli COMMAND ARGUMENTS" and returns Usage.
    int usage();

    const Command *command = nullptr;
    QCommandLineParser parser;
    QHash<QString, QStringList> taken; // options of several words, taken before the parser ran
};

// Refuses, with the message printed, an input file that is not an existing regular file; called
// before the database is opened, since a FIFO would block the command while it holds it.
bool entradaComum(Env &env, const QString &path);
// Exit status of a command that stopped on a cancel: 128 + the signal, 1 when no signal came.
int statusCancelado();

// The one printer of a failure that ends a command (main's handler and the commands that name
// their work around it): a refusal as a warning, anything else as an error, between the command's
// own words when it gives them. Returns Failed.
int falhou(Env &env, const Falha &f, const QString &antes = {}, const QString &depois = {});
// A file that could not be written, the same way (always an error).
int falhou(Env &env, const OutputError &e);

// The one ending of a command whose writes are committed and which then ran the passes after a
// write: sucesso when every pass asked for was done (exit 0); otherwise feito, the passes left
// and the commands that finish them (exit 1, or 128 + signal when a cancel left them).
// consistenciaPendente: a stop signal left the values consistency of a kit import undone; it is
// named first among what is left.
int fimComRecalculo(Env &env, const QString &sucesso, const QString &feito, const ResultadoRecalculo &r,
                    bool consistenciaPendente = false);

// The kit import of folder with its one ending (import-kit and the upgrade); the exit status.
int importaKit(Env &env, AppContext &ctx, const QString &folder);

// The consistency check of the current competence with the messages its window shows (consist and
// export-kwt); nullopt when it was cancelled or failed, with the reason printed.
std::optional<ResultadoConsistencia> consistencia(Env &env, AppContext &ctx);

using Fn = std::function<int(Env &)>;

struct Command {
    QString name;
    QString arguments; // the usage line after the name: "ARQUIVO (--todos | --filtro TIPO CODIGO)"
    QString summary;   // one line: what the command does
    Fn run;
    bool needsGui = false; // paints (PDF): runs under a QGuiApplication (offscreen without a display)

    struct Option {
        QString name, valueName, description;
        int words = 1; // values after the name: 0 a flag, -1 every word up to the next option
    };
    QList<Option> options;

    Command &flag(const QString &optionName, const QString &description)
    {
        options.append({optionName, QString(), description, 0});
        return *this;
    }
    Command &option(const QString &optionName, const QString &valueName, const QString &description)
    {
        options.append({optionName, valueName, description, 1});
        return *this;
    }
    // "--name A B C": every word up to the next option (also "A,B").
    Command &list(const QString &optionName, const QString &valueName, const QString &description)
    {
        options.append({optionName, valueName, description, -1});
        return *this;
    }
    Command &withFilter();
    // Work that replaces data wholesale: a safety copy first, which --sem-copia skips.
    Command &withSafetyCopy()
    {
        return flag(QStringLiteral("sem-copia"),
                    QStringLiteral("não faz a cópia de segurança do banco antes (para quem faz o próprio backup)"));
    }
    Command &gui()
    {
        needsGui = true;
        return *this;
    }
};

class Commands
{
public:
    Command &add(const QString &name, const QString &arguments, const QString &summary, Fn run);
    const QList<Command> &all() const { return m_all; }
    const Command *find(const QString &name) const;

private:
    QList<Command> m_all;
};

// Parses args (the words after the command's name) against the command's declarations into env;
// Done, or Usage with the message printed. "--help" prints the command's help and gives Done with
// *helped set.
int parseCommand(const Command &c, const QStringList &args, Env &env, bool *helped);
QString commandHelp(const Command &c);
QString programHelp(const Commands &commands);

// The commands of each file, gathered by cli/main.cpp.
void addAccountCommands(Commands &c);
void addAppCommands(Commands &c);
void addConsistCommands(Commands &c);
void addCorrectionCommands(Commands &c);
void addDatabaseCommands(Commands &c);
void addEditorCommands(Commands &c);
void addExchangeCommands(Commands &c);
void addHistoryCommands(Commands &c);
void addImportCommands(Commands &c);
void addKwtCommands(Commands &c);
void addLimitCommands(Commands &c);
void addMaintenanceCommands(Commands &c);
void addProfileCommands(Commands &c);
void addReportCommands(Commands &c);
void addRuleCommands(Commands &c);
void addSealCommands(Commands &c);
void addUpgradeCommands(Commands &c);
void addValueCommands(Commands &c);

// The login of the command line (cmd_access.cpp) and the status values loaded after a connect
// (cmd_app.cpp), called by Env.
bool login(Env &env, const QString &menuItem);
void loadStatus(Env &env);

} // namespace pqx::cli
