// bench_login: the time of one login check. It must stay under a quarter of a second.
#include "access/core/Accounts.h"
#include "base/IniFile.h"
#include "base/PasswordHash.h"
#include "bench/support/BenchDb.h"
#include "db/core/DataModule.h"
#include "schema/core/CreateDatabase.h"
#include "session/core/Settings.h"
#include "ui/core/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pqx;

// The hash is made once outside the loop, so each iteration times a single argon2id derivation and
// compare.
static void BM_VerifyPassword(benchmark::State &state)
{
    const QString stored = hashPassword(QStringLiteral("SENHA1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(verifyPassword(QStringLiteral("SENHA1"), stored));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

static void BM_HashPassword(benchmark::State &state)
{
    // Each iteration draws a new salt and derives once, so its time should be close to a
    // verification's.
    for (auto _ : state)
        benchmark::DoNotOptimize(hashPassword(QStringLiteral("SENHA1")));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

// The whole check of the login window: the SYSUAF look-up and the verification.
static void BM_CheckLogin(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile::copy(programFolder() + QStringLiteral("/PQXZEL.NEW"), DataModule::databaseName(dir.path()));
    // Owner read and write permission lets the connection write to the copy even when the template
    // file is read-only.
    QFile::setPermissions(DataModule::databaseName(dir.path()), QFile::ReadOwner | QFile::WriteOwner);
    DataModule dm(loadCredentials());
    dm.Define_Pasta_Banco(dir.path());
    if (!dm.Conecta_Banco()) {
        state.SkipWithError(dm.lastError().toStdString().c_str());
        return;
    }
    ScriptedDialogs dialogs;
    Session session;
    AppContext ctx{dm, dialogs, session};
    // The schema and its accounts are created before timing. The loop assumes that MESTRE with
    // password M is accepted.
    Cria_Banco(ctx);
    for (auto _ : state) {
        // Each iteration covers the account look-up in the open transaction and the password
        // check.
        const LoginCheck r = checkLogin(dm.tx(), QStringLiteral("MESTRE"), QStringLiteral("M"));
        if (r.result != LoginResult::Ok) state.SkipWithError("login refused");
    }
}
BENCHMARK(BM_CheckLogin)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return pqx::bench::roda(argc, argv); }
