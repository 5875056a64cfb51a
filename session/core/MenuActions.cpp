/*
 * Keeps one process-wide registry of menu actions by item name, and one shared procedure details
 * viewer; both are made on first use.
 */
#include "session/core/MenuActions.h"

#include <QHash>

namespace pqx
{
namespace
{
QHash<QString, MenuAction> &registry()
{
    static QHash<QString, MenuAction> r;
    return r;
}
} // namespace

// A second registration under the same name replaces the first.
void registerMenuAction(const QString &itemName, MenuAction action) { registry().insert(itemName, std::move(action)); }

MenuAction menuAction(const QString &itemName) { return registry().value(itemName); }

bool hasMenuAction(const QString &itemName) { return registry().contains(itemName); }

ProcedureDetailsViewer &procedureDetailsViewer()
{
    static ProcedureDetailsViewer viewer;
    return viewer;
}

} // namespace pqx
