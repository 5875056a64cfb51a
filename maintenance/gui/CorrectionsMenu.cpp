// Main-menu items of the programming corrections and of the comparison of procedure tables.
#include "session/core/MenuActions.h"
#include "maintenance/gui/TF_COMP_S_PA.h"
#include "maintenance/gui/TF_Correcoes.h"
#include "maintenance/gui/TF_Exclui_Estab_sem_PQX.h"

namespace pqx
{
namespace
{

template <typename W> void abre(AppContext &ctx, QWidget *parent)
{
    W w(ctx, parent);
    w.exec();
}

} // namespace

PQXZEL_MENU_ACTION("UTLEXC", abre<TF_Exclui_Estab_sem_PQX>);
PQXZEL_MENU_ACTION("UTLCOR", abre<TF_CORRIGE_TPFIN_NO_IPU>);
PQXZEL_MENU_ACTION("UTLEPR", abre<TFExclui_proced_inexistentes>);
PQXZEL_MENU_ACTION("UTLNVL", abre<TF_CORRIGE_NVZERO_NO_IPU>);
PQXZEL_MENU_ACTION("COMPARATIVOENTRETABELADEPROCEDIMENTODESTACOMPETENCIAEDACOMPETENCIAANTERIOR1", abre<TF_COMP_S_PA>);

} // namespace pqx
