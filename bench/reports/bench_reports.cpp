// bench_reports [benchmark options]: a fresh copy of the template with 3,000 establishments
// (PQX_BENCH_ESTABS), 20,000 procedures and 100,000 programming items (33 a establishment) of one competence (one in
// five with an increment); times the mirror of every establishment read from the database and written to PDF, and,
// apart, the pages alone and the PDF alone.
#include "base/IniFile.h"
#include "bench/support/BenchDb.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "reports/core/Espelho.h"
#include "session/core/Settings.h"
#include "tests/support/RealSchema.h"
#include "ui/paint/ReportPainter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pqx;
using namespace pqx::report;

namespace
{

// Every inserted row and the mirror's load use this one competence, so the load finds the whole
// generated set.
const QString kCmp = QStringLiteral("202603");
constexpr int kProcs = 20000;
const int kEstabs = bench::estabelecimentos();
// Scales 100,000 items for 3,000 establishments: 3,000 gives 100,000 and 30,000 gives 1,000,000.
// The product is taken in 64 bits because 30,000 × 100,000 = 3×10^9 does not fit in an int.
const int kItems = int(qint64(kEstabs) * 100000 / 3000);

// dir is declared before dm, so dm is destroyed first and the connection goes before its folder is
// removed; marked holds every generated establishment code for the mirror's selection.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<DataModule> dm;
    QSet<QString> marked;
};
World *w = nullptr;

// Zero-pads on the left: code(30000007, 9) gives "030000007". A number wider than width is kept
// whole, not cut.
QString code(int n, int width) { return QString::number(n).rightJustified(width, QLatin1Char('0')); }

// Returns false only when the template copy or the connection fails. Each create is committed on
// its own, so the inserts below find the tables.
bool setUp()
{
    w = new World;
    w->dm = bench::novoBanco(w->dir.path());
    if (!w->dm) return false;
    Transaction &tr = w->dm->tx();
    pqx::test::createRealTables(tr, {QStringLiteral("S_IPU")});
    for (const char *ddl :
         {"create table S_UPS (UPS_CMP CHAR(6) NOT NULL, UPS_ID CHAR(7) NOT NULL, UPS_NMFN VARCHAR(60),"
          " UPS_MN CHAR(6), constraint S_UPS01 primary key (UPS_CMP, UPS_ID))",
          "create table S_PA (PA_CMP CHAR(6) NOT NULL, PA_ID VARCHAR(9) NOT NULL, PA_DC VARCHAR(60),"
          " constraint S_PA01 primary key (PA_CMP, PA_ID))",
          "create table S_CDN (CDN_TB CHAR(2) NOT NULL, CDN_IT CHAR(10) NOT NULL, CDN_DSCR VARCHAR(40))"}) {
        execSql(tr, QString::fromLatin1(ddl));
        tr.commit();
    }
    // The timer covers the generated rows only, not the table creation.
    QElapsedTimer t;
    t.start();
    execSql(tr, QStringLiteral("insert into S_CDN values ('48', '1', 'PAB')"));
    execSql(tr, QStringLiteral("insert into S_CDN values ('48', '2', 'MAC')"));
    execSql(tr, QStringLiteral("insert into S_CDN values ('48', '3', 'FAEC')"));
    Query ups(tr, QStringLiteral("insert into S_UPS values (:C, :ID, :N, '355030')"));
    // Establishment codes run from "2000000" upward, and each is marked, so the mirror selects all
    // of them.
    for (int i = 0; i < kEstabs; ++i) {
        const QString id = code(2000000 + i, 7);
        w->marked.insert(id);
        ups.bind(QStringLiteral("C"), kCmp).bind(QStringLiteral("ID"), id);
        ups.bind(QStringLiteral("N"), QStringLiteral("ESTABELECIMENTO DE SAUDE NUMERO %1").arg(i));
        ups.exec();
    }
    Query pa(tr, QStringLiteral("insert into S_PA values (:C, :ID, :N)"));
    // Procedure codes step by 7: i = 2 gives 30000014, written "030000014". The item loop below
    // computes the same codes.
    for (int i = 0; i < kProcs; ++i) {
        pa.bind(QStringLiteral("C"), kCmp).bind(QStringLiteral("ID"), code(30000000 + i * 7, 9));
        pa.bind(QStringLiteral("N"), QStringLiteral("PROCEDIMENTO AMBULATORIAL DE TESTE NUMERO %1 NOME LONGO").arg(i));
        pa.exec();
    }
    Query ipu(tr,
              QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, "
                             "IPU_VL_O, IPU_STATUS, IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O) values (:C, :U, :P, :F, "
                             "'4', :Q, :VU, :VL, '0', :PC, :VI, :TT)"));
    for (int i = 0; i < kItems; ++i) {
        // e cycles over the establishments and k counts the rounds. With 3,000 establishments, i =
        // 3001 gives e = 1 and k = 1, so the first 1,000 establishments get 34 items and the rest
        // get 33.
        const int e = i % kEstabs, k = i / kEstabs;
        // The budget is the unit value times the quantity bound below, and every fifth item has a
        // 10% increment. For i = 5: vu = 6.5, quantity 6, vl = 39, pc = 10, vi = 3.9, and the
        // total is 42.9.
        const double vu = 1.5 + (i % 977), vl = vu * (1 + i % 13), pc = i % 5 == 0 ? 10 : 0, vi = vl * pc / 100;
        ipu.bind(QStringLiteral("C"), kCmp).bind(QStringLiteral("U"), code(2000000 + e, 7));
        // Spreads an establishment's items over the procedures. For i = 3001, (1 × 131 + 1) %
        // 20000 = 132, and 132 × 7 gives code "030000924".
        ipu.bind(QStringLiteral("P"), code(30000000 + ((k * 131 + e) % kProcs) * 7, 9));
        ipu.bind(QStringLiteral("F"), QString::number(1 + i % 3)).bind(QStringLiteral("Q"), 1 + i % 13);
        ipu.bind(QStringLiteral("VU"), vu).bind(QStringLiteral("VL"), vl).bind(QStringLiteral("PC"), pc);
        ipu.bind(QStringLiteral("VI"), vi).bind(QStringLiteral("TT"), vl + vi);
        ipu.exec();
    }
    tr.commit();
    std::fprintf(stderr, "generated in %.1f s: %d establishments, %d procedures, %d items\n", t.elapsed() / 1000.0,
                 kEstabs, kProcs, kItems);
    return true;
}

// Reads every marked establishment of the competence, then builds the report from the loaded data,
// which is moved into it.
std::unique_ptr<Report> mirror()
{
    DataSource d;
    loadEspelho(w->dm->tx(), kCmp, w->marked, d);
    return buildEspelhoReport(
        std::move(d), ReportHeading{{QStringLiteral("SUS"), QStringLiteral("SECRETARIA"), QStringLiteral("NOME")},
                                    {QStringLiteral("Estado"), QStringLiteral("Municipio")}});
}

// What `report mirror --pdf` costs: the selection, and the pages painted as they are made.
void BM_Espelho_PDF(benchmark::State &state)
{
    // Each iteration overwrites the same file, so the counters below show the pages and size of
    // the last one written.
    const QString path = QDir(w->dir.path()).filePath(QStringLiteral("espelho.pdf"));
    int pages = 0;
    for (auto _ : state) {
        auto r = mirror();
        dispoeColunas(*r);
        QString why;
        // When writing fails, why holds the reason, and the benchmark is marked as failed with it.
        if (!writePdf(*r, path, &why, &pages)) state.SkipWithError(qPrintable(why));
    }
    state.counters["paginas"] = pages;
    // Megabytes in decimal: bytes divided by 10^6.
    state.counters["MB"] = QFileInfo(path).size() / 1e6;
}
BENCHMARK(BM_Espelho_PDF)->Unit(benchmark::kMillisecond)->Iterations(2);

// Times only the database read and the report's construction, with no pagination or PDF.
void BM_Espelho_Leitura(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(mirror());
}
BENCHMARK(BM_Espelho_Leitura)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Espelho_Paginas(benchmark::State &state)
{
    // The report is built once, outside the timed loop, so only paginate is measured.
    auto r = mirror();
    for (auto _ : state)
        benchmark::DoNotOptimize(r->paginate());
}
BENCHMARK(BM_Espelho_Paginas)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Painting needs a QGuiApplication; the offscreen platform lets it run without a display
    // unless the environment already picks one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The connection is closed explicitly before the world and its temporary folder are deleted.
    w->dm->Desconecta_Banco();
    delete w;
    return 0;
}
