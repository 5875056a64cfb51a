#include "base/Helpers.h"

namespace pqx {

QString Zeros_Esquerda(const QString &text, int n)
{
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
    QString t = text.trimmed();
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(','));
    bool neg = false;
    if (t.startsWith(QLatin1Char('-'))) neg = true, t.remove(0, 1);
    bool ok = false;
    const qlonglong cents = t.toLongLong(&ok);
    if (!ok) return Money();
    return Money::fromCents(neg ? -cents : cents);
}

QString Formata_Valor(Money v) { return v.format(2); }

} // namespace pqx
