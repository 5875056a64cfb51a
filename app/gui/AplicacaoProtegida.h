#pragma once
// The program's last safety net: an exception that a window's handler let through is shown in
// the error box and the event loop goes on, so one missed catch never ends the program.
#include <QApplication>

namespace pqx
{

class Dialogs;

// Delivers one event through QApplication's own notify, catching what escapes from it.
bool Entrega_Com_Rede(QApplication *app, Dialogs *dialogs, QObject *receiver, QEvent *event);

class AplicacaoProtegida : public QApplication
{
public:
    AplicacaoProtegida(int &argc, char **argv) : QApplication(argc, argv) {}
    void setDialogs(Dialogs *d) { m_dialogs = d; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    Dialogs *m_dialogs = nullptr;
};

} // namespace pqx
