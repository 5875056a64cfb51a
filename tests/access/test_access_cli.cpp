// The command line logs in with the window's rule and messages, then checks the item's grant.
#include "tests/access/AccessFixture.h"

#include <QProcess>

using namespace pqx;
using pqx::test::AccessDb;

namespace
{
// Exit code and both output streams of one pqxzel-cli run, decoded as UTF-8.
struct CliRun {
    int rc;
    QString out, err;
};
} // namespace

class AccessCli : public AccessDb
{
protected:
    // The fixture's connection is closed for the run and reopened after it, so a caller must not
    // hold open queries across the call. Both variables are always removed from the inherited
    // environment and set only when the argument is non-null, so a default-constructed argument
    // means absent, while an empty string still sets the variable.
    CliRun run(const QStringList &args, const QString &user = {}, const QString &password = {})
    {
        // The embedded engine lets one process at a time hold the file.
        t.dm().Desconecta_Banco();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PQXZEL_USER"));
        env.remove(QStringLiteral("PQXZEL_PASSWORD"));
        if (!user.isNull()) env.insert(QStringLiteral("PQXZEL_USER"), user);
        if (!password.isNull()) env.insert(QStringLiteral("PQXZEL_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(test::binDir() + QStringLiteral("/pqxzel-cli"), QStringList{QStringLiteral("--db"), t.folder()} + args);
        // Waits at most 60 s; afterwards the test reconnects and reads whatever output the child
        // produced.
        p.waitForFinished(60000);
        t.dm().Conecta_Banco();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(AccessCli, LoginMessagesAndGrant)
{
    addPlainUser(QStringLiteral("SOCON"), QStringLiteral("S"));
    // SOCON gets only the CON module grant, with blank routine and function, which is not enough
    // for the profile command.
    execSql(t.tx(), QStringLiteral("insert into acesso values ('SOCON', 'CON', ' ', ' ')"));
    t.tx().commit();
    const QStringList profile{QStringLiteral("profile")};
    const auto opt = [](const char *u, const char *p) {
        return QStringList{QStringLiteral("--user"), QString::fromUtf8(u), QStringLiteral("--password"),
                           QString::fromUtf8(p), QStringLiteral("profile")};
    };

    CliRun r = run(opt("fulano", "m"));
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro: Usuário não cadastrado"))) << r.err.toStdString();
    r = run(opt("mestre", "x"));
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro: Senha Inválida"))) << r.err.toStdString();
    // Without --user, --password and the two variables, the command asks for both.
    r = run(profile);
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Informe o usuário e a senha"))) << r.err.toStdString();

    // The environment gives the same; a legacy password is migrated by the command line too.
    r = run(profile, QStringLiteral("SOCON"), QStringLiteral("s"));
    EXPECT_NE(r.rc, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Usuário sem permissão para PERFIL DO USUÁRIO"))) << r.err.toStdString();
    // The refusal names the missing grant, so the login itself passed with lower-case 's' against
    // the stored 'S', and the stored value now has the hashed length of 45.
    EXPECT_EQ(senha(QStringLiteral("SOCON")).size(), 45);

    r = run(opt("mestre", "m"));
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    // MESTRE has every grant, so profile succeeds and prints its Competencia line.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Competencia: "))) << r.out.toStdString();
}
