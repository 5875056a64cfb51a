/*
 * Fills the UpgradeHooks that the upgrade calls with lambdas over the program's session,
 * safety-copy, details and financing-type services.
 */
#include "maintenance/core/UpgradeServices.h"
#include "programming/core/RecalculaProgramacao.h"
#include "session/core/StatusValues.h"
#include "session/core/CopiaSeguranca.h"
#include "ui/core/Progress.h"

namespace pqx
{

UpgradeHooks upgradeServices()
{
    UpgradeHooks hooks;
    hooks.refreshSessionValues = [](AppContext &ctx) { Muda_Label_CMP(ctx); };
    // A safety copy is taken first, then automatic copies are switched off. The returned pointer
    // holds no object; its deleter restores the previous setting once the last owner releases it.
    hooks.safetyCopy = [](AppContext &ctx) -> std::shared_ptr<void> {
        NullProgress semGauge;
        Faz_Copia_Seguranca(ctx, OperacaoCopia::Atualizacao, semGauge);
        const bool antes = Copia_Seguranca_Ligada();
        Define_Copia_Seguranca(false);
        return std::shared_ptr<void>(nullptr, [antes](void *) { Define_Copia_Seguranca(antes); });
    };
    hooks.verifyDetails = [](AppContext &ctx) {
        const DetalhesCmp d = Verifica_Detalhes_CMP(ctx);
        return d.aviso ? QList<Aviso>{*d.aviso} : QList<Aviso>{};
    };
    hooks.adjustFinancingType = [](AppContext &ctx, QList<Aviso> &avisos) {
        ResultadoPasso r = Ajusta_Tipo_Financ_No_S_IPU(ctx);
        avisos += r.avisos;
        // The warnings are added whether or not the step succeeded; the step's bool conversion
        // decides the result.
        return bool(r);
    };
    return hooks;
}

} // namespace pqx
