#pragma once
// Text crosses into the database and into exchanged files as Windows-1252 bytes;
// inside the program it is QString. These two functions are the only place that converts.
#include <QByteArray>
#include <QString>

namespace pqx
{

QByteArray toAnsi(const QString &text); // unmappable characters become '?'
QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, int size);

} // namespace pqx
