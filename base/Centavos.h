#pragma once
// Amounts typed for a place that keeps centavos (a limit, the own values the values file carries
// as hundredths): a decimal past the centavos would be lost when stored or written, so the
// amount is refused instead of rounded.
#include "base/Money.h"

#include <optional>

namespace pqx
{

// The refusal's message for `field` when `valor` (read from `digitado`) has more than two
// decimals; nullopt when it fits.
inline std::optional<QString> Recusa_Centavos(Money valor, QStringView digitado, const QString &field)
{
    if (valor.roundedToCents() == valor) return std::nullopt;
    return QStringLiteral("%1: o valor %2 tem mais casas decimais do que o campo aceita (2).")
        .arg(field, digitado.trimmed().toString());
}

} // namespace pqx
