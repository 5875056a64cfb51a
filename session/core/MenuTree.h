#pragma once
// The main menu as data: the window builds its menus from it, the command line lists what a
// user may use, and the grant check of every operation asks the same rule.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace pqx
{

struct Session;

struct MenuItem {
    QString name;    // object name of the item (CON, CONUSU, Sair1...)
    QString caption; // as written, with its "&" accelerator where it has one
    // The caption with one letter marked by "&" (Alt+letter), unique among the items of its menu.
    QString shown;
    QString hint;
    QString parent; // empty on the menu bar
    // The ACESSO codes that name the item: modulo alone for a whole menu, modulo+rotina(+funcao)
    // for an item. Items no catalogue row names carry their whole name in modulo, so only
    // "TUDO" (or a row spelling the same name) reaches them.
    QString modulo, rotina, funcao;
    bool alwaysOn = false;         // enabled and visible from the start, never gated
    bool visibleUngranted = false; // shown (disabled) before any grant
    bool inCatalogue = false;      // an APLICAC row names it
    bool needsDetails = false;     // Verifica_Detalhes_CMP must pass before its window opens
    bool rollbackAfter = false;    // roll back the shared transaction when its window closes
    bool isMenu = false;           // has items below it
};

// Every item in menu order (a parent before its children).
const QList<MenuItem> &menuTree();
const MenuItem *findMenuItem(const QString &name);
QStringList menuChildren(const QString &parent); // direct children in order

// (modulo, rotina, funcao) -> granted; Permissions::grants in the program, a fake in tests.
using GrantFn = std::function<bool(const QString &, const QString &, const QString &)>;

// Whether the item itself is switched on: always-on, or granted; UTLCOPIA only with the
// competence "201212".
bool menuItemEnabled(const GrantFn &grants, const Session &session, const QString &itemName);
// Whether the user can reach and use the item: it and every menu above it are switched on.
// Unknown names are refused.
bool menuItemAllowed(const GrantFn &grants, const Session &session, const QString &itemName);
// The names of the items the user may use, in menu order.
QStringList allowedMenuItems(const GrantFn &grants, const Session &session);

} // namespace pqx
