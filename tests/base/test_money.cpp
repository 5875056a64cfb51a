/*
 * Tests Money, a fixed-point amount kept as raw ten-thousandths, and AmountRange, the limits of a
 * column or field. Money::read returns an AmountRead status and value for each AmountForm, and
 * Money::parse throws AmountError with a Portuguese message naming the field and, when given, the
 * line. Arithmetic throws instead of wrapping. format, plain and hundredthsField write text that
 * read takes back unchanged.
 */
#include "base/Money.h"

#include <gtest/gtest.h>

using namespace pqx;

namespace
{

// A NUMERIC(15,2) column holds from -9.999.999.999.999,99 to 9.999.999.999.999,99, raw
// ±99999999999999900.
const AmountRange kNumeric = AmountRange::numeric(15, 2);

struct ReadCase {
    const char *text;
    AmountForm form;
    AmountRead::Status status;
    int64_t raw; // ten-thousandths when read
};

} // namespace

TEST(Amount, ReadsEveryFormUsersTypeAndFilesCarry)
{
    using F = AmountForm;
    using S = AmountRead::Status;
    // Raw values are units times 10000. Typed "1.234,56" reads 1234.56, so raw 12345600.
    // Hundredths "000000000001250" is 1250 cents, so 12,50 and raw 125000. Decimal "12.345678"
    // rounds to 12.3457, so raw 123457. Marked takes either mark but needs exactly two digits
    // after the last one. Whenever the status is not Ok, the value's raw is 0.
    const ReadCase cases[] = {
        {"1.234,56", F::Typed, S::Ok, 12345600},
        {" 12 ", F::Typed, S::Ok, 120000}, // a whole number is units, not hundredths
        {"12,5", F::Typed, S::Ok, 125000},
        {"12,", F::Typed, S::Ok, 120000},
        {",05", F::Typed, S::Ok, 500},
        {"-5,00", F::Typed, S::Ok, -50000},
        {"1.234.567,8912", F::Typed, S::Ok, 12345678912},
        {"12.50", F::Typed, S::NotANumber, 0}, // a "." is a thousands mark only before three digits
        {"1.23,00", F::Typed, S::NotANumber, 0},
        {"1,2,3", F::Typed, S::NotANumber, 0},
        {"12,34567", F::Typed, S::NotANumber, 0},
        {"abc", F::Typed, S::NotANumber, 0},
        {"-", F::Typed, S::NotANumber, 0},
        {"", F::Typed, S::Empty, 0},
        {"12.50", F::TypedDot, S::Ok, 125000},
        {"1.234,50", F::TypedDot, S::Ok, 12345000},
        {"1.2.3", F::TypedDot, S::NotANumber, 0},
        {"000000000001250", F::Hundredths, S::Ok, 125000},
        {"  1250", F::Hundredths, S::Ok, 125000},
        {"00000000000X", F::Hundredths, S::NotANumber, 0},
        {"-1250", F::Hundredths, S::NotANumber, 0},
        {"1.234,56", F::Marked, S::Ok, 12345600},
        {"-12,50", F::Marked, S::Ok, -125000},
        {"1234.56", F::Marked, S::Ok, 12345600},
        {"000", F::Marked, S::Ok, 0},
        // Without two decimals after the last mark the hundredths are a guess: 10,5 read as 1,05.
        {"-1250", F::Marked, S::NotANumber, 0},
        {"10,5", F::Marked, S::NotANumber, 0},
        {"7", F::Marked, S::NotANumber, 0},
        {"1.234", F::Marked, S::NotANumber, 0},
        {"12,5x", F::Marked, S::NotANumber, 0},
        {".,", F::Marked, S::NotANumber, 0},
        {"   -12.5", F::Decimal, S::Ok, -125000},
        {"12.345678", F::Decimal, S::Ok, 123457}, // a file's extra decimals are rounded
        {"7", F::Decimal, S::Ok, 70000},
        {"1,5", F::Decimal, S::NotANumber, 0},
        {"*****", F::Decimal, S::NotANumber, 0},
        // Past the column, and past what any integer holds: refused, never wrapped.
        {"10.000.000.000.000,00", F::Typed, S::OutOfRange, 0},
        {"12345678901234567,89", F::Typed, S::OutOfRange, 0},
        {"99999999999999999", F::Hundredths, S::OutOfRange, 0},
        {"999999999999999.99", F::Decimal, S::OutOfRange, 0},
        {"1234567890123456789012345678901234567890", F::Decimal, S::OutOfRange, 0},
        {"9.999.999.999.999,99", F::Typed, S::Ok, 99999999999999900},
        {"-9.999.999.999.999,99", F::Typed, S::Ok, -99999999999999900},
    };
    // Every case checks the value too, so a refused text must also leave a zero value.
    for (const ReadCase &c : cases) {
        const AmountRead r = Money::read(QString::fromUtf8(c.text), c.form, kNumeric);
        EXPECT_EQ(r.status(), c.status) << c.text;
        EXPECT_EQ(r.value().raw(), c.raw) << c.text;
    }
}

TEST(Amount, RangesOfColumnsAndFields)
{
    // numeric(6,2) tops at 9999,99, which is 999999 cents; one cent more is out. A hundredths
    // range refuses negative amounts, and doublePrecision refuses 10^15 cents.
    EXPECT_TRUE(AmountRange::numeric(6, 2).contains(Money::fromCents(999999)));
    EXPECT_FALSE(AmountRange::numeric(6, 2).contains(Money::fromCents(1000000)));
    EXPECT_FALSE(AmountRange::hundredths(5).contains(Money::fromCents(-1)));
    EXPECT_TRUE(AmountRange::hundredths(15).contains(Money::fromCents(999999999999999)));
    EXPECT_FALSE(AmountRange::doublePrecision().contains(Money::fromCents(1000000000000000)));
    // nonNegative() keeps the upper limit and moves the lower one to 0, so -5 reads as OutOfRange
    // rather than NotANumber.
    EXPECT_EQ(Money::read(u"-5", AmountForm::Typed, kNumeric.nonNegative()).status(), AmountRead::OutOfRange);
    // With Blank::Zero, a blank text reads as an Ok zero instead of Empty.
    EXPECT_TRUE(Money::read(u"  ", AmountForm::Decimal, kNumeric, Blank::Zero).ok());
}

TEST(Amount, RefusalsNameTheFieldAndLine)
{
    try {
        // The message is "field: "text" não é um valor válido.". A line number, when given, adds
        // "Linha N, " in front, and a range refusal shows both limits formatted.
        Money::parse(u"abc", AmountForm::Typed, kNumeric, QStringLiteral("Valor"));
        FAIL();
    } catch (const AmountError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor: \"abc\" não é um valor válido."));
    }
    try {
        Money::parse(u"12345678901234567,89", AmountForm::Typed, kNumeric.nonNegative(),
                     QStringLiteral("Valor Unitário"), 7);
        FAIL();
    } catch (const AmountError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Linha 7, Valor Unitário: o valor 12345678901234567,89 está fora do "
                                              "limite aceito (de 0,00 a 9.999.999.999.999,99)."));
    }
    EXPECT_THROW(Money::fromCents(99999999999999999).checkedIn(kNumeric, QStringLiteral("PA_TOTAL")), AmountError);
    // A third or fourth decimal is refused for a place of centavos, whatever its sign.
    const auto cents = [](const char16_t *typed) {
        return Money::parse(typed, AmountForm::Typed, AmountRange::any(), QStringLiteral("Valor"))
            .centsRefusal(typed, QStringLiteral("Valor"));
    };
    EXPECT_EQ(cents(u" 0,001 "),
              QStringLiteral("Valor: o valor 0,001 tem mais casas decimais do que o campo aceita (2)."));
    EXPECT_TRUE(cents(u"-1,0001").has_value());
    EXPECT_FALSE(cents(u"1.234,50").has_value());
    EXPECT_FALSE(cents(u"-7,120").has_value());
}

TEST(Amount, ArithmeticRefusesToWrap)
{
    // The cents of a kit's 999999999999999.99 used to come back as -844674407370955.1.
    EXPECT_THROW(Money::fromCents(99999999999999999), AmountError);
    EXPECT_THROW(Money::fromDouble(1e300), AmountError);
    EXPECT_THROW(Money::fromDouble(std::nan("")), AmountError);
    const Money big = Money::fromCents(999999999999999);
    // big is raw 99999999999999900. Doubling it fits (199999999999999800), but multiplying it by
    // 99999999 or by itself overflows.
    EXPECT_THROW(big * 99999999, AmountError);
    EXPECT_THROW(big.mul(big), AmountError);
    EXPECT_THROW(Money::fromRaw(INT64_MAX) + Money::fromRaw(1), AmountError);
    EXPECT_THROW(Money::fromRaw(-INT64_MAX) - Money::fromRaw(1), AmountError);
    EXPECT_EQ((big * 2).raw(), 199999999999999800);
    // mul multiplies raw values and divides by 10000: 5673600 × 15000 / 10000 = 8510400.
    EXPECT_EQ(Money::fromCents(56736).mul(Money::fromRaw(15000)).raw(), 8510400); // 567,36 x 1,5
    // 18,51 × 10,00 / 100 = 1,851, raw 18510.
    EXPECT_EQ(Money::fromCents(1851).percent(Money::fromCents(1000)).raw(), 18510);
}

TEST(Amount, FormatsForPeopleAndFiles)
{
    // format groups thousands with dots and rounds to two decimals; a half cent such as -0.005
    // shows as -0,01.
    EXPECT_EQ(Money::fromDouble(1234567.891).format(), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(Money::fromDouble(-1234.5).format(), QStringLiteral("-1.234,50"));
    EXPECT_EQ(Money::fromDouble(-0.005).format(), QStringLiteral("-0,01"));
    EXPECT_EQ(Money::fromUnits(1234567).format(0), QStringLiteral("1.234.567"));
    EXPECT_EQ(Money::fromDouble(1234.5).plain(), QStringLiteral("1234,50"));
    // hundredthsField writes the cents zero-padded to the width and drops the sign. When the cents
    // need more digits than the width, it writes "X": 1000 units are 100000 cents, six digits
    // against five.
    EXPECT_EQ(Money::fromDouble(12.34).hundredthsField(15), QByteArrayLiteral("000000000001234"));
    EXPECT_EQ(Money::fromDouble(-12.34).hundredthsField(8), QByteArrayLiteral("00001234"));
    EXPECT_EQ(Money::fromDouble(1000).hundredthsField(5), QByteArrayLiteral("X"));
    // What the formatter writes, the parser reads back.
    for (int64_t c : {int64_t(0), int64_t(1), int64_t(-750), int64_t(123456789), int64_t(999999999999999)}) {
        const Money m = Money::fromCents(c);
        const int64_t v = c;
        EXPECT_EQ(Money::read(m.format(), AmountForm::Typed, kNumeric).value(), m) << v;
        EXPECT_EQ(Money::read(m.plain(), AmountForm::Typed, kNumeric).value(), m) << v;
    }
}
