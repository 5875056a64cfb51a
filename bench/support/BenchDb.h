#pragma once
// The database every benchmark starts from: a copy of the template beside the program, connected.
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "programming/core/Historico.h"
#include "schema/core/upgrade/Upgrade.h"
#include "session/core/CopiaSeguranca.h"
#include "session/core/Settings.h"
#include "ui/core/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace pqx::bench
{

// Establishments of a generated competence: PQX_BENCH_ESTABS, else 3,000. Four establishments in
// five get kItensPorEstab items, about 33 each on average: 100,000 items by default, 1,000,000
// with PQX_BENCH_ESTABS=30000.
inline int estabelecimentos()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("PQX_BENCH_ESTABS", &ok);
    return ok && n > 0 ? n : 3000;
}
inline constexpr int kItensPorEstab = 42;

// Null after printing why when the template is missing or the connection fails.
inline std::unique_ptr<DataModule> novoBanco(const QString &folder)
{
    const QString db = DataModule::databaseName(folder);
    if (!QFile::copy(QDir(programFolder()).filePath(QStringLiteral("PQXZEL.NEW")), db)) {
        std::fprintf(stderr, "template PQXZEL.NEW not found beside the program\n");
        return nullptr;
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    auto dm = std::make_unique<DataModule>(loadCredentials());
    dm->Define_Pasta_Banco(folder);
    if (!dm->Conecta_Banco()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm->lastError()));
        return nullptr;
    }
    return dm;
}

// What a benchmark over one fresh database holds; a benchmark derives from it to add its own data.
struct Mundo {
    QTemporaryDir dir;
    std::unique_ptr<DataModule> dm;
    ScriptedDialogs dialogs;
    Session session;
    std::unique_ptr<AppContext> ctx;

    // The context refers to the session, so the set-up may fill the session afterwards.
    bool abre()
    {
        // Each operation is timed without its safety copy, which has a benchmark of its own.
        Define_Copia_Seguranca(false);
        dm = novoBanco(dir.path());
        if (!dm) return false;
        ctx = std::make_unique<AppContext>(AppContext{*dm, dialogs, session});
        return true;
    }

    // A database filled by gera, whose data depend only on nome and the tables' version. With
    // PQX_BENCH_CACHE naming a folder, the filled database is kept there as nome-VERSION.GDB and a
    // later run starts from a copy of it: a state of a million items takes minutes to generate. The
    // version is in the name so that a cache made before the tables changed is never taken.
    bool abreGerado(const QString &nome, const std::function<bool()> &gera)
    {
        const QString cache = qEnvironmentVariable("PQX_BENCH_CACHE");
        const QString guardado =
            cache.isEmpty()
                ? QString()
                : QDir(cache).filePath(nome + QLatin1Char('-') + kVersaoTabelaAtual + QStringLiteral(".GDB"));
        const QString db = DataModule::databaseName(dir.path());
        if (!guardado.isEmpty() && QFile::exists(guardado)) {
            if (!QFile::copy(guardado, db)) return false;
            QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
            dm = std::make_unique<DataModule>(loadCredentials());
            dm->Define_Pasta_Banco(dir.path());
            if (!dm->Conecta_Banco()) {
                std::fprintf(stderr, "%s\n", qPrintable(dm->lastError()));
                return false;
            }
            Define_Copia_Seguranca(false);
            ctx = std::make_unique<AppContext>(AppContext{*dm, dialogs, session});
            std::fprintf(stderr, "database %s taken from %s\n", qPrintable(nome), qPrintable(guardado));
            return true;
        }
        if (!abre() || !gera()) return false;
        if (guardado.isEmpty()) return true;
        // Copied while detached, so the copy is whole; written beside and renamed when complete.
        QDir().mkpath(cache);
        if (!dm->Desconecta_Banco()) return false;
        const QString parcial = guardado + QStringLiteral(".parcial");
        QFile::remove(parcial);
        const bool guardou = QFile::copy(db, parcial) && QFile::rename(parcial, guardado);
        if (!guardou) std::fprintf(stderr, "could not keep the database in %s\n", qPrintable(cache));
        return dm->Conecta_Banco();
    }
};

// The main of a benchmark that sets up its own data.
inline int roda(int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark whose set-up fills one world; the world goes before the application.
// PQX_BENCH_SEM_HISTORICO=1 times the same work without the history, to show what it costs.
template <typename World> int roda(int &argc, char **argv, bool (*setUp)(), World *&w)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIntValue("PQX_BENCH_SEM_HISTORICO") == 1) Suspende_Historico_Para_Medida(true);
    if (!setUp()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete w;
    w = nullptr;
    return 0;
}

} // namespace pqx::bench
