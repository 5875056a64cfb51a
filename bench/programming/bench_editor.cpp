// bench_editor [benchmark options]: a fresh copy of the template filled with a competence of
// 20,000 procedures, establishments with 2,000 programming items each (or PQX_BENCH_ESTABS
// establishments of a state); then times the editor's loading in both modes, the save of every
// row as it was and with its quantities changed, and a typed code with Enter.
#include "bench/support/BenchDb.h"
#include "session/core/Settings.h"
#include "RulesSchema.h"
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "programming/core/EditorPQX.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pqx;

namespace
{

const QString kCmp = QStringLiteral("202603");

struct World : bench::Mundo {
    QString estab;
};
World *w = nullptr;

bool setUp()
{
    w = new World;
    Session &s = w->session;
    s.Competencia_Atual = kCmp;
    s.Ano_Atual = QStringLiteral("2026");
    s.Mes_Atual = QStringLiteral("03");
    s.Estado_Sistema = QStringLiteral("5.00.A");
    s.Condicao_Gestao = QStringLiteral("PA");
    w->dialogs.setDefaultAnswer(true);
    // With PQX_BENCH_ESTABS, one establishment of a whole state (about 33 items each) instead.
    const bool estado = qEnvironmentVariableIsSet("PQX_BENCH_ESTABS");
    const int estabs = estado ? bench::estabelecimentos() : 4;
    const bool ok = w->abreGerado(QStringLiteral("editor-%1").arg(estabs), [estado, estabs] {
        Transaction &tr = w->dm->tx();
        test::createRulesTables(tr);
        execSql(tr,
                QStringLiteral("create table NVMUX026 (CD_CBO VARCHAR(6) NOT NULL, CD_DESC CHAR(60), CD_IT CHAR(1))"));
        tr.commit();
        execSql(tr, QStringLiteral("create table S_CDN (CDN_TB CHAR(2) NOT NULL, CDN_IT VARCHAR(10) NOT NULL,"
                                   " CDN_DSCR VARCHAR(40), CDN_AUX CHAR(1))"));
        tr.commit();
        test::GenParams p;
        p.competencias = {kCmp};
        p.procedimentos = 20000;
        p.estabelecimentos = estabs;
        p.itensPorEstab = estado ? bench::kItensPorEstab : 2000;
        p.seed = 7;
        w->estab = test::generateRulesData(tr, p).estabs.at(1);
        execSql(tr, QStringLiteral("insert into S_CTR (CTR_MVM, CTR_TAB) values ('202603', '5.00.A')"));
        tr.commit();
        execSql(tr, QStringLiteral("create sequence G_TABELAS_REF")); // the tables' change marker, as at start
        tr.commit();
        return true;
    });
    if (!ok) return false;
    // A kept database: the generator's second establishment, as it numbers them.
    if (w->estab.isEmpty()) w->estab = QStringLiteral("2007919");
    return true;
}

void load(EditorPQX &ed, bool possiveis)
{
    ed.Modo_Possiveis = possiveis;
    ed.confirmaCodigo(w->estab);
}

void release() { w->dm->rollbackOpenWork(); }

void counters(benchmark::State &state, EditorPQX &ed)
{
    int rows = 0, marked = 0;
    for (int g = 0; g < 3; ++g)
        for (int r = 1; r < ed.grade(g).rowCount(); ++r) {
            if (!ed.grade(g).linha(r).codigo.isEmpty()) ++rows;
            if (ed.grade(g).linha(r).programada()) ++marked;
        }
    state.counters["linhas"] = rows;
    state.counters["programados"] = marked;
    state.counters["rejeicoes"] = ed.rejeicoes.rowCount() - 2;
}

// Normal mode, the first opening: the competence's tables read from the database.
void BM_Mostra_PQX_Normal(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RulesCache::invalidate();
        state.ResumeTiming();
        EditorPQX ed(*w->ctx);
        load(ed, false);
        state.PauseTiming();
        counters(state, ed);
        release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Mostra_PQX_Normal)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Procedimentos Possíveis", the first opening: the eligibility of every procedure of the three
// lists included, the competence's tables read from the database.
void BM_Mostra_PQX_Possiveis(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RulesCache::invalidate();
        state.ResumeTiming();
        EditorPQX ed(*w->ctx);
        load(ed, true);
        state.PauseTiming();
        counters(state, ed);
        release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Mostra_PQX_Possiveis)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Procedimentos Possíveis" opened again (the usual case: the editor reopened, or another
// establishment of the same competence) with nothing written since: the tables kept in memory.
void BM_Mostra_PQX_Possiveis_Reaberto(benchmark::State &state)
{
    {
        EditorPQX ed(*w->ctx);
        load(ed, true);
        release();
    }
    const quint64 reads = RulesCache::tableReads();
    for (auto _ : state) {
        EditorPQX ed(*w->ctx);
        load(ed, true);
        state.PauseTiming();
        counters(state, ed);
        release();
        state.ResumeTiming();
    }
    state.counters["leituras"] = double(RulesCache::tableReads() - reads);
}
BENCHMARK(BM_Mostra_PQX_Possiveis_Reaberto)->Unit(benchmark::kMillisecond)->Iterations(5);

// "&Gravar" of the loaded establishment (every stored row rewritten, then committed).
void BM_Grava(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<EditorPQX>(*w->ctx);
        load(*ed, false);
        counters(state, *ed);
        state.ResumeTiming();
        ed->Grava();
    }
}
BENCHMARK(BM_Grava)->Unit(benchmark::kMillisecond)->Iterations(5);

// "&Gravar" after every programmed quantity above 1 went one up (one down the next time): each
// such row is written and its history recorded.
void BM_Grava_Alterado(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<EditorPQX>(*w->ctx);
        load(*ed, false);
        const int passo = n++ % 2 ? -1 : 1;
        for (int g = 0; g < 3; ++g)
            for (int r = 1; r < ed->grade(g).rowCount(); ++r) {
                const Quantidade q = ed->grade(g).linha(r).quantidade;
                if (ed->grade(g).linha(r).programada() && q.valor() > 1)
                    ed->grade(g).altera(r).quantidade = Quantidade::de(q.valor() + passo);
            }
        counters(state, *ed);
        state.ResumeTiming();
        ed->Grava();
    }
}
BENCHMARK(BM_Grava_Alterado)->Unit(benchmark::kMillisecond)->Iterations(6);

// A procedure code typed on the PAB entry row and Enter, the establishment already shown.
void BM_Digita_Codigo(benchmark::State &state)
{
    EditorPQX ed(*w->ctx);
    load(ed, false);
    // A PAB procedure the establishment may program and has not programmed yet.
    QString code;
    {
        ListaRejeicoes rej;
        for (const QString &c : ed.rules().Procedimentos(kCmp, QString(), {QStringLiteral("PCA")}))
            if (Eh_Procedimento(c) && !ed.Esta_programado(G_PAB, c) &&
                Pode_Programar(ed.rules(), c, w->estab, QStringLiteral("PAB"), QString(), kCmp, ed.dados, rej)) {
                code = c;
                break;
            }
    }
    if (code.isEmpty()) {
        state.SkipWithError("no eligible PAB procedure");
        release();
        return;
    }
    for (auto _ : state) {
        ed.teclaSolta(G_PAB, TeclaSolta::Insert);
        ed.defineTextoEdicao(G_PAB, C_CODIGO, ed.row(G_PAB), code);
        ed.enter(G_PAB);
        state.PauseTiming();
        if (ed.grade(G_PAB).linha(ed.row(G_PAB)).descricao.isEmpty()) state.SkipWithError("code not accepted");
        ed.grade(G_PAB).deleteRow(ed.row(G_PAB));
        state.ResumeTiming();
    }
    state.counters["linhas_PAB"] = ed.grade(G_PAB).rowCount() - 1;
    release();
}
BENCHMARK(BM_Digita_Codigo)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return bench::roda(argc, argv, setUp, w); }
