#include "schema/core/upgrade/Upgrade.h"
#include "base/IniFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "schema/core/updates/UpdateLoads.h"
#include "schema/core/upgrade/UpgradeSteps.h"
#include "ui/core/Dialogs.h"

#include <QFile>

namespace pqx
{

UpgradeHooks &upgradeHooks()
{
    static UpgradeHooks hooks;
    return hooks;
}

const QStringList &arquivosAtualizacaoResiduais()
{
    static const QStringList files{
        QStringLiteral("temp0001truvtz_2324_06122024.tmp"),   QStringLiteral("temp0002truvtz_2985_27062025_dts.tmp"),
        QStringLiteral("temp0003gmtz_8516_23102025_dts.tmp"), QStringLiteral("temp0003gmtz_8516_23102025-02_dts.tmp"),
        QStringLiteral("temp0005lfc_anexo_20260601_dts.tmp"),
    };
    return files;
}

namespace
{

bool isBeta(const QString &marker) { return marker == QLatin1String("1") || marker == QLatin1String("TABUNIF"); }

void removeUpdateFile(const QString &name)
{
    const QString path = updateFolder() + QLatin1Char('/') + name;
    if (QFile::exists(path)) QFile::remove(path);
}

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

    for (const UpgradeStep &step : upgradeSteps()) {
        const QString guard = QString::fromLatin1(step.guard);
        if (guard == QLatin1String("3.00.A") && up.marker() >= guard) {
            removeUpdateFile(upd::kComplementoInicial);
            continue;
        }
        if (guard == QLatin1String("3.05.B") && up.marker() >= guard) {
            if (QFile::exists(updateFolder() + QLatin1Char('/') + upd::kComplementoUF)) {
                removeUpdateFile(upd::kComplementoUF);
                removeUpdateFile(upd::kPacoteComplUF + QStringLiteral(".tmp"));
            }
            continue;
        }
        if (!(up.marker() < guard)) continue;
        const StepResult r = up.runStep(step);
        if (r == StepResult::Abort) return false;
        if (r == StepResult::Failed) {
            ctx.dialogs.error(QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados"));
            result = false;
            if (step.stop) return false;
        }
    }

    for (const QString &f : arquivosAtualizacaoResiduais())
        removeUpdateFile(f);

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
