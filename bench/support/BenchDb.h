#pragma once
// The database every benchmark starts from: a copy of the template beside the program, connected.
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "session/core/Settings.h"
#include "ui/core/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace pqx::bench {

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
        dm = novoBanco(dir.path());
        if (!dm) return false;
        ctx = std::make_unique<AppContext>(AppContext{*dm, dialogs, session});
        return true;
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
template <typename World> int roda(int &argc, char **argv, bool (*setUp)(), World *&w)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete w;
    w = nullptr;
    return 0;
}

} // namespace pqx::bench
