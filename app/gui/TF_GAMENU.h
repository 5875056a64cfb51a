#pragma once
// The main window: menu tree, status bar, the start-up sequence and the close handler.
#include "base/Session.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "session/core/MenuActions.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;

namespace pqx
{

class Permissions;
class PainelMesWidget;

class TF_GAMENU : public QMainWindow
{
    Q_OBJECT
public:
    // menus: what each item opens; upgrade: the services and windows the start-up's upgrade uses
    // (the window adds its own status bar refresh).
    TF_GAMENU(AppContext &ctx, const MenuActions &menus, const UpgradeHooks &upgrade, QWidget *parent = nullptr);
    ~TF_GAMENU() override;

    AppContext &ctx() { return m_ctx; }
    // What the start-up's upgrade calls, the window's status bar refresh included.
    const UpgradeHooks &upgradeHooks() const { return m_upgrade; }

    // Runs once, when the program's loop first runs with the window shown: connection, status
    // bar, login, upgrade, gating. Returns false when the program has to end.
    bool FormActivate();
    // Whether the start-up ended the program, and with which status.
    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }
    // Stop after the status bar, before the login (start-up timing).
    void setStopBeforeLogin(bool stop) { m_stopBeforeLogin = stop; }

    // Status bar and program-wide values from the control record.
    void Muda_Label_CMP();
    // Puts the session's status values into the labels.
    void mostraStatus();
    // Enables the items the user may use.
    void aplicaPermissoes(const Permissions &perms);
    // What a menu item does when chosen.
    void executaItem(const QString &itemName);
    // The details gate of the menu items that need them: false after showing why.
    bool detalhesPresentes();

    QAction *menuItem(const QString &name) const { return m_actions.value(name); }

    // The month's panel in the central area, read again from the database.
    void atualizaPainel();
    PainelMesWidget *painelMes() const { return m_painelMes; }
    // A step of the panel chosen: its menu item, when the user may use it.
    void abrePasso(const QString &itemName);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool trocaSenhaProvisoria();
    void montaMenus();
    void montaStatus();
    void centraPainel();
    void encerra(int code);
    void mostraPainel(const QString &text);

    AppContext &m_ctx;
    MenuActions m_menus;
    UpgradeHooks m_upgrade;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QLabel *> m_labels;
    QLabel *m_panel = nullptr;
    PainelMesWidget *m_painelMes = nullptr;
    bool m_started = false;
    bool m_ended = false;
    bool m_stopBeforeLogin = false;
    int m_exitCode = 0;
    bool m_fecharDepois = false; // a close waiting for the item's windows to go
};

} // namespace pqx
