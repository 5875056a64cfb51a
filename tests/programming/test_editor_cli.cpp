// The editor's commands through the executable: they print the messages the editor hands back and
// fail when one of them is an error.
#include "EditorFixture.h"
#include "base/PasswordHash.h"

#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// Each test here runs the command-line executable against the fixture's database, after seeding
// one user and that user's access rights.
class EditorCli : public EditorDb
{
protected:
    // SYSUAF gets user MESTRE with the hash of password "M", and ACESSO gives MESTRE module TUDO
    // with a blank routine and function. The commit comes before any run, so the command finds
    // these rows.
    void SetUp() override
    {
        EditorDb::SetUp();
        createRealTables(t.tx(), {QStringLiteral("SYSUAF"), QStringLiteral("ACESSO")});
        execSql(t.tx(), QStringLiteral("insert into SYSUAF (USERNAME, SENHA) values ('MESTRE', :S)"),
                {hashPassword(QStringLiteral("M"))});
        execSql(t.tx(), QStringLiteral("insert into ACESSO (USERNAME, MODULO, ROTINA, FUNCAO) values "
                                       "('MESTRE', 'TUDO', ' ', ' ')"));
        commit();
    }
    // CliRun holds the exit code in rc and the printed streams in out and err, which the tests
    // read.
    CliRun run(const QStringList &args) { return t.cli(args); }
};

TEST_F(EditorCli, LoadingMessagesArePrintedBeforeTheEnding)
{
    QTemporaryDir dir;
    const QString lista = dir.filePath(QStringLiteral("LISTA.txt"));
    // An establishment code with no record makes the command exit 1, print an information line on
    // err and create no listing file.
    CliRun s = run({QStringLiteral("listing"), QStringLiteral("--estab"), QStringLiteral("7654321"), lista});
    EXPECT_EQ(s.rc, 1);
    EXPECT_EQ(s.err, QStringLiteral("Informação: Estabelecimento não Cadastrado\n"));
    EXPECT_FALSE(QFile::exists(lista));

    // An increment that cannot be read is said; the listing is still written.
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"123456", "3807", "200001", "999999"});
    // Without S_ESTAB_INC the increment check fails. Its error starts err, while out holds only
    // the success line and the exit code stays 0.
    execSql(t.tx(), QStringLiteral("drop table S_ESTAB_INC"));
    commit();
    s = run({QStringLiteral("listing"), QStringLiteral("--estab"), QString::fromLatin1(kEstab), lista});
    EXPECT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_TRUE(s.err.startsWith(QStringLiteral("Erro: Erro ao verificar se tem incremento pt 8.516: ")))
        << s.err.toStdString();
    EXPECT_EQ(s.out, QStringLiteral("Arquivo texto gerado com sucesso: ") + lista + QLatin1Char('\n'));
    EXPECT_TRUE(QFile::exists(lista));
}

// A look-up that finds nothing printed nothing and exited 0; it fails as consult-estab does.
TEST_F(EditorCli, ALookUpThatFindsNothingFails)
{
    createRealTables(t.tx(), {QStringLiteral("CADMUN")});
    commit();
    // Each case pairs an argument list with a message that err must contain. Every case must exit
    // 1 and leave out empty, so a silent success counts as a failure.
    const struct {
        QStringList args;
        QString mensagem;
    } casos[] = {
        {{QStringLiteral("consult-proc"), QStringLiteral("999999999")},
         QStringLiteral("Erro: Procedimento 999999999 não encontrado na competência")},
        {{QStringLiteral("average"), QStringLiteral("--estab"), QString::fromLatin1(kEstab),
          QStringLiteral("999999999")},
         QStringLiteral("Erro: Procedimento 999999999 não encontrado na competência")},
        {{QStringLiteral("consult-estab"), QStringLiteral("9999999")},
         QStringLiteral("Erro: Estabelecimento 9999999 não encontrado")},
    };
    for (const auto &c : casos) {
        const CliRun s = run(c.args);
        EXPECT_EQ(s.rc, 1) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(s.err.contains(c.mensagem)) << s.err.toStdString();
        EXPECT_TRUE(s.out.isEmpty()) << s.out.toStdString();
    }
}

// "EXCLUIR PQX": the error the deletion hands back fails the command and nothing is deleted.
TEST_F(EditorCli, DeletionFailsOnTheErrorItReturns)
{
    execSql(t.tx(), QStringLiteral("create exception E_RECUSA 'exclusao recusada'"));
    commit();
    // From here any delete on S_IPU raises E_RECUSA, so the whole deletion fails and the MAC row
    // 040101001 stays stored.
    execSql(t.tx(), QStringLiteral("create trigger T_RECUSA for S_IPU before delete as begin exception E_RECUSA; end"));
    commit();
    CliRun s = run({QStringLiteral("--yes"), QStringLiteral("delete-programming"), QStringLiteral("--estab"),
                    QString::fromLatin1(kEstab), QStringLiteral("--financ"), QStringLiteral("MAC")});
    EXPECT_EQ(s.rc, 1);
    // endsWith rather than equality: err may carry text before the command's own error line.
    EXPECT_TRUE(s.err.endsWith(QStringLiteral("Erro: Problemas para Excluir Programação\n"))) << s.err.toStdString();
    EXPECT_TRUE(stored().contains(QStringLiteral("040101001/2/5/20/4/0")));

    // With the trigger dropped the deletion can succeed, so in the next run only the missing --yes
    // keeps the row.
    execSql(t.tx(), QStringLiteral("drop trigger T_RECUSA"));
    commit();
    // Without --yes the question is answered no: nothing deleted, and no success.
    s = run({QStringLiteral("delete-programming"), QStringLiteral("--estab"), QString::fromLatin1(kEstab),
             QStringLiteral("--financ"), QStringLiteral("MAC")});
    EXPECT_EQ(s.rc, 1) << s.err.toStdString();
    EXPECT_TRUE(stored().contains(QStringLiteral("040101001/2/5/20/4/0")));

    // The same command with --yes now exits 0 with no "Erro:" on err, and the row is gone from
    // storage.
    s = run({QStringLiteral("--yes"), QStringLiteral("delete-programming"), QStringLiteral("--estab"),
             QString::fromLatin1(kEstab), QStringLiteral("--financ"), QStringLiteral("MAC")});
    EXPECT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains(QStringLiteral("Erro:"))) << s.err.toStdString();
    EXPECT_FALSE(stored().contains(QStringLiteral("040101001/2/5/20/4/0")));
}

} // namespace
} // namespace pqx::test
