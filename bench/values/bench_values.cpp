// bench_values [benchmark options]: a fresh copy of the template with a competence of 20,000
// procedures, 5,000 of them listed by the values window, each with its local values row; then
// times the window's search (lock and grid), its save (checks, delete and insert, commit, the
// re-pricing of an empty programming) and the values file written and sealed
// (first, while every procedure has its row).
#include "bench/support/BenchDb.h"
#include "session/core/Settings.h"
#include "ValuesSchema.h"
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "values/core/ValuesFile.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "values/core/ValoresVigentes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pqx;

namespace
{

const QString kCmp = QStringLiteral("202401");

struct World : bench::Mundo {
};
World *w = nullptr;

bool setUp()
{
    w = new World;
    if (!w->abre()) return false;
    Session &s = w->session;
    s.Competencia_Atual = kCmp;
    s.Competencia_Corte_Compl = QStringLiteral("201207");
    s.Versao_BDKWT = kCmp + QStringLiteral(" - KIT");
    s.Tipo_Gestao = QStringLiteral("M");
    test::createValuesTables(w->dm->tx());
    test::setControl(w->dm->tx(), kCmp, QStringLiteral("M"), QStringLiteral("355030"));
    test::generateValues(w->dm->tx(), kCmp, 20000, 5000);
    return true;
}

void BM_Arquivo_Valores(benchmark::State &state)
{
    NullProgress progress;
    const QString path = w->dir.filePath(QStringLiteral("Valores_202401.VTP"));
    for (auto _ : state) {
        const ResultadoVTP r = Grava_Arquivo_Valores(*w->ctx, path, kCmp, progress);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.erros.join(QLatin1Char('\n'))));
            break;
        }
        state.counters["registros"] = r.registros;
    }
}
BENCHMARK(BM_Arquivo_Valores)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Procura(benchmark::State &state)
{
    for (auto _ : state) {
        ValoresVigentes v(*w->ctx);
        const bool ok = v.procura(kCmp) == ValoresVigentes::Resultado::Ok && v.linhas().size() == 5000;
        state.PauseTiming();
        v.desfaz();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("search did not list 5,000 procedures");
            break;
        }
    }
}
BENCHMARK(BM_Procura)->Unit(benchmark::kMillisecond)->Iterations(5);

// The grid alone, without the lock: shows what the lock of the competence's rows costs.
void BM_Carrega(benchmark::State &state)
{
    for (auto _ : state) {
        ValoresVigentes v(*w->ctx);
        v.carrega(kCmp);
        benchmark::DoNotOptimize(v.linhas().size());
    }
}
BENCHMARK(BM_Carrega)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Grava(benchmark::State &state)
{
    NullProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        ValoresVigentes v(*w->ctx);
        v.procura(kCmp);
        v.linhas()[0][ColVal::ProprioSA] = QStringLiteral("3,00");
        state.ResumeTiming();
        if (!v.grava(progress)) {
            state.SkipWithError(qPrintable(w->dialogs.lastText()));
            break;
        }
    }
}
BENCHMARK(BM_Grava)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return bench::roda(argc, argv, setUp, w); }
