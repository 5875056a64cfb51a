/*
 * Adds the programming entries to the main menu under their codes: two modal forms, and a history
 * dialog opened on the session's current competence.
 */
#include "programming/gui/ProgrammingMenu.h"
#include "programming/gui/TF_CAD_FCO.h"
#include "programming/gui/TF_CONS_UPS.h"
#include "programming/gui/TF_Historico.h"

namespace pqx
{

void registerProgrammingMenu(MenuActions &menus)
{
    menus.addModal<TF_CAD_FCO>(QStringLiteral("ORCCAD"));
    menus.addModal<TF_CONS_UPS>(QStringLiteral("HLPCONUPS"));
    // Built here rather than through addModal so that the current competence can be passed in;
    // exec blocks until the dialog closes.
    menus.add(QStringLiteral("UTLHIS"), [](AppContext &ctx, QWidget *parent) {
        TF_Historico w(ctx, ctx.session.Competencia_Atual, {}, parent);
        w.exec();
    });
}

} // namespace pqx
