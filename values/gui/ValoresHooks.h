#pragma once
// Windows the values window opens that other modules own or may replace: the federal complement
// of other municipalities, the percentage dialog and the competence dialog of the copy. Tests set
// them to answer without a modal window.
#include "base/Session.h"
#include "values/core/FederalRules.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace pqx
{

// Opens the federal complement window for the competence; empty until its module registers it.
using JanelaComplementoFederal = std::function<void(AppContext &, QWidget *parent, const QString &competencia)>;
JanelaComplementoFederal &janelaComplementoFederal();

// Six percentages and whether to use the procedure list; nullopt when cancelled.
using DialogoPercentuais = std::function<std::optional<PercentuaisFederais>(AppContext &, QWidget *parent)>;
DialogoPercentuais &dialogoPercentuais();

// The source competence of the copy (AAAAMM) among the competences listed; empty when cancelled.
using DialogoCompetenciaCopia = std::function<QString(QWidget *parent, const QStringList &competencias)>;
DialogoCompetenciaCopia &dialogoCompetenciaCopia();

// The folder holding S_VPA.DBF; empty when the user gave up.
using DialogoPastaVpa = std::function<QString(QWidget *parent)>;
DialogoPastaVpa &dialogoPastaVpa();

} // namespace pqx
