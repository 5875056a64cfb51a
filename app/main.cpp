// pqxzel: the desktop program.
#include "base/Formats.h"
#include "app/gui/AplicacaoProtegida.h"
#include "app/gui/SignalClose.h"
#include "app/gui/TF_GAMENU.h"
#include "db/core/Attachments.h"
#include "db/core/DataModule.h"
#include "db/core/StopSignals.h"
#include "app/gui/AppMenu.h"
#include "maintenance/core/UpgradeServices.h"
#include "maintenance/gui/MaintenanceMenu.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "ui/gui/Larguras.h"
#include "session/core/Settings.h"
#include "ui/gui/QtDialogs.h"
#include "ui/gui/Traducao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>
#include <cstdio>

using namespace pqx;

int main(int argc, char **argv)
{
    // Without any display Qt would abort with a long plugin message; say what to do instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("pqxzel: nenhuma tela gráfica disponível (DISPLAY não definido); execute com 'xvfb-run -a pqxzel' "
                   "ou defina QT_QPA_PLATFORM=offscreen\n",
                   stderr);
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    Instala_Parada_Por_Sinal(false); // before any thread starts
    Idioma_Do_Programa();
    AplicacaoProtegida app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PQX-ZEL"));
    QApplication::setApplicationDisplayName(QStringLiteral("PQX-ZEL"));
    // The desktop entry and the icon theme of an installed program (the build tree has neither).
    QGuiApplication::setDesktopFileName(QStringLiteral("pqxzel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pqxzel")));
    // "--startup-timing": open the database and fill the status bar, print the time and stop
    // before the login.
    const bool timing = app.arguments().contains(QStringLiteral("--startup-timing"));
    aplicaFormatos();
    Instala_Traducao_Qt(app);
    app.installEventFilter(new TitulosInteiros(&app));

    Define_Espera_Conexao(loadAttachWait()); // a database held by a stopped process is refused in time
    DataModule dm(loadCredentials());
    QtDialogs dialogs;
    Session session;
    AppContext ctx{dm, dialogs, session};
    // The program's wiring, all of it: what the menu items open and what the upgrade calls.
    const MenuActions menus = programMenu();
    UpgradeHooks upgrade = upgradeServices();
    registerUpgradeWindows(upgrade);
    TF_GAMENU window(ctx, menus, upgrade);
    dialogs.setParent(&window);
    app.setDialogs(&dialogs);
    Instala_Fechamento_Por_Sinal(&window);
    window.setStopBeforeLogin(timing);
    // Without a window manager "maximised" means nothing; fill the screen all the same.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    QTimer::singleShot(0, &window, &TF_GAMENU::FormActivate);
    const int rc = app.exec();
    if (timing) {
        QTextStream(stdout) << "startup_ms: " << clock.elapsed() << " Competencia_Atual: " << session.Competencia_Atual
                            << " Estado_Sistema: " << session.Estado_Sistema << Qt::endl;
    }
    const int status = Sinal_Recebido() ? Status_Sinal(Sinal_Recebido()) : window.ended() ? window.exitCode() : rc;
    // The engine's shutdown at exit would wait for an attach still stuck in it.
    if (Conexao_Abandonada()) std::_Exit(status);
    return status;
}
