/*
 * Fixed-width padding, digit filtering and money text helpers; the money ones delegate to Money.
 */
#include "base/Helpers.h"

namespace pqx
{

QString Zeros_Esquerda(const QString &text, int n)
{
    // Too long is not cut: the whole field becomes one "X", so ("1234", 3) gives "X".
    if (text.size() > n) return QStringLiteral("X");
    return text.rightJustified(n, QLatin1Char('0'));
}

QString Alinha_Direita(const QString &text, int n)
{
    return text.size() > n ? text.left(n) : text.rightJustified(n, QLatin1Char(' '));
}

QString Alinha_Esquerda(const QString &text, int n)
{
    return text.size() > n ? text.left(n) : text.leftJustified(n, QLatin1Char(' '));
}

QString So_Digitos(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

Money Valor_Moeda(const QString &text)
{
    return Money::read(text, AmountForm::Typed, AmountRange::any(), Blank::Zero).value();
}

QString Formata_Valor(Money v) { return v.format(2); }

} // namespace pqx
