#pragma once
// Keys of the update packages, read from the same settings file as the value-codec coefficients.
#include <QString>
#include <optional>

namespace pqx
{

// Password of a package (name without ".tmp"); nullopt (and *why) when it is not configured.
std::optional<QByteArray> packagePassword(const QString &package, QString *why = nullptr);

} // namespace pqx
