// bench_programming [benchmark options]: a fresh copy of the template filled with a competence of
// 20,000 procedures and their compatibility rows, 200 establishments and 100,000 programming
// items; then times Pode_Programar over every procedure for one establishment (cache loading
// included) and Aplica_Incrementos over the whole competence.
#include "bench/support/BenchDb.h"
#include "RulesSchema.h"
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "session/core/Settings.h"
#include "db/core/Query.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"
#include "programming/core/SqlRules.h"
#include "ui/core/Dialogs.h"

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

const QString kCmp = QStringLiteral("202603");

struct World : bench::Mundo {
    test::GenResult gen;
};
World *w = nullptr;

bool setUp()
{
    w = new World;
    if (!w->abre()) return false;
    w->session.Competencia_Atual = kCmp;
    w->session.Estado_Sistema = QStringLiteral("5.00.A");
    w->session.Condicao_Gestao = QStringLiteral("PA");
    QElapsedTimer t;
    t.start();
    test::createRulesTables(w->dm->tx());
    test::GenParams p;
    p.competencias = {kCmp};
    p.procedimentos = 20000;
    p.estabelecimentos = 200;
    p.itensPorEstab = 630; // four establishments in five have registry data and items
    p.seed = 42;
    w->gen = test::generateRulesData(w->dm->tx(), p);
    Query n(w->dm->tx(),
            QStringLiteral("select (select count(*) from S_PA) PA, (select count(*) from S_PACBO) CBO,"
                           " (select count(*) from S_PASRV) SRV, (select count(*) from S_PAHA) HA,"
                           " (select count(*) from S_PAIN) INC, (select count(*) from S_IPU) IPU from RDB$DATABASE"));
    n.first();
    std::fprintf(
        stderr,
        "generated in %.1f s: %lld procedures, %lld occupation rows, %lld service rows, %lld habilitation rows, "
        "%lld increment rows, %lld programming items\n",
        t.elapsed() / 1000.0, n.integer(QStringLiteral("PA")), n.integer(QStringLiteral("CBO")),
        n.integer(QStringLiteral("SRV")), n.integer(QStringLiteral("HA")), n.integer(QStringLiteral("INC")),
        n.integer(QStringLiteral("IPU")));
    n.close();
    w->dm->tx().commit();
    return true;
}

// What the editor does to list the possible procedures: every procedure of the competence
// through Pode_Programar for one establishment, starting from an empty cache.
void BM_PodeProgramar_Competencia(benchmark::State &state)
{
    const QString estab = w->gen.estabs.at(1);
    int passed = 0;
    for (auto _ : state) {
        RulesCache rules(*w->ctx);
        const DadosEstabelecimento d = rules.Dados_Estabelecimento(estab, kCmp);
        ListaRejeicoes rej;
        passed = 0;
        for (const QString &code : rules.Procedimentos(kCmp, QString(), {})) {
            if (!Eh_Procedimento(code)) continue;
            if (Pode_Programar(rules, code, estab, QStringLiteral("MAC"), QString(), kCmp, d, rej)) ++passed;
        }
        benchmark::DoNotOptimize(rej.size());
    }
    state.counters["procedimentos"] = double(w->gen.codes.size());
    state.counters["aceitos"] = passed;
}
BENCHMARK(BM_PodeProgramar_Competencia)->Unit(benchmark::kMillisecond)->Iterations(5);

// One check on either road, once the establishment is loaded.
template <typename Rules> void checkOneByOne(benchmark::State &state)
{
    const QString estab = w->gen.estabs.at(1);
    Rules rules(*w->ctx);
    const DadosEstabelecimento d = rules.Dados_Estabelecimento(estab, kCmp);
    const QStringList &codes = w->gen.codes;
    qsizetype i = 0;
    ListaRejeicoes rej;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Pode_Programar(rules, codes.at(i), estab, QStringLiteral("MAC"), QString(), kCmp, d, rej));
        if (++i == codes.size()) i = 0, rej.clear();
    }
}

// Cached road, the competence already loaded.
void BM_PodeProgramar_Um(benchmark::State &state) { checkOneByOne<RulesCache>(state); }
BENCHMARK(BM_PodeProgramar_Um)->Unit(benchmark::kMicrosecond);

// The same check asked of the database, for comparison.
void BM_PodeProgramar_Um_SQL(benchmark::State &state) { checkOneByOne<SqlRules>(state); }
BENCHMARK(BM_PodeProgramar_Um_SQL)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_Aplica_Incrementos(benchmark::State &state)
{
    for (auto _ : state)
        if (!Aplica_Incrementos(*w->ctx, kCmp)) state.SkipWithError("Aplica_Incrementos failed");
    Query n(w->dm->tx(), QStringLiteral("select count(*) N from S_IPU where IPU_CMP = :C"));
    n.bind(QStringLiteral("C"), kCmp);
    n.first();
    state.counters["itens"] = double(n.integer(QStringLiteral("N")));
    n.close();
    w->dm->tx().commit();
}
BENCHMARK(BM_Aplica_Incrementos)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::roda(argc, argv, setUp, w); }
