// Rule cases on a small hand-made registry, each run on both roads (database and in-memory).
#include "RulesFixture.h"
#include "schema/core/updates/ValueCodec.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"

using namespace pqx;
using namespace pqx::test;

namespace
{

const QString A = QStringLiteral("1000001"); // 2701, 0201, 0505 without service 131/006-007, 1515, 3807 + 80 %
const QString B = QStringLiteral("2000001"); // 0505 with service 131/006, 3807 with a damaged increment
const QString C = QStringLiteral("3000001"); // 0505, authorisation 0507
const QString D = QStringLiteral("4000001"); // nothing registered
const QString E = QStringLiteral("5000001"); // provider type 02, hierarchy 03, service 105/001, occupations
const QString F = QStringLiteral("6000001"); // 3202, 0203, 3801: the habilitations of the FAEC alternatives

// Codec keys used to encode A's stored increment in SetUp. The same four numbers are passed to
// setCodecKeys so each road can decode it.
ValueCodecKeys testKeys()
{
    ValueCodecKeys k;
    k.oddMul = 3;
    k.oddAdd = 7;
    k.evenMul = 5;
    k.evenAdd = 11;
    return k;
}

// Parameterised by Road (Sql and Cache). Every case is checked on both roads, so a differing
// answer fails only on one of them.
class RuleCases : public RulesDb, public ::testing::WithParamInterface<Road>
{
protected:
    // Owns the road under test. It is reset before a table is dropped and rebuilt afterwards.
    std::unique_ptr<RuleSource> src;

    // Adds an S_PA procedure row described as "DESCRICAO " + id. By default it is MC complexity,
    // not CNRAC, not elective, doc "1" and not secondary.
    void pa(const char *cmp, const char *id, const char *ctf, const char *cpx = "MC", double total = 0,
            const char *cnrac = "N", const char *eletiva = "N", const char *doc = "1", const char *secun = "N")
    {
        row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_CPX, PA_TOTAL, PA_CNRAC, PA_ELETIVA, PA_DOC, PA_SECUN",
            {cmp, id, "0", QStringLiteral("DESCRICAO ") + QLatin1String(id), ctf, cpx, total, cnrac, eletiva, doc,
             secun});
    }
    // Adds a habilitation keyed by six characters, the ones A to F begin with (A is 1000001, keyed
    // 100000). It is valid between ini and fim.
    void ha(const char *estab6, const char *h, const char *ini = "200001", const char *fim = "999999")
    {
        row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {estab6, h, ini, fim});
    }
    // Adds a required habilitation for a procedure within a numbered group. The tests accept a
    // procedure when every habilitation of one group is held.
    void paha(const char *cmp, const char *id, const char *grp, const char *h)
    {
        row("S_PAHA", "PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA", {cmp, id, grp, h});
    }
    // Adds the increment percentage a habilitation gives to a procedure.
    void pain(const char *cmp, const char *id, const char *h, double p)
    {
        row("S_PAIN", "PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN", {cmp, id, h, p});
    }
    void regra(const char *cmp, const char *id, const char *r)
    {
        row("S_PAREGR", "REG_CMP, REG_PA, REG_REGRA", {cmp, id, r});
    }
    // Adds a service/classification pair held by an establishment, with an empty last column.
    void srv(const QString &uid, const char *cmp, const char *s, const char *c)
    {
        row("S_SRV", "SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, SRV_TERC", {uid, cmp, s, c, ""});
    }
    // Adds an occupation with its professional count and hours. E's hours feed the
    // InstalledCapacity case.
    void emu(const QString &uid, const char *cmp, const char *cbo, int pr, int hr)
    {
        row("S_EMU", "EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR", {uid, cmp, cbo, pr, hr});
    }

    void SetUp() override
    {
        RulesDb::SetUp();
        // Establishments.
        for (const char *cmp : {"200712", "200809", "200810", "201412", "202506", "202507", "202603"}) {
            // A and E are repeated for every competence the tests ask, so establishment data is
            // found in each. A is type 01, hierarchy 01; E is type 02, hierarchy 03.
            row("S_UPS", "UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_TP, UPS_NH", {cmp, A, A, "01", "01"});
            row("S_UPS", "UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_TP, UPS_NH", {cmp, E, E, "02", "03"});
            srv(A, cmp, "131", "001");
            srv(B, cmp, "131", "006");
            srv(E, cmp, "105", "001");
            emu(E, cmp, "225130", 1, 20);
            emu(E, cmp, "223505", 2, 40);
            emu(E, cmp, "225125", 0, 10);
        }
        ha("100000", "2701");
        ha("100000", "0201");
        ha("100000", "0505");
        ha("100000", "1515");
        ha("100000", "3807", "202001", "202001"); // no validity test for 3807
        ha("100000", "2702", "200001", "202001"); // expired
        ha("200000", "0505", "200001", "201001"); // an expired row beside the current one
        ha("200000", "0505", "201002", "999999");
        ha("200000", "3807");
        ha("300000", "0505");
        // Authorisation for C's key to 0507. With C's held 0505 it completes group 01 of
        // 030101008.
        row("S_UPSAUT", "UPSAUT_UPS, UPSAUT_HA, UPSAUT_INI, UPSAUT_FIM", {"300000", "0507", "200001", "999999"});
        // A's increment text is municipality 355030, A, then 080, encoded with testKeys and valid
        // from 202511. This is the 80% that 030101005 expects under FAEC.
        const QString incA = Codifica_Valor(QStringLiteral("3550301000001080"), testKeys());
        row("S_ESTAB_INC", "CO_IBGE, CO_RZOL, NU_INCREMENTO, COMP_INI, COMP_FIM",
            {"355030", A, incA, "202511", "999999"});
        // B's stored value is not a valid encoded text, and the tests expect no increment for B.
        row("S_ESTAB_INC", "CO_IBGE, CO_RZOL, NU_INCREMENTO, COMP_INI, COMP_FIM",
            {"355030", B, QStringLiteral("\x01\x02zz"), "202511", "999999"});
        paha("202512", "030101005", "01", "3807");

        // Increments (202603).
        pa("202603", "030101001", "PCA");
        // For A these two compound to 56.00; 1601 below is not held.
        pain("202603", "030101001", "2701", 30);
        pain("202603", "030101001", "0201", 20);
        pain("202603", "030101001", "1601", 90); // not held
        pa("202603", "030101002", "PCA");
        pain("202603", "030101002", "2701", 30);
        pain("202603", "030101002", "2702", 45); // expired for A
        pa("202603", "030101003", "PRD");
        // Rule 0002 grants 0505's 40% only with service 131/006-007, which B has and A and C lack.
        regra("202603", "030101003", "0002");
        pain("202603", "030101003", "0505", 40);
        pa("202603", "030101004", "PRD");
        regra("202603", "030101004", "0004");
        pain("202603", "030101004", "2701", 30);
        pa("202603", "030101005", "REA");
        pain("202603", "030101005", "0201", 20);
        for (const char *cmp : {"202602", "202603"}) {
            // A 030501 procedure requiring 1515 and service 145/001 is added in 202602 and 202603,
            // so the competence decides the FAEC result.
            pa(cmp, "030501001", "REA", "AB");
            paha(cmp, "030501001", "01", "1515");
            row("S_PASRV", "PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF", {cmp, "030501001", "145", "001"});
        }

        // FAEC values and the secondary procedure with detail 053.
        for (const char *cmp : {"201509", "201510"}) {
            // National value 100 in PA_TOTAL and local value 150.5 in VPA_TOTAL. FAEC uses the
            // first up to 201509 and the second after.
            pa(cmp, "030101006", "REA", "MC", 100);
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SA", {cmp, "030101006", 150.5, 10});
            // Secondary "S" with detail 053: the FAEC unit value is expected to be 0 in 201510.
            pa(cmp, "030101007", "REA", "MC", 100, "N", "N", "1", "S");
            row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SA", {cmp, "030101007", 150.5, 10});
            row("S_PADET", "DET_CMP, DET_PA, DET_COD", {cmp, "030101007", "053"});
        }

        // Habilitation groups: 01 = 0505 + 0507, 02 = 2701.
        pa("202603", "030101008", "PRD");
        paha("202603", "030101008", "01", "0505");
        paha("202603", "030101008", "01", "0507");
        paha("202603", "030101008", "02", "2701");
        for (const char *cmp : {"202506", "202507"}) {
            // Requires only 3804, in 202506 and 202507; the tests accept it without holding it
            // from 202507.
            pa(cmp, "030101009", "REA");
            paha(cmp, "030101009", "01", "3804");
        }

        // Empty registry; occupation rule of 200809.
        for (const char *cmp : {"200712", "202603"})
            pa(cmp, "030101010", "PRD", "AB");
        pa("202603", "030101011", "PRD", "AB");
        // With E's occupations, none equal to 515105, this procedure fails the occupation check
        // for E.
        row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {"202603", "030101011", "515105"});
        for (const char *cmp : {"200809", "200810"}) {
            // 225170 is accepted and E registers 225130. They share four characters, which passes
            // in 200809 but not in 200810.
            pa(cmp, "030101012", "PRD", "AB");
            row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {cmp, "030101012", "225170"});
            row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {cmp, "030101012", "999999"});
        }

        // Management condition.
        pa("202603", "030101013", "PRD", "AB");
        pa("202603", "030101014", "PRD", "MC");
        pa("202603", "030101016", "PCF", "MC");

        // Seven FAEC alternatives.
        pa("202603", "030101015", "REA");
        paha("202603", "030101015", "01", "3805");
        // Same 3805 requirement as 030101015, but marked CNRAC "S".
        pa("202603", "030101018", "REA", "MC", 0, "S");
        paha("202603", "030101018", "01", "3805");
        // One procedure per later alternative: elective, rules 0005, 0010, 0004 and 0012.
        for (const char *cmp : {"202206", "202210", "202302", "202303", "202603"})
            pa(cmp, "030101020", "REA", "MC", 0, "N", "S", "2");
        for (const auto &[id, r] :
             {std::pair{"030101021", "0005"}, {"030101022", "0010"}, {"030101023", "0004"}, {"030101024", "0012"}}) {
            // Each procedure carries one condition rule that opens a later FAEC alternative.
            pa("202603", id, "REA");
            regra("202603", id, r);
        }
        // All five later-alternative procedures require 3805, which D does not hold.
        for (const char *id : {"030101020", "030101021", "030101022", "030101023", "030101024"})
            paha("202603", id, "01", "3805");
        // F's key holds the habilitations that alternatives 5 to 7 ask for.
        for (const char *h : {"3202", "0203", "3801"})
            ha("600000", h);

        // Every check failing, in 201412.
        pa("201412", "030101017", "PRD", "MC");
        row("S_PASRV", "PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF", {"201412", "030101017", "131", "006"});
        paha("201412", "030101017", "01", "2701");
        row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {"201412", "030101017", "515105"});
        row("S_PATP", "PATP_CMP, PATP_PA, PATP_TP", {"201412", "030101017", "03"});

        // Hierarchy rule and capacity.
        pa("200712", "1703101", "PCA", "AB");
        row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {"200712", "1703101", "515105"});
        pa("202603", "030101019", "PCA", "AB");
        // Accepted occupations for the capacity case; E registers 225130 and 225125 but not
        // 515105.
        for (const char *c : {"225130", "225125", "515105"})
            row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {"202603", "030101019", c});
        // All seeded rows are committed before the road is made.
        commit();
        src = makeRoad(GetParam(), ctx);
        // Same numbers as testKeys, so A's encoded increment decodes on this road.
        src->setCodecKeys(3, 7, 5, 11);
    }

    // Loads the establishment increment first, expecting no warnings, because
    // Incremento_Procedimento reads the increment state left by the last load.
    Money pct(const char *financ, const char *code, const QString &estab, const char *cmp)
    {
        EXPECT_TRUE(src->Carrega_Incremento_Estabelecimento(estab, QLatin1String(cmp)).isEmpty());
        return Incremento_Procedimento(*src, QLatin1String(financ), QLatin1String(code), estab, QLatin1String(cmp));
    }
    // Reads establishment data for the competence, then runs Pode_Programar with "D" as the third
    // field of each rejection row. It returns the rows and reports the verdict through ok.
    ListaRejeicoes rejections(const char *code, const QString &estab, const char *financ, const char *cmp, bool *ok)
    {
        ListaRejeicoes l;
        const DadosEstabelecimento d = src->Dados_Estabelecimento(estab, QLatin1String(cmp));
        *ok = Pode_Programar(*src, QLatin1String(code), estab, QLatin1String(financ), QStringLiteral("D"),
                             QLatin1String(cmp), d, l);
        return l;
    }
    QStringList messages(const ListaRejeicoes &l)
    {
        QStringList out;
        for (const Rejeicao &r : l)
            out << r.mensagem;
        return out;
    }
};

// For example, B with 030101003 holds 0505 and service 131/006, so rule 0002 grants 40.00. A lacks
// the service and gets 0.00.
TEST_P(RuleCases, IncrementPercentages)
{
    struct Case {
        const char *financ, *code;
        QString estab;
        const char *cmp, *expect;
    };
    const Case cases[] = {
        {"PAB", "030101001", A, "202603", "56.00"}, // 2701 30 % and 0201 20 % compound
        {"PAB", "030101002", A, "202603", "30.00"}, // 2701/2702 kind alone: the maximum held
        {"PAB", "030101003", A, "202603", "0.00"},  // rule 0002, 0505 without service 131/006-007
        {"PAB", "030101003", B, "202603", "40.00"}, // with it (an expired 0505 row beside the current one)
        {"PAB", "030101003", C, "202603", "0.00"},
        {"MAC", "030101004", A, "202603", "0.00"}, // MAC under rule 0004
        {"PAB", "030101004", A, "202603", "30.00"},
        {"FAEC", "030501001", A, "202603", "10.16"}, // holds 1515, procedure requires it
        {"FAEC", "030501001", A, "202602", "0.00"},
        {"FAEC", "030501001", C, "202603", "0.00"},
        {"PAB", "030501001", A, "202603", "0.00"},   // the 10.16 rule belongs to the FAEC chain
        {"FAEC", "030101005", A, "202603", "80.00"}, // establishment increment wins over 20 %
        {"FAEC", "030101001", A, "202603", "56.00"}, // procedure outside the increment list
        {"FAEC", "030101005", B, "202603", "0.00"},  // damaged stored value: no increment
        {"PAB", "039999999", A, "202603", "0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Percentual_Texto(pct(c.financ, c.code, c.estab, c.cmp)), QLatin1String(c.expect))
            << c.financ << " " << c.code << " " << c.estab.toStdString() << " " << c.cmp;
    // Nothing is shown to the user; all results come back as values.
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

// The increment state follows the last load. Loading 202510, before COMP_INI 202511, or loading D
// clears it to "0". Look-ups use the first nine characters of the code.
TEST_P(RuleCases, EstablishmentIncrementStateFollowsTheLastLoad)
{
    EXPECT_TRUE(src->Carrega_Incremento_Estabelecimento(A, QStringLiteral("202603")).isEmpty());
    EXPECT_EQ(src->Incremento_Estabelecimento(QStringLiteral("030101005")), QStringLiteral("080"));
    EXPECT_EQ(src->Incremento_Estabelecimento(QStringLiteral("0301010059")), QStringLiteral("080")); // first nine
    EXPECT_EQ(src->Incremento_Estabelecimento(QStringLiteral("030101001")), QStringLiteral("0"));
    EXPECT_TRUE(src->Carrega_Incremento_Estabelecimento(A, QStringLiteral("202510")).isEmpty()); // none then
    EXPECT_EQ(src->Incremento_Estabelecimento(QStringLiteral("030101005")), QStringLiteral("0"));
    EXPECT_TRUE(src->Carrega_Incremento_Estabelecimento(D, QStringLiteral("202603")).isEmpty());
    EXPECT_EQ(src->Incremento_Estabelecimento(QStringLiteral("030101005")), QStringLiteral("0"));
}

// With S_ESTAB_INC gone, the load returns one Error warning with a fixed prefix and clears the
// state. It shows no dialog and leaves no transaction open.
TEST_P(RuleCases, EstablishmentIncrementDatabaseErrorIsReturnedAndClearsTheState)
{
    src.reset(); // its prepared statements would keep the table in use
    execSql(t.tx(), QStringLiteral("drop table S_ESTAB_INC"));
    commit();
    src = makeRoad(GetParam(), ctx);
    const QList<Aviso> avisos = src->Carrega_Incremento_Estabelecimento(A, QStringLiteral("202603"));
    EXPECT_EQ(src->Incremento_Estabelecimento(QStringLiteral("030101005")), QStringLiteral("0"));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos.first().tipo, MsgKind::Error);
    EXPECT_TRUE(avisos.first().texto.startsWith(QStringLiteral("Erro ao verificar se tem incremento pt 8.516: ")));
    EXPECT_TRUE(t.dialogs().entries().isEmpty()); // the caller shows it
    EXPECT_FALSE(t.tx().active());
}

// FAEC switches from the national value (100,00) to the local one (150,50) at 201510. PAB and MAC
// use 150,50 in 201509. The secondary with detail 053 gives 0,00 under FAEC only.
TEST_P(RuleCases, UnitValues)
{
    struct Case {
        const char *financ, *code, *cmp, *expect;
    };
    const Case cases[] = {
        {"FAEC", "030101006", "201509", "100,00"}, // national table up to 201509
        {"FAEC", "030101006", "201510", "150,50"}, // local table after
        {"PAB", "030101006", "201509", "150,50"},  {"MAC", "030101006", "201509", "150,50"},
        {"FAEC", "030101007", "201510", "0,00"}, // secondary with detail 053
        {"MAC", "030101007", "201510", "150,50"},  {"PAB", "039999999", "201510", "0,00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Valor_Unitario_Programacao(*src, QLatin1String(c.financ), QLatin1String(c.cmp), QLatin1String(c.code))
                      .format(),
                  QLatin1String(c.expect))
            << c.financ << " " << c.code << " " << c.cmp;
    // Passing false as the fifth argument drops the secondary rule, so 030101007 gets its local
    // 150,50.
    EXPECT_EQ(Valor_Unitario_Programacao(*src, QStringLiteral("FAEC"), QStringLiteral("201510"),
                                         QStringLiteral("030101007"), false)
                  .format(),
              QStringLiteral("150,50"));
    // SA is stored as 10; SP has no column in S_VPA and comes back as 0,00.
    EXPECT_EQ(src->Valor_Local_Procedimento(QStringLiteral("201510"), QStringLiteral("030101006"), QStringLiteral("SA"))
                  .format(),
              QStringLiteral("10,00"));
    EXPECT_EQ(src->Valor_Local_Procedimento(QStringLiteral("201510"), QStringLiteral("030101006"), QStringLiteral("SP"))
                  .format(),
              QStringLiteral("0,00"));
}

// An unknown code gives the "ERRO" texts and is refused on both tabs. An unknown competence
// (999999) still returns the stored description.
TEST_P(RuleCases, UnknownProcedure)
{
    EXPECT_EQ(src->Descricao_Procedimento(QStringLiteral("039999999"), QStringLiteral("202603")),
              QStringLiteral("ERRO - Código do Procedimento não encontrado na tabela"));
    EXPECT_EQ(src->Descricao_Procedimento(QStringLiteral("030101006"), QStringLiteral("999999")),
              QStringLiteral("DESCRICAO 030101006"));
    EXPECT_EQ(src->Financiamento_Procedimento(QStringLiteral("202603"), QStringLiteral("039999999"), A),
              QStringLiteral("ERRO"));
    const DadosEstabelecimento d = src->Dados_Estabelecimento(A, QStringLiteral("202603"));
    for (const char *f : {"PAB", "MAC"})
        EXPECT_FALSE(
            Financiamento_Aba(*src, QLatin1String(f), QStringLiteral("039999999"), A, QStringLiteral("202603"), d)
                .aceito);
}

// Group 01 needs both 0505 and 0507, held or authorised. B holds 0505 alone, so group 01 is
// incomplete; C completes it with the 0507 authorisation.
TEST_P(RuleCases, HabilitationGroupsAuthorisationsAndThe202507Exemption)
{
    struct Case {
        const char *code;
        QString estab;
        const char *cmp;
        bool expect;
    };
    const Case cases[] = {
        {"030101008", A, "202603", true},                                    // holds group 02 (2701)
        {"030101008", B, "202603", false},                                   // 0505 alone: group 01 incomplete
        {"030101008", C, "202603", true},                                    // 0505 and an authorisation for 0507
        {"030101008", D, "202603", false}, {"030101009", D, "202507", true}, // only 3802-3806 required, from 202507
        {"030101009", D, "202506", false}, {"030101010", D, "202603", true}, // nothing required
    };
    for (const Case &c : cases)
        EXPECT_EQ(src->Compativel_Habilitacao(QLatin1String(c.code), c.estab, QLatin1String(c.cmp)), c.expect)
            << c.code << " " << c.estab.toStdString() << " " << c.cmp;
}

// A procedure with no requirements passes for D in both competences, with no rejection rows.
TEST_P(RuleCases, EmptyRegistryPassesAndTheOccupationRuleOf200809)
{
    bool ok = false;
    for (const char *cmp : {"200712", "202603"}) {
        EXPECT_TRUE(rejections("030101010", D, "MAC", cmp, &ok).isEmpty()) << cmp;
        EXPECT_TRUE(ok) << cmp;
    }
    // No professionals at all: the occupation check passes.
    EXPECT_TRUE(src->Compativel_CBO(QStringLiteral("030101011"), D, QStringLiteral("202603"), true));
    EXPECT_FALSE(src->Compativel_CBO(QStringLiteral("030101011"), E, QStringLiteral("202603"), true));
    // 225170 accepted, 225130 registered: only the first four characters are shared.
    EXPECT_TRUE(src->Compativel_CBO(QStringLiteral("030101012"), E, QStringLiteral("200809"), true));
    EXPECT_FALSE(src->Compativel_CBO(QStringLiteral("030101012"), E, QStringLiteral("200810"), true));
    // A required service that the establishment has makes occupations irrelevant.
    EXPECT_TRUE(src->Compativel_Servico(QStringLiteral("030501001"), D, QStringLiteral("200712")));
    EXPECT_FALSE(src->Compativel_Servico(QStringLiteral("030501001"), E, QStringLiteral("202603")));
}

// Condicao_Gestao is set on the session before each call, and the check reads it there.
TEST_P(RuleCases, ManagementCondition)
{
    struct Case {
        const char *code, *financ, *cond;
        bool expect;
    };
    const Case cases[] = {
        {"030101013", "MAC", "PA", true},  // complexity AB
        {"030101014", "MAC", "PA", false}, // MC with PRD
        {"030101014", "PAB", "PA", true},  {"030101014", "MAC", "MN", true},  {"030101016", "MAC", "PA", true}, // PCF
        {"030101014", "MAC", "EP", true},  {"030101014", "FAEC", "PG", true}, {"030101014", "FAEC", "XX", false},
        {"030100000", "MAC", "PA", true}, // aggregate
        {"039999999", "MAC", "PA", false},
    };
    for (const Case &c : cases) {
        t.session().Condicao_Gestao = QLatin1String(c.cond);
        EXPECT_EQ(src->Compativel_Gestao(QLatin1String(c.code), QStringLiteral("202603"), QLatin1String(c.financ)),
                  c.expect)
            << c.code << " " << c.financ << " " << c.cond;
    }
    t.session().Condicao_Gestao = QStringLiteral("PA");
    // With Estado_Sistema "2.00.B", MC with PRD under PA passes. With "5.00.A", the check applies
    // again and yields the (PA) rejection.
    t.session().Estado_Sistema = QStringLiteral("2.00.B");
    EXPECT_TRUE(src->Compativel_Gestao(QStringLiteral("030101014"), QStringLiteral("202603"), QStringLiteral("MAC")));
    t.session().Estado_Sistema = QStringLiteral("5.00.A");
    bool ok = true;
    EXPECT_EQ(messages(rejections("030101014", A, "MAC", "202603", &ok)),
              QStringList{QStringLiteral("Procedimento Incompativel com gestao da secretaria. (PA)")});
    EXPECT_FALSE(ok);
}

// D fails all seven FAEC alternatives, so the message lists each reason in order.
TEST_P(RuleCases, FaecAlternativesAndTheirLines)
{
    const DadosEstabelecimento d = src->Dados_Estabelecimento(D, QStringLiteral("202603"));
    const ResultadoAba r =
        Financiamento_Aba(*src, QStringLiteral("FAEC"), QStringLiteral("030101015"), D, QStringLiteral("202603"), d);
    EXPECT_FALSE(r.aceito);
    EXPECT_EQ(r.mensagem, QStringLiteral("Programção FAEC, Estabelecimento:4000001\n Procedimento 030101015\n"
                                         " - Não tem o tipo de financiamento.\n - Não é CNRAC.\n - Não é ELETIVA.\n"
                                         " - Não possui Regra Cond 0005.\n"
                                         " - Estabelecimento não possui Habilitações 3202, 3203 com Regra Cond 0010.\n"
                                         " - Estabelecimento não possui Habilitação 0203 com Regra Cond 0004\n"
                                         " - Estabelecimento não possui Habilitações 3801 com Regra Cond 0012."));
    // A CNRAC procedure passes at the second alternative; one without 3802-3806 needs none.
    EXPECT_TRUE(
        Financiamento_Aba(*src, QStringLiteral("FAEC"), QStringLiteral("030101018"), D, QStringLiteral("202603"), d)
            .aceito);
    EXPECT_TRUE(
        Financiamento_Aba(*src, QStringLiteral("FAEC"), QStringLiteral("030101014"), D, QStringLiteral("202603"), d)
            .aceito);
    // Alternatives 3 to 7 each accept on their own; 5 to 7 only with the establishment's habilitation.
    const DadosEstabelecimento f = src->Dados_Estabelecimento(F, QStringLiteral("202603"));
    struct Alt {
        const char *code;
        bool withoutHabilitation;
    };
    for (const Alt &a : {Alt{"030101020", true}, Alt{"030101021", true}, Alt{"030101022", false},
                         Alt{"030101023", false}, Alt{"030101024", false}}) {
        EXPECT_TRUE(
            Financiamento_Aba(*src, QStringLiteral("FAEC"), QLatin1String(a.code), F, QStringLiteral("202603"), f)
                .aceito)
            << a.code;
        EXPECT_EQ(Financiamento_Aba(*src, QStringLiteral("FAEC"), QLatin1String(a.code), D, QStringLiteral("202603"), d)
                      .aceito,
                  a.withoutHabilitation)
            << a.code;
    }
    // Inside 202207-202302 no procedure is elective.
    for (const auto &[cmp, elective] :
         {std::pair{"202206", true}, {"202210", false}, {"202302", false}, {"202303", true}})
        EXPECT_EQ(src->Eh_Eletiva(QLatin1String(cmp), QStringLiteral("030101020")), elective) << cmp;
    // An aggregate code is refused on the FAEC tab with its own message.
    const ResultadoAba agg =
        Financiamento_Aba(*src, QStringLiteral("FAEC"), QStringLiteral("030101000"), D, QStringLiteral("202603"), d);
    EXPECT_EQ(agg.mensagem, QStringLiteral("Programação FAEC não pode ser feita por agregado"));
}

// A's data is used for every case. PCF under PAB is refused from 07/2014; MC is refused under PAB,
// and PCA under MAC.
TEST_P(RuleCases, PabAndMacTabs)
{
    struct Case {
        const char *financ, *code, *cmp;
        bool accepted;
        const char *msg;
    };
    const Case cases[] = {
        {"PAB", "030101001", "202603", true, ""},
        {"PAB", "030101016", "202603", false,
         "A partir da competencia 07/2014\n\nNão pode programar PAB e Vig.Sanit.\n\nToda produção sera aprovada sem "
         "limite "
         "fisico/financeiro"},
        {"PAB", "030101014", "202603", false, "Procedimento não pertence ao PAB"},
        {"MAC", "030101014", "202603", true, ""},
        {"MAC", "030101001", "202603", false, "Procedimento não pertence ao MAC"},
        {"MAC", "1703101", "200712", true, ""},
    };
    const DadosEstabelecimento d = src->Dados_Estabelecimento(A, QStringLiteral("202603"));
    for (const Case &c : cases) {
        const ResultadoAba r =
            Financiamento_Aba(*src, QLatin1String(c.financ), QLatin1String(c.code), A, QLatin1String(c.cmp), d);
        EXPECT_EQ(r.aceito, c.accepted) << c.financ << " " << c.code;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.msg)) << c.financ << " " << c.code;
    }
    // Rule 0002 with 0505 and service 131/006: the procedure is strategic and may go to MAC.
    EXPECT_EQ(src->Financiamento_Procedimento(QStringLiteral("202603"), QStringLiteral("030101003"), B),
              QStringLiteral("EST"));
    // Without the service, A gets the procedure's registered kind as "PRD ", not "EST".
    EXPECT_EQ(src->Financiamento_Procedimento(QStringLiteral("202603"), QStringLiteral("030101003"), A),
              QStringLiteral("PRD "));
    EXPECT_TRUE(
        Financiamento_Aba(*src, QStringLiteral("MAC"), QStringLiteral("030101003"), B, QStringLiteral("202603"), d)
            .aceito);
}

// Rejection rows come in this order: service, habilitation, occupation, provider type, management.
TEST_P(RuleCases, RejectionRowsInOrder)
{
    bool ok = true;
    const ListaRejeicoes l = rejections("030101017", E, "MAC", "201412", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages(l), (QStringList{QStringLiteral("Procedimento Exige Serviço/Classificação Não Cadastrado"),
                                        QStringLiteral("Procedimento Exige Habilitação Não Cadastrada"),
                                        QStringLiteral("Procedimento Exige CBO Não Cadastrado"),
                                        QStringLiteral("Procedimento Incompativel com Tipo de Prestador"),
                                        QStringLiteral("Procedimento Incompativel com gestao da secretaria. (PA)")}));
    ASSERT_FALSE(l.isEmpty());
    // The first row carries the tab, the code and the "D" passed by rejections, besides its
    // message.
    EXPECT_EQ(l.first(),
              (Rejeicao{QStringLiteral("MAC"), QStringLiteral("030101017"), QStringLiteral("D"), l.first().mensagem}));

    // Before 200809 a missing occupation is only a warning; the hierarchy rule of 1703101.
    const ListaRejeicoes h = rejections("1703101", E, "PAB", "200712", &ok);
    // In 200712 the missing occupation is only an ADVERTENCIA, yet E's hierarchy sends 1703101 to
    // the MAC tab, so PAB fails.
    EXPECT_FALSE(ok);
    EXPECT_EQ(
        messages(h),
        (QStringList{
            QStringLiteral("ADVERTENCIA: Procedimento Exige CBO Não Cadastrado"),
            QStringLiteral("De acordo com o Nível de Hierarquia, este procedimento deve ser programado na ABA MAC ")}));
    EXPECT_EQ(messages(rejections("1703101", E, "MAC", "200712", &ok)),
              QStringList{QStringLiteral("ADVERTENCIA: Procedimento Exige CBO Não Cadastrado")});
    EXPECT_TRUE(ok);
    // Hierarchy 01 belongs to the PAB tab: the MAC branch refuses it.
    EXPECT_EQ(messages(rejections("1703101", A, "MAC", "200712", &ok)),
              QStringList{QStringLiteral(
                  "De acordo com o Nível de Hierarquia, este procedimento deve ser programado na ABA PAB ")});
    EXPECT_FALSE(ok);
    // A has hierarchy 01, so PAB takes 1703101 with no rows.
    EXPECT_TRUE(rejections("1703101", A, "PAB", "200712", &ok).isEmpty());
    EXPECT_TRUE(ok);

    // From 202603 a 030501 procedure requiring 1515 is allowed for an establishment holding it,
    // its rejection rows kept.
    EXPECT_EQ(messages(rejections("030501001", A, "FAEC", "202603", &ok)),
              QStringList{QStringLiteral("Procedimento Exige Serviço/Classificação Não Cadastrado")});
    // In 202603, A holds 1515 and is allowed despite the service row; in 202602 the same request
    // fails.
    EXPECT_TRUE(ok);
    rejections("030501001", A, "FAEC", "202602", &ok);
    EXPECT_FALSE(ok);
}

// 20 + 10 accepted hours = 30; 30 × 17.6 = 528, the same rate Capacidade_De_Horas shows.
TEST_P(RuleCases, InstalledCapacity)
{
    // 225130 (20 h) and 225125 (10 h, no professional counted) are accepted; 223505 is not.
    EXPECT_EQ(src->Capacidade_Instalada(QStringLiteral("030101019"), E, QStringLiteral("202603")), 528);
    // A procedure requiring no occupation, or an establishment with no professionals, gives
    // capacity 0.
    EXPECT_EQ(src->Capacidade_Instalada(QStringLiteral("030101010"), E, QStringLiteral("202603")), 0);
    EXPECT_EQ(src->Capacidade_Instalada(QStringLiteral("030101019"), D, QStringLiteral("202603")), 0);
}

TEST_P(RuleCases, RulesAndFlags)
{
    EXPECT_TRUE(src->Tem_Regra(QStringLiteral("030101004"), QStringLiteral("202603"), QStringLiteral("0004")));
    EXPECT_FALSE(src->Tem_Regra(QStringLiteral("030101004"), QStringLiteral("202603"), QStringLiteral("0002")));
    // Only 030101015 requires nothing but habilitations in the 3802-3806 range; 030101008 needs
    // 0505/0507/2701, and 030101010 needs nothing.
    EXPECT_TRUE(src->Exige_So_3802_3806(QStringLiteral("030101015"), QStringLiteral("202603")));
    EXPECT_FALSE(src->Exige_So_3802_3806(QStringLiteral("030101008"), QStringLiteral("202603")));
    EXPECT_FALSE(src->Exige_So_3802_3806(QStringLiteral("030101010"), QStringLiteral("202603")));
    EXPECT_TRUE(src->Eh_CNRAC(QStringLiteral("2601103"), QStringLiteral("200712")));
    EXPECT_FALSE(src->Eh_CNRAC(QStringLiteral("2601102"), QStringLiteral("200712")));
    EXPECT_TRUE(src->Eh_CNRAC(QStringLiteral("030101018"), QStringLiteral("202603")));
    EXPECT_TRUE(src->Estab_Tem_1515_3805(A, QStringLiteral("202603")));
    EXPECT_FALSE(src->Estab_Tem_1515_3805(A, QStringLiteral("202602")));
    // E is found with type 02 and hierarchy 03; D has no S_UPS row, so encontrado is false.
    const DadosEstabelecimento e = src->Dados_Estabelecimento(E, QStringLiteral("202603"));
    EXPECT_TRUE(e.encontrado);
    EXPECT_EQ(e.tipoPrestador, QStringLiteral("02"));
    EXPECT_EQ(e.nivelHierarquia, QStringLiteral("03"));
    EXPECT_FALSE(src->Dados_Estabelecimento(D, QStringLiteral("202603")).encontrado);
}

// Every RuleCases test runs once per road, named by roadName.
INSTANTIATE_TEST_SUITE_P(Roads, RuleCases, ::testing::Values(Road::Sql, Road::Cache),
                         [](const ::testing::TestParamInfo<Road> &i) { return std::string(roadName(i.param)); });

} // namespace
