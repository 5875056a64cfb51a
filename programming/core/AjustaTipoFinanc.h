#pragma once
// The financing type a programmed procedure belongs under by its table's financing code. The pass
// that moves items left without a valid type (Ajusta_Tipo_Financ_No_S_IPU) is in
// RecalculaProgramacao.h.
#include "base/Session.h"

#include <QString>

namespace pqx
{

class RuleSource;

// The type a programmed single procedure belongs under by its table's financing code, or an
// empty text when its type is the user's choice (CNRAC, elective, conditioned rules) or it is
// not a single procedure. "0" when the financing code names no type.
QString Novo_Tipo_Financiamento(RuleSource &rules, const QString &cmp, const QString &pa, const QString &uid);
// Name of a financing type in the report: "PAB", "MAC", "FAEC"; any other code as it is.
QString Nome_Tipo_Relatorio(const QString &tpfin);
QString Linha_Relatorio_Tipo_Financ(const QString &cmp, const QString &uid, const QString &pa, const QString &de,
                                    const QString &para);

} // namespace pqx
