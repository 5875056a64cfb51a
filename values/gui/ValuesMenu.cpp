#include "values/gui/ValuesMenu.h"
#include "values/gui/TF_Cad_Gestor.h"
#include "values/gui/TF_Cad_Limite_Financ.h"
#include "values/gui/TF_cad_val.h"
#include "values/gui/TFrmCopiarVlrFederalPassado.h"
#include "values/gui/TFrmValoresArquivo.h"

namespace pqx
{

void registerValuesMenu(MenuActions &menus)
{
    menus.addModal<TF_Cad_Gestor>(QStringLiteral("CONGES"));
    menus.addModal<TF_Cad_Limite_Financ>(QStringLiteral("CONFIN"));
    menus.add(QStringLiteral("UTLVAL"), [](AppContext &ctx, QWidget *parent) {
        TF_cad_val w(ctx, parent);
        w.FormShow();
        w.exec();
    });
    menus.addModal<TFrmExportarValores>(QStringLiteral("UTLVTP"));
    menus.addModal<TFrmImportarValores>(QStringLiteral("UTLITP"));
    menus.addModal<TFrmCopiarVlrFederalPassado>(QStringLiteral("UTLCOPIA"));
}

} // namespace pqx
