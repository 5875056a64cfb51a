#pragma once
// The browse dialogs "Localiza Procedimento" and "Localiza Municipio" without widgets: the query
// rebuilt for every search text (the text and every outside value bound as parameters), the
// folding of accented letters typed in the search, the order and the result rows.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pqx
{

class Transaction;

enum class TipoLocaliza { Procedimento, Municipio };

struct LocalizaDef {
    TipoLocaliza tipo;
    QString caption;
    QStringList titulos; // grid headings
    QStringList campos;  // fields shown, one per heading
    QString colunaCodigo, colunaNome;
};
const LocalizaDef &Localiza_Def(TipoLocaliza tipo);

// The search text as the filter compares it: upper case, trimmed, accented letters to plain ones
// (other characters kept).
QString Texto_Busca(const QString &texto);

struct ConsultaLocaliza {
    QString sql;
    QVariantMap params;
};
// The query for the base value (competence of the procedures, federal unit of the municipalities),
// the choice "CODIGO" (porCodigo) or "NOME", and the search text; an empty search has no filter.
ConsultaLocaliza Monta_Localiza(TipoLocaliza tipo, const QString &base, bool porCodigo, const QString &texto);

// The competence the procedure browse shows: CTR_MVM of the control record ("" without one).
QString Competencia_Localiza(Transaction &tr);

// Result rows: the fields of Localiza_Def(tipo).campos, trimmed. Throws DbError.
QList<QStringList> Executa_Localiza(Transaction &tr, TipoLocaliza tipo, const ConsultaLocaliza &c);

} // namespace pqx
