#pragma once
// Small text and money helpers shared by every subsystem.
#include "base/Money.h"

#include <QString>
#include <QStringList>

namespace pqx
{

QString Zeros_Esquerda(const QString &text, int n);  // "5",3 -> "005"; longer than n -> "X"
QString Alinha_Direita(const QString &text, int n);  // blanks on the left; longer -> first n chars
QString Alinha_Esquerda(const QString &text, int n); // blanks on the right; longer -> first n chars
QString So_Digitos(const QString &text);             // only the digits, in order
// "1.234,56" -> 1234.56; not a number -> 0. Only for text the program formatted itself: what a
// user typed or a file carries goes through Money::parse, which refuses instead.
Money Valor_Moeda(const QString &text);
QString Formata_Valor(Money v); // "1.234,56"

} // namespace pqx
