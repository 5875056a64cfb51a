// Two stations saving local values on one database: this process holds one station's work open
// while pqxzel-cli, another process, is the second station. On the embedded engine, and through
// the Firebird server when one answers (scripts/firebird-test-server.sh start).
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "tests/imports/ImportFixture.h"
#include "tests/support/TestDb.h"
#include "values/core/ArmazemValores.h"
#include "values/core/ValoresVigentes.h"

#include <QFile>
#include <tuple>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

enum class Motor { Embarcado, Servidor };

class ValuesStations : public ::testing::TestWithParam<Motor>
{
protected:
    void SetUp() override
    {
        QFile::copy(upgradedTemplate(), DataModule::databaseName(dir.path()));
        QFile::setPermissions(DataModule::databaseName(dir.path()), QFile::ReadOwner | QFile::WriteOwner);
        const bool servidor = GetParam() == Motor::Servidor;
        const DbCredentials cred = servidor ? serverCredentials() : credentials();
        banco = servidor ? QStringLiteral("localhost:") + dir.path() : dir.path();
        dm = std::make_unique<DataModule>(cred);
        dm->Define_Pasta_Banco(banco);
        if (!dm->Conecta_Banco()) {
            if (servidor) GTEST_SKIP() << "no Firebird server answers: " << dm->lastError().toStdString();
            FAIL() << dm->lastError().toStdString();
        }
        if (servidor) {
            qputenv("PQXZEL_DB_USER", cred.user.toUtf8());
            qputenv("PQXZEL_DB_PASSWORD", cred.password.toUtf8());
        }
        qputenv("PQXZEL_REPORT_DIR", dir.path().toLocal8Bit());
        cmp = valor(QStringLiteral("select CTR_MVM from S_CTR"));
        // A municipal manager with the kit of the current competence and two priced procedures,
        // each programmed by its own establishment.
        exec(QStringLiteral("update S_CTR set CTR_TIPO = 'M', CTR_MN = '355030'"));
        exec(QStringLiteral("update or insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('55', '1', :D) matching "
                            "(CDN_TB, CDN_IT)"),
             {cmp + QStringLiteral(" - KIT")});
        for (const char *pa : {kP1, kP2}) {
            exec(QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_TPREG, "
                                "PA_SA, PA_SH, PA_SP) values (:C, :P, '7', 'CONSULTA', '06', 'N', '01', 10, 0, 0)"),
                 {cmp, QLatin1String(pa)});
            exec(QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                                "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) "
                                "values (:C, :P, 12, 0, 0, 2, 0, 0, 0, 0, 0)"),
                 {cmp, QLatin1String(pa)});
        }
        // B's item still carries an older price of its procedure (a re-pricing left to run).
        for (const auto &[uid, pa, vu] : {std::tuple{kA, kP1, 12}, std::tuple{kB, kP2, 11}})
            exec(QStringLiteral(
                     "insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                     "IPU_VU_O, IPU_VL_O, IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O, IPU_STATUS) values (:C, :U, :P, "
                     "'2', '4', 3, :V, :T, 0, 0, :T, '0')"),
                 {cmp, QLatin1String(uid), QLatin1String(pa), vu, 3 * vu});
    }
    void TearDown() override
    {
        dm.reset();
        qunsetenv("PQXZEL_DB_USER");
        qunsetenv("PQXZEL_DB_PASSWORD");
        qunsetenv("PQXZEL_REPORT_DIR");
    }
    void exec(const QString &sql, const QVariantList &params = {})
    {
        execSql(dm->tx(), sql, params);
        dm->tx().commit();
    }
    QString valor(const QString &sql, const QVariantList &params = {})
    {
        auto outra = std::make_unique<DataModule>(GetParam() == Motor::Servidor ? serverCredentials() : credentials());
        outra->Define_Pasta_Banco(banco);
        if (!outra->Conecta_Banco()) return QStringLiteral("sem conexão");
        Query q(outra->tx(), sql);
        for (int i = 0; i < params.size(); ++i)
            q.bind(i, params.at(i));
        const QString v = q.first() ? q.value(0).toString().trimmed() : QString();
        q.close();
        outra->tx().rollback();
        return v;
    }
    // The own SA value of a procedure and the unit value of its item, as another station reads them.
    QString estado(const char *pa)
    {
        return valor(QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = :P"), {QLatin1String(pa)}) +
               QLatin1Char('|') +
               valor(QStringLiteral("select IPU_VU_O from S_IPU where IPU_PA = :P"), {QLatin1String(pa)});
    }
    CliRun valuesSet(const char *pa, const char *sa)
    {
        return runCli(banco,
                      {QStringLiteral("values-set"), QLatin1String(pa), QStringLiteral("--sa"), QLatin1String(sa)});
    }

    static constexpr const char *kP1 = "030101001", *kP2 = "030101002";
    static constexpr const char *kA = "1111111", *kB = "2222222";
    QTemporaryDir dir;
    QString banco, cmp;
    std::unique_ptr<DataModule> dm;
};

// The values lock across processes: while this station's save of one procedure is open, the
// command saves another procedure; the same procedure is refused with the lock message and keeps
// this station's values once it commits.
TEST_P(ValuesStations, SavesOfDifferentProceduresGoThroughAndTheSameIsRefused)
{
    ArmazemValores valores(dm->tx());
    ValoresLocais v;
    v.saGestor = Money::fromUnits(4);
    v.total = Money::fromUnits(14);
    valores.gravaProcedimento(cmp, QLatin1String(kP2), v); // open, not committed

    CliRun r = valuesSet(kP1, "5");
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Valores gravados!"))) << r.err.toStdString();
    EXPECT_EQ(estado(kP1), QStringLiteral("5|15"));

    r = valuesSet(kP2, "6");
    EXPECT_EQ(r.rc, 1) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("A Programação dessa competencia está sendo realizada por outro usuário!")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Valores gravados"))) << r.err.toStdString();
    dm->tx().commit();
    EXPECT_EQ(estado(kP2), QStringLiteral("4|11")); // this station's values; its item untouched by the command
}

// The re-pricing after a save covered the whole competence, so an editor open on any
// establishment left "apply-values" to run. It reaches the items of the saved procedure only: an
// editor on an establishment without them does not stop it; one on an establishment with them
// does, and the ending names the commands still to run.
TEST_P(ValuesStations, RepricingReachesOnlyTheItemsOfTheSavedProcedure)
{
    UnitOfWork editor(dm->tx());
    ArmazemProgramacao(dm->tx()).le(Fatia{cmp, {QLatin1String(kB)}, {}}, Bloqueio::Sim);

    CliRun r = valuesSet(kP1, "5");
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Valores gravados!"))) << r.err.toStdString();
    EXPECT_EQ(estado(kP1), QStringLiteral("5|15"));
    EXPECT_EQ(estado(kP2), QStringLiteral("2|11"));

    r = valuesSet(kP2, "6");
    EXPECT_EQ(r.rc, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("execute pqxzel-cli apply-values"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Valores gravados!"))) << r.err.toStdString();
    EXPECT_EQ(estado(kP2), QStringLiteral("6|11")); // saved, not priced
}

// The same source builds the server's suite (labelled server) and the embedded engine's.
#ifdef PQX_STATIONS_SERVER
INSTANTIATE_TEST_SUITE_P(Motor, ValuesStations, ::testing::Values(Motor::Servidor),
                         [](const auto &) { return "Servidor"; });
#else
INSTANTIATE_TEST_SUITE_P(Motor, ValuesStations, ::testing::Values(Motor::Embarcado),
                         [](const auto &) { return "Embarcado"; });
#endif

} // namespace
