// The engine's failures a user meets reach them as a Portuguese sentence naming the file, with
// the engine's own text kept after it.
#include "db/core/DbError.h"
#include "db/core/EngineMessages.h"
#include "db/core/Query.h"
#include "maintenance/core/BackupRestore.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ibase.h>

using namespace pqx;

namespace
{

DbError attachError(const QString &name)
{
    Database db;
    db.setName(name);
    db.setCredentials(test::credentials());
    try {
        db.open();
    } catch (const DbError &e) {
        return e;
    }
    ADD_FAILURE() << "attached " << name.toStdString();
    return DbError(QString());
}

TEST(EngineMessages, AttachNamesTheFileAndItsCause)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("texto.gdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("isto não é um banco\n");
    text.close();
    struct Case {
        QString name, sentence, engine;
    };
    const Case cases[] = {
        {dir.filePath("falta.gdb"), "O arquivo " + dir.filePath("falta.gdb") + " não foi encontrado.",
         "No such file or directory"},
        {dir.filePath("nao/existe.gdb"), "O arquivo " + dir.filePath("nao/existe.gdb") + " não foi encontrado.",
         "No such file"},
        {dir.path(), dir.path() + " é uma pasta, não um arquivo.", "Is a directory"},
        {text.fileName(), "O arquivo " + text.fileName() + " não é um banco de dados do programa, ou está danificado.",
         "I/O error"},
    };
    for (const Case &c : cases) {
        const DbError e = attachError(c.name);
        EXPECT_EQ(e.frase(), c.sentence) << c.name.toStdString();
        EXPECT_TRUE(e.detalhe().contains(c.engine)) << e.detalhe().toStdString();
        EXPECT_TRUE(e.message().startsWith(c.sentence)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(e.detalhe()));
    }
}

TEST(EngineMessages, RepeatedKeyAndLongValueNameTheirCause)
{
    test::TestDb t;
    execSql(t.tx(),
            QStringLiteral("create table T (K varchar(9) not null, N varchar(4), constraint T01 primary key (K))"));
    t.tx().commit();
    execSql(t.tx(), QStringLiteral("insert into T values ('a', 'b')"));
    const auto failure = [&](const QString &sql) {
        try {
            execSql(t.tx(), sql);
        } catch (const DbError &e) {
            t.dm().rollbackOpenWork();
            return e;
        }
        ADD_FAILURE() << sql.toStdString();
        return DbError(QString());
    };
    const DbError dup = failure(QStringLiteral("insert into T values ('a', 'c')"));
    EXPECT_EQ(dup.frase(), "Registro repetido: já existe um registro com a mesma chave (T01 da tabela T).");
    EXPECT_TRUE(dup.detalhe().contains("violation of PRIMARY or UNIQUE KEY")) << dup.detalhe().toStdString();
    const DbError longo = failure(QStringLiteral("insert into T values ('b', '123456789')"));
    EXPECT_EQ(longo.frase(), "Valor longo demais para o seu campo: o campo aceita 4 caracteres e o valor tem 9.");
    EXPECT_TRUE(longo.detalhe().contains("string right truncation")) << longo.detalhe().toStdString();
    // A parameter longer than the text it is cast to: the status carries the SQL code (-303)
    // before the limits, which once read as "aceita -303 caracteres".
    try {
        Query q(t.tx(), QStringLiteral("select K from T where K = cast(:K as varchar(4))"));
        q.bind(QStringLiteral("K"), QString(41, QLatin1Char('1')));
        q.open();
        q.next();
        ADD_FAILURE() << "a 41-character parameter was taken";
    } catch (const DbError &e) {
        t.dm().rollbackOpenWork();
        EXPECT_EQ(e.frase(), "Valor longo demais para o seu campo: o campo aceita 4 caracteres e o valor tem 41.");
    }
    // A failure the engine states in no way a user can act on keeps its text alone.
    const DbError sql = failure(QStringLiteral("select X from NAO_EXISTE"));
    EXPECT_TRUE(sql.frase().isEmpty());
    EXPECT_EQ(sql.message(), sql.detalhe());
}

// A server stopped in the middle of the work: the engine says only "Error reading data from the
// connection.", in English.
TEST(EngineMessages, ALostServerConnectionIsSaidSo)
{
    for (const long codigo : {335544726L /* net_read_err */, 335544727L /* net_write_err */}) {
        StatusMotor s;
        s.codigos = {codigo};
        EXPECT_EQ(Frase_Status_Motor(s), QStringLiteral("A conexão com o servidor do banco de dados foi perdida."))
            << codigo;
    }
}

// A person's server account without the privilege: what was refused, and whom to ask; a database
// it may not create points to the restore road on the server.
TEST(EngineMessages, APrivilegeTheServerRefusesIsNamed)
{
    StatusMotor s;
    s.codigos = {isc_no_priv};
    s.textos = {QStringLiteral("INSERT"), QStringLiteral("TABLE"), QStringLiteral("S_IPU")};
    EXPECT_EQ(Frase_Status_Motor(s), QStringLiteral("Este usuário não tem permissão no servidor para INSERT em S_IPU: "
                                                    "peça a quem cadastra os usuários o acesso a esta opção."));
    s.textos = {QStringLiteral("CREATE"), QStringLiteral("DATABASE"), QStringLiteral("/var/lib/pqxzel/x.tmp")};
    EXPECT_TRUE(Frase_Status_Motor(s).startsWith(
        QStringLiteral("O servidor não deixa este usuário criar o banco de dados /var/lib/pqxzel/x.tmp")));
}

// Another program that opens the file with an engine of its own (isql, a server of another
// configuration) keeps ours out; the sentence says what to do.
TEST(EngineMessages, FileHeldByAnotherEngineSaysToUseTheServer)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) GTEST_SKIP() << "isql-fb is not installed";
    test::TestDb t;
    const QString file = t.dbFile();
    t.dm().Desconecta_Banco();
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD")); // the system's engine, not ours
    other.setProcessEnvironment(env);
    other.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
    ASSERT_TRUE(other.waitForStarted());
    other.write("select 'aberto' from rdb$database;\n");
    ASSERT_TRUE(other.waitForReadyRead(30000));
    const DbError e = attachError(file);
    other.closeWriteChannel();
    other.waitForFinished(30000);
    EXPECT_TRUE(e.frase().startsWith("O banco de dados " + file + " está aberto por outro programa"))
        << e.message().toStdString();
    EXPECT_TRUE(e.frase().contains("localhost:" + QFileInfo(file).absolutePath())) << e.frase().toStdString();
    EXPECT_TRUE(e.detalhe().contains("incompatible with current")) << e.detalhe().toStdString();
}

TEST(EngineMessages, BackupToolFailuresNameTheBackupFile)
{
    test::TestDb t;
    QTemporaryDir dir;
    const auto backupError = [&](const QString &file) {
        try {
            backupDatabase(t.dbFile(), file, test::credentials(), {});
        } catch (const DbError &e) {
            return e;
        }
        ADD_FAILURE() << file.toStdString();
        return DbError(QString());
    };
    const QString semPasta = dir.filePath("nao/existe.gdk");
    const DbError pasta = backupError(semPasta);
    EXPECT_EQ(pasta.frase(), "A pasta onde gravar " + semPasta + " não existe.");
    EXPECT_FALSE(pasta.detalhe().isEmpty());
    EXPECT_EQ(backupError(dir.path()).frase(), dir.path() + " é uma pasta, não um arquivo.");

    QFile lixo(dir.filePath("lixo.gdk"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto não é um backup\n");
    lixo.close();
    const QString alvo = dir.filePath("alvo.gdb");
    for (const QString &backup : {lixo.fileName(), dir.filePath("falta.gdk")}) {
        try {
            restoreDatabase(alvo, backup, test::credentials(), {});
            ADD_FAILURE() << backup.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.frase().contains(backup)) << e.message().toStdString();
            EXPECT_FALSE(e.detalhe().isEmpty());
        }
    }
}

} // namespace
