/*
 * Tests that Cria_Banco writes the first schema generation, its control record, master user,
 * access and application rows, and returns the reminder instead of showing it. Other tests check
 * that Novo_Banco copies a template into a folder and connects to it, and refuses with exact
 * messages. A failing creation must raise DbError and leave no control table. The command-line
 * tool must create a database readable only by its owner, and refuse a second creation. Failures
 * are checked both for their message and for nothing left behind or shown in dialogs.
 */
#include "base/PasswordHash.h"
#include "db/core/Catalog.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;

namespace
{
// The exact text that Cria_Banco and Novo_Banco return, and that the command-line tool prints
// after "Aviso: ".
const QString kReminder = QStringLiteral("ATENÇÃO : Lembre-se de alterar a competência/Gestor e importar as tabelas de "
                                         "procedimentos,RZOL e de valores, antes de cadastrar o orçamento!");
}

TEST(CriaBanco, WritesControlRecordSeedRowsAndReminder)
{
    test::TestDb t;
    AppContext ctx = t.ctx();
    // The date sets the competence: 17 March 2024 gives CTR_MVM 202403, and the day is dropped.
    const QStringList avisos = Cria_Banco(ctx, QDate(2024, 3, 17));

    Query q(t.tx(), QStringLiteral("select * from S_CTR"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str(QStringLiteral("CTR_MVM")), QStringLiteral("202403"));
    EXPECT_EQ(q.str(QStringLiteral("CTR_TAB")), QStringLiteral("1.00.A"));
    EXPECT_EQ(q.str(QStringLiteral("CTR_CNS_ONLINE")), QStringLiteral("N"));
    for (const char *c : {"CTR_TIPO", "CTR_CODUNI", "CTR_NOME", "CTR_MN", "CTR_DIR_CNS"})
        EXPECT_TRUE(q.isNull(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(q.next());
    q.close();

    q.setSql(QStringLiteral("select USERNAME, SENHA from SYSUAF"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str(QStringLiteral("USERNAME")), QStringLiteral("MESTRE"));
    const QString stored = q.str(QStringLiteral("SENHA"));
    // The password "M" is stored as a hash and not as plain text. The hash accepts "M" and rejects
    // "N".
    EXPECT_NE(stored, QStringLiteral("M"));
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_TRUE(verifyPassword(QStringLiteral("M"), stored));
    EXPECT_FALSE(verifyPassword(QStringLiteral("N"), stored));
    q.close();

    q.setSql(QStringLiteral("select * from ACESSO"));
    ASSERT_TRUE(q.first());
    // rawStr keeps the padding of the CHAR columns: 15 wide for USERNAME and 10 wide for the
    // others, so a blank code reads back as ten spaces.
    EXPECT_EQ(q.rawStr(QStringLiteral("USERNAME")), QStringLiteral("MESTRE").leftJustified(15));
    EXPECT_EQ(q.rawStr(QStringLiteral("MODULO")), QStringLiteral("TUDO").leftJustified(10));
    EXPECT_EQ(q.rawStr(QStringLiteral("ROTINA")), QString(10, QLatin1Char(' ')));
    EXPECT_EQ(q.rawStr(QStringLiteral("FUNCAO")), QString(10, QLatin1Char(' ')));
    q.close();

    q.setSql(QStringLiteral("select count(*) N from APLICAC"));
    ASSERT_TRUE(q.first());
    // 28 application rows are expected, and five of them are checked below.
    EXPECT_EQ(q.integer(QStringLiteral("N")), 28);
    q.close();
    struct Row {
        const char *m, *r, *f, *d;
    };
    const Row rows[] = {
        {"TUDO", "", "", "Todas as Opcoes do Sistema"},
        {"UTL", "CNS", "", "Importar base padrao TXT do SRZOL"},
        {"UTL", "IMP", "", "Importar acomp.fisico orcamentario KWT"},
        {"HLP", "CON", "CNS", "RZOL"},
        {"HLP", "CON", "TAB", "Tabelas Nacionais"},
    };
    for (const Row &r : rows) {
        q.setSql(QStringLiteral("select DESCRICAO from APLICAC where MODULO = :M and ROTINA = :R and FUNCAO = :F"));
        // leftJustified(1) turns an empty code into a single space so it matches the blank codes
        // stored in the table. Codes such as "CNS" are left as they are.
        q.bind(QStringLiteral("M"), QString::fromLatin1(r.m))
            .bind(QStringLiteral("R"), QString::fromLatin1(r.r).leftJustified(1));
        q.bind(QStringLiteral("F"), QString::fromLatin1(r.f).leftJustified(1));
        ASSERT_TRUE(q.first()) << r.d;
        EXPECT_EQ(q.str(QStringLiteral("DESCRICAO")), QString::fromLatin1(r.d));
        q.close();
    }

    // The reminder is returned for the caller to show; the logic shows nothing.
    EXPECT_EQ(avisos, QStringList{kReminder});
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

TEST(CriaBanco, CreatesTheFirstGenerationOnly)
{
    test::TestDb t;
    AppContext ctx = t.ctx();
    Cria_Banco(ctx, QDate(2025, 11, 2));
    Transaction &tr = t.tx();

    // The constraints and index of the first schema generation, all of which must exist after
    // creation.
    for (const char *k : {"S_IPU01", "S_PRD01", "S_VPA01",  "SYSUAF01",   "ACESSO01", "APLICAC01", "S_PA01",
                          "S_UPS01", "S_CDN01", "S_PANH01", "S_PACBO01",  "S_RUB01",  "S_PATP01",  "S_PASRV01",
                          "S_SRV01", "S_EMU01", "CADMUN01", "LVMUXKWT01", "NVMUX41",  "NVMUX26"})
        EXPECT_TRUE(constraintExists(tr, QString::fromLatin1(k))) << k;
    EXPECT_TRUE(indexExists(tr, QStringLiteral("S_UPS02")));
    EXPECT_TRUE(tableExists(tr, QStringLiteral("S_LF")));
    EXPECT_TRUE(tableExists(tr, QStringLiteral("S_CTR")));

    // Old seven-digit codes and five-character occupations, widened later by the upgrade.
    struct Col {
        const char *table, *column, *type;
    };
    // The column widths of the first generation; a different type here would break the later
    // upgrade steps.
    const Col cols[] = {
        {"S_IPU", "IPU_PA", "CHAR(7)"},           {"S_PRD", "PRD_PA", "CHAR(7)"},
        {"S_VPA", "VPA_PA", "CHAR(7)"},           {"S_PA", "PA_ID", "CHAR(7)"},
        {"S_PANH", "PANH_PA", "CHAR(7)"},         {"S_PACBO", "PACBO_PA", "CHAR(7)"},
        {"S_PATP", "PATP_PA", "CHAR(7)"},         {"S_PASRV", "PASRV_PA", "CHAR(7)"},
        {"S_CDN", "CDN_IT", "CHAR(10)"},          {"S_EMU", "EMU_CBO", "CHAR(5)"},
        {"LVMUXKWT1", "COD_CBO", "CHAR(5)"},      {"NVMUX041", "CD_CBO", "CHAR(5)"},
        {"NVMUX026", "CD_CBO", "CHAR(5)"},        {"SYSUAF", "SENHA", "VARCHAR(45)"},
        {"S_LF", "LF_VALOR", "DOUBLE PRECISION"}, {"S_UPS", "UPS_UNIDADE_ID", "VARCHAR(31)"},
        {"CADMUN", "DTHABIL", "VARCHAR(6)"},
    };
    for (const Col &c : cols)
        EXPECT_EQ(columnType(tr, QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
                  QString::fromLatin1(c.type))
            << c.table << "." << c.column;

    // What later steps add must not be there yet, or the upgrade would trip over it.
    const Col absent[] = {{"S_IPU", "IPU_STATUS", ""},   {"S_IPU", "IPU_PC_INCR", ""}, {"S_PA", "PA_CNRAC", ""},
                          {"S_PA", "PA_DOC", ""},        {"S_UPS", "UPS_PT511", ""},   {"CADMUN", "PACTO", ""},
                          {"S_VPA", "VPA_SA_GESTOR", ""}};
    for (const Col &c : absent)
        EXPECT_FALSE(columnExists(tr, QString::fromLatin1(c.table), QString::fromLatin1(c.column))) << c.column;
    for (const char *table : {"S_DEPARA", "S_TABUNIF", "S_PROCED", "S_PAHA", "S_COMPL_FEDERAL"})
        EXPECT_FALSE(tableExists(tr, QString::fromLatin1(table))) << table;
    EXPECT_FALSE(indexExists(tr, QStringLiteral("S_SRV02")));
}

TEST(CriaBanco, FailingStatementRaisesAndLeavesNoHalfSchema)
{
    test::TestDb t;
    // A table that already exists under S_IPU makes Cria_Banco fail. S_CTR, which does not
    // conflict, must still be absent after the DbError.
    execSql(t.tx(), QStringLiteral("create table S_IPU (X INTEGER)"));
    t.tx().commit();
    AppContext ctx = t.ctx();
    EXPECT_THROW(Cria_Banco(ctx), DbError);
    EXPECT_FALSE(tableExists(t.tx(), QStringLiteral("S_CTR")));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

TEST(DataModule, DefinePastaBancoThroughServer)
{
    DataModule dm(test::credentials());
    // The server prefix is kept, and the database file name is appended after a slash.
    dm.Define_Pasta_Banco(QStringLiteral("localhost:/dados/pqx"));
    EXPECT_EQ(dm.db().name(), QStringLiteral("localhost:/dados/pqx/PQXZEL.GDB"));
}

// Uses its own DataModule, apart from the test database. ctx is declared last because members are
// built in declaration order, so the references it takes to dm, dialogs and session point to
// objects that already exist.
class NovoBancoTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    Session session;
    DataModule dm{test::credentials()};
    AppContext ctx{dm, dialogs, session};
    QString target() const { return dir.path() + QStringLiteral("/PQXZEL.GDB"); }
    // The sentence of the Falha that Novo_Banco throws; empty when it did not.
    QString falhaDe(const QString &folder, const QString &templatePath)
    {
        // Any other exception passes through and fails the test.
        try {
            Novo_Banco(ctx, folder, templatePath);
        } catch (const Falha &f) {
            return f.message();
        }
        return {};
    }
};

TEST_F(NovoBancoTest, CreatesAndLeavesTheNewDatabaseConnected)
{
    // Novo_Banco returns the reminder and leaves dm connected to the new file in the folder.
    EXPECT_EQ(Novo_Banco(ctx, dir.path(), test::templatePath()), QStringList{kReminder});
    EXPECT_TRUE(dm.db().isOpen());
    EXPECT_EQ(dm.db().name(), target());
    EXPECT_TRUE(tableExists(dm.tx(), QStringLiteral("S_CTR")));
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(NovoBancoTest, RefusesWithTheExactMessages)
{
    // An existing database is never touched.
    QFile f(target());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("existing");
    f.close();
    EXPECT_EQ(falhaDe(dir.path(), test::templatePath()), QStringLiteral("Arquivo PQXZEL.GDB já existe!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("existing"));
    f.close();
    QFile::remove(target());

    const QString missing = dir.path() + QStringLiteral("/nada/PQXZEL.NEW");
    // The missing template is refused before any copy is attempted.
    EXPECT_EQ(falhaDe(dir.path(), missing), QStringLiteral("Arquivo ") + missing + QStringLiteral(" não encontrado!"));

    const QString noFolder = dir.path() + QStringLiteral("/sem/pasta");
    // The target folder does not exist, so the copy fails.
    const QString copia = falhaDe(noFolder, test::templatePath());
    // The cause follows, in Portuguese.
    EXPECT_TRUE(copia.startsWith(QStringLiteral("Erro ao copiar o Arquivo ") + test::templatePath() +
                                 QStringLiteral(" para ") + noFolder + QStringLiteral("/PQXZEL.GDB (")))
        << copia.toStdString();
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(NovoBancoTest, TemplateThatIsNoDatabaseIsReportedAndRemoved)
{
    const QString bogus = dir.path() + QStringLiteral("/bogus.new");
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    // A template of 4096 "x" bytes copies fine but cannot be opened as a database.
    EXPECT_EQ(falhaDe(dir.path(), bogus), QStringLiteral("Erro ao conectar ao banco :") + target());
    EXPECT_FALSE(QFile::exists(target())); // a retry is not refused by a useless copy
    EXPECT_FALSE(dm.db().isOpen());
}

TEST(CliCreate, CreatesOnceThenRefuses)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/nova/pasta");
    QString out;
    // Runs the command-line tool from the build directory. Standard output goes to out, standard
    // error to err, and the exit code is returned, or -1 on a crash.
    auto run = [&](QString &err) {
        QProcess p;
        p.start(test::binDir() + QStringLiteral("/pqxzel-cli"),
                {QStringLiteral("--db"), folder, QStringLiteral("create")});
        EXPECT_TRUE(p.waitForFinished(60000));
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString err;
    EXPECT_EQ(run(err), 0) << err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PQXZEL.GDB")));
    // The database holds the users' password hashes: only its owner reads it, and enters the
    // folders the program made for it.
    const auto mode = [](const QString &path) {
        struct stat st;
        // Keeps only the permission bits; -1 when stat fails.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(folder + QStringLiteral("/PQXZEL.GDB")), 0600);
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(dir.path() + QStringLiteral("/nova")), 0700);
    // One ending, then the reminder once.
    EXPECT_EQ(out, QStringLiteral("Banco de dados criado em ") + folder + QStringLiteral("/PQXZEL.GDB.\nAviso: ") +
                       kReminder + QLatin1Char('\n'));
    EXPECT_EQ(err, QString());

    // The second run finds the file and exits with 1, with the refusal on standard error and
    // nothing on standard output.
    EXPECT_EQ(run(err), 1);
    EXPECT_EQ(err, QStringLiteral("Erro: Arquivo PQXZEL.GDB já existe!\n"));
    EXPECT_EQ(out, QString());
}
