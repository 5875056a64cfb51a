// pqxzel-cli [--db FOLDER] [--user NAME --password PASS] [--yes|--no] COMMAND [ARGS...]
#include "access/core/Papeis.h"
#include "base/IniFile.h"
#include "cli/Cli.h"
#include "session/core/CopiaSeguranca.h"
#include "db/core/Attachments.h"
#include "db/core/DataModule.h"
#include "db/core/EmbeddedEngine.h"
#include "db/core/ObservaSql.h"
#include "db/core/StopSignals.h"
#include "session/core/Settings.h"
#include "ui/core/Progress.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace pqx;

namespace
{

// The command line's wiring, all of it: every command of every file.
cli::Commands allCommands()
{
    cli::Commands c;
    cli::addDatabaseCommands(c);
    cli::addAppCommands(c);
    cli::addUpgradeCommands(c);
    cli::addMaintenanceCommands(c);
    cli::addProfileCommands(c);
    cli::addRuleCommands(c);
    cli::addSealCommands(c);
    cli::addValueCommands(c);
    cli::addLimitCommands(c);
    cli::addCorrectionCommands(c);
    cli::addEditorCommands(c);
    cli::addImportCommands(c);
    cli::addConsistCommands(c);
    cli::addKwtCommands(c);
    cli::addExchangeCommands(c);
    cli::addReportCommands(c);
    cli::addHistoryCommands(c);
    cli::addAccountCommands(c);
    return c;
}

const QStringList kValued{QStringLiteral("--db"), QStringLiteral("--user"), QStringLiteral("--password"),
                          QStringLiteral("--password-fd")};

// The first line of an open file descriptor (a pipe the caller wrote the password into): nothing
// of it stands in the process's arguments.
bool senhaDoDescritor(const QString &valor, QString &senha)
{
    bool ok = false;
    const int fd = valor.toInt(&ok);
    if (!ok || fd < 0) return false;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly)) return false;
    QByteArray linha = f.readLine(256);
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    senha = QString::fromLocal8Bit(linha);
    linha.fill('\0');
    return true;
}

// Qt's notes about the desktop session a command line never has (the offscreen painter asks for
// a runtime folder and makes one) are no message for its user.
QtMessageHandler g_qtHandler = nullptr;
void filtraMensagensQt(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (g_qtHandler)
        g_qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread starts: a signal stops the long loops at the next record, and nothing is
    // committed after it.
    Instala_Parada_Por_Sinal(true);
    // A statement running in the engine (a rollover's copy, a long update) stops too.
    Ao_Receber_Sinal([](int) {
        cancelRequested() = true;
        Cancela_Operacoes();
    });
    Prepara_Motor_Embutido();
    g_qtHandler = qInstallMessageHandler(filtraMensagensQt);
    const cli::Commands commands = allCommands();
    // Commands that paint (PDF) need a QGuiApplication; without a display it renders offscreen.
    bool needsGui = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (kValued.contains(a)) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-'))) continue;
        if (const cli::Command *c = commands.find(a)) needsGui = c->needsGui;
        break;
    }
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> appHolder(needsGui ? new QGuiApplication(argc, argv)
                                                         : new QCoreApplication(argc, argv));
    QCoreApplication &app = *appHolder;
    // A name whose bytes are not text in the system's encoding (Latin-1 on a UTF-8 system) comes
    // through Qt changed, and would then be reported as missing.
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).toLocal8Bit() != QByteArray(argv[i])) {
            // A password is named by its option, never shown.
            const bool senha =
                (i > 1 && qstrcmp(argv[i - 1], "--password") == 0) || qstrncmp(argv[i], "--password=", 11) == 0;
            QTextStream(stderr) << "Erro: o argumento "
                                << (senha ? QStringLiteral("de --password") : QString::fromLocal8Bit(argv[i]))
                                << " tem bytes que não são texto na codificação do sistema (UTF-8); um nome "
                                   "gravado em outra codificação (Latin-1) não pode ser alcançado: renomeie o "
                                   "arquivo ou a pasta."
                                << Qt::endl;
            return cli::Failed;
        }
    QCoreApplication::setApplicationName(QStringLiteral("PQX-ZEL"));

    cli::Env env;
    env.user = qEnvironmentVariable("PQXZEL_USER");
    env.password = qEnvironmentVariable("PQXZEL_PASSWORD");
    // The global options stand before the command; everything after it is the command's.
    QCommandLineParser global;
    global.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    global.addOption({QStringLiteral("db"), QString(), QStringLiteral("PASTA")});
    global.addOption({QStringLiteral("user"), QString(), QStringLiteral("NOME")});
    global.addOption({QStringLiteral("password"), QString(), QStringLiteral("SENHA")});
    global.addOption({QStringLiteral("password-fd"), QString(), QStringLiteral("N")});
    global.addOption({QStringLiteral("yes"), QString()});
    global.addOption({QStringLiteral("no"), QString()});
    global.addOption({QStringLiteral("sem-copia"), QString()});
    global.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    global.addOption({QStringLiteral("version"), QString()});
    if (!global.parse(app.arguments())) {
        const QStringList unknown = global.unknownOptionNames();
        if (!unknown.isEmpty())
            env.err << "Erro: opção desconhecida: --" << unknown.first() << Qt::endl;
        else
            env.err << "Erro: " << global.errorText() << Qt::endl;
        env.err << cli::programHelp(commands);
        return cli::Usage;
    }
    if (global.isSet(QStringLiteral("help"))) {
        env.out << cli::programHelp(commands);
        return cli::Done;
    }
    if (global.isSet(QStringLiteral("version"))) {
        env.out << "pqxzel-cli " << env.session.Versao_Sistema << Qt::endl;
        return cli::Done;
    }
    QStringList rest = global.positionalArguments();
    if (rest.isEmpty()) {
        env.err << cli::programHelp(commands);
        return cli::Usage;
    }
    const QString name = rest.takeFirst();
    const cli::Command *command = commands.find(name);
    if (!command) {
        env.err << "Erro: comando desconhecido: " << name << Qt::endl << cli::programHelp(commands);
        return cli::Usage;
    }
    if (global.isSet(QStringLiteral("user"))) env.user = global.value(QStringLiteral("user"));
    if (global.isSet(QStringLiteral("password"))) {
        env.password = global.value(QStringLiteral("password"));
        env.senhaNaLinha = true;
    }
    if (global.isSet(QStringLiteral("password-fd")) &&
        !senhaDoDescritor(global.value(QStringLiteral("password-fd")), env.password)) {
        env.err << "Erro: --password-fd: não foi possível ler a senha do descritor "
                << global.value(QStringLiteral("password-fd")) << Qt::endl;
        return cli::Usage;
    }
    if (global.isSet(QStringLiteral("yes"))) env.dialogs.setDefaultAnswer(true);
    if (global.isSet(QStringLiteral("no"))) env.dialogs.setDefaultAnswer(false);
    if (global.isSet(QStringLiteral("sem-copia"))) Define_Copia_Seguranca(false);
    if (const QString problem = IniFile(iniFilePath()).problem(); !problem.isEmpty()) {
        env.err << "Erro: " << problem << Qt::endl;
        return cli::Failed;
    }
    env.dbFolder = global.isSet(QStringLiteral("db"))
                       ? global.value(QStringLiteral("db"))
                       : IniFile(iniFilePath()).read(QStringLiteral("IB"), QStringLiteral("BANCO"));
    bool helped = false;
    if (const int rc = cli::parseCommand(*command, rest, env, &helped); rc != cli::Done || helped) return rc;
    env.dialogs.setEcho([&env](const ScriptedDialogs::Entry &e) {
        QString text = e.text;
        text.replace(QLatin1Char('\r'), QString());
        env.err << kindName(e.kind) << ": " << text;
        if (e.isQuestion) env.err << " -> " << (e.answer ? "Sim" : "Não");
        env.err << Qt::endl;
        if (Sinal_Recebido() && !e.isQuestion) ++env.mensagensAposSinal;
    });
    // The roles' table checked against what the command really does (the test suite sets these):
    // PQXZEL_RASTRO_SQL names a file that gets every statement prepared after the menu item it
    // ran under; with PQXZEL_VERIFICA_PAPEIS a statement that needs more than the item's role
    // stops the command with exit status 3.
    QFile rastro(qEnvironmentVariable("PQXZEL_RASTRO_SQL"));
    if (!rastro.fileName().isEmpty() && !rastro.open(QIODevice::WriteOnly | QIODevice::Append))
        rastro.setFileName(QString());
    const bool verifica = !qEnvironmentVariableIsEmpty("PQXZEL_VERIFICA_PAPEIS");
    std::optional<QSet<QString>> existentes;
    bool lendoObjetos = false;
    if (rastro.isOpen() || verifica)
        Define_Observador_Sql([&](const QString &sql) {
            if (lendoObjetos) return;
            if (rastro.isOpen()) {
                rastro.write((env.menuItem + QLatin1Char('\t') + sql.simplified() + QLatin1Char('\n')).toUtf8());
                rastro.flush();
            }
            if (!verifica || env.menuItem.isEmpty() || !env.dm) return;
            if (!existentes) {
                lendoObjetos = true;
                try {
                    existentes = objetosExistentes(env.dm->tx());
                } catch (const Falha &) {
                }
                lendoObjetos = false;
                if (!existentes) return;
            }
            const QList<Privilegio> fora = foraDoPapel(env.menuItem, sql, *existentes);
            if (fora.isEmpty()) return;
            QStringList nomes;
            for (const Privilegio &p : fora)
                nomes << p.direito + QLatin1Char(' ') + p.objeto;
            env.err << "Erro: " << env.menuItem << " precisa de " << nomes.join(QStringLiteral(", "))
                    << ", fora do papel " << papelDoItem(env.menuItem) << ": " << sql.simplified() << Qt::endl;
            env.err.flush();
            std::_Exit(3);
        });
    // A database held by a stopped process: the wait is said, and bounded (PQXZEL.ini [IB] ESPERA).
    Define_Espera_Conexao(loadAttachWait());
    Ao_Esperar_Conexao([&env](int waited, int limit) {
        if (waited == 1 || waited % 10 == 0)
            env.err << "Aguardando o banco de dados, em uso por outro processo (" << waited << " s de " << limit
                    << " s)" << Qt::endl;
    });
    int rc;
    try {
        rc = command->run(env);
    } catch (const Cancelado &) {
        // Nothing the command had not committed stays; commands that commit in steps say
        // themselves what was kept.
        env.err << "Operação cancelada" << Qt::endl;
        rc = cli::statusCancelado();
    } catch (const Falha &e) {
        rc = cli::falhou(env, e);
    } catch (const OutputError &e) {
        rc = cli::falhou(env, e);
    } catch (const std::exception &e) {
        env.err << "Erro: " << QString::fromUtf8(e.what()) << Qt::endl;
        rc = cli::Failed;
    }
    if (const int sig = Sinal_Recebido()) {
        if (env.dm) env.dm->rollbackOpenWork();
        // One ending: the command's own when it gave one (a status of 128 and up, or a message
        // after the signal); work that ended whole keeps its 0.
        if (rc == cli::Failed && env.mensagensAposSinal == 0) env.err << "Operação cancelada" << Qt::endl;
        if (rc != cli::Done) rc = Status_Sinal(sig);
    }
    env.out.flush();
    env.err.flush();
    // The engine's shutdown at exit would wait for the attach still stuck in it.
    if (Conexao_Abandonada()) std::_Exit(rc);
    return rc;
}
