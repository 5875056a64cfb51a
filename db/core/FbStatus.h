#pragma once
// Internal: Firebird status handling shared by the db layer.
#include "db/core/DbError.h"
#include <firebird/Interface.h>

namespace pqx::fb
{

Firebird::IMaster *master();
// Turns a Firebird exception into DbError, or LockConflictError for lock/update conflicts, with the
// Portuguese sentence for its cause. arquivo: the file the call works on (a backup), for the
// causes whose status names none.
[[noreturn]] void rethrow(const Firebird::FbException &e, const QString &arquivo = {});

template <typename F>
auto call(F &&f, const QString &arquivo = {}) -> decltype(f(std::declval<Firebird::ThrowStatusWrapper &>()))
{
    Firebird::ThrowStatusWrapper st(master()->getStatus());
    try {
        if constexpr (std::is_void_v<decltype(f(st))>) {
            f(st);
            st.dispose();
        } else {
            auto r = f(st);
            st.dispose();
            return r;
        }
    } catch (const Firebird::FbException &e) {
        st.dispose();
        rethrow(e, arquivo);
    }
}

} // namespace pqx::fb
