// Federal complement of other municipalities: field checks, the grid's rows, the save that
// replaces the competence's complement or nothing, and the percentages for one municipality.
#include "db/core/DataModule.h"
#include "tests/values/ValuesFixture.h"
#include "db/core/DbError.h"
#include "values/core/Complement.h"

using namespace pqx;
using pqx::test::ValuesDb;

namespace
{

// Fixture on ValuesDb at competence 202310 with control municipality 350000. Its S_PROCED holds an
// elective hospital procedure, an ambulatory one and a non-elective hospital one, plus the
// elective one again in 202309.
class Complement : public ValuesDb
{
protected:
    ContextoCompl c;
    void SetUp() override
    {
        ValuesDb::SetUp();
        setCompetencia(QStringLiteral("202310"));
        proced("202310", "040101001", "0", "S", "03", 0, 100, 50, "HOSPITALAR");
        proced("202310", "030101001", "2", "2", "01", 10, 0, 0, "AMBULATORIAL");
        proced("202310", "040101002", "1", "N", "03", 0, 100, 50, "NAO ELETIVA");
        proced("202309", "040101001", "0", "S", "03", 0, 100, 50, "HOSPITALAR");
        // Read after the inserts so the context carries competence 202310 and unit 35.
        c = Le_Contexto_Compl(t.tx());
    }
    // Builds an entry as the window would: the municipality name and the procedure are looked up,
    // while the money fields stay as typed text.
    EntradaCompl entrada(const char *mun, const char *proc, const char *sa, const char *sh, const char *sp)
    {
        EntradaCompl e;
        e.municipio = QString::fromLatin1(mun);
        e.nomeMunicipio = Nome_Municipio_Compl(t.tx(), e.municipio);
        e.proc = Procura_Procedimento_Compl(t.tx(), c, QString::fromLatin1(proc));
        e.sa = QString::fromLatin1(sa);
        e.sh = QString::fromLatin1(sh);
        e.sp = QString::fromLatin1(sp);
        return e;
    }
    void stored(const char *cmp, const char *ibge, const char *proc)
    {
        // Positional insert in S_COMPL_FEDERAL's column order: tipo '01', SA 0, SH 10, SP 5,
        // financing '04', rubric '0401'. SH plus SP is the 15,00 hospital value that the load
        // shows.
        execSql(t.tx(), QStringLiteral("insert into S_COMPL_FEDERAL values (:C, :I, :P, '01', 0, 10, 5, '04', '0401')"),
                {QString::fromLatin1(cmp), QString::fromLatin1(ibge), QString::fromLatin1(proc)});
        t.tx().commit();
    }
    QStringList rows()
    {
        // A second connection sees only committed rows, so a failed save must leave no trace here.
        auto other = t.secondConnection();
        Query q(other->tx(), QStringLiteral("select FED_CMPT, FED_IBGE, FED_PROC, FED_SA, FED_SH, FED_SP from "
                                            "S_COMPL_FEDERAL order by 1, 2, 3"));
        QStringList out;
        q.open();
        while (q.next())
            out << QStringList{q.str(QStringLiteral("FED_CMPT")),          q.str(QStringLiteral("FED_IBGE")),
                               q.str(QStringLiteral("FED_PROC")),          q.money(QStringLiteral("FED_SA")).format(),
                               q.money(QStringLiteral("FED_SH")).format(), q.money(QStringLiteral("FED_SP")).format()}
                       .join(QLatin1Char('|'));
        return out;
    }
};

} // namespace

TEST_F(Complement, ProcedureLookUpAndFieldChecks)
{
    EXPECT_EQ(c.cmp, QStringLiteral("202310"));
    EXPECT_EQ(c.uf(), QStringLiteral("35"));
    // Dots and a dash are accepted in the typed code.
    const ProcedimentoCompl amb = Procura_Procedimento_Compl(t.tx(), c, QStringLiteral("03.01.01.001-2"));
    ASSERT_TRUE(amb.encontrado);
    EXPECT_TRUE(amb.ambulatorial);
    EXPECT_FALSE(amb.hospitalar);
    // 040101002-1 exists but has eletiva 'N'; 050101001 is not in S_PROCED at all.
    EXPECT_FALSE(Procura_Procedimento_Compl(t.tx(), c, QStringLiteral("0401010021")).encontrado); // not elective
    EXPECT_FALSE(Procura_Procedimento_Compl(t.tx(), c, QStringLiteral("0501010010")).encontrado);

    struct Case {
        const char *mun, *sa, *sh, *sp, *message;
        CampoCompl foco;
        MsgKind kind;
    };
    // Against a reference of SH 100 and SP 50: SP 10 is below half of SH 50, SH 450 is over four
    // times 100, and SH 350 with SP 175 passes with no message and no focus.
    const Case cases[] = {
        {"", "0", "50", "25", "MUNICIPIO NÃO PREENCHIDO!", CampoCompl::Municipio, MsgKind::Warning},
        {"310620", "0", "50", "25", "MUNICÍPIO DIFERENTE DA UF CADASTRADA DO GESTOR! (35)", CampoCompl::Municipio,
         MsgKind::Error},
        {"355030", "0", "50", "10", "CÁLCULO FEDERAL INCORRETO!", CampoCompl::SH, MsgKind::Warning},   // SP share lower
        {"355030", "0", "450", "225", "CÁLCULO FEDERAL INCORRETO!", CampoCompl::SH, MsgKind::Warning}, // over 4x
        {"355030", "0", "350", "175", "", CampoCompl::Nenhum, MsgKind::Warning},
    };
    for (const Case &k : cases) {
        const ChecagemCompl r = Verifica_Campos_Compl(c, entrada(k.mun, "0401010010", k.sa, k.sh, k.sp));
        EXPECT_EQ(r.mensagem, QString::fromUtf8(k.message)) << k.mun << " " << k.sh;
        EXPECT_EQ(r.foco, k.foco) << k.mun << " " << k.sh;
        // The kind is compared only for refused entries.
        if (!r.ok) {
            EXPECT_EQ(r.tipo, k.kind) << k.mun;
        }
    }
}

TEST_F(Complement, IncludeTwiceAndAlterRefusingAnotherUnit)
{
    QList<LinhaCompl> linhas;
    ASSERT_TRUE(Inclui_Linha_Compl(linhas, c, entrada("355030", "0401010010", "0", "50", "25")).ok);
    // Row layout: competence, 'code-name' for municipality and for procedure, SA, SH, SP, their
    // sum 0 + 50 + 25 = 75,00, financing '04' and rubric '0401'.
    EXPECT_EQ(linhas, (QList<LinhaCompl>{{QStringLiteral("202310"), QStringLiteral("355030-SAO PAULO"),
                                          QStringLiteral("0401010010-HOSPITALAR"), QStringLiteral("0,00"),
                                          QStringLiteral("50,00"), QStringLiteral("25,00"), QStringLiteral("75,00"),
                                          QStringLiteral("04"), QStringLiteral("0401")}}));
    // A second row for the same municipality and procedure is refused even with new values.
    ChecagemCompl r = Inclui_Linha_Compl(linhas, c, entrada("355030", "0401010010", "0", "60", "30"));
    EXPECT_EQ(r.mensagem, QStringLiteral("DADOS JÁ INSERIDOS!"));
    EXPECT_EQ(linhas.size(), 1);

    r = Altera_Linha_Compl(linhas, 0, c, entrada("310620", "0401010010", "0", "60", "30"));
    EXPECT_EQ(r.mensagem, QStringLiteral("MUNICÍPIO DIFERENTE DA UF CADASTRADA DO GESTOR! (35)"));
    // The refused alter left row 0 unchanged.
    EXPECT_EQ(linhas.at(0).at(CplSH), QStringLiteral("50,00"));
    ASSERT_TRUE(Altera_Linha_Compl(linhas, 0, c, entrada("355030", "0401010010", "0", "60", "30")).ok);
    // mid(CplSA, 4) takes SA, SH, SP and their sum 0 + 60 + 30 = 90,00.
    EXPECT_EQ(linhas.at(0).mid(CplSA, 4), (QStringList{QStringLiteral("0,00"), QStringLiteral("60,00"),
                                                       QStringLiteral("30,00"), QStringLiteral("90,00")}));
}

TEST_F(Complement, SaveReplacesTheCompetenceOrNothing)
{
    stored("202310", "355030", "0401010010");
    stored("202310", "359999", "0401010010"); // municipality missing from CADMUN: not shown
    stored("202309", "355030", "0401010010"); // another competence
    stored("202310", "310620", "0401010010"); // another federal unit: not shown, kept
    // Of the four rows only 202310/355030 loads: 359999 is missing from CADMUN and 310620 is in
    // another unit.
    QList<LinhaCompl> linhas = Carrega_Complemento(t.tx(), c);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas.at(0).at(CplHosp), QStringLiteral("15,00"));
    ASSERT_TRUE(Altera_Linha_Compl(linhas, 0, c, entrada("355030", "0401010010", "0", "50", "25")).ok);
    AppContext ctx = t.ctx();

    // A row of another unit (as an edited grid could hold) stops the save at that row.
    LinhaCompl outra = linhas.at(0);
    outra[CplMunicipio] = QStringLiteral("310620-BELO HORIZONTE");
    // The copy sits at index 1, so linhaRecusada is 1 and the entry reports its six-digit
    // municipality.
    GravacaoCompl g = Grava_Complemento(ctx, c, linhas + QList<LinhaCompl>{outra});
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(g.linhaRecusada, 1);
    EXPECT_EQ(g.entrada.municipio, QStringLiteral("310620"));
    EXPECT_EQ(g.checagem.mensagem, QStringLiteral("MUNICÍPIO DIFERENTE DA UF CADASTRADA DO GESTOR! (35)"));

    // Another user holds a row: nothing of the save stays.
    auto other = t.secondConnection();
    // The second connection's open transaction keeps the 359999 row of competence 202310 locked.
    // The save, which replaces that competence's rows, therefore throws DbError.
    execSql(other->tx(), QStringLiteral("update S_COMPL_FEDERAL set FED_SA = 1 where FED_IBGE = '359999'"));
    EXPECT_THROW(Grava_Complemento(ctx, c, linhas), DbError);
    // Released before the checks; the earlier 10,00/5,00 row survives the failed save.
    other->tx().rollback();
    const QStringList antes = rows();
    EXPECT_TRUE(antes.contains(QStringLiteral("202310|355030|0401010010|0,00|10,00|5,00")));

    // The 202310 unit-35 rows are replaced by the grid: 359999 disappears, 355030 carries 50/25,
    // and the 202309 and unit-31 rows stay.
    ASSERT_TRUE(Grava_Complemento(ctx, c, linhas).ok);
    EXPECT_TRUE(t.dialogs().entries().isEmpty()); // the window says how the save ended
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("202309|355030|0401010010|0,00|10,00|5,00"),
                                   QStringLiteral("202310|310620|0401010010|0,00|10,00|5,00"),
                                   QStringLiteral("202310|355030|0401010010|0,00|50,00|25,00")}));
    // An empty grid still succeeds and removes the competence's unit-35 rows.
    ASSERT_TRUE(Grava_Complemento(ctx, c, {}).ok);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("202309|355030|0401010010|0,00|10,00|5,00"),
                                   QStringLiteral("202310|310620|0401010010|0,00|10,00|5,00")}));
}

TEST_F(Complement, PercentagesForOneMunicipality)
{
    QList<LinhaCompl> linhas;
    ASSERT_TRUE(Inclui_Linha_Compl(linhas, c, entrada("355030", "0401010010", "0", "10", "5")).ok);
    PercentuaisFederais p;
    // 5000 cents read as a percentage is 50%. Of reference SH 100 and SP 50 that gives 50,00 and
    // 25,00, replacing the 10/5 typed before.
    p.sh2 = Money::fromCents(5000);
    p.sp2 = Money::fromCents(5000);
    // The hospital procedure of 355030 is updated; the ambulatory one gets 0 and no row.
    EXPECT_EQ(Aplica_O_Perc_Federal_No_municipio(t.tx(), c, linhas, QStringLiteral("355030"), p), 1);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas.at(0).mid(CplSA, 4), (QStringList{QStringLiteral("0,00"), QStringLiteral("50,00"),
                                                       QStringLiteral("25,00"), QStringLiteral("75,00")}));
    p.sa2 = Money::fromCents(1000);
    // For 350010, which is absent from the grid, both procedures get rows: 10% of the ambulatory
    // SA 10,00 is 1,00. So the count is 2 and the grid has three rows.
    EXPECT_EQ(Aplica_O_Perc_Federal_No_municipio(t.tx(), c, linhas, QStringLiteral("350010"), p), 2);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas.at(1).mid(CplProcedimento, 2),
              (QStringList{QStringLiteral("0301010012-AMBULATORIAL"), QStringLiteral("1,00")}));
}
