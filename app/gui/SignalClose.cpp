#include "app/gui/SignalClose.h"
#include "db/core/StopSignals.h"
#include "ui/core/Progress.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace pqx
{

namespace
{
QPointer<QWidget> g_main;

// Dialogs first, one per turn of the event loop, so that the code after each exec() runs on a
// connected database as when the user closes it.
void fecha(int sig, int turns)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && turns < 50) {
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->done(QDialog::Rejected);
        else
            modal->close();
        QTimer::singleShot(0, qApp, [sig, turns] { fecha(sig, turns + 1); });
        return;
    }
    if (g_main) g_main->close();
    QCoreApplication::exit(Status_Sinal(sig));
}
} // namespace

void Instala_Fechamento_Por_Sinal(QWidget *mainWindow)
{
    g_main = mainWindow;
    Ao_Receber_Sinal([](int sig) {
        cancelRequested() = true; // a running loop stops at its next record and rolls back
        QMetaObject::invokeMethod(
            qApp, [sig] { fecha(sig, 0); }, Qt::QueuedConnection);
    });
}

} // namespace pqx
