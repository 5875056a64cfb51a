/*
 * Tests pure functions of the programming model that need no database: procedure-code levels read
 * from trailing zeros, the mapping between level codes and labels, fixed-point compounding of
 * increment percentages, item totals, reading an establishment's increment from its decoded text,
 * consultation detection and the capacity rule by competence. Each test walks a literal case table
 * and compares formatted text or raw values.
 */
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"

#include <gtest/gtest.h>

using namespace pqx;

// Nine-digit and seven-digit codes get a level from their trailing zero groups. For example,
// 030101000 is level 3 with prefix 03010, and 030100000 is level 2 with prefix 0301. Level-4
// procedures have no aggregate prefix. Lengths 10, 5, 0 and 8 give an empty level and prefix.
TEST(CodeLevels, TrailingZerosDecideTheLevel)
{
    struct Case {
        const char *code, *level, *prefix;
    };
    const Case cases[] = {
        {"030101007", "4", ""},
        {"030101000", "3", "03010"},
        {"030100000", "2", "0301"},
        {"030000000", "1", "03"},
        {"1703101", "4", ""},
        {"1703100", "3", "17031"},
        {"1703000", "2", "1703"},
        {"1700000", "1", "17"},
        {"0301010072", "", ""},
        {"03010", "", ""},
        {"", "", ""},
        {"03010100", "", ""},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(Nivel_Codigo(code), QLatin1String(c.level)) << c.code;
        EXPECT_EQ(Prefixo_Agregado(code), QLatin1String(c.prefix)) << c.code;
        // The tests nest: a group is also a sub-group and a form; a procedure is none of them.
        const int lv = QString::fromLatin1(c.level).toInt();
        EXPECT_EQ(Eh_Grupo(code), lv == 1) << c.code;
        EXPECT_EQ(Eh_SubGrupo(code), lv == 1 || lv == 2) << c.code;
        EXPECT_EQ(Eh_Forma_Organizacao(code), lv >= 1 && lv <= 3) << c.code;
        EXPECT_EQ(Eh_Procedimento(code), lv == 4) << c.code;
    }
}

// Level codes 1 to 5 map to five labels and back. Unknown input ("6", "Proced.") leaves the output
// argument as it was.
TEST(CodeLevels, LabelsAndCodesRoundTripAndLeaveUnknownsAlone)
{
    const char *labels[] = {"Grupo", "Sub-Grupo", "F.Organiz", "Procedim", "Proc.atr"};
    for (int i = 0; i < 5; ++i) {
        QString label = QStringLiteral("x"), code = QStringLiteral("y");
        Rotulo_Nivel_Apuracao(QString::number(i + 1), label);
        EXPECT_EQ(label, QLatin1String(labels[i]));
        Codigo_Nivel_Apuracao(label, code);
        EXPECT_EQ(code, QString::number(i + 1));
    }
    QString label = QStringLiteral("antes"), code = QStringLiteral("9");
    Rotulo_Nivel_Apuracao(QStringLiteral("6"), label);
    Codigo_Nivel_Apuracao(QStringLiteral("Proced."), code);
    EXPECT_EQ(label, QStringLiteral("antes"));
    EXPECT_EQ(code, QStringLiteral("9"));
}

// Two percentages compound. For 30 and 20: 1.30 × 1.20 = 1.56, giving 56.00; for 100 and 100: 2 ×
// 2 = 4, giving 300.00. Percentual_Texto rounds to two places, so 12.345 gives 12.35.
TEST(Increments, CompoundInFixedPoint)
{
    struct Case {
        double a, b;
        const char *expect;
    };
    const Case cases[] = {
        {30, 20, "56.00"}, {50, 20, "80.00"},  {30, 0, "30.00"},     {0, 20, "20.00"},     {0, 0, "0.00"},
        {-10, 10, "0.00"}, {-10, 20, "20.00"}, {12.345, 0, "12.35"}, {100, 100, "300.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Percentual_Texto(Compoe_Incrementos(Money::fromDouble(c.a), Money::fromDouble(c.b))),
                  QLatin1String(c.expect))
            << c.a << " " << c.b;
}

// 3 × 10.10 = 30.30 budgeted. 30.30 × 56% = 16.968 increment, shown with four places. The total is
// 30.30 + 16.968 = 47.268.
TEST(Increments, TotalsOfAnItem)
{
    const TotaisItem t = Calcula_Totais(3, Money::fromDouble(10.10), Money::fromDouble(56));
    EXPECT_EQ(t.valorOrcado.format(), QStringLiteral("30,30"));
    EXPECT_EQ(t.valorIncr.format(4), QStringLiteral("16,9680"));
    EXPECT_EQ(t.total.format(4), QStringLiteral("47,2680"));
}

// A full decoded text is municipality (6) + establishment (7) + increment (3), for example 355030
// | 2077485 | 080. A 10-character text gets the given IBGE code put in front. A different
// establishment, a non-digit or a short text gives an empty result.
TEST(Increments, EstablishmentIncrementOutOfTheDecodedText)
{
    struct Case {
        const char *decoded, *ibge, *estab, *expect;
    };
    const Case cases[] = {
        {"3550302077485080", "", "2077485", "080"}, // full text
        {"2077485080", "355030", "2077485", "080"}, // ten characters: the municipality goes in front
        {"3550302077485080", "", "2077486", ""},    // another establishment
        {"35503020774850X0", "", "2077485", ""},    // not a number
        {"355030207748", "", "2077485", ""},        // short
        {"", "355030", "2077485", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Incremento_Decodificado(QString::fromLatin1(c.decoded), QString::fromLatin1(c.ibge),
                                          QString::fromLatin1(c.estab)),
                  QLatin1String(c.expect))
            << c.decoded;
    // "080" becomes 80 with four raw decimals (800000). A non-numeric text gives 0.
    EXPECT_EQ(Numero_Incremento(QStringLiteral("080")).raw(), 800000);
    EXPECT_EQ(Numero_Incremento(QStringLiteral("abc")).raw(), 0);
}

// Which codes count as medical consultations depends on the competence: seven-digit codes in
// 200712, 030101004 up to 201006, and 030101007 from 201007.
TEST(Consultations, WhichCodesAreMedicalConsultations)
{
    struct Case {
        const char *code, *cmp;
        bool expect;
    };
    const Case cases[] = {
        {"0201201", "200712", true},   {"0701299", "200712", true},    {"0201301", "200712", false},
        {"030101004", "201006", true}, {"030101004", "201007", false}, {"030101007", "201006", false},
        {"030101007", "201007", true}, {"020120100", "201007", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Consulta_Medica(QString::fromLatin1(c.code), QString::fromLatin1(c.cmp)), c.expect)
            << c.code << " " << c.cmp;
}

// A zero quantity is always refused. Before 201501, exceeding capacity is refused and the quantity
// is cut to the capacity. From 201501 it is accepted, with a warning, at the asked quantity.
TEST(Consultations, CapacityCheckBeforeAndFrom201501)
{
    struct Case {
        qint64 q;
        int cap;
        const char *cmp;
        bool accepted;
        qint64 quantity;
        const char *msg;
    };
    const Case cases[] = {
        {0, 10, "201412", false, 0, "É necessário informar a quantidade em procedimento de consulta!"},
        {0, 0, "201501", false, 0, "É necessário informar a quantidade em procedimento de consulta!"},
        {10, 10, "201412", true, 10, ""},
        {11, 10, "201412", false, 10, "Excedeu Capacidade Instalada, que é de 10"},
        {11, 10, "201501", true, 11,
         "Alerta, Esta programação está ultrapassando o parâmetro recomendado pela\n\n"
         "Portaria GM/TZ nº 1.101/2002 que é de 4 consultas médicas por hora"},
    };
    for (const Case &c : cases) {
        const ResultadoCapacidade r = Verifica_Capacidade(c.q, c.cap, QString::fromLatin1(c.cmp));
        EXPECT_EQ(r.aceito, c.accepted) << c.q << " " << c.cmp;
        EXPECT_EQ(r.quantidade, c.quantity) << c.q << " " << c.cmp;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.msg)) << c.q << " " << c.cmp;
    }
    EXPECT_EQ(Capacidade_De_Horas(5), 88); // 5 x 17.6 exactly, no binary fraction left behind
    // 7 × 17.6 = 123.2, so the capacity is 123.
    EXPECT_EQ(Capacidade_De_Horas(7), 123);
}

// Line breaks, including a blank line, collapse into a single " / " separator.
TEST(Messages, LineBreaksOnOneLine)
{
    EXPECT_EQ(Mensagem_Em_Linha(QStringLiteral("A\n\nB\nC")), QStringLiteral("A / B / C"));
}
