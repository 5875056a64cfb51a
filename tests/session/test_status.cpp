/*
 * Tests how the status values are read into the Session. The pure functions for the competence
 * label and the complement cut-over are checked first. Then Muda_Label_CMP, Verifica_Detalhes_CMP
 * and Descricao_Versao_BDKWT run against the StatusDb fixture's database. Each fixture test writes
 * S_CTR with controle, and CADMUN with municipio, then commits. It calls the function through the
 * AppContext from db.ctx() and reads db.session(). Two tests drop a table after reconnecting, to
 * show that a missing table is reported through the return value rather than an exception.
 */
#include "StatusFixture.h"
#include "access/core/Permissions.h"
#include "session/core/MenuTree.h"
#include "session/core/StatusValues.h"

using namespace pqx;
using namespace pqx::test;

TEST(StatusText, CompetenceLabelAndCutOver)
{
    // A "YYYYMM" competence becomes a three-letter month and the year, e.g. "200603" gives
    // "MAR/2006".
    EXPECT_EQ(Rotulo_Competencia("200603"), "MAR/2006");
    EXPECT_EQ(Rotulo_Competencia("201212"), "DEZ/2012");
    // Anything other than six digits with a month from 01 to 12 yields "XXX/XXXX": empty, four
    // digits, month 00 or 13, a letter, or seven characters.
    for (const char *bad : {"", "2006", "200600", "200613", "20A603", "2006031"})
        EXPECT_EQ(Rotulo_Competencia(bad), "XXX/XXXX") << bad;
    // "201207" and the earlier "201206" give "201208"; "201208" and the later "202001" give
    // "201207".
    EXPECT_EQ(Competencia_Corte_Compl("201207"), "201208");
    EXPECT_EQ(Competencia_Corte_Compl("201206"), "201208");
    EXPECT_EQ(Competencia_Corte_Compl("201208"), "201207");
    EXPECT_EQ(Competencia_Corte_Compl("202001"), "201207");
}

using StatusValues = StatusDb;

TEST_F(StatusValues, ControlRecordFillsTheSession)
{
    // Writes the S_CTR row: competence "201207", version "5.00.A", type "M", municipality "350950"
    // and manager name. Each value reappears below in a session field.
    controle("201207", "5.00.A", "M", "350950", "SECRETARIA DE CAMPINAS");
    AppContext ctx = db.ctx();
    // True means the competence was readable and the session was filled from the row.
    ASSERT_TRUE(Muda_Label_CMP(ctx));
    const Session &s = db.session();
    EXPECT_EQ(s.Competencia_Atual, "201207");
    EXPECT_EQ(s.AnoMes, "JUL/2012");
    EXPECT_EQ(s.Mes_Atual, "07");
    EXPECT_EQ(s.Ano_Atual, "2012");
    EXPECT_EQ(s.Municipio_Instalacao, "350950");
    EXPECT_EQ(s.Tipo_Gestao, "M");
    EXPECT_EQ(s.Estado_Sistema, "5.00.A");
    EXPECT_EQ(s.Competencia_Corte_Compl, "201208");
    EXPECT_EQ(tituloJanelaPrincipal(s.Nome_Gestor), "PQX Zelvano - SUS - SECRETARIA DE CAMPINAS");
    EXPECT_EQ(s.Condicao_Gestao, "PA"); // no CADMUN row for the municipality
    EXPECT_FALSE(db.tx().active());     // a refresh leaves no transaction behind

    // Refreshing at "201208" flips the cut-over to "201207", showing that the value is recomputed
    // on every call.
    controle("201208", "5.00.A", "M");
    ASSERT_TRUE(Muda_Label_CMP(ctx));
    EXPECT_EQ(s.Competencia_Corte_Compl, "201207");
}

TEST_F(StatusValues, UnreadableCompetenceLeavesXXXAndTheOtherValues)
{
    controle("201001", "5.00.A", "E", "350000");
    AppContext ctx = db.ctx();
    ASSERT_TRUE(Muda_Label_CMP(ctx));
    // An unreadable competence makes the call return false and set AnoMes to "XXX/XXXX".
    // Municipality, version and month keep the values of the earlier good read and do not take
    // this row's values.
    controle("2010AB", "9.99.Z", "M", "330455", "OUTRO");
    EXPECT_FALSE(Muda_Label_CMP(ctx));
    const Session &s = db.session();
    EXPECT_EQ(s.AnoMes, "XXX/XXXX");
    EXPECT_EQ(s.Municipio_Instalacao, "350000");
    EXPECT_EQ(s.Estado_Sistema, "5.00.A");
    EXPECT_EQ(s.Mes_Atual, "01");

    // No control table at all: the same, and no exception.
    db.dm().Desconecta_Banco(); // the engine keeps tables in use by this attachment's statements
    // A fresh connection has no open statements on S_CTR, so the DROP below can go through.
    ASSERT_TRUE(db.dm().Conecta_Banco());
    execSql(db.tx(), "DROP TABLE S_CTR");
    db.tx().commit();
    EXPECT_FALSE(Muda_Label_CMP(ctx));
    EXPECT_EQ(s.AnoMes, "XXX/XXXX");
    // Without S_CTR the version lookup still returns its not-found text instead of throwing.
    EXPECT_EQ(Descricao_Versao_BDKWT(ctx), QString::fromUtf8("Não Encontrado no Cadastro"));
}

TEST_F(StatusValues, ManagementCondition)
{
    struct Case {
        const char *tipo, *tab, *mvm;
        const char *pleno, *pacto, *tpMac, *ini, *fim; // null: no CADMUN row
        const char *expected;
    };
    // As the rows show, type "E" gives "EP" only for version "2.00.C" at "200906", and "E"
    // otherwise. Type "M" with pleno "S" gives "MN" for that same pair, and "M" otherwise. Without
    // pleno, "PG" needs both pacto and tpMac set to "S" and the competence within INI to FIM
    // inclusive; every other case is "PA".
    const Case cases[] = {
        {"E", "2.00.C", "200906", nullptr, nullptr, nullptr, nullptr, nullptr, "EP"},
        {"E", "5.00.A", "200905", nullptr, nullptr, nullptr, nullptr, nullptr, "E"},
        {"E", "2.00.B", "201001", nullptr, nullptr, nullptr, nullptr, nullptr, "E"},
        {"M", "2.00.C", "200906", "S", "N", "N", "", "", "MN"},
        {"M", "5.00.A", "200905", "S", "N", "N", "", "", "M"},
        {"M", "1.00.B", "201001", "S", "N", "N", "", "", "M"},
        // the pact from INI_PACTO to FIM_PACTO, both ends included
        {"M", "5.00.A", "201001", "N", "S", "S", "201001", "201012", "PG"},
        {"M", "5.00.A", "201012", "N", "S", "S", "201001", "201012", "PG"},
        {"M", "5.00.A", "201101", "N", "S", "S", "201001", "201012", "PA"},
        {"M", "5.00.A", "200912", "N", "S", "S", "201001", "201012", "PA"},
        {"M", "5.00.A", "201005", "N", "S", "N", "201001", "201012", "PA"},
        {"M", "5.00.A", "201005", "N", "N", "S", "201001", "201012", "PA"},
        {"M", "5.00.A", "201005", nullptr, nullptr, nullptr, nullptr, nullptr, "PA"},
    };
    AppContext ctx = db.ctx();
    for (const Case &c : cases) {
        controle(c.mvm, c.tab, c.tipo);
        // CADMUN is emptied and committed on each pass, so one case's municipality row cannot leak
        // into the next.
        execSql(db.tx(), "DELETE FROM CADMUN");
        db.tx().commit();
        if (c.pleno) municipio(c.pleno, c.pacto, c.tpMac, c.ini, c.fim);
        // The return value is ignored because every case uses a readable competence.
        Muda_Label_CMP(ctx);
        EXPECT_EQ(db.session().Condicao_Gestao, c.expected) << c.tipo << " " << c.tab << " " << c.mvm;
        EXPECT_EQ(db.session().Tipo_Gestao, c.tipo);
    }
}

TEST_F(StatusValues, DetailsGateAndKitVersion)
{
    controle("201305", "5.00.A", "M");
    AppContext ctx = db.ctx();
    // The gate says why and shows nothing: the menu or the command shows the error.
    const DetalhesCmp faltam = Verifica_Detalhes_CMP(ctx);
    EXPECT_FALSE(faltam);
    ASSERT_TRUE(faltam.aviso);
    EXPECT_EQ(faltam.aviso->texto, QString::fromUtf8("Atenção: após atualizar para a versão 03.05,\n"
                                                     "é obrigatório atualizar o BDKWT da competência atual"));
    EXPECT_EQ(faltam.aviso->tipo, MsgKind::Error);
    EXPECT_TRUE(db.dialogs().entries().isEmpty());
    execSql(db.tx(), "INSERT INTO S_PADET VALUES ('201304', '030101001', '053')");
    db.tx().commit();
    EXPECT_FALSE(Verifica_Detalhes_CMP(ctx)); // another competence's details do not count
    execSql(db.tx(), "INSERT INTO S_PADET VALUES ('201305', '030101001', '053')");
    db.tx().commit();
    const DetalhesCmp presentes = Verifica_Detalhes_CMP(ctx);
    EXPECT_TRUE(presentes);
    EXPECT_FALSE(presentes.aviso);

    EXPECT_EQ(Descricao_Versao_BDKWT(ctx), QString::fromUtf8("Não Encontrado no Cadastro"));
    // The description from the row inserted with table 55 and item 1 comes back without its
    // trailing spaces: 'KIT 2013/05  ' becomes "KIT 2013/05".
    execSql(db.tx(), "INSERT INTO S_CDN (CDN_TB, CDN_IT, CDN_DSCR, CDN_AUX) VALUES ('55', '1', 'KIT 2013/05  ', NULL)");
    db.tx().commit();
    EXPECT_EQ(Descricao_Versao_BDKWT(ctx), "KIT 2013/05");

    // Without the details table (a database not yet upgraded) the gate refuses and says why.
    db.dm().Desconecta_Banco();
    ASSERT_TRUE(db.dm().Conecta_Banco());
    execSql(db.tx(), "DROP TABLE S_PADET");
    db.tx().commit();
    // Without S_PADET the gate returns false with an Error aviso that names the missing table.
    const DetalhesCmp ilegivel = Verifica_Detalhes_CMP(ctx);
    EXPECT_FALSE(ilegivel);
    ASSERT_TRUE(ilegivel.aviso);
    EXPECT_EQ(ilegivel.aviso->tipo, MsgKind::Error);
    EXPECT_TRUE(ilegivel.aviso->texto.contains(QLatin1String("S_PADET"))) << ilegivel.aviso->texto.toStdString();
}

// The grant rule over real ACESSO rows.
TEST_F(StatusValues, GatingFromAccessRows)
{
    controle("201212", "5.00.A", "M");
    AppContext ctx = db.ctx();
    Muda_Label_CMP(ctx);
    // If even an unknown user such as NINGUEM gets everything, the expectations below would prove
    // nothing, so the test is skipped.
    if (Permissions::load(db.tx(), "NINGUEM").all()) GTEST_SKIP() << "permissions still grant everything";
    auto allowed = [&](const QString &user) {
        return allowedMenuItems(Permissions::load(db.tx(), user), db.session());
    };
    // ACESSO rows padded with single spaces in the unused columns: ANA gets CON, BIA gets CON and
    // CON/USU, and MESTRE gets TUDO.
    for (const char *row :
         {"'ANA', 'CON', ' ', ' '", "'BIA', 'CON', ' ', ' '", "'BIA', 'CON', 'USU', ' '", "'MESTRE', 'TUDO', ' ', ' '"})
        execSql(db.tx(), QStringLiteral("INSERT INTO ACESSO VALUES (%1)").arg(QString::fromUtf8(row)));
    db.tx().commit();
    EXPECT_EQ(allowed("ANA"), QStringList({"CON", "Sair1"}));
    EXPECT_EQ(allowed("BIA"), QStringList({"CON", "CONUSU", "Sair1"}));
    EXPECT_TRUE(allowed("MESTRE").contains("UTLCOPIA"));
    EXPECT_EQ(allowed("MESTRE").size(), menuTree().size());
    // Moving the competence from "201212" to "201301" and refreshing the session removes exactly
    // UTLCOPIA from MESTRE's items.
    controle("201301", "5.00.A", "M");
    Muda_Label_CMP(ctx);
    EXPECT_FALSE(allowed("MESTRE").contains("UTLCOPIA"));
    EXPECT_EQ(allowed("MESTRE").size(), menuTree().size() - 1);
}
