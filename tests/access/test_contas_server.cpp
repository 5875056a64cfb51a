// The people's server accounts on the private test server (scripts/firebird-test-server.sh): its
// SYSDBA stands for the administrator the account service runs as. Skipped when no server answers.
#include "AccessFixture.h"
#include "access/core/ContasServidor.h"
#include "access/core/Papeis.h"
#include "access/core/Permissions.h"
#include "access/core/UserAdmin.h"
#include "base/OutputFile.h"
#include "base/Selo.h"
#include "db/core/DbError.h"
#include "db/core/ObservaSql.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/upgrade/UpgradeSteps.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// An accepted name gets an empty reason. These cases accept an upper-case letter first, then
// upper-case letters, digits or underscores, up to 15 characters. A blank, an accent, a leading
// digit or underscore, lower case, a quote, 16 characters, SYSDBA or PUBLIC each get a reason.
TEST(ContasServidor, OnlyPlainNamesBecomeAccountsAndOnlyQuoted)
{
    for (const char *ok : {"ANA", "ANA_1", "Z", "ABCDEFGHIJKLMNO"})
        EXPECT_EQ(motivoNomeDeConta(QString::fromUtf8(ok)), QString()) << ok;
    for (const char *nao :
         {"", "ANA MARIA", "ZÉ", "1ANA", "_ANA", "ana", "A\"B", "A'B", "ABCDEFGHIJKLMNOP", "SYSDBA", "PUBLIC"})
        EXPECT_NE(motivoNomeDeConta(QString::fromUtf8(nao)), QString()) << nao;
    // identificadorDeConta wraps a name in double quotes and throws Recusa for a name containing
    // one; literalDeSenha doubles single quotes inside its quoted literal, so A'B becomes 'A''B'.
    EXPECT_EQ(identificadorDeConta(QStringLiteral("ANA")), QStringLiteral("\"ANA\""));
    EXPECT_THROW(identificadorDeConta(QStringLiteral("A\" OR \"B")), Recusa);
    EXPECT_EQ(literalDeSenha(QStringLiteral("A'B")), QStringLiteral("'A''B'"));
}

TEST(ContasServidor, ASealedPasswordOpensOnlyWithItsKeyAndWhole)
{
    // A sealed value opens only with the pair whose public key sealed it. A foreign pair or one
    // changed bit gives an empty result, and a malformed public key makes sela throw Falha.
    ParDeChaves par = novoParDeChaves();
    const QString selada = sela(QByteArrayLiteral("SEN1"), par.publica);
    EXPECT_EQ(abreSelo(selada, par.publica, par.privada), QByteArrayLiteral("SEN1"));
    // chavePublicaDe derives the public key back from the private one.
    EXPECT_EQ(chavePublicaDe(par.privada), par.publica);
    const ParDeChaves outro = novoParDeChaves();
    EXPECT_TRUE(abreSelo(selada, outro.publica, outro.privada).isEmpty());
    QByteArray bytes = QByteArray::fromBase64(selada.toLatin1());
    // Flips the lowest bit of the last decoded byte and re-encodes, so the Base64 text stays well
    // formed and only the content differs.
    bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 1);
    EXPECT_TRUE(abreSelo(QString::fromLatin1(bytes.toBase64()), par.publica, par.privada).isEmpty());
    EXPECT_THROW(sela(QByteArrayLiteral("X"), QStringLiteral("nao-e-chave")), Falha);
}

class ContasServidorTest : public AccessDb
{
protected:
    // Runs in a fixed order. The local database gets only the administrator, holding TUDO, and
    // BIA, holding no grants. The local connection is then closed and the same file is reopened
    // through the server with the server's administrator credentials, and leftover accounts are
    // dropped. The 5.01.D upgrade step and the roles are applied, a fresh key pair is stored, and
    // servico is wired with that pair.
    void SetUp() override
    {
        AccessDb::SetUp();
        // Names of this process only: the server's accounts are shared with every other test run.
        const QString pid = QString::number(QCoreApplication::applicationPid() % 1000000);
        adm = QStringLiteral("ADM_") + pid;
        ana = QStringLiteral("ANA_") + pid;
        bia = QStringLiteral("BIA_") + pid;
        // The program's users of this office: the administrator and a person without grants.
        execSql(t.tx(), QStringLiteral("delete from acesso"));
        execSql(t.tx(), QStringLiteral("delete from sysuaf"));
        // The placeholder 'x' lets the migration test see the stored value replaced.
        execSql(t.tx(), QStringLiteral("insert into sysuaf (username, senha) values (:U, 'x')"), {adm});
        execSql(t.tx(), QStringLiteral("insert into acesso values (:U, 'TUDO', ' ', ' ')"), {adm});
        execSql(t.tx(), QStringLiteral("insert into sysuaf (username, senha) values (:U, 'x')"), {bia});
        t.tx().commit();
        ASSERT_TRUE(t.dm().Desconecta_Banco()); // the server needs the file to itself
        pasta = QStringLiteral("localhost:") + t.folder();
        admin = std::make_unique<DataModule>(serverCredentials());
        admin->Define_Pasta_Banco(pasta);
        // GTEST_SKIP in SetUp skips the test body; TearDown still runs and skips the account
        // removal because the admin connection is not open.
        if (!admin->Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << admin->lastError().toStdString();
        removeContas(); // left by a run that was killed
        // The set-up on the server: the request table, the roles, the service's keys.
        AppContext ctx{*admin, dialogs, session};
        Upgrader u(ctx, UpgradeHooks{}, {});
        for (const UpgradeStep &s : upgradeSteps()) {
            // Only the step that leads to 5.01.D runs, and it must end with Done.
            if (QString::fromLatin1(s.to) == QLatin1String("5.01.D")) ASSERT_EQ(u.runStep(s), StepResult::Done);
        }
        {
            UnitOfWork uow(admin->tx());
            // The roles are committed before any station connects.
            aplicaPapeis(admin->tx());
            uow.commit();
        }
        par = novoParDeChaves();
        gravaChavePublica(admin->tx(), par.publica);
        // The callback captures this and calls objetosExistentes on the admin connection at each
        // call, so the privilege commands always follow the objects the database has at that
        // moment.
        servico = {par.publica, par.privada, [this](const QString &u, const Permissions &p) {
                       return comandosDePrivilegios(u, p, objetosExistentes(admin->tx()));
                   }};
    }

    void TearDown() override
    {
        // Stations are closed first; the admin then drops this run's accounts, but only if its
        // connection is still open.
        for (auto *dm : {station.get(), other.get()})
            if (dm) dm->Desconecta_Banco();
        if (admin && admin->db().isOpen()) {
            removeContas();
            admin->Desconecta_Banco();
        }
    }

    void removeContas()
    {
        for (const QString &u : {adm, ana, bia}) {
            // Each name is looked up in SEC$USERS so that only existing accounts are dropped; the
            // query is closed before DROP USER runs on the same transaction.
            Query q(admin->tx(), QStringLiteral("select 1 from SEC$USERS where SEC$USER_NAME = :U"));
            q.bind(QStringLiteral("U"), u);
            const bool existe = q.first();
            q.close();
            if (existe) execSql(admin->tx(), QStringLiteral("DROP USER ") + identificadorDeConta(u));
        }
        admin->tx().commit();
    }

    // Migrates every program user to a server account through the admin connection, using
    // servico's privilege callback.
    QList<ContaMigrada> migra() { return migraContas(admin->tx(), servico.privilegios); }

    // Returns the one-time password listed for a user, or an empty string when the migration
    // listed none.
    QString senhaProvisoria(const QList<ContaMigrada> &contas, const QString &usuario)
    {
        for (const ContaMigrada &m : contas)
            if (m.usuario == usuario) return m.senhaProvisoria;
        return {};
    }

    // A station logged in with the person's own account.
    std::unique_ptr<DataModule> entra(const QString &usuario, const QString &senha, LoginCheck *r = nullptr)
    {
        // Empty credentials, so the person's own name and password open the connection. The
        // DataModule is returned only for an Ok result, and r, when given, receives the result
        // either way.
        auto dm = std::make_unique<DataModule>(DbCredentials{});
        const LoginCheck c = entraNoServidor(*dm, pasta, usuario, senha);
        if (r) *r = c;
        return c.result == LoginResult::Ok ? std::move(dm) : nullptr;
    }

    // The administrator's station, its one-time password already changed to "ADM1".
    void administradorEntra()
    {
        // Only a first migration lists one-time passwords, so this must run before any other
        // migra() in the test.
        const QString provisoria = senhaProvisoria(migra(), adm);
        ASSERT_FALSE(provisoria.isEmpty());
        station = entra(adm, provisoria);
        ASSERT_TRUE(station);
        bool ok = false;
        trocaSenhaNoServidor(*station, provisoria, QStringLiteral("ADM1"), QStringLiteral("ADM1"), &ok);
        ASSERT_TRUE(ok);
    }

    QStringList pedidos(const QString &colunas)
    {
        QStringList out;
        // Reads through the admin connection and returns the first selected column, trimmed, for
        // every request in PED_ID order.
        ReadScope leitura(admin->tx());
        Query q(admin->tx(),
                QStringLiteral("select ") + colunas + QStringLiteral(" from S_CONTA_PEDIDO order by PED_ID"));
        q.open();
        while (q.next())
            out << q.str(0).trimmed();
        return out;
    }

    QString adm, ana, bia, pasta;
    std::unique_ptr<DataModule> admin, station, other;
    ScriptedDialogs dialogs;
    Session session;
    ParDeChaves par;
    ServicoContas servico;
};

TEST_F(ContasServidorTest, MigrationMakesOneTimeAccountsOnceAndTheirChangeEndsIt)
{
    // The one-time password has kPasswordMaxLen characters and differs from user to user.
    const QList<ContaMigrada> primeira = migra();
    const QString provisoria = senhaProvisoria(primeira, bia);
    ASSERT_EQ(provisoria.size(), kPasswordMaxLen);
    EXPECT_NE(provisoria, senhaProvisoria(primeira, adm));
    // The program's own hash goes: the server checks the password now.
    {
        ReadScope leitura(admin->tx());
        Query q(admin->tx(), QStringLiteral("select senha from sysuaf where username = :U"));
        q.bind(QStringLiteral("U"), bia);
        ASSERT_TRUE(q.first());
        EXPECT_NE(q.str(QStringLiteral("SENHA")), QStringLiteral("x"));
    }
    // Again: nothing new, no password shown, nobody's one-time password replaced.
    const QList<ContaMigrada> segunda = migra();
    // Two rows, adm and bia, because SetUp left only those users.
    ASSERT_EQ(segunda.size(), 2);
    for (const ContaMigrada &m : segunda) {
        EXPECT_TRUE(m.senhaProvisoria.isEmpty()) << m.usuario.toStdString();
        EXPECT_FALSE(m.problema) << m.situacao.toStdString();
    }

    LoginCheck r;
    station = entra(bia, provisoria, &r);
    ASSERT_TRUE(station) << r.message.toStdString();
    // A login with the one-time password succeeds but marks the account as needing a change.
    EXPECT_TRUE(precisaTrocarSenha(station->tx()));
    bool ok = false;
    EXPECT_EQ(
        trocaSenhaNoServidor(*station, QStringLiteral("ERRADA"), QStringLiteral("NOVA1"), QStringLiteral("NOVA1"), &ok),
        QStringLiteral("Senha Anterior Inválida."));
    // Whoever listens to the statements (the roles' trace) never gets the password.
    QStringList vistos;
    // The observer is installed only around the successful change and cleared right after, so the
    // checks cover just that call's statements.
    Define_Observador_Sql([&vistos](const QString &sql) { vistos << sql; });
    EXPECT_EQ(trocaSenhaNoServidor(*station, provisoria, QStringLiteral("NOVA1"), QStringLiteral("NOVA1"), &ok),
              QStringLiteral("Senha Alterada !"));
    Define_Observador_Sql({});
    // The ALTER CURRENT USER statement reaches the observer with '***' in place of the password,
    // and no statement contains NOVA1.
    EXPECT_TRUE(vistos.filter(QStringLiteral("ALTER CURRENT USER")).join(QString()).contains(QStringLiteral("'***'")));
    EXPECT_TRUE(vistos.filter(QStringLiteral("NOVA1")).isEmpty()) << vistos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ok);
    EXPECT_FALSE(precisaTrocarSenha(station->tx()));
    station->Desconecta_Banco();
    // After the change the one-time password is refused with the ordinary message.
    EXPECT_FALSE(entra(bia, provisoria, &r));
    EXPECT_EQ(r.message, QStringLiteral("Senha Inválida"));
    EXPECT_TRUE(entra(bia, QStringLiteral("NOVA1")));
}

TEST_F(ContasServidorTest, LoginSaysTheProgramsOwnWords)
{
    migra();
    LoginCheck r;
    // The server tells no name from a password it does not know.
    EXPECT_FALSE(entra(bia, QStringLiteral("NAOE"), &r));
    EXPECT_EQ(r.message, QStringLiteral("Senha Inválida"));
    // NINGUEM_ followed by the pid digits has no account and gets the same message as a wrong
    // password.
    EXPECT_FALSE(entra(QStringLiteral("NINGUEM_") + bia.mid(4), QStringLiteral("X"), &r));
    EXPECT_EQ(r.message, QStringLiteral("Senha Inválida"));
    // A name no account can have, and an account the program did not make, are no program users.
    EXPECT_FALSE(entra(QStringLiteral("ANA MARIA"), QStringLiteral("X"), &r));
    EXPECT_EQ(r.message, QStringLiteral("Usuário não cadastrado"));
    // ana gets a server account created directly, with no sysuaf row; that login is refused and
    // the DataModule is left closed.
    execSql(admin->tx(), QStringLiteral("CREATE USER ") + identificadorDeConta(ana) + QStringLiteral(" PASSWORD 'X'"));
    admin->tx().commit();
    auto dm = std::make_unique<DataModule>(DbCredentials{});
    EXPECT_EQ(entraNoServidor(*dm, pasta, ana, QStringLiteral("X")).message, QStringLiteral("Usuário não cadastrado"));
    EXPECT_FALSE(dm->db().isOpen());
}

TEST_F(ContasServidorTest, AnAdministratorsRequestsChangeThePersonsAccount)
{
    ASSERT_NO_FATAL_FAILURE(administradorEntra());
    QList<qint64> ids;
    // addUser on the station writes a request for the service and reports its id through ids.
    ASSERT_EQ(addUser(station->tx(), ana, QStringLiteral("SEN1"), &ids), QString());
    ASSERT_EQ(ids.size(), 1);
    // Until the service runs, the password stands only sealed: another key cannot open it.
    const QString selada = pedidos(QStringLiteral("PED_SENHA")).last();
    EXPECT_FALSE(selada.contains(QStringLiteral("SEN1")));
    EXPECT_TRUE(abreSelo(selada, novoParDeChaves().publica, novoParDeChaves().privada).isEmpty());
    EXPECT_EQ(pedidos(QStringLiteral("PED_SOLICITANTE")).last(), adm);
    // Before the service runs the request is unanswered. After atendePedidos it is Feito and
    // PED_SENHA is NULL, which the coalesce shows as '-'.
    EXPECT_EQ(esperaPedidos(station->tx(), ids, 0).situacao, RespostaConta::SemResposta);

    const QList<Atendimento> feitos = atendePedidos(admin->tx(), servico);
    ASSERT_EQ(feitos.size(), 1);
    EXPECT_TRUE(feitos.first().feito) << feitos.first().resposta.toStdString();
    EXPECT_EQ(esperaPedidos(station->tx(), ids, 1).situacao, RespostaConta::Feito);
    EXPECT_EQ(pedidos(QStringLiteral("coalesce(PED_SENHA, '-')")).last(), QStringLiteral("-"));
    other = entra(ana, QStringLiteral("SEN1"));
    ASSERT_TRUE(other);
    other->Desconecta_Banco();

    // A new password, then the deletion: each through the service.
    ids.clear();
    // setUserPassword and deleteUser from the station also only write requests; each takes effect
    // on the server once atendePedidos runs.
    ASSERT_TRUE(setUserPassword(station->tx(), ana, QStringLiteral("SEN2"), &ids));
    atendePedidos(admin->tx(), servico);
    EXPECT_FALSE(entra(ana, QStringLiteral("SEN1")));
    EXPECT_TRUE(entra(ana, QStringLiteral("SEN2")));
    deleteUser(station->tx(), ana, &ids);
    atendePedidos(admin->tx(), servico);
    EXPECT_EQ(esperaPedidos(station->tx(), ids, 1).situacao, RespostaConta::Feito);
    LoginCheck r;
    EXPECT_FALSE(entra(ana, QStringLiteral("SEN2"), &r));
    // Once the account is dropped, its login gets the wrong-password message, as any unknown name
    // does.
    EXPECT_EQ(r.message, QStringLiteral("Senha Inválida"));
}

TEST_F(ContasServidorTest, TheServiceRefusesWhatNoAdministratorAsked)
{
    ASSERT_NO_FATAL_FAILURE(administradorEntra());
    // A name the server would not take is refused before anything is written.
    EXPECT_NE(addUser(station->tx(), QStringLiteral("ANA MARIA"), QStringLiteral("X")), QString());
    // A rolled-back change leaves no request behind.
    {
        // uow leaves scope without commit(), which is what undoes the request here.
        UnitOfWork uow(station->tx());
        pedeAlteracaoDeConta(station->tx(), PedidoConta::Senha, bia, QStringLiteral("ROUBO"));
    }
    EXPECT_TRUE(pedidos(QStringLiteral("PED_ID")).isEmpty());
    // The requester is the trigger's, whatever the insert says: the administrator's own
    // connection is no program user with the grant.
    execSql(admin->tx(),
            QStringLiteral(
                "insert into S_CONTA_PEDIDO (PED_TIPO, PED_USUARIO, PED_SOLICITANTE) values ('ACESSOS', :U, :A)"),
            {bia, adm});
    admin->tx().commit();
    // An administrator who lost the grant before the service came.
    QList<qint64> ids;
    // A real request from adm, after which adm's TUDO grant is removed, so adm lacks the grant by
    // the time the service runs.
    ASSERT_TRUE(setUserPassword(station->tx(), bia, QStringLiteral("ROUBO"), &ids));
    execSql(admin->tx(), QStringLiteral("delete from acesso where username = :U"), {adm});
    admin->tx().commit();

    // Both requests, the direct insert and adm's, are refused for the same reason; the first one's
    // requester is not adm even though the insert named adm.
    const QList<Atendimento> feitos = atendePedidos(admin->tx(), servico);
    ASSERT_EQ(feitos.size(), 2);
    for (const Atendimento &a : feitos) {
        EXPECT_FALSE(a.feito);
        EXPECT_TRUE(a.resposta.contains(QStringLiteral("não tem acesso à administração de usuários")))
            << a.resposta.toStdString();
    }
    EXPECT_NE(feitos.first().solicitante, adm);
    const RespostaConta r = esperaPedidos(station->tx(), ids, 1);
    EXPECT_EQ(r.situacao, RespostaConta::Recusado);
    EXPECT_FALSE(entra(bia, QStringLiteral("ROUBO")));
    // Neither refused row keeps a sealed password.
    EXPECT_EQ(pedidos(QStringLiteral("coalesce(PED_SENHA, '-')")),
              QStringList({QStringLiteral("-"), QStringLiteral("-")}));
}

// The command line of a station: the person's account, the password never in its arguments.
TEST_F(ContasServidorTest, TheCommandLineLogsInWithThePersonsAccount)
{
    // The ini file holds old USER and PASSWORD lines for the command line to find.
    const QString provisoria = senhaProvisoria(migra(), bia);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("PQXZEL.ini"));
    OutputFile::save(ini, QByteArrayLiteral("[IB]\nUSER=PQXZEL\nPASSWORD=velha\n"));
    // PQXZEL_PASSWORD is always removed from the inherited environment. A password meant for the
    // descriptor is written to standard input with a newline, and the write channel is closed on
    // every run, so the child always sees end of input.
    const auto cli = [&](const QStringList &args, const QString &senhaNoAmbiente = {}, const QString &senhaNoFd = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PQXZEL_INI"), ini);
        env.remove(QStringLiteral("PQXZEL_PASSWORD"));
        if (!senhaNoAmbiente.isEmpty()) env.insert(QStringLiteral("PQXZEL_PASSWORD"), senhaNoAmbiente);
        p.setProcessEnvironment(env);
        QStringList all{QStringLiteral("--db"), pasta, QStringLiteral("--user"), bia};
        if (!senhaNoFd.isEmpty()) all << QStringLiteral("--password-fd") << QStringLiteral("0");
        p.start(binDir() + QStringLiteral("/pqxzel-cli"), all + args);
        p.write(senhaNoFd.toUtf8() + '\n');
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return CliRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                      QString::fromUtf8(p.readAllStandardError())};
    };
    const QStringList menus{QStringLiteral("menus")};
    // A password given as an argument is refused with exit code 1.
    CliRun r = cli({QStringLiteral("--password"), provisoria, QStringLiteral("menus")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("não vai na linha de comando"))) << r.err.toStdString();
    r = cli(menus, QStringLiteral("ERRADA"));
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro: Senha Inválida"))) << r.err.toStdString();
    // The station's old database password is named, and not used.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Apague as linhas USER e PASSWORD"))) << r.err.toStdString();
    // The correct one-time password through descriptor 0 still fails, because it must be changed
    // first.
    r = cli(menus, {}, provisoria);
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Sua senha é provisória"))) << r.err.toStdString();
    station = entra(bia, provisoria);
    ASSERT_TRUE(station);
    bool ok = false;
    trocaSenhaNoServidor(*station, provisoria, QStringLiteral("NOVA1"), QStringLiteral("NOVA1"), &ok);
    ASSERT_TRUE(ok);
    station->Desconecta_Banco();
    // After the change made on a station, the new password read from descriptor 0 succeeds.
    r = cli(menus, {}, QStringLiteral("NOVA1"));
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
}

} // namespace
} // namespace pqx::test
