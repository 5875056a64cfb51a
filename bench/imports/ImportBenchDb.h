#pragma once
// A fresh database at the current table version for each import benchmark, with the working
// competence set, and the process's peak memory as a counter.
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "tests/imports/ImportFixture.h"
#include "tests/support/TestDb.h"
#include "ui/core/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <sys/resource.h>

namespace pqx::bench
{

struct FreshDb {
    QTemporaryDir dir;
    std::unique_ptr<DataModule> dm;
    ScriptedDialogs dialogs;
    Session session;
    QTemporaryDir reports;
    explicit FreshDb(const QByteArray &cmp)
    {
        const QString target = DataModule::databaseName(dir.path());
        QFile::copy(test::upgradedTemplate(), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        dm = std::make_unique<DataModule>(test::credentials());
        dm->Define_Pasta_Banco(dir.path());
        if (!dm->Conecta_Banco()) throw std::runtime_error(dm->lastError().toStdString());
        execSql(dm->tx(), QStringLiteral("UPDATE S_CTR SET CTR_MVM = ?"), {QString::fromLatin1(cmp)});
        dm->tx().commit();
        session.Competencia_Atual = QString::fromLatin1(cmp);
        session.Pasta_Banco = dir.path();
        qputenv("PQXZEL_REPORT_DIR", reports.path().toLocal8Bit());
    }
    AppContext ctx() { return {*dm, dialogs, session}; }
    std::string messages() const { return dialogs.texts().join(QLatin1Char('\n')).toStdString(); }
};

// A folder of generated files, written on first use by write(folder) and kept for the process.
template <class Write> QString writtenOnce(Write write)
{
    static QTemporaryDir dir;
    static const bool written = (write(dir.path()), true);
    Q_UNUSED(written);
    return dir.path();
}

inline void peak(benchmark::State &state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_mb"] = double(u.ru_maxrss) / 1024.0;
}

} // namespace pqx::bench
