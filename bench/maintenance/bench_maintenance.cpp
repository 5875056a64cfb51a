// bench_maintenance [benchmark options]: a fresh copy of the template filled with two competences
// of 20,000 procedures, 200 establishments and about 100,000 programming items in each;
// then times Corrige_Tipo_Financiamento over that competence (the first run moves the items whose
// type differs from their procedure's, the second finds nothing to move) and Compara_Tabelas of
// the two competences. Reports go to a temporary folder.
#include "bench/support/BenchDb.h"
#include "session/core/Settings.h"
#include "RulesSchema.h"
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "maintenance/core/CompareTables.h"
#include "maintenance/core/Corrections.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pqx;

namespace
{

const QString kC1 = QStringLiteral("202602");
const QString kC2 = QStringLiteral("202603");

struct World : bench::Mundo {
    QTemporaryDir reports;
};
World *w = nullptr;

bool setUp()
{
    w = new World;
    qputenv("PQXZEL_REPORT_DIR", w->reports.path().toLocal8Bit());
    if (!w->abre()) return false;
    w->session.Competencia_Atual = kC2;
    QElapsedTimer t;
    t.start();
    test::createRulesTables(w->dm->tx());
    test::GenParams p;
    p.competencias = {kC1, kC2};
    p.procedimentos = 20000; // per competence
    p.estabelecimentos = 200;
    p.itensPorEstab = 630; // per competence; four establishments in five have items
    p.seed = 42;
    test::generateRulesData(w->dm->tx(), p);
    Query n(w->dm->tx(),
            QStringLiteral("select (select count(*) from S_PA where PA_CMP = '202602') A,"
                           " (select count(*) from S_PA where PA_CMP = '202603') B,"
                           " (select count(*) from S_IPU where IPU_CMP = '202603') IPU from RDB$DATABASE"));
    n.first();
    std::fprintf(stderr, "generated in %.1f s: %lld + %lld procedures, %lld programming items\n", t.elapsed() / 1000.0,
                 n.integer(QStringLiteral("A")), n.integer(QStringLiteral("B")), n.integer(QStringLiteral("IPU")));
    n.close();
    w->dm->tx().commit();
    return true;
}

void BM_Corrige_Tipo_Financiamento(benchmark::State &state)
{
    ResultadoCorrecao r;
    for (auto _ : state) {
        RulesCache rules(*w->ctx);
        NullProgress p;
        r = Corrige_Tipo_Financiamento(*w->ctx, rules, kC2, p);
        if (!r.ok) state.SkipWithError("Corrige_Tipo_Financiamento failed");
    }
    state.counters["itens"] = double(r.lidos);
    state.counters["alterados"] = double(r.alterados);
}
// The first run moves the items, the second only reads: one iteration each.
BENCHMARK(BM_Corrige_Tipo_Financiamento)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

void BM_Compara_Tabelas(benchmark::State &state)
{
    ResultadoComparacao r;
    for (auto _ : state) {
        NullProgress p;
        r = Compara_Tabelas(*w->ctx, kC1, kC2, OpcoesComparacao{}, p);
        if (!r.ok) state.SkipWithError("Compara_Tabelas failed");
    }
    state.counters["alterados"] = double(r.n.alterados);
    state.counters["sem_c2"] = double(r.n.c1SemC2);
}
BENCHMARK(BM_Compara_Tabelas)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::roda(argc, argv, setUp, w); }
