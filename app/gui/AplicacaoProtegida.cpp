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
    // The last resort only: windows catch in their own handlers (Executa_Acao). An exception that
    // came this far crossed Qt's frames, which have no unwind tables, and Qt's state is no longer
    // sound: it is recorded and the user is told to restart.
    QString causa;
    try {
        return app->QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        causa = e.message();
    } catch (const std::exception &e) {
        causa = QString::fromLocal8Bit(e.what());
    } catch (...) {
        causa = QStringLiteral("erro desconhecido");
    }
    std::fprintf(stderr, "pqxzel: erro não tratado (%s): %s\n", receiver ? receiver->metaObject()->className() : "-",
                 causa.toLocal8Bit().constData());
    mostra(dialogs, QStringLiteral("Erro inesperado: %1\n\nO programa pode ter ficado num estado incerto. Feche-o e "
                                   "abra-o de novo antes de continuar.")
                        .arg(causa));
    return false;
}

bool AplicacaoProtegida::notify(QObject *receiver, QEvent *event)
{
    return Entrega_Com_Rede(this, m_dialogs, receiver, event);
}

} // namespace pqx
