// bench_updates [RUNS]: the unified-table seed (4149 rows, one transaction) and each update
// package (unpack + load, batches committed) on a fresh copy of the template, RUNS times; prints
// the median and the fastest run of each. Runs beside the shipped template and packages.
#include "base/IniFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "session/core/Settings.h"
#include "db/core/Query.h"
#include "schema/core/updates/UpdateLoads.h"
#include "ui/core/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

using namespace pqx;

namespace
{

// Builds ", COMPLFED_AC VARCHAR(30), ..." with one column for each of the 27 listed codes. The
// result is appended to the column list of S_PORTARIAPNRF.
QString unitColumns()
{
    QString s;
    for (const char *u : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                          "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        s += QStringLiteral(", COMPLFED_%1 VARCHAR(30)").arg(QLatin1String(u));
    return s;
}

// Counts a table's rows. The query is closed and the transaction committed, so each count ends its
// own read.
int rows(Transaction &tx, const QString &table)
{
    Query q(tx, QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
    q.first();
    const int n = int(q.integer(QStringLiteral("N")));
    q.close();
    tx.commit();
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 5 runs. A zero, negative or non-numeric one gives 1, through atoi
    // and max.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QDir bin(programFolder());
    // Keyed by part name, so the report lists the parts in alphabetical order, not run order.
    // counts is overwritten each run and ends with the last run's figures.
    std::map<QString, std::vector<double>> times;
    std::map<QString, int> counts;
    for (int run = 0; run < runs; ++run) {
        // Each run starts from an untouched copy of the template and of the packages, so no run
        // sees what an earlier one loaded.
        QTemporaryDir dir, updates;
        if (!QFile::copy(bin.filePath(QStringLiteral("PQXZEL.NEW")), DataModule::databaseName(dir.path()))) {
            std::fprintf(stderr, "template PQXZEL.NEW not found beside the program\n");
            return 1;
        }
        // Copies every file beside the program whose name starts with "temp000". A failed copy is
        // not checked here; it shows up as the failing part's message.
        for (const QString &f : bin.entryList({QStringLiteral("temp000*")}, QDir::Files))
            QFile::copy(bin.filePath(f), QDir(updates.path()).filePath(f));
        qputenv("PQXZEL_UPDATE_DIR", updates.path().toLocal8Bit());
        DataModule dm(loadCredentials());
        dm.Define_Pasta_Banco(dir.path());
        if (!dm.Conecta_Banco()) {
            std::fprintf(stderr, "%s\n", qPrintable(dm.lastError()));
            return 1;
        }
        ScriptedDialogs dialogs;
        Session session;
        AppContext ctx{dm, dialogs, session};
        Transaction &tx = dm.tx();
        // The tables the loads fill are created here by hand and committed together, before any
        // timed part.
        execSql(tx, QStringLiteral(
                        "CREATE TABLE S_TABUNIF (COD VARCHAR(10), DESCRICAO VARCHAR(165), TOTAL DOUBLE PRECISION)"));
        execSql(tx, QStringLiteral(
                        "CREATE TABLE S_PORTARIAPNRF (PROCEDIMENTO CHAR(10), COMP_INI CHAR(6), COMP_FIM CHAR(6), "
                        "COMPLFEDERAL CHAR(16)%1)")
                        .arg(unitColumns()));
        execSql(tx, QStringLiteral("CREATE INDEX S_PORTARIAPNRF01 ON S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI)"));
        execSql(tx,
                QStringLiteral("CREATE TABLE S_ESTAB_INC (CO_IBGE CHAR(6), CO_RZOL CHAR(7), NU_INCREMENTO VARCHAR(30), "
                               "COMP_INI CHAR(6), COMP_FIM CHAR(6))"));
        execSql(tx, QStringLiteral("CREATE INDEX S_ESTAB_INC01 ON S_ESTAB_INC (CO_RZOL, COMP_INI, COMP_FIM)"));
        execSql(tx, QStringLiteral("CREATE TABLE S_PROC_ESTAB_INC (CO_PROCEDIMENTO CHAR(10), COMP_INI CHAR(6), "
                                   "COMP_FIM CHAR(6), CO_RUBRICA CHAR(6), CKD_PROCEDIMENTO VARCHAR(30))"));
        execSql(tx, QStringLiteral(
                        "CREATE INDEX S_PROC_ESTAB_INC01 ON S_PROC_ESTAB_INC (CO_PROCEDIMENTO, COMP_INI, COMP_FIM)"));
        tx.commit();

        // Each part returns the warning of a file it did without: none may be missing here.
        const struct {
            const char *name;
            std::function<QString()> body;
        } parts[] = {
            {"seed S_TABUNIF",
             [&] {
                 Insere_Tabunif(ctx);
                 tx.commit();
                 return QString();
             }},
            {"temp0001 (complement)", [&] { return Carrega_Complemento_Inicial(ctx, upd::kComplementoInicial); }},
            {"temp0002 (units 202509)",
             [&] {
                 Desempacota(ctx, upd::kPacoteComplUF);
                 return Carrega_Complemento_UF(ctx, upd::kComplementoUF, QStringLiteral("202509"));
             }},
            {"temp0003 (increments)",
             [&] {
                 Desempacota(ctx, upd::kPacoteIncremento);
                 // The two warnings are concatenated, so either load's warning fails the whole
                 // part.
                 return Carrega_Incremento_Estab(ctx, upd::kIncrementoEstab, QStringLiteral("202511")) +
                        Carrega_Proc_Incremento(ctx, upd::kProcIncremento);
             }},
            {"temp0003-02 (increments)",
             [&] {
                 Desempacota(ctx, upd::kPacoteIncremento02);
                 return Carrega_Incremento_Estab(ctx, upd::kIncrementoEstab02, QStringLiteral("202511"));
             }},
            {"temp0005 (units 202605)",
             [&] {
                 Desempacota(ctx, upd::kPacoteAnexo);
                 return Carrega_Complemento_UF(ctx, upd::kComplementoAnexo, QStringLiteral("202605"));
             }},
            {"temp0006 (increments 202605)",
             [&] {
                 Desempacota(ctx, upd::kPacoteIncremento2026);
                 return Carrega_Incremento_Estab(ctx, upd::kIncrementoEstab2026, QStringLiteral("202605"));
             }},
        };
        for (const auto &p : parts) {
            QElapsedTimer t;
            t.start();
            QString faltou;
            // A Falha thrown by a part is treated like a returned warning. The first failing part
            // ends the program with status 1, without disconnecting.
            try {
                faltou = p.body();
            } catch (const Falha &f) {
                faltou = f.message();
            }
            if (!faltou.isEmpty()) {
                std::fprintf(stderr, "%s failed: %s\n", p.name, qPrintable(faltou));
                return 1;
            }
            // Nanoseconds become milliseconds. Only parts that succeeded reach this point.
            times[QLatin1String(p.name)].push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // Counted after every part has run. Each count commits before the next starts.
        counts[QStringLiteral("S_TABUNIF")] = rows(tx, QStringLiteral("S_TABUNIF"));
        counts[QStringLiteral("S_PORTARIAPNRF")] = rows(tx, QStringLiteral("S_PORTARIAPNRF"));
        counts[QStringLiteral("S_ESTAB_INC")] = rows(tx, QStringLiteral("S_ESTAB_INC"));
        counts[QStringLiteral("S_PROC_ESTAB_INC")] = rows(tx, QStringLiteral("S_PROC_ESTAB_INC"));
        dm.Desconecta_Banco();
    }
    std::printf("%d runs, embedded engine\n", runs);
    // After sorting, v[size/2] is the median: index 2 of 5 runs. For an even count it is the upper
    // middle, index 2 of 4.
    for (auto &[name, v] : times) {
        std::sort(v.begin(), v.end());
        std::printf("%-30s median %8.1f ms   fastest %8.1f ms\n", qPrintable(name), v[v.size() / 2], v.front());
    }
    for (const auto &[table, n] : counts)
        std::printf("%-18s %6d rows\n", qPrintable(table), n);
    return 0;
}
