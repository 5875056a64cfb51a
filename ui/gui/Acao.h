#pragma once
// A window's action: its handler calls the logic and shows what the logic throws, the standard
// way, before the exception can leave the slot. Qt's own frames between a signal and the
// application's notify carry no unwind tables on Debian, so an exception that crossed them would
// leak Qt's objects and leave its state undefined.
#include "ui/core/Dialogs.h"

#include <QObject>
#include <functional>
#include <tuple>
#include <utility>
#include <type_traits>

namespace pqx
{

// Runs acao; a Falha (Recusa, DbError) is shown as tipoDaFalha says, an amount that does not fit
// and any other error as an error, a cancel says nothing. False when it threw.
bool Executa_Acao(Dialogs &dialogs, const std::function<void()> &acao) noexcept;

namespace detalhe
{
// Calls slot with the first arguments of the signal it takes, as connect() itself would.
template <typename Slot, typename Receiver, typename Args, std::size_t... I>
void chamaPrefixo(Slot &slot, Receiver *receiver, Args &args, std::index_sequence<I...>)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        (receiver->*slot)(std::get<I>(args)...);
    else
        slot(std::get<I>(args)...);
}

template <typename Slot, typename Receiver, typename Args, std::size_t N> constexpr bool aceita()
{
    return []<std::size_t... I>(std::index_sequence<I...>)
    {
        if constexpr (std::is_member_function_pointer_v<Slot>)
            return std::is_invocable_v<Slot, Receiver *, std::tuple_element_t<I, Args>...>;
        else
            return std::is_invocable_v<Slot &, std::tuple_element_t<I, Args>...>;
    }
    (std::make_index_sequence<N>{});
}

template <std::size_t N, typename Slot, typename Receiver, typename Args>
void chama(Slot &slot, Receiver *receiver, Args &args)
{
    if constexpr (aceita<Slot, Receiver, Args, N>())
        chamaPrefixo(slot, receiver, args, std::make_index_sequence<N>{});
    else {
        static_assert(N > 0, "the action takes none of the signal's arguments");
        if constexpr (N > 0) chama<N - 1>(slot, receiver, args);
    }
}
} // namespace detalhe

// connect() for an action: a member function of receiver, or a callable, taking the signal's
// arguments or the first of them (none included).
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection Conecta_Acao(Sender *sender, Signal signal, Receiver *receiver, Dialogs &dialogs, Slot slot)
{
    return QObject::connect(sender, signal, receiver, [receiver, &dialogs, slot](const auto &...args) {
        Executa_Acao(dialogs, [&] {
            auto valores = std::forward_as_tuple(args...);
            detalhe::chama<sizeof...(args)>(slot, receiver, valores);
        });
    });
}

} // namespace pqx
