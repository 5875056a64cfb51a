#include "app/gui/AplicacaoProtegida.h"
#include "db/core/DbError.h"
#include "db/core/StopSignals.h"
#include "ui/core/Dialogs.h"

#include <cstdio>

namespace pqx
{

namespace
{
void mostra(Dialogs *dialogs, const QString &text)
{
    if (dialogs && !Sinal_Recebido()) // no box may hold up a stop by signal
        dialogs->error(text);
    else
        std::fprintf(stderr, "pqxzel: %s\n", text.toLocal8Bit().constData());
}
} // namespace

bool Entrega_Com_Rede(QApplication *app, Dialogs *dialogs, QObject *receiver, QEvent *event)
{
    try {
        return app->QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        mostra(dialogs, e.message());
    } catch (const std::exception &e) {
        mostra(dialogs, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool AplicacaoProtegida::notify(QObject *receiver, QEvent *event)
{
    return Entrega_Com_Rede(this, m_dialogs, receiver, event);
}

} // namespace pqx
