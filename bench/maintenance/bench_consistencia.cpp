// bench_consistencia [benchmark options]: a fresh copy of the template filled with a state's
// competence (20,000 procedures with their compatibility rows, PQX_BENCH_ESTABS establishments,
// 3,000 by default, and about 33 programmed items each); then times the whole consistency check on
// the in-memory road and on the query-per-rule road, and the writing of the KWT programming file of
// every item. PQX_BENCH_CACHE keeps the generated database between runs.
#include "bench/support/BenchDb.h"
#include "session/core/Settings.h"
#include "ConsistSchema.h"
#include "RulesSchema.h"
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "exchange/core/ExportaKwt.h"
#include "maintenance/core/Consistencia.h"
#include "programming/core/SqlRules.h"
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

const QString kCmp = QStringLiteral("202603");

struct World : bench::Mundo {
    QStringList estabs;
    qint64 itens = 0;
};
World *w = nullptr;

qint64 count(const QString &sql)
{
    Query n(w->dm->tx(), sql);
    n.first();
    const qint64 v = n.value(0).toLongLong();
    n.close();
    w->dm->tx().commit();
    return v;
}

bool setUp()
{
    w = new World;
    Session &s = w->session;
    s.Competencia_Atual = kCmp;
    s.Estado_Sistema = QStringLiteral("5.00.A");
    s.Condicao_Gestao = QStringLiteral("PA");
    s.Tipo_Gestao = QStringLiteral("E");
    s.Municipio_Instalacao = QStringLiteral("350000");
    QElapsedTimer t;
    t.start();
    const int estabs = bench::estabelecimentos();
    const bool ok = w->abreGerado(QStringLiteral("consistencia-%1").arg(estabs), [estabs] {
        Transaction &tr = w->dm->tx();
        test::createRulesTables(tr);
        test::createConsistTables(tr);
        test::GenParams p;
        p.competencias = {kCmp};
        p.procedimentos = 20000;
        p.estabelecimentos = estabs;
        p.itensPorEstab = bench::kItensPorEstab;
        p.seed = 17;
        test::generateRulesData(tr, p);
        execSql(tr,
                QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_SA, PA_SH,"
                               " PA_SP) select PA_CMP, PA_ID, PA_DV, PA_DC, '06', coalesce(PA_ELETIVA, 'N'), PA_SA,"
                               " PA_SA / 2, PA_SA / 4 from S_PA"));
        execSql(tr,
                QStringLiteral("update S_VPA set VPA_SA_GESTOR = VPA_SA - 20, VPA_SP_GESTOR = 0, VPA_SH_GESTOR = 0"));
        tr.commit();
        return true;
    });
    if (!ok) return false;
    Query q(w->dm->tx(), QStringLiteral("select UPS_ID from S_UPS where UPS_CMP = '202603' order by UPS_ID"));
    q.open();
    while (q.next())
        w->estabs << q.value(0).toString().trimmed();
    q.close();
    w->itens = count(QStringLiteral("select count(*) from S_IPU"));
    std::fprintf(stderr, "ready in %.1f s: %lld procedures, %lld establishments, %lld programming items\n",
                 t.elapsed() / 1000.0, count(QStringLiteral("select count(*) from S_PA")),
                 count(QStringLiteral("select count(*) from S_UPS")), w->itens);
    return true;
}

template <typename Make> void consistencia(benchmark::State &state, Make make)
{
    ResultadoConsistencia r;
    for (auto _ : state) {
        // Every run starts from the statuses the generator left: all rows are written as a first
        // check of the month would, not only the few a repeated check changes.
        state.PauseTiming();
        execSql(w->dm->tx(), QStringLiteral("update S_IPU set IPU_STATUS = '0'"));
        w->dm->tx().commit();
        count(QStringLiteral("select count(*) from S_IPU")); // the reset's old versions collected now
        state.ResumeTiming();
        NullProgress progress;
        auto rules = make();
        r = Executa_Consistencia(*w->ctx, progress, rules.get());
        if (!r.concluida) state.SkipWithError("the check did not finish");
    }
    // PQX_BENCH_ACHADOS names a file for the findings of the last run, to compare two builds.
    if (const QString dump = qEnvironmentVariable("PQX_BENCH_ACHADOS"); !dump.isEmpty()) {
        QFile f(dump);
        if (f.open(QIODevice::WriteOnly)) {
            for (const ListaAchados *l : {&r.valores, &r.programacao})
                for (const Achado &a : *l)
                    f.write((QStringList{a.financ, a.unidade, a.procedimento, a.descricao, a.mensagem,
                                         a.aviso ? QStringLiteral("A") : QString()}
                                 .join(QLatin1Char(';')) +
                             QLatin1Char('\n'))
                                .toUtf8());
        }
    }
    state.counters["itens"] = double(w->itens);
    state.counters["achados"] = double(r.programacao.size() + r.valores.size());
    state.counters["erros"] = double(count(QStringLiteral("select count(*) from S_IPU where IPU_STATUS = 'E'")));
}

// The check as the window runs it: its own in-memory rules, loaded from a cold start.
void BM_Consistencia(benchmark::State &state)
{
    consistencia(state, [] { return std::unique_ptr<RuleSource>(); });
}
BENCHMARK(BM_Consistencia)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same run with every rule asked of the database, for comparison.
void BM_Consistencia_SQL(benchmark::State &state)
{
    consistencia(state, [] { return std::unique_ptr<RuleSource>(std::make_unique<SqlRules>(*w->ctx)); });
}
BENCHMARK(BM_Consistencia_SQL)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every item of every establishment to the .IMP file (the values file is not part of it).
void BM_Exporta_IMP(benchmark::State &state)
{
    execSql(w->dm->tx(), QStringLiteral("update S_IPU set IPU_STATUS = '0', IPU_NAPU = '4'"));
    w->dm->tx().commit();
    count(QStringLiteral("select count(*) from S_IPU")); // its old versions collected before the clock runs
    QTemporaryDir out;
    const EscolheNomeArquivo escolhe = [&out] {
        return std::optional<EscolhaArquivo>({out.path(), QStringLiteral("BENCH")});
    };
    const GravaValores semValores = [](AppContext &, const QString &, const QString &, QStringList &) { return true; };
    ResultadoExportacaoKwt r;
    for (auto _ : state) {
        QFile::remove(out.filePath(QStringLiteral("BENCH.IMP")));
        NullProgress progress;
        r = Exporta_Kwt(*w->ctx, w->estabs, escolhe, progress, semValores);
        if (!r.programacao) state.SkipWithError(qPrintable(w->dialogs.lastText()));
    }
    state.counters["linhas"] = r.itens;
}
BENCHMARK(BM_Exporta_IMP)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::roda(argc, argv, setUp, w); }
