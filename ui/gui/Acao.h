#pragma once
// A window's action: its handler calls the logic and shows what the logic throws, the standard
// way, before the exception can leave the slot. Qt's own frames between a signal and the
// application's notify carry no unwind tables on Debian, so an exception that crossed them would
// leak Qt's objects and leave its state undefined.
#include "ui/core/Dialogs.h"

#include <QObject>
#include <functional>
#include <type_traits>

namespace pqx
{

// Runs acao; a Falha (Recusa, DbError) is shown as tipoDaFalha says, an amount that does not fit
// and any other error as an error, a cancel says nothing. False when it threw.
bool Executa_Acao(Dialogs &dialogs, const std::function<void()> &acao) noexcept;

// connect() for an action without arguments: a member function of receiver, or a callable.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection Conecta_Acao(Sender *sender, Signal signal, Receiver *receiver, Dialogs &dialogs, Slot slot)
{
    return QObject::connect(sender, signal, receiver, [receiver, &dialogs, slot] {
        Executa_Acao(dialogs, [&] {
            if constexpr (std::is_member_function_pointer_v<Slot>)
                (receiver->*slot)();
            else
                slot();
        });
    });
}

} // namespace pqx
