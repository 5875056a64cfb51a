/*
 * Reads amounts from text into fixed-point values in ten-thousandths, writes them back as text,
 * and does the arithmetic that needs more than 64 bits. read() trims the text, takes an optional
 * sign and lets gather() split it by form into whole and fractional digits held in a Digits. It
 * then scales those digits to raw units and checks them against the range; parse() wraps read()
 * and throws. Products, percents and cents are computed in 128-bit integers and pass through
 * fromWide(), which calls overflow() rather than truncate. format() is plain() with thousands
 * marks inserted.
 */
#include "base/Money.h"

#include <algorithm>
#include <cmath>

namespace pqx
{

__extension__ typedef __int128 i128;

void Money::overflow()
{
    // The limit shown in the message is INT64_MAX formatted with two decimals; the header declares
    // this [[noreturn]], so callers need no return after it.
    throw AmountError(QStringLiteral("Valor fora do limite: o cálculo excede o maior valor aceito (%1).")
                          .arg(Money::fromRaw(INT64_MAX).format()));
}

namespace
{

Money fromWide(i128 raw)
{
    // The accepted range is symmetric, ±INT64_MAX, leaving INT64_MIN out as the operators in the
    // header do, so negating any Money cannot overflow.
    if (raw > INT64_MAX || raw < -INT64_MAX) Money::overflow();
    return Money::fromRaw(int64_t(raw));
}

// Rounds half away from zero by adding half the divisor to the magnitude before dividing: 25/10
// gives (25+5)/10 = 3, and -25/10 gives -3. Every caller passes a positive divisor.
i128 divRound(i128 num, i128 den)
{
    const bool neg = (num < 0) != (den < 0);
    if (num < 0) num = -num;
    if (den < 0) den = -den;
    const i128 q = (num + den / 2) / den;
    return neg ? -q : q;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits and decimals gathered from a text, before scaling. Past 40 digits the value is out of
// range whatever its decimals, so the count stops growing there.
struct Digits {
    i128 whole = 0;
    int wholeDigits = 0;
    i128 frac = 0;
    int fracDigits = 0;
    bool tooLong = false;
    void addWhole(QChar c)
    {
        if (wholeDigits == 0 && c == QLatin1Char('0')) return; // leading zeros carry nothing
        // From the 31st significant digit on, whole stops growing and tooLong is set; 30 digits
        // times kScale is below 10^35, well inside an i128.
        if (++wholeDigits > 30)
            tooLong = true;
        else
            whole = whole * 10 + (c.unicode() - '0');
    }
    void addFrac(QChar c)
    {
        // A Decimal text with more than 30 decimals ends up refused by read() as out of range;
        // other forms are refused earlier for having more than four.
        if (++fracDigits <= 30)
            frac = frac * 10 + (c.unicode() - '0');
        else
            tooLong = true;
    }
};

// Whole digits with "." between groups of exactly three (the first group of one to three).
bool groupedWhole(QStringView s, Digits &d)
{
    // Without any dot, any non-empty run of digits passes and no grouping is enforced.
    if (!s.contains(QLatin1Char('.'))) {
        if (s.isEmpty()) return false;
        for (QChar c : s) {
            if (!isDigit(c)) return false;
            d.addWhole(c);
        }
        return true;
    }
    // group counts the digits since the last dot and is checked at each dot and at the end (i ==
    // size): "1.234" passes, "12.34" and "1..234" fail. Leading zeros still count toward a group,
    // so "0.123" passes.
    qsizetype group = 0;
    bool first = true;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == QLatin1Char('.')) {
            if (first ? (group < 1 || group > 3) : group != 3) return false;
            first = false;
            group = 0;
            continue;
        }
        if (!isDigit(s[i])) return false;
        d.addWhole(s[i]);
        ++group;
    }
    return true;
}

bool plainDigits(QStringView s, Digits &d, bool frac)
{
    // An empty view returns true, so the callers reject empty text themselves.
    for (QChar c : s) {
        if (!isDigit(c)) return false;
        frac ? d.addFrac(c) : d.addWhole(c);
    }
    return true;
}

// Splits the text at its decimal mark and gathers the digits; false when it is not a number.
bool gather(QStringView t, AmountForm form, Digits &d)
{
    switch (form) {
    case AmountForm::Hundredths:
        return plainDigits(t, d, false);
    case AmountForm::Marked: {
        // The digits are hundredths only when the last mark has exactly two after it: "10,5" or
        // "7" would otherwise read as 1,05 and 0,07. Without a mark only a zero says its value.
        const qsizetype last = std::max(t.lastIndexOf(QLatin1Char('.')), t.lastIndexOf(QLatin1Char(',')));
        // any requires at least one digit; zero stays true only while every digit is '0'.
        bool any = false, zero = true;
        for (QChar c : t) {
            if (c == QLatin1Char('.') || c == QLatin1Char(',')) continue;
            if (!isDigit(c)) return false;
            d.addWhole(c);
            any = true;
            zero = zero && c == QLatin1Char('0');
        }
        // "1.234,56": last is 5, size 8, and 8 - 5 = 3 passes; the digits 123456 become whole,
        // which read() multiplies by 100 to get raw 12345600.
        return any && (last < 0 ? zero : t.size() - last == 3);
    }
    case AmountForm::Decimal: {
        // Only the first dot splits the text; a second one lands in the fraction and fails
        // plainDigits. "5." and ".5" are accepted, "." alone is refused.
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        const QStringView w = dot < 0 ? t : t.left(dot), f = dot < 0 ? QStringView() : t.mid(dot + 1);
        if (w.isEmpty() && f.isEmpty()) return false;
        return plainDigits(w, d, false) && plainDigits(f, d, true);
    }
    case AmountForm::Typed:
    case AmountForm::TypedDot: {
        // At most one comma is allowed. With TypedDot and no comma, a single dot becomes the
        // decimal mark, so "12.50" reads as 12,50 and "1.234" there reads as 1,234.
        qsizetype mark = t.indexOf(QLatin1Char(','));
        if (mark >= 0 && t.indexOf(QLatin1Char(','), mark + 1) >= 0) return false;
        if (mark < 0 && form == AmountForm::TypedDot && t.count(QLatin1Char('.')) == 1)
            mark = t.indexOf(QLatin1Char('.'));
        const QStringView w = mark < 0 ? t : t.left(mark), f = mark < 0 ? QStringView() : t.mid(mark + 1);
        // An empty whole part is allowed when decimals follow (",5"); "12," passes, because an
        // empty fraction gathers nothing.
        if (w.isEmpty()) {
            if (f.isEmpty()) return false;
        } else if (!groupedWhole(w, d)) {
            return false;
        }
        return plainDigits(f, d, true);
    }
    }
    return false;
}

} // namespace

Money Money::fromDouble(double v)
{
    // llround rounds half away from zero: 1.23456 scales to 12345.6 and becomes raw 12346. The
    // bound is checked before the conversion because llround has no usable result outside int64.
    const double scaled = v * double(kScale);
    // 2^63 itself is not an int64; the largest double below it is.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0) Money::overflow();
    return fromRaw(static_cast<int64_t>(std::llround(scaled)));
}

Money Money::fromCents(int64_t cents) { return fromWide(i128(cents) * 100); }

// The product of two raw values carries the scale twice, so one division by kScale restores it:
// 15000 × 20000 / 10000 = 30000, which is 1,5 × 2 = 3.
Money Money::mul(Money o) const { return fromWide(divRound(i128(m_raw) * o.m_raw, kScale)); }

// Dividing by kScale × 100 removes both the extra scale and the percent: 200,00 at 10: 2000000 ×
// 100000 / 1000000 = 200000, which is 20,00.
Money Money::percent(Money pct) const { return fromWide(divRound(i128(m_raw) * pct.m_raw, i128(kScale) * 100)); }

AmountRead Money::read(QStringView text, AmountForm form, AmountRange range, Blank blank)
{
    QStringView t = text.trimmed();
    // An all-blank text is Zero or Empty depending on blank, before any form rules apply.
    if (t.isEmpty())
        return blank == Blank::Zero ? AmountRead::success(Money())
                                    : AmountRead::refusal(AmountRead::Empty, text, range);
    bool neg = false;
    // Hundredths takes no sign, so "-5" there fails as not a number.
    if (form != AmountForm::Hundredths && t.startsWith(QLatin1Char('-'))) {
        neg = true;
        t = t.mid(1).trimmed();
    }
    Digits d;
    if (!gather(t, form, d)) return AmountRead::refusal(AmountRead::NotANumber, text, range);
    // Typed text keeps at most four decimals; only a file's own number is rounded to them.
    if (d.fracDigits > 4 && form != AmountForm::Decimal)
        return AmountRead::refusal(AmountRead::NotANumber, text, range);
    // Checked after the shape checks, so a malformed long text reports NotANumber rather than
    // OutOfRange.
    if (d.tooLong) return AmountRead::refusal(AmountRead::OutOfRange, text, range);
    i128 raw;
    if (form == AmountForm::Hundredths || form == AmountForm::Marked) {
        raw = d.whole * 100;
    } else {
        i128 scale = 1;
        for (int i = 0; i < d.fracDigits; ++i)
            scale *= 10;
        // "12.34567" as Decimal: whole 12, frac 34567, scale 100000; 120000 + divRound(345670000,
        // 100000) = 120000 + 3457, giving raw 123457.
        raw = d.whole * kScale + divRound(d.frac * kScale, scale);
    }
    if (neg) raw = -raw;
    // The comparison is done in i128, so values beyond int64 are refused here before the cast
    // below.
    if (raw < range.minRaw() || raw > range.maxRaw()) return AmountRead::refusal(AmountRead::OutOfRange, text, range);
    return AmountRead::success(fromRaw(int64_t(raw)));
}

Money Money::parse(QStringView text, AmountForm form, AmountRange range, const QString &field, int line, Blank blank)
{
    const AmountRead r = read(text, form, range, blank);
    if (!r.ok()) throw AmountError(r.message(field, line));
    return r.value();
}

Money Money::checkedIn(AmountRange range, const QString &field, int line) const
{
    if (range.contains(*this)) return *this;
    throw AmountError(AmountRead::refusal(AmountRead::OutOfRange, format(), range).message(field, line));
}

std::optional<QString> Money::centsRefusal(QStringView typed, const QString &field) const
{
    // 1,2345 rounds to 123 cents, which is 1,2300 and not equal, so it is refused; 1,2300 itself
    // passes.
    if (roundedToCents() == *this) return std::nullopt;
    return QStringLiteral("%1: o valor %2 tem mais casas decimais do que o campo aceita (2).")
        .arg(field, typed.trimmed().toString());
}

QString AmountRead::message(const QString &field, int line) const
{
    // The line is shown only when positive; an Ok result gives an empty message.
    QString m = line > 0 ? QStringLiteral("Linha %1, %2: ").arg(line).arg(field) : field + QStringLiteral(": ");
    switch (m_status) {
    case Ok:
        return QString();
    case Empty:
        return m + QStringLiteral("o valor não foi informado.");
    case NotANumber:
        return m + QStringLiteral("\"%1\" não é um valor válido.").arg(m_text.trimmed());
    case OutOfRange:
        break;
    }
    const QString lo = Money::fromRaw(m_range.minRaw()).format(), hi = Money::fromRaw(m_range.maxRaw()).format();
    return m + QStringLiteral("o valor %1 está fora do limite aceito (de %2 a %3).").arg(m_text.trimmed(), lo, hi);
}

QString Money::format(int decimals) const
{
    QString s = plain(decimals);
    const qsizetype start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = s.indexOf(QLatin1Char(','));
    if (end < 0) end = s.size();
    // Marks are inserted from the decimal comma leftward, and i > start keeps one from landing
    // after the sign: "-1234567,89" becomes "-1.234.567,89".
    for (qsizetype i = end - 3; i > start; i -= 3)
        s.insert(i, QLatin1Char('.'));
    return s;
}

QString Money::plain(int decimals) const
{
    i128 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    // Rounds raw to the wanted decimals first: raw 123456 with two decimals uses unit 100 and
    // gives 1235, written as "12,35".
    const i128 v = divRound(m_raw, unit);
    const bool neg = v < 0;
    const uint64_t a = uint64_t(neg ? -v : v);
    uint64_t div = 1;
    for (int i = 0; i < decimals; ++i)
        div *= 10;
    QString s = QString::number(a / div);
    if (decimals > 0) s += QLatin1Char(',') + QString::number(a % div).rightJustified(decimals, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + s : s;
}

QByteArray Money::hundredthsField(int width) const
{
    const int64_t c = cents();
    const QByteArray digits = QByteArray::number(quint64(c < 0 ? -c : c));
    // The sign is dropped; a value needing more than width digits yields the single byte "X"
    // instead of a truncated field.
    if (digits.size() > width) return QByteArrayLiteral("X");
    return QByteArray(width - digits.size(), '0') + digits;
}

} // namespace pqx
