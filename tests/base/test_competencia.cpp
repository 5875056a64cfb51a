/*
 * Checks the Competencia month value: parsing the AAAAMM and MM/AAAA forms, either as an optional
 * through tenta or with a thrown Recusa through le, then ordering, stepping across years, and the
 * text forms. A default-built Competencia is the null value; it sorts first, stays null when
 * stepped and prints as empty text or XXX/XXXX.
 */
#include "base/Competencia.h"
#include "base/Falha.h"

#include <gtest/gtest.h>

using namespace pqx;

namespace
{

using Forma = Competencia::Forma;

// Surrounding spaces are trimmed; Qualquer takes both forms while AAAAMM and MMAAAA take one each;
// month 00 or 13, year 0000, a one-digit month, a wrong length, a letter, a sign or another
// script's digits are refused.
TEST(Competencia, ParsesBothFormsAndRefusesTheRest)
{
    const struct {
        const char *texto;
        Forma forma;
        int ano, mes; // 0, 0: refused
    } cases[] = {
        {"201508", Forma::Qualquer, 2015, 8},  {" 201508 ", Forma::Qualquer, 2015, 8},
        {"08/2015", Forma::Qualquer, 2015, 8}, {"12/1999", Forma::MMAAAA, 1999, 12},
        {"201501", Forma::AAAAMM, 2015, 1},    {"08/2015", Forma::AAAAMM, 0, 0},
        {"201508", Forma::MMAAAA, 0, 0},       {"201500", Forma::Qualquer, 0, 0},
        {"201513", Forma::Qualquer, 0, 0},     {"13/2015", Forma::Qualquer, 0, 0},
        {"000001", Forma::Qualquer, 0, 0},     {"2015-8", Forma::Qualquer, 0, 0},
        {"20158", Forma::Qualquer, 0, 0},      {"2015088", Forma::Qualquer, 0, 0},
        {"8/2015", Forma::Qualquer, 0, 0},     {"", Forma::Qualquer, 0, 0},
        {"2O1508", Forma::Qualquer, 0, 0},     {"+01508", Forma::Qualquer, 0, 0},
        {"٢٠١٥٠٨", Forma::Qualquer, 0, 0}, // digits of another script
    };
    for (const auto &c : cases) {
        const QString texto = QString::fromUtf8(c.texto);
        SCOPED_TRACE(c.texto);
        const std::optional<Competencia> lida = Competencia::tenta(texto, c.forma);
        // A refused text must fail both ways: an empty optional from tenta and a Recusa from le.
        if (c.ano == 0) {
            EXPECT_FALSE(lida);
            EXPECT_THROW(Competencia::le(texto, c.forma), Recusa);
        } else {
            ASSERT_TRUE(lida);
            EXPECT_EQ(*lida, Competencia(c.ano, c.mes));
        }
    }
    try {
        Competencia::le(QStringLiteral(" 9999999 "), Forma::AAAAMM);
        FAIL();
    } catch (const Recusa &r) {
        // The message quotes the trimmed input and names the form that was asked for.
        EXPECT_EQ(r.message(), QStringLiteral("Competência inválida: 9999999 (informe AAAAMM, mês de 01 a 12)"));
    }
    // de reads stored text, so MM/AAAA gives the null value.
    EXPECT_TRUE(Competencia::de(QStringLiteral("12/2015")).isNull()); // stored texts are AAAAMM only
}

TEST(Competencia, OrdersAndStepsAcrossTheYear)
{
    const Competencia dez(2015, 12), jan(2016, 1);
    EXPECT_LT(dez, jan);
    // The comparison goes by year, then month.
    EXPECT_LT(Competencia(2015, 9), dez);        // not the text order of "9/2015" and "12/2015"
    EXPECT_LT(Competencia(), Competencia(1, 1)); // unreadable comes first, as an empty text did
    EXPECT_EQ(dez.proxima(), jan);
    EXPECT_EQ(jan.anterior(), dez);
    EXPECT_EQ(Competencia(2015, 8).proxima(), Competencia(2015, 9));
    // Stepping the null value leaves it null.
    EXPECT_TRUE(Competencia().proxima().isNull());
    // Parsed text orders as the stored text did.
    EXPECT_EQ(Competencia::de(QStringLiteral("201509")) > Calendario::inicioEletivasFederais,
              QStringLiteral("201509") > QLatin1String("201508"));
}

TEST(Competencia, DisplayForms)
{
    const struct {
        Competencia c;
        const char *aaaamm, *mmAaaa, *rotulo;
    } cases[] = {{Competencia(2015, 8), "201508", "08/2015", "AGO/2015"},
                 {Competencia(2006, 3), "200603", "03/2006", "MAR/2006"},
                 {Competencia(2012, 12), "201212", "12/2012", "DEZ/2012"},
                 {Competencia(), "", "", "XXX/XXXX"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.aaaamm);
        EXPECT_EQ(c.c.aaaamm(), QString::fromLatin1(c.aaaamm));
        EXPECT_EQ(c.c.mmAaaa(), QString::fromLatin1(c.mmAaaa));
        EXPECT_EQ(c.c.rotulo(), QString::fromLatin1(c.rotulo));
        // Each non-null value reads back from both of its texts through le's default form.
        if (!c.c.isNull()) {
            EXPECT_EQ(Competencia::le(c.c.aaaamm()), c.c);
            EXPECT_EQ(Competencia::le(c.c.mmAaaa()), c.c);
        }
    }
}

} // namespace
