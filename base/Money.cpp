#include "base/Money.h"

namespace pqx {

__extension__ typedef __int128 i128;

static int64_t divRound(i128 num, i128 den)
{
    const bool neg = (num < 0) != (den < 0);
    if (num < 0) num = -num;
    if (den < 0) den = -den;
    const i128 q = (num + den / 2) / den;
    return static_cast<int64_t>(neg ? -q : q);
}

Money Money::mul(Money o) const { return fromRaw(divRound(i128(m_raw) * o.m_raw, kScale)); }

Money Money::percent(Money pct) const { return fromRaw(divRound(i128(m_raw) * pct.m_raw, i128(kScale) * 100)); }

QString Money::format(int decimals) const
{
    int64_t unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    const int64_t v = divRound(m_raw, unit);
    const bool neg = v < 0;
    const uint64_t a = neg ? uint64_t(-v) : uint64_t(v);
    uint64_t div = 1;
    for (int i = 0; i < decimals; ++i) div *= 10;
    QString ip = QString::number(a / div);
    for (int i = int(ip.size()) - 3; i > 0; i -= 3)
        ip.insert(i, QLatin1Char('.'));
    QString s = ip;
    if (decimals > 0)
        s += QLatin1Char(',') + QString::number(a % div).rightJustified(decimals, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + s : s;
}

} // namespace pqx
