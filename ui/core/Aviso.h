#pragma once
// A message that logic hands back to its caller instead of showing it: a window shows each as a
// box of its kind, in order; the command line prints the ones that are not its own ending.
#include "ui/core/Dialogs.h"

#include <QList>
#include <QString>

namespace pqx
{

struct Aviso {
    MsgKind tipo = MsgKind::Information;
    QString texto;
    QString titulo; // empty: the application's title
    bool operator==(const Aviso &) const = default;
};

inline void mostra(Dialogs &dialogs, const QList<Aviso> &avisos)
{
    for (const Aviso &a : avisos)
        dialogs.message(a.tipo, a.texto, a.titulo);
}

} // namespace pqx
