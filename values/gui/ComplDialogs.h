#pragma once
// The look-ups of the complement window: municipalities of the unit, elective procedures of the
// competence.
#include "base/Session.h"

class QWidget;

namespace pqx
{

// The chosen municipality code (six digits), or "".
QString TFrmLocalizaMunicipio(AppContext &ctx, const QString &uf, QWidget *parent);
// The chosen procedure code with check digit (ten digits), or "".
QString TFrmLocalizaProcedimento(AppContext &ctx, const QString &cmp, QWidget *parent);

} // namespace pqx
