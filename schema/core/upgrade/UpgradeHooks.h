#pragma once
// What the upgrade calls above the schema layer: the windows it opens and the program-wide services
// it refreshes and checks. Each caller of the upgrade (the program, the command line, a test) fills
// its own; nothing is filled behind its back.
#include "base/Session.h"
#include "ui/core/Aviso.h"

#include <functional>
#include <memory>

namespace pqx
{

struct UpgradeHooks {
    // Backup and restore window, modal; the user may back up or just close it.
    std::function<void(AppContext &)> offerBackup;
    // Status bar after the upgrade changed the table version or the competence.
    std::function<void(AppContext &)> refreshStatus;
    // The move to the unified procedure table: rollover to 200801, national-tables import,
    // conversion of the stored programming. Left empty while a build has no such window.
    std::function<void(AppContext &)> openRollover;
    std::function<void(AppContext &)> importNationalTables;
    std::function<void(AppContext &)> convertToUnifiedTable;

    // Program-wide values the upgrade refreshes and checks (see upgradeServices()).
    std::function<void(AppContext &)> refreshSessionValues; // Muda_Label_CMP of the session values
    // Verifica_Detalhes_CMP: its reminder when the details are missing.
    std::function<QList<Aviso>(AppContext &)> verifyDetails;
    // Ajusta_Tipo_Financ_No_S_IPU: false when it failed; its messages go to avisos.
    std::function<bool(AppContext &, QList<Aviso> &avisos)> adjustFinancingType;
    // The safety copy of the database before a chain with steps to run; throws Falha to stop it.
    // While what it returns is held, the steps (a kit import) make no copies of their own.
    std::function<std::shared_ptr<void>(AppContext &)> safetyCopy;

    // Tests only: after each step that went through (with the marker it wrote), and before an
    // upgraded copy takes the database's place; where a test stops the process.
    std::function<void(AppContext &, const QString &marker)> afterStep;
    std::function<void(AppContext &)> beforePutInPlace;
};

} // namespace pqx
