/*
 * Exercises the program's start: reading the configured database folder from the ini file,
 * creating and recording a database on first use, the single summary box after the initial
 * upgrade, the folder dialog's OK, Novo and Cancel results, and telling a build tree from an
 * installation. Each test works in the Startup fixture's home folder and ini file and checks the
 * effects through the fixture's data module, session and dialog log. Startup results carry their
 * notices back as Aviso lists instead of showing them, so the tests compare those lists whole and
 * expect the dialog log to stay empty.
 */
#include "StartupFixture.h"
#include "app/core/DirParam.h"
#include "base/IniFile.h"
#include "app/core/Startup.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "maintenance/core/UpgradeServices.h"
#include "schema/core/CreateDatabase.h"
#include "ui/core/Dialogs.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{
// The exact error Dir_Param_OK returns for every folder whose connection fails, compared whole
// below.
const QString kErroConexao = QString::fromUtf8(
    "ERRO ao conectar com o arquivo, tenha certeza de informar a pasta correta! veja se o Firebird esta sendo "
    "executado!");
} // namespace

// A missing file and a file without the key both mean first use with the default folder; a key
// that is present, even empty, is taken as it stands and clears firstUse.
TEST_F(Startup, FolderFromTheConfigurationFile)
{
    EXPECT_EQ(defaultDataFolder(), home.path() + "/data/pqxzel");
    IniFile ini(iniPath());
    // no file, then a file without the key: the default folder, as a first use
    for (const char *text : {static_cast<const char *>(nullptr), "[PQX]\nTAMFONTE=8\n[IB]\nOUTRA=1\n"}) {
        if (text) writeIni(text);
        const PastaConfigurada cfg = lePastaConfigurada(ini);
        EXPECT_EQ(cfg.folder, defaultDataFolder());
        EXPECT_TRUE(cfg.firstUse);
    }
    // Section and key are found in lower case too.
    writeIni("[ib]\nbanco=/srv/pqx\n");
    EXPECT_EQ(lePastaConfigurada(ini).folder, "/srv/pqx");
    EXPECT_FALSE(lePastaConfigurada(ini).firstUse);
    // An empty value is kept as an empty folder and is not first use, so start goes straight to
    // the folder dialog.
    writeIni("[IB]\nBANCO=\n");
    EXPECT_EQ(lePastaConfigurada(ini).folder, "");
    EXPECT_FALSE(lePastaConfigurada(ini).firstUse);
}

// On first use the database is created in the default folder, and that folder is written to the
// ini file and the session.
TEST_F(Startup, FirstUseCreatesTheDatabaseInTheDefaultFolderAndRecordsIt)
{
    IniFile ini(iniPath());
    const ConexaoInicial primeira = Conexao_Inicial(ctx, ini, templatePath());
    ASSERT_TRUE(primeira.conectado);
    EXPECT_TRUE(primeira.criado);
    // Exactly one notice: the new database's reminder, as a warning.
    EXPECT_EQ(primeira.avisos, (QList<Aviso>{{MsgKind::Warning, kLembreteBancoNovo, {}}}));
    EXPECT_TRUE(dm.db().isOpen());
    EXPECT_TRUE(QFile::exists(defaultDataFolder() + "/PQXZEL.GDB"));
    EXPECT_EQ(ini.read("IB", "BANCO"), defaultDataFolder());
    EXPECT_EQ(session.Pasta_Banco, defaultDataFolder());
    {
        // A freshly created database holds table version 1.00.A.
        Query q(dm.tx(), "SELECT CTR_TAB FROM S_CTR");
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.str("CTR_TAB"), "1.00.A");
    }
    // Ends the read transaction before the disconnect below.
    dm.tx().rollback();
    // The next start opens the same database and creates nothing.
    dm.Desconecta_Banco();
    // The ini file now names the folder, so this start is not a first use: it opens the same file
    // with no notices and no dialogs.
    const ConexaoInicial segunda = Conexao_Inicial(ctx, ini, templatePath());
    ASSERT_TRUE(segunda.conectado);
    EXPECT_FALSE(segunda.criado);
    EXPECT_TRUE(segunda.avisos.isEmpty());
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

// A first start with an empty home folder: the database is created and brought to the current
// version with one summary box that carries the creation's reminder; an existing database brought
// up to date keeps the upgrade's notices.
TEST_F(Startup, NewDatabaseReachesTheCurrentVersionWithOneSummaryBox)
{
    // The upgrade consumes its update files: it works on copies.
    auto copiaAtualizacoes = [](QTemporaryDir &dir) {
        // An ASSERT failing inside this lambda returns from the lambda only; the test goes on.
        for (const QString &f : QDir(binDir()).entryList({"temp000*"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(binDir() + "/" + f, dir.path() + "/" + f));
        // Points the upgrade at the copies.
        qputenv("PQXZEL_UPDATE_DIR", QFile::encodeName(dir.path()));
    };
    QTemporaryDir updates;
    copiaAtualizacoes(updates);
    IniFile ini(iniPath());
    const ConexaoInicial conexao = Conexao_Inicial(ctx, ini, templatePath());
    ASSERT_TRUE(conexao.conectado);
    ASSERT_TRUE(conexao.criado);
    QStringList aoVivo;
    // Collects the upgrade's live notices; a newly created database must raise none.
    const auto avisar = [&aoVivo](const AvisoAtualizacao &a) { aoVivo << a.texto; };
    bool ok = false;
    // Passing criado and the creation's notices folds them into one Information box.
    const QList<Aviso> depois =
        Atualiza_Banco_Inicial(ctx, upgradeServices(), conexao.criado, conexao.avisos, avisar, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(aoVivo.isEmpty()) << aoVivo.join(" | ").toStdString();
    EXPECT_TRUE(dialogs.entries().isEmpty());
    ASSERT_EQ(depois.size(), 1);
    EXPECT_EQ(depois.first().tipo, MsgKind::Information);
    // The summary names the folder in native separators and the reached version, then the
    // creation's reminder after a blank line.
    EXPECT_EQ(depois.first().texto, "Banco de dados criado em " + QDir::toNativeSeparators(defaultDataFolder()) +
                                        " e atualizado para a versão 5.01.D.\n\nATENÇÃO : Lembre-se de alterar a "
                                        "competência/Gestor e importar as tabelas de procedimentos,RZOL e de valores, "
                                        "antes de cadastrar o orçamento!");
    EXPECT_EQ(session.Estado_Sistema, "5.01.D");
    dm.Desconecta_Banco();

    // Fresh copies, since the first upgrade consumed its own.
    QTemporaryDir updates2;
    copiaAtualizacoes(updates2);
    TestDb antigo;
    AppContext ctxAntigo = antigo.ctx();
    // A database made by Cria_Banco alone is left at its old version; with criado false and no
    // prior notices the result is empty and the progress comes out live.
    Cria_Banco(ctxAntigo);
    ok = false;
    EXPECT_TRUE(Atualiza_Banco_Inicial(ctxAntigo, upgradeServices(), false, {}, avisar, &ok).isEmpty());
    ASSERT_TRUE(ok);
    EXPECT_GT(aoVivo.size(), 1);
    EXPECT_TRUE(aoVivo.contains("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO"));
    qunsetenv("PQXZEL_UPDATE_DIR");
}

TEST_F(Startup, EmptyKeyGoesStraightToTheDialog)
{
    // An empty folder is never tried: the database name stays empty and nothing is created.
    writeIni("[IB]\nBANCO=\n");
    IniFile ini(iniPath());
    const ConexaoInicial c = Conexao_Inicial(ctx, ini, templatePath());
    EXPECT_FALSE(c.conectado);
    EXPECT_TRUE(c.avisos.isEmpty());
    EXPECT_TRUE(dm.db().name().isEmpty()); // no attempt was made
    EXPECT_FALSE(QFile::exists(defaultDataFolder() + "/PQXZEL.GDB"));
}

TEST_F(Startup, FolderWithoutDatabaseNeedsTheDialog)
{
    const QString empty = folder("vazia");
    writeIni("[IB]\nBANCO=" + empty + "\n");
    IniFile ini(iniPath());
    EXPECT_FALSE(Conexao_Inicial(ctx, ini, templatePath()).conectado);
    EXPECT_FALSE(QFile::exists(empty + "/PQXZEL.GDB")); // only a first use creates one
    // The failed attempt went through "localhost:" followed by the folder and the file name.
    EXPECT_EQ(dm.db().name(), "localhost:" + empty + "/PQXZEL.GDB");
}

// OK writes the folder to the ini file and the session before it connects, so a failed connection
// still leaves the folder recorded.
TEST_F(Startup, DialogOkStoresTheFolderWhateverTheConnectionGives)
{
    const QString semBanco = folder("sem banco");
    const QString lixo = folder("lixo");
    {
        QFile f(lixo + "/PQXZEL.GDB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto nao e um banco de dados Firebird\n");
    }
    // A file the engine cannot open: without read rights, or (for root) a folder in its place.
    const QString ilegivel = folder("ilegivel");
    // With no permissions the file cannot be opened; if it still opens (as root), a folder takes
    // the file's place.
    QFile::copy(templatePath(), ilegivel + "/PQXZEL.GDB");
    QFile::setPermissions(ilegivel + "/PQXZEL.GDB", QFileDevice::Permissions());
    if (QFile(ilegivel + "/PQXZEL.GDB").open(QIODevice::ReadOnly)) {
        QFile::remove(ilegivel + "/PQXZEL.GDB");
        QDir().mkpath(ilegivel + "/PQXZEL.GDB");
    }
    IniFile ini(iniPath());
    // No file, a file that is not a database, an unreadable file and a missing path all give the
    // same error.
    for (const QString &f : {semBanco, lixo, ilegivel, home.path() + "/nao/existe"}) {
        const ResultadoDirParam r = Dir_Param_OK(ctx, ini, f);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(ini.read("IB", "BANCO"), f);
        EXPECT_EQ(session.Pasta_Banco, f);
        EXPECT_EQ(r.avisos, (QList<Aviso>{{MsgKind::Error, kErroConexao, {}}})) << f.toStdString();
        EXPECT_FALSE(dm.db().isOpen());
    }

    const QString bom = folder("bom");
    ASSERT_TRUE(QFile::copy(templatePath(), bom + "/PQXZEL.GDB"));
    // A good copy that the owner can read and write connects and reports success.
    QFile::setPermissions(bom + "/PQXZEL.GDB", QFile::ReadOwner | QFile::WriteOwner);
    const ResultadoDirParam r = Dir_Param_OK(ctx, ini, bom);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.avisos, (QList<Aviso>{{MsgKind::Information, QString::fromUtf8("Conexão correta!"), {}}}));
    EXPECT_TRUE(dm.db().isOpen());
    EXPECT_EQ(ini.read("IB", "BANCO"), bom);

    EXPECT_EQ(Dir_Param_Cancela().texto, QString::fromUtf8("O Sistema será encerrado!"));
    // The results are handed back and shown by the window, so nothing is logged here.
    EXPECT_TRUE(dialogs.entries().isEmpty()); // the window shows what it is handed
}

// The window's Novo shows what the creation returned or threw, as a box of its kind.
TEST_F(Startup, NovoShowsTheReminderOrTheFailure)
{
    const QString vazia = folder("vazia");
    const ResultadoDirParam novo = Dir_Param_Novo(ctx, vazia, templatePath());
    EXPECT_TRUE(novo.ok);
    EXPECT_EQ(novo.avisos, (QList<Aviso>{{MsgKind::Warning, kLembreteBancoNovo, {}}}));
    dm.Desconecta_Banco();

    // A second Novo in the same folder finds the file it created and is refused.
    const ResultadoDirParam outra = Dir_Param_Novo(ctx, vazia, templatePath());
    EXPECT_FALSE(outra.ok);
    EXPECT_EQ(outra.avisos, (QList<Aviso>{{MsgKind::Error, QString::fromUtf8("Arquivo PQXZEL.GDB já existe!"), {}}}));
}

TEST_F(Startup, NovoOnlyWhereNoDatabaseLies)
{
    const QString vazia = folder("vazia");
    const QString maiuscula = folder("maiuscula");
    const QString minuscula = folder("minuscula");
    QFile::copy(templatePath(), maiuscula + "/PQXZEL.GDB");
    // Novo is disabled whatever the case of the file name, and arquivoBancoNaPasta returns the
    // name as found on disk.
    QFile::copy(templatePath(), minuscula + "/pqxzel.gdb");
    EXPECT_TRUE(novoHabilitado(vazia));
    EXPECT_FALSE(novoHabilitado(maiuscula));
    EXPECT_FALSE(novoHabilitado(minuscula));
    EXPECT_EQ(arquivoBancoNaPasta(minuscula), "pqxzel.gdb");
    // A folder that does not exist holds no database, so Novo is enabled.
    EXPECT_TRUE(novoHabilitado(home.path() + "/nao/existe"));
}

// The shipped files are found beside the executable in a build tree and in the data folder of an
// installation; an installed program must not be taken for a build tree (it would write its
// settings beside /usr/bin when run as root).
TEST_F(Startup, ShippedFilesBesideTheExecutableOrInTheInstalledDataFolder)
{
    const QString build = folder("build/bin");
    QFile(build + "/pqxzel-defaults.ini").open(QIODevice::WriteOnly);
    const QString usr = folder("usr/bin");
    const QString share = folder("usr/share/pqxzel");
    QFile(share + "/pqxzel-defaults.ini").open(QIODevice::WriteOnly);
    const QString both = folder("both/bin");
    QFile(both + "/pqxzel-defaults.ini").open(QIODevice::WriteOnly);
    QFile(folder("both/share/pqxzel") + "/pqxzel-defaults.ini").open(QIODevice::WriteOnly);
    const QString bare = folder("bare/bin");

    const struct {
        QString exe, data;
        bool installed;
    } cases[] = {{build, build, false}, {usr, share, true}, {both, both, false}, {bare, bare, false}};
    for (const auto &c : cases) {
        const ProgramLayout l = programLayout(c.exe);
        EXPECT_EQ(l.dataFolder, c.data) << c.exe.toStdString();
        EXPECT_EQ(l.installed, c.installed) << c.exe.toStdString();
    }
}
