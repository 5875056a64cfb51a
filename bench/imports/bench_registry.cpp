// The registry import on a state-size export (30,000 establishments, about 300,000 lines)
// beside its floor: the rows the import leaves in the tables it writes, inserted by one prepared
// single-row statement per table in one transaction. The floor's rows are taken from an import
// run before its timing starts. Run each benchmark in its own process (--benchmark_filter) so
// that peak_rss_mb is that benchmark's own (the floor's includes its preparatory import). The
// import runs by both roads: the engine's load from files (/1) and the row statements (/0).
#include "ImportBenchDb.h"
#include "RegistryGenerator.h"
#include "base/Encoding.h"
#include "bench/support/BenchDb.h"
#include "db/core/BulkWriter.h"
#include "imports/core/RegistryImport.h"

#include <QCoreApplication>

using namespace pqx;

namespace
{

const QByteArray kCmp = "202603";

QString registryFolder()
{
    return bench::writtenOnce([](const QString &folder) { bench::writeRegistry(folder, kCmp); });
}

bool importRegistry(bench::FreshDb &db)
{
    NullProgress a, b;
    AppContext c = db.ctx();
    try {
        Importa_Registro_RZOL(c, registryFolder(), {a, b});
        return true;
    } catch (const Falha &) {
        return false;
    }
}

// Tables the import writes, with the scope of its rows.
struct Written {
    const char *table;
    const char *scope;
};
const Written kWritten[] = {{"CADMUN", ""},
                            {"S_UPS", "UPS_CMP = '202603'"},
                            {"S_EMU", "EMU_CMP = '202603'"},
                            {"S_SRV", "SRV_CMP = '202603'"},
                            {"NVMUX041", ""},
                            {"S_UPSHA", ""},
                            {"LVMUXKWT1", ""},
                            {"S_PROFTERC", ""}};

struct TableRows {
    QString table;
    QStringList columns;
    std::vector<Row> rows;
};

std::vector<TableRows> readWritten(Transaction &tr)
{
    std::vector<TableRows> out;
    for (const Written &w : kWritten) {
        TableRows t;
        t.table = QLatin1String(w.table);
        Query q(tr, QStringLiteral("SELECT * FROM ") + t.table +
                        (*w.scope ? QStringLiteral(" WHERE ") + QLatin1String(w.scope) : QString()));
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i)
            t.columns << q.fieldName(i);
        while (q.next()) {
            Row r(size_t(q.fieldCount()));
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.value(i);
                if (q.isNull(i))
                    r[size_t(i)].setNull();
                else if (v.typeId() == QMetaType::QString)
                    r[size_t(i)].setText(toAnsi(v.toString()));
                else
                    r[size_t(i)].setNumber(v.toDouble());
            }
            t.rows.push_back(std::move(r));
        }
        q.close();
        out.push_back(std::move(t));
    }
    tr.commit();
    return out;
}

void BM_RegistryFloor(benchmark::State &state)
{
    registryFolder();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TableRows> written;
        {
            bench::FreshDb scratch(kCmp);
            // Without the template's municipalities, so that CADMUN holds the file's rows only.
            execSql(scratch.dm->tx(), QStringLiteral("DELETE FROM CADMUN"));
            scratch.dm->tx().commit();
            if (!importRegistry(scratch)) {
                state.SkipWithError(scratch.messages().c_str());
                break;
            }
            written = readWritten(scratch.dm->tx());
        }
        bench::FreshDb db(kCmp);
        Transaction &tr = db.dm->tx();
        execSql(tr, QStringLiteral("DELETE FROM CADMUN"));
        tr.commit();
        rows = 0;
        state.ResumeTiming();
        tr.start();
        for (const TableRows &t : written) {
            BulkWriter w(tr, insertSql(t.table, t.columns), columnTypes(tr, t.table, t.columns));
            w.setBlockRows(1);
            for (const Row &r : t.rows)
                w.add(r);
            w.flush();
            rows += w.rows();
            state.counters[t.table.toStdString()] = double(w.rows());
        }
        tr.commit();
    }
    state.counters["rows"] = double(rows);
    bench::peak(state);
}

// Arg 1: the engine loads the tables from files; 0: the row statements (the road where the engine
// allows no external file).
void BM_RegistryImport(benchmark::State &state)
{
    registryFolder();
    if (state.range(0) == 0) qputenv("PQXZEL_CARGA_EXTERNA", "0");
    for (auto _ : state) {
        state.PauseTiming();
        bench::FreshDb db(kCmp);
        state.ResumeTiming();
        if (!importRegistry(db)) state.SkipWithError(db.messages().c_str());
    }
    qunsetenv("PQXZEL_CARGA_EXTERNA");
    bench::peak(state);
}

} // namespace

BENCHMARK(BM_RegistryFloor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_RegistryImport)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

int main(int argc, char **argv) { return pqx::bench::roda(argc, argv); }
