#pragma once
// The small dialogs of the values window.
#include "base/Session.h"
#include "values/core/FederalRules.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace pqx
{

// Six percentages and whether to use the procedure list; nullopt when cancelled.
std::optional<PercentuaisFederais> pedePercentuaisFederais(AppContext &ctx, QWidget *parent);

// The source competence of the copy (AAAAMM) among the competences listed; empty when cancelled.
QString escolheCompetenciaCopia(QWidget *parent, const QStringList &competencias);

} // namespace pqx
