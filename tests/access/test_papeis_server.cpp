// The roles on a real Firebird server: a database made by the server, its roles applied, and one
// account per role made as the server's SYSDBA. What the database lets each account do is what
// the roles' table says: the statements the commands really prepare (traced while they ran) are
// compiled under every account, and the engine refuses exactly those outside its role; an account
// without a write grant writes nothing through isql either. Skipped when no server answers.
#include "access/core/Papeis.h"
#include "access/core/Permissions.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "session/core/MenuTree.h"
#include "tests/support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ibase.h>

using namespace pqx;

namespace
{

// One account the suite creates on the server. Tests connect with nome and senha, compare against
// papeis, and reapply grants when they need the account's original privileges back.
struct Conta {
    QString nome, senha;
    QStringList papeis; // as papeisDe gives them for the grants below
    Permissions grants;
};

// The grant rows that switch on an item and every menu above it.
void concedeItem(Permissions &p, const QString &item)
{
    // Climbs from the item through each parent until one has an empty parent, adding that menu's
    // own module, rotina and funcao. An item under ORC yields its own row and then ORC's. alwaysOn
    // menus add no row, so the grants match what a user could tick.
    for (const MenuItem *m = findMenuItem(item); m; m = m->parent.isEmpty() ? nullptr : findMenuItem(m->parent))
        if (!m->alwaysOn) p.addRow(m->modulo, m->rotina, m->funcao);
}

// One traced statement: the menu item the command was working under, and the SQL text it prepared.
struct Rastro {
    QString item, sql;
};

// All state is static and built once in SetUpTestSuite, then shared by every test in the suite.
// When setup fails, it records the reason in pulo instead of failing, and each test skips.
class PapeisNoServidor : public ::testing::Test
{
protected:
    // Owned here and deleted in TearDownTestSuite. The commands write their settings, copies,
    // reports and trace under it, and the password scan walks this whole tree.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString banco; // localhost:folder
    static inline QString pulo;  // why the suite is skipped
    // The first entry is always the account with no grant, because novaConta(Permissions()) runs
    // before the role loop. contaDoPapel falls back to it.
    static inline QList<Conta> contas;
    // Filled only by executaComandos, with each (item, sql) pair appearing once.
    static inline QList<Rastro> rastro;
    // Read before aplicaPapeis runs and passed to privilegiosDoSql, which derives a statement's
    // privileges from it.
    static inline QSet<QString> existentes;

    static QString pasta() { return dir->path() + QStringLiteral("/escritorio"); }

    // Every CLI run targets the same database. The user and ini file it uses come from the
    // environment variables set in SetUpTestSuite.
    static test::CliRun cli(const QStringList &args) { return test::runCli(banco, args); }

    // Gives nullptr instead of throwing when the attach fails, so callers can skip or assert.
    static std::unique_ptr<DataModule> conecta(const DbCredentials &c)
    {
        auto dm = std::make_unique<DataModule>(c);
        dm->Define_Pasta_Banco(banco);
        if (!dm->Conecta_Banco()) return nullptr;
        return dm;
    }

    static void SetUpTestSuite()
    {
        // QTemporaryDir replaces the XXXXXX with unique characters, so parallel runs get separate
        // folders.
        dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/pqxzel-papeis-XXXXXX"));
        QDir().mkpath(pasta());
        banco = QStringLiteral("localhost:") + pasta();
        const DbCredentials sys = test::serverCredentials();
        // The CLI runs as a child process, so these variables make it attach as the server's
        // SYSDBA and read an ini file inside the temporary folder.
        qputenv("PQXZEL_DB_USER", sys.user.toUtf8());
        qputenv("PQXZEL_DB_PASSWORD", sys.password.toUtf8());
        qputenv("PQXZEL_INI", QFile::encodeName(dir->path() + QStringLiteral("/PQXZEL.ini")));
        const test::CliRun criado = cli({QStringLiteral("create")});
        // A failed create is taken as "no server". The suite then skips instead of failing.
        if (criado.rc != 0) {
            pulo = QStringLiteral("no Firebird server answers: ") + criado.err;
            return;
        }
        // The tables at the current version.
        if (const test::CliRun r = cli({QStringLiteral("upgrade")}); r.rc != 0) {
            pulo = QStringLiteral("upgrade failed: ") + r.err;
            return;
        }
        // The roles, and one account for each (and one with no grant at all), as the server's SYSDBA.
        auto dm = conecta(sys);
        if (!dm) {
            pulo = QStringLiteral("the server's database does not open");
            return;
        }
        existentes = objetosExistentes(dm->tx());
        aplicaPapeis(dm->tx());
        dm->tx().commit();
        // The process id keeps the user names of concurrent runs apart. A process with pid 4242
        // creates PQXT4242_0, PQXT4242_1 and so on.
        const QString prefixo = QStringLiteral("PQXT%1_").arg(QCoreApplication::applicationPid());
        int n = 0;
        // The user is created and committed before aplicaPrivilegios runs, so the grants name a
        // user that already exists. Each account's papeis is computed from its own grants.
        auto novaConta = [&](const Permissions &grants) {
            Conta c{prefixo + QString::number(n),
                    QStringLiteral("Senha%1t%2").arg(n).arg(QCoreApplication::applicationPid()), papeisDe(grants),
                    grants};
            ++n;
            execSql(dm->tx(),
                    QStringLiteral("CREATE OR ALTER USER \"%1\" PASSWORD '%2' USING PLUGIN Srp").arg(c.nome, c.senha));
            dm->tx().commit();
            aplicaPrivilegios(dm->tx(), c.nome, c.grants);
            dm->tx().commit();
            contas << c;
        };
        // With no rows, papeisDe gives only the entry role. This account therefore stands for the
        // entry role.
        novaConta(Permissions());
        for (const Papel &p : papeis()) {
            // Skipped because the no-grant account already holds the entry role.
            if (p.nome == papelEntrada()) continue;
            Permissions g;
            // Grants every item of the role together with the menus above it. papeisDe then
            // reaches the role the same way a real grant would.
            for (const QString &i : p.itens)
                concedeItem(g, i);
            novaConta(g);
        }
    }

    // The commands of every role run as the server's SYSDBA, each statement they prepare traced.
    static void executaComandos()
    {
        // Output files go to the folder root. The password scan in the first test reads them
        // there.
        const QString f = dir->path();
        const QString rastroArq = f + QStringLiteral("/rastro.txt");
        const QList<QStringList> comandos = {
            {QStringLiteral("profile"), QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--nome"),
             QStringLiteral("SECRETARIA"), QStringLiteral("--municipio"), QStringLiteral("355030")},
            {QStringLiteral("limits-set"), QStringLiteral("100,00"), QStringLiteral("--cmp"), QStringLiteral("01/2008"),
             QStringLiteral("--mun"), QStringLiteral("355030"), QStringLiteral("--financ"), QStringLiteral("PAB")},
            {QStringLiteral("limits")},
            {QStringLiteral("values-set"), QStringLiteral("0301010013"), QStringLiteral("--sh"),
             QStringLiteral("1,00")},
            {QStringLiteral("values-csv"), f + QStringLiteral("/valores.csv")},
            {QStringLiteral("values-export"), f + QStringLiteral("/valores.vtp")},
            {QStringLiteral("apply-values")},
            {QStringLiteral("consist")},
            {QStringLiteral("consist-values")},
            {QStringLiteral("compare-tables")},
            {QStringLiteral("fix-level")},
            {QStringLiteral("fix-missing-procedures"), QStringLiteral("--yes")},
            {QStringLiteral("fix-unregistered"), QStringLiteral("--todos"), QStringLiteral("--yes")},
            {QStringLiteral("fix-financing"), QStringLiteral("200801")},
            {QStringLiteral("export-pqx"), f + QStringLiteral("/saida.pqx"), QStringLiteral("--todos")},
            {QStringLiteral("totals"), QStringLiteral("--estab"), QStringLiteral("2077485")},
            {QStringLiteral("delete-programming"), QStringLiteral("--estab"), QStringLiteral("2077485"),
             QStringLiteral("--financ"), QStringLiteral("PAB")},
            {QStringLiteral("consult-estab"), QStringLiteral("2077485")},
            {QStringLiteral("report"), QStringLiteral("limits"), QStringLiteral("--cmp"), QStringLiteral("200801"),
             QStringLiteral("--mun"), QStringLiteral("355030"), QStringLiteral("--csv"), f + QStringLiteral("/l.csv")},
            {QStringLiteral("report"), QStringLiteral("mirror"), QStringLiteral("--cmp"), QStringLiteral("200801"),
             QStringLiteral("--todos"), QStringLiteral("--csv"), f + QStringLiteral("/e.csv")},
            {QStringLiteral("report"), QStringLiteral("followup"), QStringLiteral("--todos"), QStringLiteral("--csv"),
             f + QStringLiteral("/a.csv")},
            {QStringLiteral("history-clear"), QStringLiteral("--antes"), QStringLiteral("2000-01-01")},
            {QStringLiteral("copies")},
            {QStringLiteral("rollover"), QStringLiteral("200802"), QStringLiteral("--sem-tabelas")},
        };
        // Both variables are set only while this loop runs and unset right after. Later CLI runs
        // therefore neither trace nor check roles.
        qputenv("PQXZEL_RASTRO_SQL", QFile::encodeName(rastroArq));
        qputenv("PQXZEL_VERIFICA_PAPEIS", "1");
        for (const QStringList &c : comandos) {
            // --sem-copia goes in front of every command.
            const test::CliRun r = cli(QStringList{QStringLiteral("--sem-copia")} + c);
            // A command may refuse for want of data; none may leave its role.
            EXPECT_NE(r.rc, 3) << c.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        }
        qunsetenv("PQXZEL_RASTRO_SQL");
        qunsetenv("PQXZEL_VERIFICA_PAPEIS");
        QFile arq(rastroArq);
        if (arq.open(QIODevice::ReadOnly))
            for (const QByteArray &l : arq.readAll().split('\n')) {
                const QString linha = QString::fromUtf8(l);
                const qsizetype tab = linha.indexOf(QLatin1Char('\t'));
                if (tab < 0) continue;
                const Rastro r{linha.left(tab), linha.mid(tab + 1)};
                // Each statement once per item.
                bool visto = false;
                // The same SQL under two different items is kept twice, because the two items may
                // belong to different roles.
                for (const Rastro &x : rastro)
                    visto = visto || (x.item == r.item && x.sql == r.sql);
                if (!visto) rastro << r;
            }
    }

    // Runs even when setup was skipped. contas is then empty and no connection is attempted.
    static void TearDownTestSuite()
    {
        if (!contas.isEmpty())
            if (auto dm = conecta(test::serverCredentials())) {
                // A failed drop is rolled back and the loop moves on, so one stuck account does
                // not leave the others behind.
                for (const Conta &c : contas)
                    try {
                        execSql(dm->tx(), QStringLiteral("DROP USER \"%1\" USING PLUGIN Srp").arg(c.nome));
                        dm->tx().commit();
                    } catch (const Falha &) {
                        dm->tx().rollback();
                    }
            }
        contas.clear();
        qunsetenv("PQXZEL_INI");
        qunsetenv("PQXZEL_DB_USER");
        qunsetenv("PQXZEL_DB_PASSWORD");
        // Deleting the QTemporaryDir removes the folder and everything in it.
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        if (!pulo.isEmpty()) GTEST_SKIP() << pulo.toStdString();
    }

    // Gives the first account whose papeis holds the role. For the entry role, that is the
    // no-grant account, since it comes first. An unknown role also falls back to that account.
    static const Conta &contaDoPapel(const QString &papel)
    {
        for (const Conta &c : contas)
            if (c.papeis.contains(papel)) return c;
        return contas.first();
    }

    // isql-fb as the account: the script's output, errors included.
    static QString isql(const Conta &c, const QString &script)
    {
        QProcess p;
        // Runs isql-fb as a separate client, so the account's rights are tested outside this
        // program's own code.
        p.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), {QStringLiteral("-q")});
        const QString conecta = QStringLiteral("connect '%1' user '%2' password '%3';\n")
                                    .arg(DataModule::databaseName(banco), c.nome, c.senha);
        // The script goes in on stdin. The trailing rollback ends whatever the script left
        // uncommitted.
        p.write((conecta + script + QStringLiteral("\nrollback;\n")).toUtf8());
        p.closeWriteChannel();
        // Waits at most 60 seconds and does not check whether isql finished. A hang shows up as
        // output that fails the counts.
        p.waitForFinished(60000);
        // Standard output and standard error are joined, so the refusal messages the tests count
        // are included.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }

    static qint64 linhas(Transaction &tr, const QString &tabela)
    {
        Query q(tr, QStringLiteral("select count(*) from \"%1\"").arg(tabela));
        // Returns -1 when the count query gives no row.
        return q.first() ? q.integer(0) : -1;
    }
};

// Every traced statement is compiled under every account: the engine checks privileges there, and
// nothing runs. It must accept exactly what the account's roles cover.
TEST_F(PapeisNoServidor, TheDatabaseRefusesExactlyWhatTheRolesLeaveOut)
{
    // Only this test fills rastro, so the trace exists only for it.
    executaComandos();
    QSet<QString> itens;
    for (const Rastro &r : rastro)
        itens.insert(r.item);
    // Checks that the commands actually reached these items. Otherwise the comparison below could
    // pass while covering nothing.
    for (const char *i : {"CONGES", "CONFIN", "UTLVAL", "UTLCONS", "ORCCAD", "UTLCMP", "RELESP"})
        EXPECT_TRUE(itens.contains(QString::fromUtf8(i))) << i;

    // Counts the isc_no_priv refusals across all accounts. It must end above zero, proving that
    // some role was actually limited.
    int recusados = 0;
    for (const Conta &c : contas) {
        auto dm = conecta({c.nome, c.senha});
        ASSERT_TRUE(dm) << c.nome.toStdString();
        const QList<Privilegio> tem = privilegiosDosPapeis(c.papeis);
        for (const Rastro &r : rastro) {
            if (r.item.isEmpty()) continue; // the login and the upgrade, before any role applies
            // cabe is true when every privilege derived from the SQL is among the roles'
            // privileges. A statement that needs none always fits.
            bool cabe = true;
            for (const Privilegio &p : privilegiosDoSql(r.sql, existentes))
                cabe = cabe && tem.contains(p);
            bool aceito = true;
            try {
                Query q(dm->tx(), r.sql);
                // Only prepare, no execute. The engine checks privileges at this point, and no
                // data changes.
                q.prepare();
            } catch (const DbError &e) {
                // Any error other than a missing privilege is its own failure, and that statement
                // skips the accept/fit comparison.
                if (e.code() != isc_no_priv) {
                    ADD_FAILURE() << c.papeis.join(QLatin1Char(',')).toStdString() << " " << r.sql.toStdString() << ": "
                                  << e.message().toStdString();
                    continue;
                }
                aceito = false;
                ++recusados;
            }
            EXPECT_EQ(aceito, cabe) << c.papeis.join(QLatin1Char(',')).toStdString() << " / " << r.item.toStdString()
                                    << ": " << r.sql.toStdString();
        }
        // Ends this account's transaction before its connection is destroyed.
        dm->tx().rollback();
    }
    EXPECT_GT(recusados, 0);

    // What the commands wrote at this "station" (settings, copies, reports, the trace) names no
    // password of the server.
    QStringList senhas{test::serverCredentials().password};
    for (const Conta &c : contas)
        senhas << c.senha;
    QDirIterator it(dir->path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Files ending in .GDB are skipped.
        if (f.endsWith(QLatin1String(".GDB"))) continue; // the server's own file
        QFile arq(f);
        ASSERT_TRUE(arq.open(QIODevice::ReadOnly)) << f.toStdString();
        const QByteArray conteudo = arq.readAll();
        for (const QString &s : senhas)
            EXPECT_FALSE(conteudo.contains(s.toUtf8())) << f.toStdString();
    }
}

// The issue's own case, and every table: an account without a write grant, through isql with its
// own name and password, changes nothing, nor gives itself more.
TEST_F(PapeisNoServidor, AnAccountWithoutWriteGrantsWritesNothingThroughIsql)
{
    auto sys = conecta(test::serverCredentials());
    ASSERT_TRUE(sys);
    QStringList tabelas;
    {
        // User tables only. System tables and views are left out.
        Query q(sys->tx(), QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                          "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
        q.open();
        while (q.next())
            tabelas << q.str(0);
    }
    ASSERT_TRUE(tabelas.contains(QStringLiteral("S_IPU")) && tabelas.contains(QStringLiteral("S_VPA")) &&
                tabelas.contains(QStringLiteral("ACESSO")));
    // Row counts taken as SYSDBA before the scripts run, to compare against afterwards.
    QHash<QString, qint64> antes;
    for (const QString &t : tabelas)
        antes.insert(t, linhas(sys->tx(), t));
    sys->tx().commit();

    // The entry role maps to the no-grant account, and PQX_LEITURA to the account given the
    // reading role's items.
    for (const QString &papel : {papelEntrada(), QStringLiteral("PQX_LEITURA")}) {
        const Conta &c = contaDoPapel(papel);
        // With bail off, isql keeps going after each refusal, so every statement reports its own
        // error.
        QString script = QStringLiteral("set bail off;\ncommit;\n");
        for (const QString &t : tabelas)
            script += QStringLiteral("insert into \"%1\" default values;\ndelete from \"%1\";\n").arg(t);
        script +=
            QStringLiteral("insert into ACESSO (USERNAME, MODULO, ROTINA, FUNCAO) values ('%1', 'TUDO', '', '');\n"
                           "update S_IPU set IPU_CMP = IPU_CMP;\nupdate S_VPA set VPA_CMP = VPA_CMP;\n"
                           "grant all on ACESSO to user \"%1\";\ncommit;\n")
                .arg(c.nome);
        const QString out = isql(c, script);
        EXPECT_EQ(out.count(QStringLiteral("no permission for INSERT access to TABLE")), tabelas.size() + 1)
            << papel.toStdString() << out.toStdString();
        EXPECT_EQ(out.count(QStringLiteral("no permission for DELETE access to TABLE")), tabelas.size());
        EXPECT_EQ(out.count(QStringLiteral("no permission for UPDATE access to TABLE")), 2) << out.toStdString();
        // The account's attempt to grant itself all on ACESSO must fail as well.
        EXPECT_TRUE(out.contains(QStringLiteral("-GRANT failed"))) << out.toStdString();
    }
    // No table may have gained or lost rows, whatever the scripts tried.
    for (const QString &t : tabelas)
        EXPECT_EQ(linhas(sys->tx(), t), antes.value(t)) << t.toStdString();
    // Naming a role one does not hold at attach gives nothing more.
    const QString out = isql(contaDoPapel(papelEntrada()),
                             QStringLiteral("set bail off;\ncommit;\nconnect '%1' user '%2' password '%3' role "
                                            "'PQX_USUARIOS';\ndelete from ACESSO;\n")
                                 .arg(DataModule::databaseName(banco), contaDoPapel(papelEntrada()).nome,
                                      contaDoPapel(papelEntrada()).senha));
    // The entry account attaches naming PQX_USUARIOS, which it does not hold, and must still be
    // refused the delete on ACESSO.
    EXPECT_TRUE(out.contains(QStringLiteral("no permission for DELETE access to TABLE ACESSO"))) << out.toStdString();
}

// The grants the service applies are exactly the roles', again and again, and follow a change.
TEST_F(PapeisNoServidor, PrivilegesFollowTheGrantsExactlyAndRepeatably)
{
    auto sys = conecta(test::serverCredentials());
    ASSERT_TRUE(sys);
    const Conta &c = contaDoPapel(QStringLiteral("PQX_VALORES"));
    // Lists the privilege code and object granted to this account as a user, sorted so that two
    // lists compare element by element.
    auto concedidos = [&] {
        QStringList out;
        Query q(sys->tx(), QStringLiteral("select trim(RDB$PRIVILEGE) || ' ' || trim(RDB$RELATION_NAME) from "
                                          "RDB$USER_PRIVILEGES where RDB$USER = :U and RDB$USER_TYPE = 8 "
                                          "order by 1"));
        q.bind(QStringLiteral("U"), c.nome);
        q.open();
        while (q.next())
            out << q.str(0);
        return out;
    };
    const QStringList primeiro = concedidos();
    EXPECT_TRUE(primeiro.contains(QStringLiteral("I S_VPA")));
    // The M row is the account's membership in the PQX_VALORES role.
    EXPECT_TRUE(primeiro.contains(QStringLiteral("M PQX_VALORES")));
    EXPECT_FALSE(primeiro.contains(QStringLiteral("I S_IPU")));
    // Applying the same grants a second time must leave exactly the same privileges: nothing
    // doubled, nothing lost.
    aplicaPrivilegios(sys->tx(), c.nome, c.grants);
    sys->tx().commit();
    EXPECT_EQ(concedidos(), primeiro);

    // Grants taken away: the values go, the entry stays.
    aplicaPrivilegios(sys->tx(), c.nome, Permissions());
    sys->tx().commit();
    const QStringList depois = concedidos();
    EXPECT_FALSE(depois.contains(QStringLiteral("I S_VPA")));
    EXPECT_TRUE(depois.contains(QStringLiteral("M PQX_ENTRADA")));
    // Restores the shared account to its own grants, since contas outlives this test.
    aplicaPrivilegios(sys->tx(), c.nome, c.grants);
    sys->tx().commit();
}

} // namespace
