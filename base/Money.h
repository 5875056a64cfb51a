#pragma once
// Money in fixed point: an integer of ten-thousandths, so sums and products do not drift.
#include <QString>
#include <cmath>
#include <cstdint>

namespace pqx {

class Money {
public:
    static constexpr int64_t kScale = 10000;
    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static Money fromDouble(double v) { return fromRaw(static_cast<int64_t>(std::llround(v * kScale))); }
    static constexpr Money fromCents(int64_t cents) { return fromRaw(cents * 100); }
    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / kScale; }
    // Rounded half away from zero to hundredths, as stored in NUMERIC(15,2) columns and files.
    int64_t cents() const { return (m_raw >= 0 ? m_raw + 50 : m_raw - 50) / 100; }
    Money roundedToCents() const { return fromCents(cents()); }

    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr Money operator*(int64_t n) const { return fromRaw(m_raw * n); }
    // Product of two fixed-point values, rounded half away from zero to four decimals.
    Money mul(Money o) const;
    // this * percent / 100, rounded to four decimals.
    Money percent(Money pct) const;
    constexpr auto operator<=>(const Money &) const = default;

    // "1.234,56": "," decimal, "." thousands, two decimals.
    QString format(int decimals = 2) const;

private:
    int64_t m_raw = 0;
};

} // namespace pqx
