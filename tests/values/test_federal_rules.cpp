// Rules of the elective federal complement: validity by competence, maximum percentage of the
// ordinance text, the truncating percentage and the bulk application to the values grid.
#include "schema/core/updates/ValueCodec.h"
#include "values/core/FederalRules.h"

#include <gtest/gtest.h>

using namespace pqx;

namespace
{
// Parses grid money text and dereferences the optional, so every literal used here must be
// readable.
Money R(const char *s) { return *Le_Valor(QString::fromLatin1(s)); }

// One validity case: maximum percentage text, competence, reference SA/SH/SP, federal SA/SH/SP and
// the expected answer.
struct ValidCase {
    const char *name;
    const char *maximo, *cmp;
    const char *refSA, *refSH, *refSP, *fedSA, *fedSH, *fedSP;
    bool valid;
};

class ValidoTest : public ::testing::TestWithParam<ValidCase>
{
};

TEST_P(ValidoTest, Case)
{
    const ValidCase &c = GetParam();
    // Valor_Federal_Valido takes its arguments in its own order: maximum, reference SH and SP,
    // competence, federal SA, reference SA, federal SP, federal SH.
    EXPECT_EQ(Valor_Federal_Valido(QString::fromLatin1(c.maximo), R(c.refSH), R(c.refSP), QString::fromLatin1(c.cmp),
                                   R(c.fedSA), R(c.refSA), R(c.fedSP), R(c.fedSH)),
              c.valid)
        << c.name;
}

// Worked cases: with maximum 50 and reference SH 100, SP 40, federal 60/30 is over 50% and fails,
// while 50/20 passes. With maximum 100, SP 20 is a 50% share, below SH's 100%, and fails.
INSTANTIATE_TEST_SUITE_P(
    Competencias, ValidoTest,
    ::testing::Values(
        // up to four times the reference from 202309 when no maximum is known
        ValidCase{"3,5x em 202310", "", "202310", "0", "100,00", "10,00", "0", "350,00", "35,00", true},
        ValidCase{"4,5x em 202310", "", "202310", "0", "100,00", "10,00", "0", "450,00", "45,00", false},
        ValidCase{"4x exato em 202310", "", "202310", "0", "100,00", "10,00", "0", "400,00", "40,00", true},
        // up to the reference from 201508 to 202308, cent by cent
        ValidCase{"SA igual em 201605", "", "201605", "10,00", "0", "0", "10,00", "0", "0", true},
        ValidCase{"SA um centavo acima em 201605", "", "201605", "10,00", "0", "0", "10,01", "0", "0", false},
        ValidCase{"SA acima em 202308", "", "202308", "10,00", "0", "0", "10,01", "0", "0", false},
        ValidCase{"SA acima antes de 201508", "", "201507", "10,00", "0", "0", "10,01", "0", "0", true},
        // the SP share may not be below the SH share
        ValidCase{"SP abaixo do SH com máximo 100 em 202509", "100", "202509", "0", "100,00", "40,00", "0", "100,00",
                  "20,00", false},
        ValidCase{"SP igual ao SH com máximo 100 em 202509", "100", "202509", "0", "100,00", "40,00", "0", "100,00",
                  "40,00", true},
        ValidCase{"acima do máximo de 50%", "50", "202509", "0", "100,00", "40,00", "0", "60,00", "30,00", false},
        ValidCase{"no máximo de 50%", "50", "202509", "0", "100,00", "40,00", "0", "50,00", "20,00", true},
        ValidCase{"máximo 0 recusa qualquer valor", "0", "202509", "0", "100,00", "40,00", "0", "1,00", "0,40", false},
        ValidCase{"referência zero não divide", "", "202310", "0", "0", "0", "0", "1,00", "1,00", false}));

TEST(FederalRules, PercentualDoValorTrunca)
{
    // 19,99 × 66,67% is 13,3273…, which is cut to 13,32; 350% of 100,00 gives 350,00, so
    // percentages above 100 are allowed.
    const struct {
        const char *v, *p, *expected;
    } cases[] = {{"10,00", "33,33", "3,33"}, {"0,00", "50", "0,00"},
                 {"10,00", "0", "0,00"},     {"19,99", "66,67", "13,32"}, // 13,327 cut, not rounded
                 {"1,9995", "100", "2,00"}, // the three-decimal form rounds before the cut
                 {"100,00", "350", "350,00"}};
    for (const auto &c : cases)
        EXPECT_EQ(Percentual_Do_Valor(R(c.v), R(c.p)), QString::fromLatin1(c.expected)) << c.v << " " << c.p;
}

TEST(FederalRules, AumentoPercentualArredondaParaCima)
{
    // 110,01 against 100,00 is a 10.01% rise, rounded up to 11; an exact 10% stays 10, and a zero
    // base yields 0.
    EXPECT_EQ(Aumento_Percentual(R("110,01"), R("100,00")), 11);
    EXPECT_EQ(Aumento_Percentual(R("110,00"), R("100,00")), 10);
    EXPECT_EQ(Aumento_Percentual(R("5,00"), R("0")), 0);
}

TEST(FederalRules, PercentualMaximoDoTextoDaPortaria)
{
    // before 202509: code with check digit, then three digits from position 11
    EXPECT_EQ(Percentual_Maximo_Decodificado(QStringLiteral("0418020027100"), QStringLiteral("202501"),
                                             QStringLiteral("041802002")),
              QStringLiteral("100"));
    // from 202509: nine digits, the percentage, the unit letters
    EXPECT_EQ(Percentual_Maximo_Decodificado(QStringLiteral("041802002250SP"), QStringLiteral("202509"),
                                             QStringLiteral("0418020027")),
              QStringLiteral("250"));
    // A two-digit percentage comes back as '90', without padding.
    EXPECT_EQ(Percentual_Maximo_Decodificado(QStringLiteral("04180200290SP"), QStringLiteral("202509"),
                                             QStringLiteral("0418020027")),
              QStringLiteral("90"));
    // another procedure's text gives no percentage
    EXPECT_EQ(Percentual_Maximo_Decodificado(QStringLiteral("0418020035100"), QStringLiteral("202501"),
                                             QStringLiteral("041802002")),
              QStringLiteral("000"));
    // The same keys feed Codifica_Valor and Percentual_Maximo, so encoding and then reading yields
    // the percentage. No stored value gives an empty string, not '000'.
    const ValueCodecKeys keys{3, 7, 5, 11};
    EXPECT_EQ(Percentual_Maximo(std::nullopt, QStringLiteral("202501"), QStringLiteral("041802002"), keys), QString());
    EXPECT_EQ(Percentual_Maximo(Codifica_Valor(QStringLiteral("0418020027150"), keys), QStringLiteral("202501"),
                                QStringLiteral("041802002"), keys),
              QStringLiteral("150"));
}

TEST(FederalRules, ColunaDaUnidadeFederada)
{
    // The tests expect 350000 to give COMPLFED_SP and 530010 to give COMPLFED_DF in 202509; 990000
    // there, and 350000 in 202507, fall back to COMPLFEDERAL.
    EXPECT_EQ(Coluna_Compl_UF(QStringLiteral("202509"), QStringLiteral("350000")), QStringLiteral("COMPLFED_SP"));
    EXPECT_EQ(Coluna_Compl_UF(QStringLiteral("202509"), QStringLiteral("530010")), QStringLiteral("COMPLFED_DF"));
    EXPECT_EQ(Coluna_Compl_UF(QStringLiteral("202509"), QStringLiteral("990000")), QStringLiteral("COMPLFEDERAL"));
    EXPECT_EQ(Coluna_Compl_UF(QStringLiteral("202507"), QStringLiteral("350000")), QStringLiteral("COMPLFEDERAL"));
    EXPECT_EQ(Coluna_Percentual_Maximo(QStringLiteral("202508"), QStringLiteral("350000")),
              QStringLiteral("COMPLFEDERAL"));
}

TEST(FederalRules, LeValorDaGrade)
{
    // A comma is the decimal mark and a dot separates thousands, yet '12.50' also reads as 12,50.
    // Empty text is 0 cents, while a stray letter or a lone comma gives no value.
    EXPECT_EQ(Le_Valor(QStringLiteral("12"))->cents(), 1200);
    EXPECT_EQ(Le_Valor(QStringLiteral("12,5"))->cents(), 1250);
    EXPECT_EQ(Le_Valor(QStringLiteral("1.234,56"))->cents(), 123456);
    EXPECT_EQ(Le_Valor(QStringLiteral("12.50"))->cents(), 1250);
    EXPECT_EQ(Le_Valor(QString())->cents(), 0);
    EXPECT_FALSE(Le_Valor(QStringLiteral("12a")));
    EXPECT_FALSE(Le_Valor(QStringLiteral(",")));
}

QStringList linha(const char *code, const char *eletiva, const char *tpreg, const char *sa, const char *sh,
                  const char *sp, const char *maximo = "")
{
    // A grid row of ColVal::Count empty cells with every federal column, FederalSA to FederalHosp,
    // set to 9,99, so a test sees each one the apply overwrote.
    QStringList r(ColVal::Count);
    r[ColVal::Codigo] = QString::fromLatin1(code);
    r[ColVal::RefSA] = QString::fromLatin1(sa);
    r[ColVal::RefSH] = QString::fromLatin1(sh);
    r[ColVal::RefSP] = QString::fromLatin1(sp);
    for (int c = ColVal::FederalSA; c <= ColVal::FederalHosp; ++c)
        r[c] = QStringLiteral("9,99");
    r[ColVal::Eletiva] = QString::fromLatin1(eletiva);
    r[ColVal::TipoRegistro] = QString::fromLatin1(tpreg);
    r[ColVal::Maximo] = QString::fromLatin1(maximo);
    return r;
}

TEST(FederalRules, AplicaPercentuaisNaGrade)
{
    QList<QStringList> rows{
        linha("040101001-0", "N", "03", "0", "100,00", "40,00"),        // not elective: cleared
        linha("040101002-0", "S", "03", "0", "100,00", "40,00", "50"),  // capped at the maximum
        linha("040101003-0", "3", "0103", "10,00", "100,00", "40,00"),  // both kinds, component 3
        linha("040101004-0", "S", "03", "0", "100,00", "40,00", "0"),   // maximum 0
        linha("040101005-0", "S", "03", "0", "100,00", "40,00", "abc"), // not a number: as 0, reported
    };
    PercentuaisFederais p;
    p.sa2 = R("10"), p.sh2 = R("80"), p.sp2 = R("80");
    p.sa3 = R("20"), p.sh3 = R("10"), p.sp3 = R("30");
    const QStringList invalid = Aplica_O_Perc_Federal_No_Grid(rows, p, QStringLiteral("202509"));
    EXPECT_EQ(invalid, QStringList{QStringLiteral("040101005-0")});
    auto fed = [&](int r) {
        return QStringList{rows[r][11], rows[r][12], rows[r][13], rows[r][14]}.join(QLatin1Char(' '));
    };
    // Columns 11 to 14 are federal SA, SH, SP and SH plus SP; the last leaves SA out.
    EXPECT_EQ(fed(0), QStringLiteral("0,00 0,00 0,00 0,00"));
    // SH at 80% of 100 is capped at the 50% maximum, 50,00, and SP takes 50% of 40, 20,00; 50 + 20
    // = 70,00.
    EXPECT_EQ(fed(1), QStringLiteral("0,00 50,00 20,00 70,00"));
    // Component 3: 20% of SA 10 is 2,00, 10% of SH 100 is 10,00, 30% of SP 40 is 12,00, and 10 +
    // 12 = 22,00.
    EXPECT_EQ(fed(2), QStringLiteral("2,00 10,00 12,00 22,00"));
    // A maximum of 0 clears every federal column.
    EXPECT_EQ(fed(3), QStringLiteral("0,00 0,00 0,00 0,00"));
    EXPECT_EQ(fed(4), QStringLiteral("0,00 0,00 0,00 0,00"));
}

TEST(FederalRules, AplicaLowersSHUntilValid)
{
    // 201605: up to the reference; 80% of SH but SP asked at 10% -> SH must come down to SP's share
    QList<QStringList> rows{linha("040101002-0", "2", "03", "0", "100,00", "40,00")};
    PercentuaisFederais p;
    p.sh2 = R("80"), p.sp2 = R("10");
    Aplica_O_Perc_Federal_No_Grid(rows, p, QStringLiteral("201605"));
    // SP at 10% of 40 is 4,00, a share below SH's 80%, so SH is brought down to 10%, which is
    // 10,00.
    EXPECT_EQ(rows[0][12], QStringLiteral("10,00"));
    EXPECT_EQ(rows[0][13], QStringLiteral("4,00"));
}

TEST(FederalRules, ListaLimpaQuemNaoEstaNela)
{
    QList<QStringList> rows{linha("040101002-0", "S", "03", "0", "100,00", "40,00"),
                            linha("040101003-1", "S", "03", "0", "100,00", "40,00")};
    ListaPercentuais lista;
    // The list key is the code without its dash. It gives no SA, SH 25% and SP 50%, which override
    // the 90% in p.
    lista.insert(QStringLiteral("0401010020"), {Money(), R("25"), R("50")});
    PercentuaisFederais p;
    p.usaLista = true;
    p.sh2 = R("90"), p.sp2 = R("90");
    // Passing the list with usaLista set makes the list, not p's own percentages, decide each row.
    Aplica_O_Perc_Federal_No_Grid(rows, p, QStringLiteral("202401"), lista);
    EXPECT_EQ(rows[0][12], QStringLiteral("25,00"));
    EXPECT_EQ(rows[0][13], QStringLiteral("20,00"));
    // The row missing from the list is cleared even though p asks for 90%.
    EXPECT_EQ(rows[1][12], QStringLiteral("0,00"));
    EXPECT_EQ(rows[1][14], QStringLiteral("0,00"));
}

} // namespace
