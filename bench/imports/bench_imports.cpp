// The national kit import on a kit of real size, beside the floor: the same rows inserted by one
// prepared single-row statement in one transaction into the same tables. The import runs by both
// roads: the engine's load from files (/1) and the row statements (/0). Run each benchmark in its
// own process (--benchmark_filter) so that peak_rss_mb is that benchmark's own.
#include "ImportBenchDb.h"
#include "KitGenerator.h"
#include "bench/support/BenchDb.h"
#include "imports/core/KitImport.h"

#include <QCoreApplication>

using namespace pqx;

namespace
{

const QByteArray kCmp = "202603";

QString kitFolder()
{
    return bench::writtenOnce([](const QString &folder) { bench::writeKit(folder, kCmp); });
}

struct FreshDb : bench::FreshDb {
    FreshDb() : bench::FreshDb(kCmp) {}
    bool import()
    {
        NullProgress a, b;
        AppContext c = ctx();
        try {
            return Importa_Tabelas_KWT(c, kitFolder(), {a, b}).recalculo.ok();
        } catch (const Falha &) {
            return false;
        }
    }
};

using bench::peak;

void BM_KitFloor(benchmark::State &state)
{
    kitFolder();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshDb db;
        state.ResumeTiming();
        Transaction &tr = db.dm->tx();
        tr.start();
        for (const bench::GenTable &g : bench::kitTables(kCmp)) {
            BulkWriter w(tr, insertSql(QLatin1String(g.table), g.columns),
                         columnTypes(tr, QLatin1String(g.table), g.columns));
            w.setBlockRows(1);
            std::vector<Row> chunk;
            for (qint64 i = 0; i < g.records;) {
                state.PauseTiming();
                chunk.clear();
                for (qint64 k = 0; k < 20000 && i < g.records; ++k, ++i)
                    chunk.push_back(g.row(i));
                state.ResumeTiming();
                for (const Row &r : chunk)
                    w.add(r);
            }
            w.flush();
            rows += w.rows();
        }
        tr.commit();
    }
    state.counters["rows"] = double(rows);
    peak(state);
}

// Arg 1: the engine loads the tables from files; 0: the row statements (the road where the engine
// allows no external file).
void BM_KitImport(benchmark::State &state)
{
    kitFolder();
    if (state.range(0) == 0) qputenv("PQXZEL_CARGA_EXTERNA", "0");
    for (auto _ : state) {
        state.PauseTiming();
        FreshDb db;
        state.ResumeTiming();
        if (!db.import()) state.SkipWithError(db.dialogs.texts().join(QLatin1Char('\n')).toStdString().c_str());
    }
    qunsetenv("PQXZEL_CARGA_EXTERNA");
    peak(state);
}

void BM_KitReimport(benchmark::State &state)
{
    kitFolder();
    for (auto _ : state) {
        state.PauseTiming();
        FreshDb db;
        db.import();
        state.ResumeTiming();
        if (!db.import()) state.SkipWithError(db.dialogs.texts().join(QLatin1Char('\n')).toStdString().c_str());
    }
    peak(state);
}

} // namespace

BENCHMARK(BM_KitFloor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_KitImport)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_KitReimport)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv) { return pqx::bench::roda(argc, argv); }
