/*
 * Checks Atualiza_Banco end to end through UpgradeTest: a new database reaching 5.01.D in one run
 * with its exact notices, the final column types, keys and indexes, kept data, runs starting from
 * a marker part way along, a current database, stored totals, beta markers and a failing step. The
 * last tests start pqxzel-cli as a child process and compare what it prints and its exit status.
 * The constants hold the exact notice texts, so a change of wording in a step shows up here.
 * kOkSempre is the list of information notices expected from 2.00.B to 5.00.A.
 */
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "schema/core/updates/UpdateLoads.h"
#include "tests/schema/upgrade/UpgradeFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace pqx;
using namespace pqx::test;

namespace
{

const QString kOk = QStringLiteral("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO");
const QString kOkBang = kOk + QStringLiteral("!");
// A step's success notice can carry a reminder after a newline; resultado.pedidos gathers those
// reminders once each.
const QString kBdkwt = kOkBang + QStringLiteral("\nImporte o BDKWT da competência novamente!");
const QString kRzol = kOkBang + QStringLiteral("\nImporte o TXT RZOL da competência novamente!");
const QString kGestao = QStringLiteral("ATENÇÃO : Para atualizar informações sobre gestao de municipios, importar as "
                                       "tabelas nacionais do KWT desta Competencia");
const QString kAvisoBdkwt = QStringLiteral("ATENÇÃO : Atualizar o BDKWT DA COMPETENCIA ATUAL");
const QString kDetalhes = QStringLiteral(
    "Atenção: após atualizar para a versão 03.05,\né obrigatório atualizar o BDKWT da competência atual");
const QString kProblemas = QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados");
const QString kPrimeiroAviso = QStringLiteral("ATENÇÃO : O sistema irá atualizar a Versão do Banco de Dados");
const QString kNada = QStringLiteral("Nada foi alterado: o banco de dados continua na versão 1.00.A.");
const QString kBeta = QStringLiteral("ATENÇÃO : este é um banco da versão BETA do PQX-ZEL., abra ou crie outro banco! "
                                     "O sistema será encerrado!");

// OK messages a database without programming shows, from "2.00.B" to "5.00.A".
const QStringList kOkSempre{kOk, kOk, kGestao, kOk,     kOk,     kOk,     kBdkwt,  kRzol,   kOkBang, kOk,
                            kOk, kOk, kBdkwt,  kOkBang, kOkBang, kOkBang, kOkBang, kOkBang, kOkBang, kOkBang};

} // namespace

TEST_F(UpgradeTest, NewDatabaseReachesCurrentVersionInOneRun)
{
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(ctx().session.Estado_Sistema, QStringLiteral("5.01.D"));
    // A database without programming gets no backup offer on any of its steps.
    EXPECT_EQ(backupOffers, 0);
    // Only the notice that opens the first step; none of the per-step backup warnings.
    EXPECT_EQ(texts(MsgKind::Warning), QStringList{kPrimeiroAviso});
    EXPECT_EQ(texts(MsgKind::Information), kOkSempre);
    EXPECT_EQ(texts(MsgKind::Error), (QStringList{kAvisoBdkwt, kAvisoBdkwt, kDetalhes}));
    EXPECT_TRUE(texts(MsgKind::Confirmation, true).isEmpty());
    // The window showed the same notices, in the same order, one box each.
    EXPECT_EQ(dialogs().texts(), avisos());
    EXPECT_EQ(resultado.versaoAntes, QStringLiteral("1.00.A"));
    EXPECT_EQ(resultado.versaoDepois, QStringLiteral("5.01.D"));
    // 29 steps run from 1.00.A, starting at 1.00.B.
    EXPECT_EQ(resultado.passos.size(), 29);
    EXPECT_EQ(resultado.passos.first(), QStringLiteral("1.00.B"));
    EXPECT_TRUE(resultado.passoFalho.isEmpty());
    // What the notices ask, each once: the BDKWT three times over (two reminders and the details
    // check), the registry once.
    EXPECT_EQ(resultado.pedidos(),
              (QStringList{QStringLiteral("Para atualizar informações sobre gestao de municipios, importar as tabelas "
                                          "nacionais do KWT desta Competencia"),
                           QStringLiteral("Importe o BDKWT da competência novamente!"),
                           QStringLiteral("Importe o TXT RZOL da competência novamente!")}));
}

TEST_F(UpgradeTest, FinalSchemaHasTheCurrentTypes)
{
    ASSERT_TRUE(upgrade());
    struct Col {
        const char *table, *column, *type;
    };
    static const Col cols[] = {
        {"S_CTR", "CTR_TAB", "VARCHAR(10)"},
        {"S_IPU", "IPU_PA", "VARCHAR(9)"},
        {"S_IPU", "IPU_STATUS", "VARCHAR(1)"},
        {"S_IPU", "IPU_PC_INCR", "DOUBLE PRECISION"},
        {"S_IPU", "IPU_VL_INCR", "DOUBLE PRECISION"},
        {"S_IPU", "IPU_TT_O", "DOUBLE PRECISION"},
        {"S_PRD", "PRD_PA", "VARCHAR(9)"},
        {"S_VPA", "VPA_PA", "VARCHAR(9)"},
        {"S_VPA", "VPA_SA_GESTOR", "NUMERIC(15,2)"},
        {"S_VPA", "VPA_SP_FEDERAL", "NUMERIC(15,2)"},
        {"S_PA", "PA_ID", "VARCHAR(9)"},
        {"S_PA", "PA_CNRAC", "VARCHAR(1)"},
        {"S_PA", "PA_ELETIVA", "VARCHAR(1)"},
        {"S_PA", "PA_DOC", "CHAR(1)"},
        {"S_PA", "PA_PRINC", "CHAR(1)"},
        {"S_PA", "PA_SECUN", "CHAR(1)"},
        {"S_PACBO", "PACBO_PA", "VARCHAR(9)"},
        {"S_PASRV", "PASRV_PA", "VARCHAR(9)"},
        {"S_PATP", "PATP_PA", "VARCHAR(9)"},
        {"S_PANH", "PANH_PA", "VARCHAR(9)"},
        {"S_PAHA", "PAHA_GRP", "VARCHAR(4)"},
        {"S_PAIN", "PAIN_IN", "DOUBLE PRECISION"},
        {"S_UPSHA", "UPSHA_UPS", "CHAR(6)"},
        {"S_UPSAUT", "UPSAUT_FIM", "CHAR(6)"},
        {"S_PROCED", "PA_ID", "CHAR(9)"},
        {"S_PROCED", "PA_TPREG", "VARCHAR(10)"},
        {"S_COMPL_FEDERAL", "FED_PROC", "CHAR(10)"},
        {"S_COMPL_FEDERAL", "FED_SA", "NUMERIC(6,2)"},
        {"S_CDN", "CDN_IT", "VARCHAR(10)"},
        {"S_PAREGR", "REG_REGRA", "CHAR(4)"},
        {"S_PADET", "DET_COD", "CHAR(3)"},
        {"S_TABUNIF", "DESCRICAO", "VARCHAR(165)"},
        {"S_DEPARA", "CMP_FIM", "CHAR(6)"},
        {"CADMUN", "PACTO", "VARCHAR(1)"},
        {"CADMUN", "FIMCIB_KJS", "VARCHAR(6)"},
        {"S_UPS", "UPS_PT511", "VARCHAR(1)"},
        {"S_EMU", "EMU_CBO", "VARCHAR(6)"},
        {"LVMUXKWT1", "COD_CBO", "VARCHAR(6)"},
        {"NVMUX041", "CD_CBO", "VARCHAR(6)"},
        {"NVMUX026", "CD_CBO", "VARCHAR(6)"},
        {"S_PROFTERC", "COD_CNS", "CHAR(15)"},
        {"S_PORTARIAPNRF", "COMPLFEDERAL", "CHAR(16)"},
        {"S_PORTARIAPNRF", "COMPLFED_AC", "VARCHAR(30)"},
        {"S_PORTARIAPNRF", "COMPLFED_TO", "VARCHAR(30)"},
        {"S_ESTAB_INC", "NU_INCREMENTO", "VARCHAR(30)"},
        {"S_PROC_ESTAB_INC", "CKD_PROCEDIMENTO", "VARCHAR(30)"},
    };
    // One transaction serves all the catalog reads and is committed before scalar opens its own.
    Transaction &tr = db.tx();
    for (const Col &c : cols)
        EXPECT_EQ(columnType(tr, QLatin1String(c.table), QLatin1String(c.column)), QLatin1String(c.type))
            << c.table << "." << c.column;
    // The temporary column used while retyping CDN_IT is gone at the end.
    EXPECT_FALSE(columnExists(tr, QStringLiteral("S_CDN"), QStringLiteral("CDN_IT_NOVO")));
    for (const char *key : {"S_IPU01", "S_PA01", "S_PRD01", "S_VPA01", "S_PACBO01", "S_PASRV01", "S_PATP01", "S_PANH01",
                            "S_PAHA01", "S_UPSHA01", "S_UPSAUT01", "S_PAIN01", "S_PROCED01", "S_COMPL_FEDERAL01",
                            "S_CDN01", "S_EMU01", "LVMUXKWT01", "NVMUX26", "NVMUX41"})
        EXPECT_TRUE(constraintExists(tr, QLatin1String(key))) << key;
    for (const char *index : {"S_PAREGR01", "S_PROFTERC01", "S_SRV02", "S_PORTARIAPNRF01", "S_PADET01", "S_ESTAB_INC01",
                              "S_PROC_ESTAB_INC01", "S_IPU02"})
        EXPECT_TRUE(indexExists(tr, QLatin1String(index))) << index;
    tr.commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G_TABELAS_REF'")),
              QStringLiteral("1"));
}

TEST_F(UpgradeTest, KeptDataSurvivesTheRetypedKeys)
{
    // Seven-character codes stay valid in the widened columns, and the keys still hold.
    exec(QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV, PA_CTF) VALUES ('200712', '0101101', '1', 'PCA ')"));
    exec(QStringLiteral("INSERT INTO S_CDN (CDN_TB, CDN_IT, CDN_DSCR) VALUES ('55', 'AB', 'KIT 2026')"));
    exec(QStringLiteral("INSERT INTO S_EMU (EMU_UID, EMU_CMP, EMU_CBO) VALUES ('1234567', '200712', '22510')"));
    ASSERT_TRUE(upgrade());
    // The widened PA_ID keeps the seven-character code, and PA_CNRAC is filled with N for the row
    // that already existed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PA_ID || '|' || PA_CNRAC FROM S_PA")), QStringLiteral("0101101|N"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT '[' || CDN_IT || ']' FROM S_CDN WHERE CDN_TB = '55'")),
              QStringLiteral("[AB]"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EMU_CBO FROM S_EMU")), QStringLiteral("22510"));
    // Inserting the same CDN_TB and CDN_IT again throws DbError, so the key still holds after the
    // retype.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO S_CDN (CDN_TB, CDN_IT) VALUES ('55', 'AB')")), DbError);
    // The failed insert's work is rolled back so the connection is not left with it open.
    db.dm().rollbackOpenWork();
}

TEST_F(UpgradeTest, DatabaseAt200RunsFromStep200B)
{
    ASSERT_TRUE(upgrade());
    // Setting the marker to 2.00 after a full run makes the next run start part way along the
    // chain.
    setMarker(QStringLiteral("2.00"));
    // The next start: a new connection, and the update files of a fresh installation.
    ASSERT_TRUE(db.dm().Desconecta_Banco());
    ASSERT_TRUE(db.dm().Conecta_Banco());
    // Steps below "2.00.B" would drop and re-create this table.
    exec(QStringLiteral("INSERT INTO S_DEPARA (ORIGEM, DESTINO) VALUES ('0101101', '0101010010')"));
    // ... and "2.00.A" this one ("2.00" compares below "2.00.A" as text).
    exec(QStringLiteral("INSERT INTO S_PAHA VALUES ('202603', '030101007', '7', '0701')"));
    // The first run can clear the packages, so a fresh set is copied back as a new installation
    // would have.
    restoreUpdateFiles();
    dialogs().clearEntries();

    EXPECT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM S_DEPARA")), QStringLiteral("1"));
    // One row left in each table shows neither was dropped and re-created, so the run began at
    // 2.00.B.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM S_PAHA")), QStringLiteral("1"));
    EXPECT_TRUE(texts(MsgKind::Warning).isEmpty());
    EXPECT_EQ(texts(MsgKind::Information), kOkSempre);
}

TEST_F(UpgradeTest, CurrentDatabaseRunsNoStepAndLeavesTheUpdateFolderAlone)
{
    ASSERT_TRUE(upgrade());
    exec(QStringLiteral("INSERT INTO S_PROFTERC (COD_RZOL) VALUES ('1234567')"));
    // A database brought to this version before the working index existed gets it at the next start.
    exec(QStringLiteral("DROP INDEX S_IPU02"));
    exec(QStringLiteral("DROP SEQUENCE G_TABELAS_REF")); // ... and the tables' change marker
    const QDir dir(updates.path());
    // The sorted file list before the run is compared afterwards to show the folder was left as it
    // was.
    const QStringList before = dir.entryList(QDir::Files, QDir::Name);
    dialogs().clearEntries();

    EXPECT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM S_PROFTERC")), QStringLiteral("1"));
    EXPECT_EQ(avisos(), QStringList{kDetalhes});
    EXPECT_EQ(dialogs().texts(), QStringList{kDetalhes});
    EXPECT_EQ(resultado.versaoAntes, resultado.versaoDepois);
    EXPECT_TRUE(resultado.passos.isEmpty());
    EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), before);
    EXPECT_TRUE(indexExists(db.tx(), QStringLiteral("S_IPU02")));
    db.tx().commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G_TABELAS_REF'")),
              QStringLiteral("1"));
}

// A database from before the programming's stored totals gets them made from the items it holds:
// per establishment, every item counted, the budget of status "0" only, by type.
TEST_F(UpgradeTest, StoredTotalsAreMadeFromTheItemsHeld)
{
    ASSERT_TRUE(upgrade());
    exec(QStringLiteral("DROP TABLE S_IPU_TOT"));
    // For 1234567 all four items count, but only the status 0 items of type 1 enter the budget,
    // 10.5 + 4.5 = 15.00 in the first total; for 7654321 one item gives 2.00.
    const char *const itens[][5] = {{"1234567", "030101001", "1", "0", "10.5"},
                                    {"1234567", "030101002", "1", "0", "4.5"},
                                    {"1234567", "030101003", "1", "E", "100"},
                                    {"1234567", "040101001", "2", "A", "7"},
                                    {"7654321", "030101001", "1", "0", "2"}};
    for (const auto &i : itens)
        exec(QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_STATUS, IPU_VL_O) VALUES "
                            "('202603', ?, ?, ?, ?, ?)"),
             {QLatin1String(i[0]), QLatin1String(i[1]), QLatin1String(i[2]), QLatin1String(i[3]),
              QString::fromLatin1(i[4]).toDouble()});
    // Going back to 5.01.B makes the later steps build S_IPU_TOT again from the rows above.
    setMarker(QStringLiteral("5.01.B"));
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(T, '|') FROM (SELECT TRIM(TOT_UID) || ' ' || TOT_ITENS || ' ' || "
                                    "CAST(TOT_PAB AS NUMERIC(18, 2)) || ' ' || CAST(TOT_MAC AS NUMERIC(18, 2)) || "
                                    "' ' || CAST(TOT_FAEC AS NUMERIC(18, 2)) T FROM S_IPU_TOT ORDER BY TOT_UID)")),
              QStringLiteral("1234567 4 15.00 0.00 0.00|7654321 1 2.00 0.00 0.00"));
}

TEST_F(UpgradeTest, BetaMarkers)
{
    // "TABUNIF" compares above every step; "1" below all of them.
    setMarker(QStringLiteral("TABUNIF"));
    // An unknown marker above every step fails at once, with no step run and no table created.
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("TABUNIF"));
    EXPECT_FALSE(tableExists(db.tx(), QStringLiteral("S_DEPARA")));
    db.tx().commit();
    EXPECT_EQ(avisos().first(), kBeta);
    EXPECT_EQ(falha, kBeta);
    // An empty value, rather than the "?" default, shows the database entry in the configuration
    // was cleared.
    EXPECT_EQ(iniBanco(), QString());

    // The run above cleared the leftover packages away, as a real start would.
    restoreUpdateFiles();
    dialogs().clearEntries();
    setMarker(QStringLiteral("1"));
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("5.01.D"));
    EXPECT_EQ(avisos().first(), kBeta);
    // From marker 1 the whole chain runs to 5.01.D, yet the beta notice still ends the run as a
    // failure.
    EXPECT_EQ(falha, kBeta); // the chain ran, the program still ends
    EXPECT_EQ(texts(MsgKind::Information), kOkSempre);
}

TEST_F(UpgradeTest, FailingStep200CStopsTheChain)
{
    // Without CADMUN the step after 2.00.B fails, and the whole run is undone.
    exec(QStringLiteral("DROP TABLE CADMUN"));
    EXPECT_FALSE(upgrade());
    // The steps done before it go with the copy they ran on.
    EXPECT_EQ(marker(), QStringLiteral("1.00.A"));
    EXPECT_TRUE(resultado.passos.isEmpty());
    // The column a later step adds is absent because that work went with the copy.
    EXPECT_FALSE(columnExists(db.tx(), QStringLiteral("S_UPS"), QStringLiteral("UPS_PT511")));
    db.tx().commit();
    const QStringList errors = texts(MsgKind::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Falha ao gravar: "))) << qPrintable(errors[0]);
    EXPECT_EQ(errors[1], kProblemas);
    EXPECT_EQ(falha, errors[0] + QLatin1Char('\n') + kNada); // the step's own sentence ends the run
    EXPECT_EQ(texts(MsgKind::Warning).last(), kNada);
    EXPECT_EQ(texts(MsgKind::Information), QStringList{kOk}); // 2.00.B only
}

namespace
{
// The command line on the database of folder, with the fixture's update folder; the exit status.
int cliRun(const QTemporaryDir &folder, const QString &command, QString &out, QString &err)
{
    QProcess p;
    // The upgrade needs a login, as at start; any user may run it.
    p.start(binDir() + QStringLiteral("/pqxzel-cli"),
            {QStringLiteral("--db"), folder.path(), QStringLiteral("--user"), QStringLiteral("MESTRE"),
             QStringLiteral("--password"), QStringLiteral("M"), command});
    // Waits at most 120 seconds; the child inherits the environment, so it uses the fixture's
    // update folder and ini.
    EXPECT_TRUE(p.waitForFinished(120000));
    out = QString::fromUtf8(p.readAllStandardOutput());
    err = QString::fromUtf8(p.readAllStandardError());
    // A crashed or killed child returns -1 instead of its exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

TEST_F(UpgradeTest, CommandLineCreateThenUpgradeEndsOnceWithWhatToDo)
{
    QTemporaryDir folder;
    auto run = [&](const QString &command, QString &out, QString &err) { return cliRun(folder, command, out, err); };
    const QString bdkwt = QStringLiteral("Aviso: Importe o BDKWT da competência novamente!\n");
    QString out, err;
    ASSERT_EQ(run(QStringLiteral("create"), out, err), 0) << err.toStdString();
    ASSERT_EQ(run(QStringLiteral("upgrade"), out, err), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("Banco de dados atualizado da versão 1.00.A para a versão 5.01.D.\n"
                                  "Aviso: Para atualizar informações sobre gestao de municipios, importar as tabelas "
                                  "nacionais do KWT desta Competencia\n") +
                       bdkwt + QStringLiteral("Aviso: Importe o TXT RZOL da competência novamente!\n"));
    // No per-step success, no notice shown as an error, no window wording.
    EXPECT_EQ(err, QString());

    // A second upgrade runs no step but still reports the BDKWT reminder.
    ASSERT_EQ(run(QStringLiteral("upgrade"), out, err), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("Banco de dados já está na versão 5.01.D.\n") + bdkwt);
    EXPECT_EQ(err, QString());

    // A database the upgrade cannot read: its sentence, exit 1.
    {
        // The block closes this connection before the command line opens the database again.
        DataModule dm(credentials());
        dm.Define_Pasta_Banco(folder.path());
        ASSERT_TRUE(dm.Conecta_Banco());
        execSql(dm.tx(), QStringLiteral("UPDATE S_CTR SET CTR_TAB = 'TABUNIF'"));
        dm.tx().commit();
    }
    EXPECT_EQ(run(QStringLiteral("upgrade"), out, err), 1);
    EXPECT_EQ(err, QStringLiteral("Erro: ") + kBeta + QLatin1Char('\n'));
    EXPECT_FALSE(err.contains(QStringLiteral("O programa será finalizado")));
    EXPECT_EQ(out, QString()); // no step ran: nothing to do afterwards
}

// A step that stops the chain: its sentence and that nothing changed, exit 1.
TEST_F(UpgradeTest, CommandLineFailedStepEndsOnItsSentence)
{
    QTemporaryDir folder;
    QString out, err;
    ASSERT_EQ(cliRun(folder, QStringLiteral("create"), out, err), 0) << err.toStdString();
    // The command line reads the fixture's update folder, so removing the package there makes its
    // run fail.
    ASSERT_TRUE(QFile::remove(QDir(updates.path()).filePath(upd::kPacoteComplUF + QStringLiteral(".tmp"))));
    EXPECT_EQ(cliRun(folder, QStringLiteral("upgrade"), out, err), 1);
    EXPECT_EQ(err, QStringLiteral("Erro: Arquivo de atualização não encontrado!\nFavor localizar o ") +
                       upd::kPacoteComplUF + QStringLiteral(".tmp\n") + kNada + QLatin1Char('\n'));
    // No step stayed, so nothing they asked is left to do.
    EXPECT_EQ(out, QString());
}

TEST_F(UpgradeTest, FailingGoOnStepEndsTheChainForThisStart)
{
    // The first full run is followed by a reset to 2.00 and a dropped S_PA, so 2.00.B fails on the
    // next start.
    ASSERT_TRUE(upgrade());
    setMarker(QStringLiteral("2.00"));
    exec(QStringLiteral("DROP TABLE S_PA"));
    ASSERT_TRUE(db.dm().Desconecta_Banco());
    ASSERT_TRUE(db.dm().Conecta_Banco());
    dialogs().clearEntries();

    // "2.00.B" fails: the program may start, with the database as it was.
    EXPECT_TRUE(upgrade());
    EXPECT_EQ(marker(), QStringLiteral("2.00"));
    // Taking the section after the last newline keeps only the closing sentence, which names 2.00
    // as the version kept.
    EXPECT_EQ(resultado.passoFalho.section(QLatin1Char('\n'), -1),
              QStringLiteral("Nada foi alterado: o banco de dados continua na versão 2.00."));
    const QStringList errors = texts(MsgKind::Error);
    ASSERT_GE(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Falha ao gravar: ")));
    EXPECT_EQ(errors[1], kProblemas);
}
