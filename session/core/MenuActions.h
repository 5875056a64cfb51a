#pragma once
// What each item of the main menu opens. The program's composition root fills one MenuActions
// with every subsystem's items (each subsystem's windows have one register function) and hands
// it to the main window, which looks the action up when the item is chosen; the gating, the
// details gate (Verifica_Detalhes_CMP) and the roll-back afterwards stay with the main window.
#include "base/Session.h"

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace pqx
{

using MenuAction = std::function<void(AppContext &, QWidget *parent)>;

class MenuActions
{
public:
    void add(const QString &itemName, MenuAction action) { m_actions.insert(itemName, std::move(action)); }
    // Empty when nothing opens the item.
    MenuAction find(const QString &itemName) const { return m_actions.value(itemName); }
    bool has(const QString &itemName) const { return m_actions.contains(itemName); }

    // An item whose window takes the context and its parent and is shown modally.
    template <class Window> void addModal(const QString &itemName)
    {
        add(itemName, [](AppContext &ctx, QWidget *parent) {
            Window w(ctx, parent);
            w.exec();
        });
    }

private:
    QHash<QString, MenuAction> m_actions;
};

} // namespace pqx
