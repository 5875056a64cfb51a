// The menu items of the local values and of the values file.
#include "session/core/MenuActions.h"
#include "values/gui/TF_cad_val.h"
#include "values/gui/TFrmValoresArquivo.h"

namespace
{
void openValores(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TF_cad_val w(ctx, parent);
    w.FormShow();
    w.exec();
}

void openExportar(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TFrmExportarValores w(ctx, parent);
    w.exec();
}

void openImportar(pqx::AppContext &ctx, QWidget *parent)
{
    pqx::TFrmImportarValores w(ctx, parent);
    w.exec();
}
} // namespace

PQXZEL_MENU_ACTION("UTLVAL", openValores);
PQXZEL_MENU_ACTION("UTLVTP", openExportar);
PQXZEL_MENU_ACTION("UTLITP", openImportar);
