// Databases with programming: the warnings and backup offers, the move to the unified table
// through its windows.
#include "db/core/Catalog.h"
#include "db/core/Query.h"
#include "tests/schema/upgrade/UpgradeFixture.h"

using namespace pqx;
using namespace pqx::test;

namespace
{

const QString kOk = QStringLiteral("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO");
// The error shown when the three window hooks are not set; it names 1.00.A as the version the
// database stays at.
const QString kSemConversao = QStringLiteral(
    "A mudança para a Tabela Unificada precisa das janelas de troca de competência, importação das tabelas nacionais "
    "e conversão da programação, que não estão disponíveis nesta versão do PQX-ZEL.\n"
    "A mudança para a Tabela Unificada não foi feita; o banco de dados ficou na versão 1.00.A. O sistema será "
    "encerrado.");
const QString kNada = QStringLiteral("Nada foi alterado: o banco de dados continua na versão 1.00.A.");

// Every test starts from a database holding one programming row of 200712 with a seven-character
// procedure code, which sends the upgrade down the unified-table road.
class UnifiedRoadTest : public UpgradeTest
{
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        exec(QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN) VALUES ('200712', '1234567', "
                            "'0101101', '1')"));
    }
    void withWindows()
    {
        // The rollover hook counts its calls and moves both the installation and the programming
        // row to 200801, each committed at once.
        hooks.openRollover = [this](AppContext &) {
            ++rollovers;
            exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200801'"));
            exec(QStringLiteral("UPDATE S_IPU SET IPU_CMP = '200801'"));
        };
        hooks.importNationalTables = [this](AppContext &) {
            // One S_PA row of 200801 makes the import non-empty, which the move to the unified
            // table needs.
            exec(QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV) VALUES ('200801', '010101001', '0')"));
        };
        // The conversion only counts its calls, so the tests see whether the chain reached it.
        hooks.convertToUnifiedTable = [this](AppContext &) { ++conversions; };
    }
    QString ipuPaType()
    {
        const QString t = columnType(db.tx(), QStringLiteral("S_IPU"), QStringLiteral("IPU_PA"));
        // Reading the catalog opens a transaction; committing it keeps later statements from
        // running inside it.
        db.tx().commit();
        return t;
    }
    int rollovers = 0;
    int conversions = 0;
};

} // namespace

TEST_F(UnifiedRoadTest, WithoutTheWindowsStopsBeforeChangingAnything)
{
    // The installation is already at 200801, so no rollover is needed, yet the missing windows
    // still stop the move.
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200801'"));
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CTR_MVM FROM S_CTR")), QStringLiteral("200801"));
    EXPECT_EQ(ipuPaType(), QStringLiteral("CHAR(7)"));
    // Every step that ran warned and offered a backup first, "2.00.A" included.
    EXPECT_EQ(backupOffers, 4);
    const QStringList warnings = texts(MsgKind::Warning);
    // Four backup offers mean four per-step warnings, at indices 1 to 4 and covering 1.00.A→1.00.B
    // through 1.00.D→2.00.A, plus the opening notice and kNada, six in all.
    ASSERT_EQ(warnings.size(), 6);
    EXPECT_EQ(warnings[0], QStringLiteral("ATENÇÃO : O sistema irá atualizar a Versão do Banco de Dados"));
    EXPECT_EQ(warnings[1],
              QStringLiteral("ATENÇÃO : O sistema irá atualizar a Versão do Banco de Dados (de 1.00.A para "
                             "1.00.B)\nFaça um backup antes da conversão"));
    EXPECT_EQ(warnings[4],
              QStringLiteral("ATENÇÃO : O sistema irá atualizar a Versão do Banco de Dados (de 1.00.D para "
                             "2.00.A)\nFaça um backup antes da conversão"));
    EXPECT_EQ(texts(MsgKind::Information), (QStringList{kOk, kOk, kOk}));
    EXPECT_EQ(warnings[5], kNada);
    EXPECT_EQ(texts(MsgKind::Error), QStringList{kSemConversao});
    // The failure sentence joins the stopping error and the closing notice with a newline.
    EXPECT_EQ(falha, kSemConversao + QLatin1Char('\n') + kNada);
    EXPECT_TRUE(resultado.passos.isEmpty()); // the three steps done went with the copy
}

TEST_F(UnifiedRoadTest, RolloverImportAndConversionThenTheRestOfTheChain)
{
    // Programming of 200712 only, with the installation already in 200801: back one month first.
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200801'"));
    withWindows();
    // Answers are consumed in order: the first for the change of competence, the second for the
    // import.
    dialogs().queueAnswer(true);
    dialogs().queueAnswer(true);
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(rollovers, 1);
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    // The session follows the rollover's new competence after the run.
    EXPECT_EQ(ctx().session.Competencia_Atual, QStringLiteral("200801"));
    EXPECT_EQ(ipuPaType(), QStringLiteral("VARCHAR(9)"));
    EXPECT_EQ(texts(MsgKind::Confirmation, true), (QStringList{QStringLiteral("Deseja alterar a competencia agora?"),
                                                               QStringLiteral("Deseja importar agora?")}));
    const QStringList warnings = texts(MsgKind::Warning);
    EXPECT_TRUE(warnings.contains(QStringLiteral("O PQXZEL precisa estar na competencia janeiro/2008")));
    EXPECT_TRUE(warnings.contains(
        QStringLiteral("Obrigatório importar tabelas nacionais do KWTSUS para a competencia janeiro/2008")));
    EXPECT_EQ(backupOffers, 29); // the import and conversion are a step of their own
}

TEST_F(UnifiedRoadTest, RefusedRolloverEndsTheUpgrade)
{
    // The installation sits at the programming's own month, so the rollover question comes and is
    // refused.
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200712'"));
    withWindows();
    dialogs().queueAnswer(false);
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(rollovers, 0);
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_EQ(ipuPaType(), QStringLiteral("CHAR(7)"));
    EXPECT_EQ(avisos().last(), kNada);
    EXPECT_EQ(falha, QStringLiteral("O PQXZEL precisa estar na competencia janeiro/2008\n") + kNada);
    // The question comes after the notice that leads to it, the closing notices after the answer.
    QStringList shown = dialogs().texts();
    ASSERT_GE(shown.size(), 4);
    // Only the last four dialog texts are compared, since the ones before them come from the
    // earlier steps.
    shown = shown.mid(shown.size() - 4);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("O PQXZEL precisa estar na competencia janeiro/2008"),
                                  QStringLiteral("Deseja alterar a competencia agora?"),
                                  QStringLiteral("O sistema será encerrado"), kNada}));
    // A refusal ends the run without the generic problem error.
    EXPECT_FALSE(texts(MsgKind::Error)
                     .contains(QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados")));
}

// The import refused or left empty: the move to the unified table goes with the copy it ran on,
// so the next start makes the whole move again, rows and all.
TEST_F(UnifiedRoadTest, EmptyImportLeavesTheDatabaseBeforeTheMoveAndTheNextStartMakesItWhole)
{
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200712'"));
    withWindows();
    hooks.importNationalTables = [](AppContext &) {}; // the import leaves the table empty
    dialogs().queueAnswer(true);                      // change the competence
    dialogs().queueAnswer(true);                      // import now
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_EQ(ipuPaType(), QStringLiteral("CHAR(7)"));
    // The rollover hook committed 200801, yet the database shows 200712, because that change was
    // made on the copy the failed run dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CTR_MVM FROM S_CTR")), QStringLiteral("200712"))
        << "the rollover ran on the copy";
    EXPECT_EQ(conversions, 0);

    // withWindows puts back the importing hook, so the second start imports a row and the move
    // goes through.
    withWindows();
    // Clearing the entries makes the question check below see only the second run.
    dialogs().clearEntries();
    dialogs().queueAnswer(true); // change the competence
    dialogs().queueAnswer(true); // import now
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(ipuPaType(), QStringLiteral("VARCHAR(9)"));
    EXPECT_EQ(texts(MsgKind::Confirmation, true), (QStringList{QStringLiteral("Deseja alterar a competencia agora?"),
                                                               QStringLiteral("Deseja importar agora?")}));
}
