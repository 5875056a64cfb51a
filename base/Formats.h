#pragma once
// Number, currency and date conventions of the whole program (Brazilian: "1.234,56",
// "R$ ", "dd/mm/yyyy", "HH:mm").
#include <QString>

namespace pqx
{

inline const QString kSimboloMoeda = QStringLiteral("R$ ");
inline const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
inline const QString kFormatoHoraCurta = QStringLiteral("HH:mm");
inline const QString kFormatoHoraLonga = QStringLiteral("HH:mm:ss");

// Makes the Brazilian Portuguese locale the default of every number and date conversion.
void aplicaFormatos();

} // namespace pqx
