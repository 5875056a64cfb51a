/*
 * Binds the shell's own main-menu item names to actions: the modal database-folder dialog, the
 * about box, closing the main window and browses of national tables. programMenu gathers every
 * subsystem's registrations into one MenuActions and adds the shell's items last.
 */
#include "app/gui/AppMenu.h"
#include "base/Competencia.h"
#include "access/gui/AccessMenu.h"
#include "app/gui/TDir_param.h"
#include "app/gui/TF_CeAbout.h"
#include "exchange/gui/ExchangeMenu.h"
#include "imports/gui/ImportsMenu.h"
#include "maintenance/gui/MaintenanceMenu.h"
#include "programming/gui/ProgrammingMenu.h"
#include "programming/gui/TFCons_Proced.h"
#include "reports/gui/ReportsMenu.h"
#include "session/gui/TF_Consulta.h"
#include "values/gui/ValuesMenu.h"

namespace pqx
{
namespace
{

void bancoDeDados(AppContext &ctx, QWidget *parent)
{
    TDir_param dlg(ctx, parent);
    dlg.exec();
}

void sobre(AppContext &ctx, QWidget *parent)
{
    TF_CeAbout box(ctx.session, parent);
    box.exec();
}

void sair(AppContext &, QWidget *parent)
{
    // Closes the top-level window that holds parent; with no parent nothing happens.
    if (parent) parent->window()->close();
}

// The national-table browses of the help menu only show the table; the value chosen is not used.
MenuAction consulta(const char *key)
{
    // The key is converted once, and every call of the action reuses the captured string.
    const QString k = QString::fromLatin1(key);
    return [k](AppContext &ctx, QWidget *parent) { Consulta_Tabela(ctx, k, parent); };
}

// The procedure browse opens the consultation of each code chosen.
void procedimentos(AppContext &ctx, QWidget *parent)
{
    // The browse reopens after each consultation until it is left with no choice.
    for (;;) {
        const QString value = Consulta_Tabela(ctx, QStringLiteral("PA"), parent);
        if (value.isEmpty()) return;
        // Seven-character codes before the unified table of 200801, nine from then on.
        const int len = Competencia::de(ctx.session.Competencia_Atual) < Calendario::inicioTabelaUnificada ? 7 : 9;
        // The consultation gets the year and month joined into one string.
        TFCons_Proced w(ctx, ctx.session.Ano_Atual + ctx.session.Mes_Atual, value.left(len), parent);
        w.exec();
    }
}

} // namespace

void registerAppMenu(MenuActions &menus)
{
    menus.add(QStringLiteral("TIPODEPRESTADOR1"), consulta("TPPRS"));
    menus.add(QStringLiteral("ATIVIDADEAMBULATORIAL1"), consulta("EMA"));
    menus.add(QStringLiteral("NIVELHIERARQUICO1"), consulta("NH"));
    menus.add(QStringLiteral("MUNICIPIOS2"), consulta("CADMUN"));
    menus.add(QStringLiteral("COMPLEXIDADE1"), consulta("CPX"));
    menus.add(QStringLiteral("TIPODEFINANCIAMENTO1"), consulta("CTF"));
    menus.add(QStringLiteral("PROCEDIMENTO1"), procedimentos);
    menus.add(QStringLiteral("UTLBCO"), bancoDeDados);
    menus.add(QStringLiteral("SobreoSistema1"), sobre);
    menus.add(QStringLiteral("Sair1"), sair);
}

MenuActions programMenu()
{
    MenuActions menus;
    // Each subsystem registers first and the shell's own items come last.
    registerAccessMenu(menus);
    registerProgrammingMenu(menus);
    registerImportsMenu(menus);
    registerValuesMenu(menus);
    registerMaintenanceMenu(menus);
    registerExchangeMenu(menus);
    registerReportsMenu(menus);
    registerAppMenu(menus);
    return menus;
}

} // namespace pqx
