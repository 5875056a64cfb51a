#pragma once
// Money in fixed point: an integer of ten-thousandths, so sums and products do not drift.
// The one owner of amounts: how they are read (the forms users type and files carry), how they
// are written, the range of the place they are kept in, and arithmetic that never wraps.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace pqx
{

class Money;

// An amount that cannot be read, does not fit where it goes, or a sum or product that would
// overflow. message() is the Portuguese text for the user; it names the field and, in files,
// the line.
class AmountError : public std::runtime_error
{
public:
    explicit AmountError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The forms an amount arrives in.
enum class AmountForm {
    Typed,      // grids and the command line: "1.234,56" ("," decimal, "." thousands in groups of three)
    TypedDot,   // the values window's cells: as Typed, and a lone "." is the decimal mark ("12.50")
    Hundredths, // fixed-width file fields: digits only, read as hundredths ("000000000001250" is 12,50)
    Marked,     // the kit's text fields: "." and "," are only marks, the digits are hundredths ("1.234,56")
    Decimal,    // dBASE numeric fields: "." decimal, no grouping ("  -12.5"); past four decimals, rounded
};

// What an empty (or all-blank) text means.
enum class Blank { Refused, Zero };

// The values a place that keeps an amount can hold.
class AmountRange
{
public:
    // A NUMERIC(precision, scale) column, scale at most 4.
    static constexpr AmountRange numeric(int precision, int scale);
    // A DOUBLE PRECISION column: as NUMERIC(15,2), since every stored amount is also written to the
    // files' 15-digit fields of hundredths.
    static constexpr AmountRange doublePrecision() { return numeric(15, 2); }
    // A fixed-width field of hundredths: no sign, at most `width` digits.
    static constexpr AmountRange hundredths(int width);
    // The whole range of the type itself.
    static constexpr AmountRange any();
    constexpr AmountRange nonNegative() const { return AmountRange(0, m_max); }

    constexpr int64_t minRaw() const { return m_min; }
    constexpr int64_t maxRaw() const { return m_max; }
    constexpr bool contains(int64_t raw) const { return raw >= m_min && raw <= m_max; }
    bool contains(Money v) const;

private:
    constexpr AmountRange(int64_t min, int64_t max) : m_min(min), m_max(max) {}
    int64_t m_min, m_max;
};

// The outcome of reading an amount: its value, or why it was refused.
class AmountRead;

class Money
{
public:
    static constexpr int64_t kScale = 10000;
    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths)
    {
        Money m;
        m.m_raw = tenThousandths;
        return m;
    }
    // Both refuse (AmountError) a value the type cannot hold instead of wrapping.
    static Money fromDouble(double v);
    static Money fromCents(int64_t cents);
    static Money fromUnits(int64_t units) { return fromCents(units) * 100; }

    // Reads `text` in `form`; a value outside `range` is refused.
    static AmountRead read(QStringView text, AmountForm form, AmountRange range, Blank blank = Blank::Refused);
    // The same, throwing AmountError with the message for `field` (and `line` when above 0).
    static Money parse(QStringView text, AmountForm form, AmountRange range, const QString &field, int line = 0,
                       Blank blank = Blank::Refused);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / kScale; }
    // Rounded half away from zero to hundredths, as stored in NUMERIC(15,2) columns and files.
    int64_t cents() const { return (m_raw >= 0 ? m_raw + 50 : m_raw - 50) / 100; }
    Money roundedToCents() const { return fromRaw(cents() * 100); }

    // Refused with AmountError when the amount does not fit `range`; the message names `field`.
    Money checkedIn(AmountRange range, const QString &field, int line = 0) const;
    // For a place that keeps centavos (a limit, the own values the values file carries as
    // hundredths): a decimal past them would be lost when stored or written, so such an amount is
    // refused rather than rounded. The refusal's message names `field` and the text `typed` it was
    // read from; nullopt when the amount fits.
    std::optional<QString> centsRefusal(QStringView typed, const QString &field) const;

    // Sums and products throw AmountError rather than wrap.
    Money operator+(Money o) const
    {
        int64_t r;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r) || r == INT64_MIN) overflow();
        return fromRaw(r);
    }
    Money operator-(Money o) const
    {
        int64_t r;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r) || r == INT64_MIN) overflow();
        return fromRaw(r);
    }
    Money operator-() const { return Money() - *this; }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    Money operator*(int64_t n) const
    {
        int64_t r;
        if (__builtin_mul_overflow(m_raw, n, &r) || r == INT64_MIN) overflow();
        return fromRaw(r);
    }
    // Product of two fixed-point values, rounded half away from zero to four decimals.
    Money mul(Money o) const;
    // this * percent / 100, rounded to four decimals.
    Money percent(Money pct) const;
    constexpr auto operator<=>(const Money &) const = default;

    // "1.234,56": "," decimal, "." thousands, `decimals` decimals (at most 4).
    QString format(int decimals = 2) const;
    // "1234,56": no thousands marks.
    QString plain(int decimals = 2) const;
    // A fixed-width field: the hundredths, rounded, without sign or marks, zero-filled to `width`;
    // "X" when they need more digits.
    QByteArray hundredthsField(int width) const;

    [[noreturn]] static void overflow();

private:
    int64_t m_raw = 0;
};

class AmountRead
{
public:
    enum Status { Ok, Empty, NotANumber, OutOfRange };
    static AmountRead success(Money v) { return AmountRead(Ok, v, QStringView(), AmountRange::any()); }
    // The text is kept only for the message of a refusal.
    static AmountRead refusal(Status s, QStringView text, AmountRange range)
    {
        return AmountRead(s, Money(), text, range);
    }
    bool ok() const { return m_status == Ok; }
    Status status() const { return m_status; }
    // The amount read; 0 unless ok().
    Money value() const { return m_status == Ok ? m_value : Money(); }
    // Why the text was refused, for the user: "Valor Unitário: "abc" não é um número."
    QString message(const QString &field, int line = 0) const;

private:
    AmountRead(Status s, Money v, QStringView text, AmountRange range)
        : m_status(s), m_value(v), m_text(text.toString()), m_range(range)
    {
    }
    Status m_status;
    Money m_value;
    QString m_text;
    AmountRange m_range;
};

constexpr AmountRange AmountRange::numeric(int precision, int scale)
{
    int64_t top = 1;
    for (int i = 0; i < precision; ++i)
        top *= 10;
    int64_t unit = 1;
    for (int i = scale; i < 4; ++i)
        unit *= 10;
    return AmountRange(-(top - 1) * unit, (top - 1) * unit);
}

constexpr AmountRange AmountRange::hundredths(int width) { return numeric(width, 2).nonNegative(); }

constexpr AmountRange AmountRange::any() { return AmountRange(-INT64_MAX, INT64_MAX); }

inline bool AmountRange::contains(Money v) const { return contains(v.raw()); }

} // namespace pqx
