// bench_lookups [benchmark options]: a fresh copy of the template with a competence of 5,000
// elective procedures and 853 municipalities of one unit; times the browse query the dialogs run
// on every keystroke (no filter, a name filter, a code filter).
#include "bench/support/BenchDb.h"
#include "db/core/Query.h"
#include "programming/core/Localiza.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pqx;

namespace
{

QTemporaryDir *dir = nullptr;
std::unique_ptr<DataModule> dm;

bool setUp()
{
    // Kept on the heap so the folder outlives setUp; main deletes it only after the database
    // inside it is closed.
    dir = new QTemporaryDir;
    dm = bench::novoBanco(dir->path());
    if (!dm) return false;
    Transaction &tr = dm->tx();
    execSql(tr, QStringLiteral("CREATE TABLE S_PROCED (PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(9) NOT NULL, PA_DV CHAR(1) "
                               "NOT NULL, PA_DC VARCHAR(60), PA_ELETIVA CHAR(1), constraint S_PROCED01 primary key "
                               "(PA_CMP, PA_ID))"));
    execSql(tr, QStringLiteral("CREATE TABLE CADMUN (CODUF CHAR(2) NOT NULL, CODMUNIC CHAR(4) NOT NULL, NOME "
                               "VARCHAR(40), constraint CADMUN01 primary key (CODUF, CODMUNIC))"));
    tr.commit();
    const char *nomes[] = {"CIRURGIA DE CATARATA", "HERNIOPLASTIA INGUINAL", "COLECISTECTOMIA", "FACECTOMIA",
                           "ARTROPLASTIA DE JOELHO"};
    // Two competences of 5,000 rows each. The ID is "04" plus i padded to seven digits (i = 401
    // gives "040000401", nine characters as CHAR(9) needs). The DV is i % 10, and names cycle
    // through the five entries, so i = 7 gives "HERNIOPLASTIA INGUINAL 7".
    Query ins(tr, QStringLiteral("insert into S_PROCED values (:C, :I, :D, :N, :E)"));
    for (const char *cmp : {"202602", "202603"})
        for (int i = 0; i < 5000; ++i) {
            ins.bind(QStringLiteral("C"), QString::fromLatin1(cmp));
            ins.bind(QStringLiteral("I"), QStringLiteral("04%1").arg(i, 7, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("D"), QString::number(i % 10));
            ins.bind(QStringLiteral("N"), QStringLiteral("%1 %2").arg(QLatin1String(nomes[i % 5])).arg(i));
            ins.bind(QStringLiteral("E"), QStringLiteral("S"));
            ins.exec();
        }
    Query mun(tr, QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('31', :M, :N)"));
    // Codes run "0001" to "0853" in unit 31. Multiples of 7 are named "SAO JOAO i" (121 of them,
    // e.g. i = 14 gives "SAO JOAO 14"); every other i is "SANTA RITA i".
    for (int i = 1; i <= 853; ++i) {
        mun.bind(QStringLiteral("M"), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        mun.bind(QStringLiteral("N"),
                 (i % 7 ? QStringLiteral("SANTA RITA ") : QStringLiteral("SAO JOAO ")) + QString::number(i));
        mun.exec();
    }
    tr.commit();
    return true;
}

void run(benchmark::State &state, TipoLocaliza tipo, const char *base, bool porCodigo, const char *texto)
{
    // The query is built once, outside the timed loop, so only its execution is measured. The
    // filter text is UTF-8, since one caller passes an accented literal, while the base is plain
    // ASCII.
    const ConsultaLocaliza c = Monta_Localiza(tipo, QString::fromLatin1(base), porCodigo, QString::fromUtf8(texto));
    qsizetype n = 0;
    for (auto _ : state) {
        n = Executa_Localiza(dm->tx(), tipo, c).size();
        // Committing after each run ends that iteration's transaction, so every iteration starts a
        // new one.
        dm->tx().commit();
    }
    // Only the row count of the last iteration is reported.
    state.counters["rows"] = double(n);
}

void BM_Procedimentos_Todos(benchmark::State &s) { run(s, TipoLocaliza::Procedimento, "202603", false, ""); }
void BM_Procedimentos_Nome(benchmark::State &s) { run(s, TipoLocaliza::Procedimento, "202603", false, "catarata"); }
void BM_Procedimentos_Codigo(benchmark::State &s) { run(s, TipoLocaliza::Procedimento, "202603", true, "0401"); }
void BM_Municipios_Nome(benchmark::State &s) { run(s, TipoLocaliza::Municipio, "31", false, "SÃO"); }

} // namespace

BENCHMARK(BM_Procedimentos_Todos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Procedimentos_Nome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Procedimentos_Codigo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Municipios_Nome)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A failed setup exits with 1 before any benchmark runs.
    if (!setUp()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database must be released before its temporary folder is removed by deleting dir.
    dm.reset();
    delete dir;
    return 0;
}
