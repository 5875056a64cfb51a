#pragma once
// Rules shared by the increments pass and the checks that compare against it. The passes
// themselves are in RecalculaProgramacao.h.
#include "base/Money.h"
#include "ui/core/Aviso.h"

#include <QString>

namespace pqx
{

struct AppContext;
class RuleSource;

// Increment percentage of one single-procedure item (IPU_TPFIN "1", "2", "3"); the establishment
// increment of estab must be loaded (Carrega_Incremento_Estabelecimento).
Money Percentual_Incremento_Item(RuleSource &rules, const QString &tpfin, const QString &code, const QString &estab,
                                 const QString &cmp);

// Whether the increments pass selects a stored code (VARCHAR) as a single procedure: the test of
// its SQL, for writers that store an item as the pass would leave it.
bool Procedimento_Dos_Incrementos(const QString &pa);

// The two messages the user reads when the programming rows are held by another user.
QList<Aviso> Avisos_Bloqueio_Programacao();

inline const QString MSG_ERRO_VALORES_PAB_MAC =
    QStringLiteral("Problemas ao Aplicar a Tabela Local de Valores na PQX - PAB e MAC");
inline const QString MSG_ERRO_VALORES_FAEC =
    QStringLiteral("Problemas ao Aplicar a Tabela Local de Valores na PQX - FAEC");
inline const QString MSG_ERRO_INCREMENTOS = QStringLiteral("Problemas ao Aplicar Incrementos na PQX");

} // namespace pqx
