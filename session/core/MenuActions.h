#pragma once
// Each module connects its window to its main-menu item from its own file:
//
//     static void openUsers(pqx::AppContext &ctx, QWidget *parent) { ... }
//     PQXZEL_MENU_ACTION("CONUSU", openUsers);
//
// The main window looks the action up when the item is chosen; the gating, the details gate
// (Verifica_Detalhes_CMP) and the roll-back afterwards stay with the main window.
#include "base/Session.h"

#include <QString>
#include <functional>

class QWidget;

namespace pqx
{

using MenuAction = std::function<void(AppContext &, QWidget *parent)>;

void registerMenuAction(const QString &itemName, MenuAction action);
// Empty when nothing is registered for the item.
MenuAction menuAction(const QString &itemName);
bool hasMenuAction(const QString &itemName);

// The procedure details window that the procedure browse of the help menu opens for each code
// chosen (competence AAAAMM, code without check digit); set by the module that owns the window.
using ProcedureDetailsViewer =
    std::function<void(AppContext &, QWidget *parent, const QString &competencia, const QString &codigo)>;
ProcedureDetailsViewer &procedureDetailsViewer();

struct MenuActionRegistrar {
    MenuActionRegistrar(const char *itemName, MenuAction action)
    {
        registerMenuAction(QString::fromUtf8(itemName), std::move(action));
    }
};

} // namespace pqx

#define PQXZEL_MENU_ACTION_CAT2(a, b) a##b
#define PQXZEL_MENU_ACTION_CAT(a, b) PQXZEL_MENU_ACTION_CAT2(a, b)
#define PQXZEL_MENU_ACTION(name, fn)                                                                                   \
    static ::pqx::MenuActionRegistrar PQXZEL_MENU_ACTION_CAT(pqxzelMenuAction, __LINE__)(name, fn)
