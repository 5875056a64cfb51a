// bench_painel [benchmark options]: the database of the exchange benchmark (3,000 establishments
// with items by default, PQX_BENCH_ESTABS; PQX_BENCH_CACHE keeps and shares it), a state manager;
// times the main window's month panel from the reading of its counts and sums to its painted
// picture, as after the login. Run offscreen: QT_QPA_PLATFORM=offscreen. PQXZEL_SHOTS=folder keeps
// the panel's picture and the two reports with charts on these volumes. The programming's stored
// totals are made as the upgrade makes them; PQX_BENCH_SEM_TOTAIS=1 leaves them out, and the panel
// then reads every item, as a database without them is read.
#include "app/gui/PainelMesWidget.h"
#include "app/gui/TF_GAMENU.h"
#include "bench/support/ExchangeBenchDb.h"
#include "db/core/Catalog.h"
#include "db/core/Query.h"
#include "reports/core/Acompanhamento.h"
#include "reports/core/LimiteFinanceiro.h"
#include "reports/core/PainelMes.h"
#include "schema/core/TotaisProgramacao.h"
#include "schema/core/upgrade/SchemaEdit.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "session/core/MenuActions.h"
#include "tests/exchange/ExchangeSchema.h"
#include "tests/programming/RulesSchema.h"
#include "tests/support/RealSchema.h"
#include "ui/paint/ReportPainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pqx;

namespace
{

const QString kCmp = QStringLiteral("202603");
bench::Mundo *w = nullptr;

// The same generated database as bench_exchange, so that one cache serves both.
bool setUp()
{
    w = new bench::Mundo;
    w->session.Competencia_Atual = kCmp;
    w->session.LM_USERNAME = QStringLiteral("MESTRE");
    QElapsedTimer t;
    t.start();
    const bool ok = bench::abreBancoTroca(*w, kCmp);
    if (!ok) return false;
    // A state's manager whose establishments all lie in its state, with limits: the panel's widest
    // sums (the copy is changed, never the kept database).
    Transaction &tr = w->dm->tx();
    if (!tableExists(tr, QStringLiteral("S_LF"))) test::createRealTables(tr, {QStringLiteral("S_LF")});
    execSql(tr, QStringLiteral("update S_CTR set CTR_TIPO = 'E', CTR_MN = '350000', CTR_NOME = 'SES'"));
    execSql(tr, QStringLiteral("update S_UPS set UPS_MN = '355030'"));
    execSql(tr, QStringLiteral("delete from S_LF"));
    for (const auto &[tp, rubrica] : {std::pair{"1", "PAB "}, std::pair{"2", "MAC "}, std::pair{"3", "OUTR"}})
        execSql(tr,
                QStringLiteral("insert into S_LF (LF_CMP, LF_MN, LF_FONTE, LF_VALOR, LF_RUBRICA, LF_TPFIN) values "
                               "(:C, '350000', '01', 50000000, :R, :T)"),
                {kCmp, QString::fromLatin1(rubrica), QString::fromLatin1(tp)});
    tr.commit();
    SchemaEdit ddl(tr);
    if (qEnvironmentVariableIntValue("PQX_BENCH_SEM_TOTAIS") == 1) {
        if (ddl.hasTable(kTabelaTotaisProgramacao)) ddl.run(QStringLiteral("drop table S_IPU_TOT"));
    } else {
        QElapsedTimer totais;
        totais.start();
        ddl.createTableIfAbsent(kTabelaTotaisProgramacao, Colunas_Totais_Programacao());
        RecalculoTotais(tr).todas();
        tr.commit();
        std::fprintf(stderr, "stored totals made in %.1f s\n", totais.elapsed() / 1000.0);
    }
    Query n(w->dm->tx(), QStringLiteral("select count(*) N from S_IPU"));
    n.first();
    std::fprintf(stderr, "database ready in %.1f s: %lld programming items\n", t.elapsed() / 1000.0,
                 n.integer(QStringLiteral("N")));
    n.close();
    w->dm->tx().commit();
    return true;
}

// For a look at the charts on these volumes (PQXZEL_SHOTS): the limit report of the municipality
// where every establishment lies, and the follow-up of three establishments over six months.
void guardaRelatorios(const QString &dir)
{
    Transaction &tr = w->dm->tx();
    if (!tableExists(tr, QStringLiteral("S_CDN"))) {
        test::createRealTables(tr, {QStringLiteral("S_CDN")});
        for (const auto &[it, d] : {std::pair{"1", "PAB"}, std::pair{"2", "MAC"}, std::pair{"3", "FAEC"}})
            execSql(tr, QStringLiteral("insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('48', :I, :D)"),
                    {QString::fromLatin1(it), QString::fromLatin1(d)});
    }
    execSql(tr, QStringLiteral("delete from CADMUN where CODUF = '35' and CODMUNIC = '5030'"));
    execSql(tr, QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('35', '5030', 'SAO PAULO')"));
    for (const auto &[tp, rubrica, valor] :
         {std::tuple{"1", "PAB ", 900000000.0}, std::tuple{"2", "MAC ", 2500000000.0}})
        execSql(tr,
                QStringLiteral("insert into S_LF (LF_CMP, LF_MN, LF_FONTE, LF_VALOR, LF_RUBRICA, LF_TPFIN) values "
                               "(:C, '355030', '01', :V, :R, :T)"),
                {kCmp, valor, QString::fromLatin1(rubrica), QString::fromLatin1(tp)});
    QStringList uids;
    {
        Query q(tr, QStringLiteral("select first 3 distinct IPU_UID from S_IPU where IPU_CMP = :C order by 1"));
        q.bind(QStringLiteral("C"), kCmp);
        q.open();
        while (q.next())
            uids << q.str(0);
    }
    execSql(tr, QStringLiteral("delete from S_PRD"));
    const QStringList meses{QStringLiteral("202510"), QStringLiteral("202511"), QStringLiteral("202512"),
                            QStringLiteral("202601"), QStringLiteral("202602"), QStringLiteral("202603")};
    for (int m = 0; m < meses.size(); ++m)
        for (const QString &uid : uids)
            execSql(tr,
                    QStringLiteral("insert into S_PRD (PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN, PRD_QT_O, PRD_QT_P, "
                                   "PRD_QT_A, PRD_VL_O, PRD_VL_P, PRD_VL_A) select :M, IPU_UID, IPU_PA, IPU_TPFIN, "
                                   "IPU_QT_O, IPU_QT_O * :P / 100, IPU_QT_O * :A / 100, IPU_VL_O, IPU_VL_O * :P / 100, "
                                   "IPU_VL_O * :A / 100 from S_IPU where IPU_CMP = :C and IPU_UID = :U"),
                    {meses[m], 70 + 9 * m, 60 + 8 * m, kCmp, uid});
    tr.commit();
    const ReportHeading cabecalho = loadReportHeading(tr);
    auto lim = buildLimFinReport(tr, cabecalho, kCmp, QStringLiteral("355030 - SAO PAULO"));
    report::dispoeColunas(*lim);
    report::writePdf(*lim, dir + QStringLiteral("/limite.pdf"));
    report::DataSource d;
    loadAcomp(tr, meses.first(), kCmp, QSet<QString>(uids.cbegin(), uids.cend()), d);
    auto acomp = buildAcompReport(std::move(d), cabecalho, kCmp);
    report::dispoeColunas(*acomp);
    report::writePdf(*acomp, dir + QStringLiteral("/acompanhamento.pdf"));
    tr.commit();
}

// The counts and sums alone.
void BM_Le_Painel(benchmark::State &state)
{
    for (auto _ : state) {
        const PainelMes p = Le_Painel_Mes(*w->ctx);
        benchmark::DoNotOptimize(p.programados);
    }
}
BENCHMARK(BM_Le_Painel)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the user waits for once the login closed: read, laid out and painted in the main window.
void BM_Painel_Pintado(benchmark::State &state)
{
    TF_GAMENU janela(*w->ctx, MenuActions{}, UpgradeHooks{});
    janela.resize(1366, 728);
    janela.show();
    QApplication::processEvents();
    QPixmap px;
    for (auto _ : state) {
        janela.atualizaPainel();
        px = janela.grab();
        benchmark::DoNotOptimize(px.width());
    }
    // PQXZEL_SHOTS=folder keeps the picture for a look.
    if (const QString dir = qEnvironmentVariable("PQXZEL_SHOTS"); !dir.isEmpty())
        px.save(dir + QStringLiteral("/painel_mes.png"));
}
BENCHMARK(BM_Painel_Pintado)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (const QString dir = qEnvironmentVariable("PQXZEL_SHOTS"); !dir.isEmpty()) guardaRelatorios(dir);
    benchmark::Shutdown();
    delete w;
    return 0;
}
