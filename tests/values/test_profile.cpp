/*
 * Tests the profile code: Tira_Acentos folding text to plain letters, municipality and state
 * naming, and saveProfile. Saves are checked in a fixed order, and a refusal writes nothing and
 * opens no dialog. An accepted save is committed at once, survives rollbackOpenWork and updates
 * the session. A lock conflict throws without leaving a transaction open. With online access, the
 * registry's RZOLHIST competence must equal the one given.
 */
#include "db/core/DbError.h"
#include "tests/values/ProfileFixture.h"
#include "session/core/Municipio.h"
#include "values/core/Profile.h"

using namespace pqx;
using pqx::test::ProfileDb;

// Each character maps to exactly one, so the length never changes. "Márcio íÍ âÂ" keeps 12
// characters: á folds to a, and í, Í, â and Â each become a blank.
TEST(TiraAcentos, FoldsTheTableAndBlanksTheRest)
{
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"AÇÃO çÇ", "ACAO cC"},
        {"ªº éÉ ãÃ üÜ § êÊ ôÔ áÁ àÀ óÓ úÚ õÕ", "ao eE aA uU   eE oO aA aA oO uU oO"},
        {"José Antônio", "Jose Antonio"},
        {"Márcio íÍ âÂ", "Marcio      "},   // letters outside the table become blanks
        {"a~b{c}d", "a b{c}d"},             // code 126 and above
        {"x\x01y\x14z\x15w", "x y z\x15w"}, // code 20 and below
        {"€ ñ", "   "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tira_Acentos(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Codes ending in 0000 name the state as "Estadual ...". An unknown unit, an unknown municipality,
// a short code or an empty code all give "Não Encontrado". Nome_Estado takes the two-digit unit
// alone.
TEST_F(ProfileDb, MunicipalityAndStateNames)
{
    struct Case {
        const char *code, *name;
    };
    const Case cases[] = {
        {"355030", "SAO PAULO"},
        {"350000", "Estadual São Paulo"}, // the state itself
        {"530000", "Estadual Distrito Federal"},
        {"260000", "Estadual Pernanbuco"},
        {"990000", "Não Encontrado"}, // unknown federal unit
        {"355031", "Não Encontrado"},
        {"35", "Não Encontrado"},
        {"", "Não Encontrado"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Nome_Municipio(t.tx(), QString::fromUtf8(c.code)), QString::fromUtf8(c.name)) << c.code;
    EXPECT_EQ(Nome_Estado(QStringLiteral("17")), QStringLiteral("Estadual Tocantis"));
    EXPECT_EQ(Nome_Estado(QStringLiteral("34")), QStringLiteral("Não Encontrado"));
}

TEST_F(ProfileDb, SaveChecksInOrderAndWritesNothingOnRefusal)
{
    AppContext ctx = t.ctx();
    // Snapshot taken before the refused saves, to prove none of them wrote.
    const QStringList before = stored();
    struct Case {
        int tipo;
        const char *code, *nome, *mn;
        bool online;
        const char *path, *message;
        ProfileField focus;
    };
    // Type 4 needs the unit code, so a blank " " is refused there. The type 1 cases pass without
    // one. With online set, an empty path and an unreachable path are refused separately.
    const Case cases[] = {
        {-1, "", "", "", false, "", "Por Favor, selecione o Tipo de Gestor", ProfileField::Tipo},
        {4, " ", "X", "355030", false, "", "Código RZOL do Estabelecimento não pode ficar em branco",
         ProfileField::CodUni},
        {1, "", "  ", "355030", false, "", "Nome não pode ficar em branco", ProfileField::Nome},
        {1, "", "X", "", false, "", "Código do municipio não pode ficar em branco", ProfileField::Municipio},
        {1, "", "X", "990000", false, "", "Por Favor, Digite um Municipio válido", ProfileField::Municipio},
        {1, "", "X", "355030", true, "",
         "Informe onde se encontra o arquivo RZOL.GDB, ou marque como acesso a txt´s gerados por este sistema!",
         ProfileField::Path},
        {1, "", "X", "355030", true, "/nao/existe/RZOL.GDB",
         "não foi possivel acessar a base do RZOL, informe novamente ou marque como acesso a txt´s gerados pelo SRZOL!",
         ProfileField::Path},
    };
    for (const Case &c : cases) {
        ProfileInput in;
        in.tipo = c.tipo;
        in.codUni = QString::fromUtf8(c.code);
        in.nome = QString::fromUtf8(c.nome);
        in.mn = QString::fromUtf8(c.mn);
        in.online = c.online;
        in.path = QString::fromUtf8(c.path);
        const ProfileSave r = saveProfile(ctx, in);
        EXPECT_FALSE(r.saved) << c.message;
        EXPECT_EQ(r.focus, c.focus) << c.message;
        EXPECT_EQ(r.recusa, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(t.dialogs().texts().isEmpty()); // the window or the command line shows the refusal
    EXPECT_EQ(stored(), before);
}

TEST_F(ProfileDb, SaveIsCommittedAndSurvivesARollback)
{
    AppContext ctx = t.ctx();
    ProfileInput in;
    in.tipo = 4;
    in.codUni = QStringLiteral("1234567");
    in.nome = QStringLiteral("HOSPITAL SÃO JOSÉ ÍNDIO");
    in.mn = QStringLiteral("355030");
    in.path = QStringLiteral("ignorado");
    const ProfileSave r = saveProfile(ctx, in);
    ASSERT_TRUE(r.saved) << r.recusa.toStdString();
    t.dm().rollbackOpenWork(); // as the main window does after the editor
    // The name is folded before storing: Ã and É become plain letters and Í a blank, hence "JOSE
    // NDIO". Type 4 is stored as C, and offline as N with an empty path, even though "ignorado"
    // was given.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("C|1234567|HOSPITAL SAO JOSE  NDIO|355030|N|")});
    // The session fields change in the same call, without reloading the profile.
    EXPECT_EQ(t.session().Tipo_Gestao, QStringLiteral("C"));
    EXPECT_EQ(t.session().Condicao_Gestao, QStringLiteral("C")); // recomputed at once

    // With no control record the profile is inserted.
    execSql(t.tx(), QStringLiteral("delete from S_CTR"));
    t.tx().commit();
    // Type 0 is stored as E. The state code 350000 is accepted as a municipality.
    in.tipo = 0;
    in.mn = QStringLiteral("350000");
    ASSERT_TRUE(saveProfile(ctx, in).saved);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("E|1234567|HOSPITAL SAO JOSE  NDIO|350000|N|")});
}

TEST_F(ProfileDb, DatabaseErrorWhileSavingIsShownAndNothingChanges)
{
    // Another instance holds the control record.
    auto other = t.secondConnection();
    execSql(other->tx(), QStringLiteral("update S_CTR set CTR_NOME = 'OUTRO'"));
    AppContext ctx = t.ctx();
    ProfileInput in;
    in.tipo = 1;
    in.nome = QStringLiteral("SECRETARIA");
    in.mn = QStringLiteral("355030");
    EXPECT_THROW(saveProfile(ctx, in), LockConflictError);
    other->tx().rollback();
    // No transaction is left open after the failure, so the same context can save again once the
    // lock is released.
    EXPECT_FALSE(t.tx().active());
    // The program goes on: the same save now succeeds.
    EXPECT_TRUE(saveProfile(ctx, in).saved);
    // Type 1 is stored as M with an empty unit code.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("M||SECRETARIA|355030|N|")});
}

TEST_F(ProfileDb, OnlineRegistryMustBeAtTheSameCompetence)
{
    // A registry database of its own, reached by its file name.
    test::TestDb rzol;
    execSql(rzol.tx(), QStringLiteral("create table RZOLHIST (COMPETENCIA VARCHAR(6))"));
    rzol.tx().commit();
    execSql(rzol.tx(), QStringLiteral("insert into RZOLHIST values ('202602')"));
    rzol.tx().commit();
    // The registry connection is closed here, before saveProfile opens the file by its path.
    rzol.dm().Desconecta_Banco();

    AppContext ctx = t.ctx();
    ProfileInput in;
    in.tipo = 1;
    in.nome = QStringLiteral("SECRETARIA");
    in.mn = QStringLiteral("355030");
    in.online = true;
    in.path = rzol.dbFile();
    in.competencia = QStringLiteral("202603");
    // The given competence 202603 differs from the registry's 202602. The save is refused and
    // reports the registry value in rzolCompetencia.
    ProfileSave r = saveProfile(ctx, in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.rzolCompetencia, QStringLiteral("202602"));
    EXPECT_EQ(r.recusa, QStringLiteral("a Competência do RZOL é diferente do PQX-ZEL, altere a "
                                       "competênca ou marque como acesso a txt´s gerados pelo SRZOL!"));
    in.competencia = QStringLiteral("202602");
    r = saveProfile(ctx, in);
    ASSERT_TRUE(r.saved) << r.recusa.toStdString();
    // Online access is stored as S, followed by the registry file path.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("M||SECRETARIA|355030|S|") + rzol.dbFile()});
}
