/*
 * Wraps the shared look-ups so the complement window gets a single code string. It joins the first
 * two fields of the chosen entry, or returns an empty string when nothing is chosen.
 */
#include "values/gui/ComplDialogs.h"
#include "programming/gui/TFrmLocalizaPadrao.h"

namespace pqx
{

QString TFrmLocalizaMunicipio(AppContext &ctx, const QString &uf, QWidget *parent)
{
    const std::optional<QStringList> e = Localiza_Municipio(ctx, uf, parent);
    return e ? e->value(0) + e->value(1) : QString();
}

QString TFrmLocalizaProcedimento(AppContext &ctx, const QString &cmp, QWidget *parent)
{
    const std::optional<QStringList> e = Localiza_Procedimento(ctx, parent, cmp);
    return e ? e->value(0) + e->value(1) : QString();
}

} // namespace pqx
