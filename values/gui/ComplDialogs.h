#pragma once
// The look-ups of the complement window (municipalities of the unit, elective procedures of the
// competence) and the percentage dialog for one municipality.
#include "app/core/Session.h"
#include "values/gui/TF_CAD_COMPL.h"

#include <optional>

class QWidget;

namespace pqx
{

// The chosen municipality code (six digits), or "".
QString TFrmLocalizaMunicipio(AppContext &ctx, const QString &uf, QWidget *parent);
// The chosen procedure code with check digit (ten digits), or "".
QString TFrmLocalizaProcedimento(AppContext &ctx, const QString &cmp, QWidget *parent);
// Municipality, six percentages and the list choice; nullopt when cancelled.
std::optional<PedidoPercentual> TFInf_Perc_Valor_Federal(AppContext &ctx, QWidget *parent);

} // namespace pqx
