#include "schema/core/upgrade/Upgrade.h"
#include "base/IniFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "schema/core/updates/UpdateLoads.h"
#include "schema/core/upgrade/UpgradeSteps.h"
#include "ui/core/Dialogs.h"

namespace pqx
{

UpgradeHooks &upgradeHooks()
{
    static UpgradeHooks hooks;
    return hooks;
}

namespace
{
bool isBeta(const QString &marker) { return marker == QLatin1String("1") || marker == QLatin1String("TABUNIF"); }
} // namespace

bool Atualiza_Banco(AppContext &ctx) { return Atualiza_Banco(ctx, upgradeHooks()); }

bool Atualiza_Banco(AppContext &ctx, const UpgradeHooks &given)
{
    // Services the caller left empty come from the ones the program installed at start.
    UpgradeHooks hooks = given;
    const UpgradeHooks &installed = upgradeHooks();
    if (!hooks.refreshSessionValues) hooks.refreshSessionValues = installed.refreshSessionValues;
    if (!hooks.verifyDetails) hooks.verifyDetails = installed.verifyDetails;
    if (!hooks.adjustFinancingType) hooks.adjustFinancingType = installed.adjustFinancingType;
    Transaction &tr = ctx.dm.tx();
    Upgrader up(ctx, hooks);
    try {
        if (!up.start()) return false;
    } catch (const DbError &e) {
        tr.rollbackSilently();
        ctx.dialogs.error(QStringLiteral("Falha ao ler a versão do banco de dados: ") + e.message());
        return false;
    }

    bool result = true;
    if (isBeta(up.marker())) {
        // The next start asks for another database folder.
        IniFile(iniFilePath()).write(QStringLiteral("IB"), QStringLiteral("BANCO"), QString());
        ctx.dialogs.error(QStringLiteral("ATENÇÃO : este é um banco da versão BETA do PQX-ZEL., abra ou crie outro "
                                         "banco! O sistema será encerrado!"));
        result = false;
    }

    const QList<UpgradeStep> &steps = upgradeSteps();
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const UpgradeStep &step = steps.at(k);
        if (!(up.marker() < QString::fromLatin1(step.guard))) continue;
        const StepResult r = up.runStep(step);
        if (r == StepResult::Abort) return false;
        if (r == StepResult::Restart) { // a backup was restored: go on from its own marker
            k = -1;
            continue;
        }
        if (r == StepResult::Failed) {
            // The marker stays at the step before, so the next start retries this one; the later
            // steps must not write their markers past it.
            ctx.dialogs.error(QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados"));
            if (step.stop) return false;
            break;
        }
    }

    // Its reminder is shown; the result does not decide the upgrade.
    if (hooks.verifyDetails) hooks.verifyDetails(ctx);

    if (hooks.adjustFinancingType && !hooks.adjustFinancingType(ctx)) {
        ctx.dialogs.error(QStringLiteral("ATENÇÃO : Problemas para atualizar a tabela de programação. Função: "
                                         "Ajusta_Tipo_Financ_No_S_IPU"));
        result = false;
    }
    return result;
}

} // namespace pqx
