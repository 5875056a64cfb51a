/*
 * Sets the process-wide default QLocale to Portuguese (Brazil).
 */
#include "base/Formats.h"

#include <QLocale>

namespace pqx
{

void aplicaFormatos() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

} // namespace pqx
