// pqxzel-cli [--db FOLDER] [--user NAME --password PASS] [--yes|--no] COMMAND [ARGS...]
#include "base/IniFile.h"
#include "cli/Cli.h"
#include "db/core/DataModule.h"
#include "db/core/EmbeddedEngine.h"
#include "db/core/StopSignals.h"
#include "ui/core/Progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

using namespace pqx;

static void usage(QTextStream &err)
{
    err << "uso: pqxzel-cli [--db PASTA] [--user NOME --password SENHA] [--yes|--no] COMANDO [ARGUMENTOS]" << Qt::endl;
    err << "comandos:" << Qt::endl;
    for (const cli::Command &c : cli::commands()) err << "  " << c.name << (c.usage.isEmpty() ? "" : " ") << c.usage << Qt::endl;
}

// Qt's notes about the desktop session a command line never has (the offscreen painter asks for
// a runtime folder and makes one) are no message for its user.
static QtMessageHandler g_qtHandler = nullptr;
static void filtraMensagensQt(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (g_qtHandler)
        g_qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int main(int argc, char **argv)
{
    // Before any thread starts: a signal stops the long loops at the next record, and nothing is
    // committed after it.
    Instala_Parada_Por_Sinal(true);
    Ao_Receber_Sinal([](int) { cancelRequested() = true; });
    Prepara_Motor_Embutido();
    g_qtHandler = qInstallMessageHandler(filtraMensagensQt);
    // Commands that paint (PDF) need a QGuiApplication; without a display it renders offscreen.
    bool needsGui = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--db") || a == QLatin1String("--user") || a == QLatin1String("--password")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--"))) continue;
        for (const cli::Command &c : cli::commands())
            if (c.name == a) needsGui = c.needsGui;
        break;
    }
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> appHolder(needsGui ? new QGuiApplication(argc, argv)
                                                         : new QCoreApplication(argc, argv));
    QCoreApplication &app = *appHolder;
    QCoreApplication::setApplicationName(QStringLiteral("PQX-ZEL"));
    cli::Env env;
    QStringList args = app.arguments().mid(1);
    env.user = qEnvironmentVariable("PQXZEL_USER");
    env.password = qEnvironmentVariable("PQXZEL_PASSWORD");
    QString command;
    bool dbGiven = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--db") && !args.isEmpty()) { env.dbFolder = args.takeFirst(); dbGiven = true; }
        else if (a == QLatin1String("--user") && !args.isEmpty()) env.user = args.takeFirst();
        else if (a == QLatin1String("--password") && !args.isEmpty()) env.password = args.takeFirst();
        else if (a == QLatin1String("--yes")) env.dialogs.setDefaultAnswer(true);
        else if (a == QLatin1String("--no")) env.dialogs.setDefaultAnswer(false);
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) { usage(env.out); return 0; }
        else if (a == QLatin1String("--version")) { env.out << "pqxzel-cli " << env.session.Versao_Sistema << Qt::endl; return 0; }
        else { command = a; break; }
    }
    env.args = args;
    if (!dbGiven) env.dbFolder = IniFile(iniFilePath()).read(QStringLiteral("IB"), QStringLiteral("BANCO"));
    env.dialogs.setEcho([&env](const ScriptedDialogs::Entry &e) {
        QString text = e.text;
        text.replace(QLatin1Char('\r'), QString());
        env.err << kindName(e.kind) << ": " << text;
        if (e.isQuestion) env.err << " -> " << (e.answer ? "Sim" : "Não");
        env.err << Qt::endl;
        if (Sinal_Recebido() && !e.isQuestion) ++env.mensagensAposSinal;
    });
    if (command.isEmpty()) { usage(env.err); return 2; }
    for (const cli::Command &c : cli::commands()) {
        if (c.name == command) {
            int rc;
            try {
                rc = c.run(env);
            } catch (const Cancelado &) {
                // Nothing the command had not committed stays; commands that commit in steps say
                // themselves what was kept.
                env.err << "Operação cancelada" << Qt::endl;
                rc = cli::statusCancelado();
            } catch (const Falha &e) {
                env.dialogs.falha(e);
                rc = 1;
            } catch (const std::exception &e) {
                env.err << "Erro: " << QString::fromUtf8(e.what()) << Qt::endl;
                rc = 1;
            }
            if (const int sig = Sinal_Recebido()) {
                if (env.dm) env.dm->rollbackOpenWork();
                // One ending: the command's own when it gave one (a status of 128 and up, or a
                // message after the signal); work that ended whole keeps its 0.
                if (rc == 1 && env.mensagensAposSinal == 0) env.err << "Operação cancelada" << Qt::endl;
                if (rc != 0) rc = Status_Sinal(sig);
            }
            env.out.flush();
            env.err.flush();
            return rc;
        }
    }
    env.err << "Erro: comando desconhecido: " << command << Qt::endl;
    usage(env.err);
    return 2;
}
