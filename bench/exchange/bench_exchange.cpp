// bench_exchange [benchmark options]: a fresh copy of the template filled with a competence of
// 20,000 procedures and their compatibility rows, 3,000 establishments with items (PQX_BENCH_ESTABS)
// and about 100,000 programming items (PQX_BENCH_CACHE keeps the generated database); then times
// the export of every item to a .PQX file, the reading, checking and importing of that file (values and increments
// recomputed) over the same items, over items it all changes, over items it all replaces by others and into an empty
// competence, and the follow-up import of a generated file of 100,000 lines. Each benchmark makes its own input
// (the imports write their file from the stored items, line by line), so one run alone measures only its own work:
// its time and, with /usr/bin/time -v, its peak memory.
#include "base/IniFile.h"
#include "base/Session.h"
#include "bench/support/ExchangeBenchDb.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/ArquivoPqx.h"
#include "exchange/core/ExportaPqx.h"
#include "exchange/core/FiltroEstabelecimentos.h"
#include "exchange/core/ImportacaoAcompanhamento.h"
#include "exchange/core/ImportacaoPqx.h"
#include "session/core/CopiaSeguranca.h"
#include "session/core/Settings.h"
#include "tests/exchange/ExchangeSchema.h"
#include "tests/programming/RulesSchema.h"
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

qint64 count(const char *sql)
{
    Query n(w->dm->tx(), QString::fromLatin1(sql));
    n.first();
    const qint64 v = n.integer(QStringLiteral("N"));
    n.close();
    w->dm->tx().commit();
    return v;
}

bool setUp()
{
    w = new World;
    w->session.Competencia_Atual = kCmp;
    w->session.Estado_Sistema = QStringLiteral("5.00.A");
    w->session.Condicao_Gestao = QStringLiteral("PA");
    QElapsedTimer t;
    t.start();
    const bool ok = bench::abreBancoTroca(*w, kCmp);
    if (!ok) return false;
    w->itens = count("select count(*) N from S_IPU");
    Query q(w->dm->tx(), QStringLiteral("select distinct IPU_UID from S_IPU"));
    q.open();
    while (q.next())
        w->estabs << q.str(QStringLiteral("IPU_UID"));
    q.close();
    w->dm->tx().commit();
    std::fprintf(stderr, "generated in %.1f s: %lld programming items of %lld establishments\n", t.elapsed() / 1000.0,
                 w->itens, qint64(w->estabs.size()));
    return true;
}

// The file the export would write of every stored item, written here a line at a time so that
// an import benchmark run alone does not carry the export's memory.
QString pqxFile()
{
    const QString path = w->dir.filePath(QStringLiteral("todos.PQX"));
    if (QFile::exists(path)) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return path;
    Query q(w->dm->tx());
    q.add(QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O,"));
    q.add(QStringLiteral("IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O from S_IPU where IPU_CMP = :CMP"));
    q.add(QStringLiteral("order by IPU_UID, IPU_PA, IPU_TPFIN"));
    q.bind(QStringLiteral("CMP"), kCmp);
    q.open();
    const auto money = [&q](int i) { return Money::fromDouble(q.value(i).toDouble()); };
    ItemPqx it;
    it.cmp = kCmp;
    QByteArray line;
    while (q.next()) {
        it.uid = q.value(0).toString().trimmed();
        it.pa = q.value(1).toString().trimmed();
        it.tpfin = q.value(2).toString();
        it.napu = q.isNull(3) ? QString() : q.value(3).toString();
        it.quantidade = q.value(4).toLongLong();
        it.valorUnitario = money(5);
        it.valorOrcado = money(6);
        it.percentualIncr = money(7);
        it.valorIncr = money(8);
        it.total = money(9);
        line.resize(0);
        Anexa_Linha_PQX(line, it);
        f.write(line + "\r\n");
    }
    q.close();
    w->dm->tx().commit();
    return path;
}

void BM_Exporta_PQX(benchmark::State &state)
{
    NullProgress progress;
    qint64 n = 0;
    const QString arquivo = w->dir.filePath(QStringLiteral("exportado.PQX"));
    for (auto _ : state) {
        const auto r = Exporta_PQX(*w->ctx, kCmp, w->estabs, progress, arquivo);
        if (!r.gerado) state.SkipWithError("export failed");
        n = r.registros;
    }
    state.counters["registros"] = double(n);
}
BENCHMARK(BM_Exporta_PQX)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the file and checking every row against the registry and the procedure table.
void BM_Le_PQX(benchmark::State &state)
{
    NullProgress progress;
    qint64 rejeicoes = 0;
    for (auto _ : state) {
        ImportacaoPqx imp(*w->ctx);
        try {
            imp.Le_Arquivo(pqxFile(), progress);
        } catch (const Falha &e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
        rejeicoes = imp.rejeicoes().quantidade();
    }
    state.counters["linhas"] = double(w->itens);
    state.counters["rejeicoes"] = double(rejeicoes);
}
BENCHMARK(BM_Le_PQX)->Unit(benchmark::kMillisecond)->Iterations(2);

// Reading and checking every row, then importing all of them with the three update steps.
void BM_Importa_PQX(benchmark::State &state)
{
    NullProgress progress;
    qint64 rejeicoes = 0;
    double leitura = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ImportacaoPqx imp(*w->ctx);
        try {
            imp.Le_Arquivo(pqxFile(), progress);
        } catch (const Falha &e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
        leitura = t.elapsed() / 1000.0;
        rejeicoes = imp.rejeicoes().quantidade();
        imp.Define_Filtro(ItemFiltro::Todos, {},
                          {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")});
        try {
            if (!imp.Importa(progress).recalculo.ok())
                state.SkipWithError("the passes after the import were not all done");
        } catch (const Falha &e) {
            state.SkipWithError(qPrintable(e.message()));
        }
    }
    state.counters["linhas"] = double(w->itens);
    state.counters["rejeicoes"] = double(rejeicoes);
    state.counters["leitura_s"] = leitura;
}
BENCHMARK(BM_Importa_PQX)->Unit(benchmark::kMillisecond)->Iterations(2);

// One establishment's items (about 34) imported into the full competence, every other run with
// its quantities changed: the write and the passes after it reach that establishment only.
void BM_Importa_PQX_Um_Estabelecimento(benchmark::State &state)
{
    NullProgress progress;
    const QString estab = w->estabs.first().trimmed();
    const QString um = w->dir.filePath(QStringLiteral("um.PQX")), alterado = w->dir.filePath(QStringLiteral("um2.PQX"));
    if (!Exporta_PQX(*w->ctx, kCmp, {estab}, progress, um).gerado) {
        state.SkipWithError("export failed");
        return;
    }
    {
        QFile in(um), out(alterado);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return;
        for (QByteArray line : in.readAll().split('\n')) {
            if (line.size() >= 62) {
                const qint64 qt = line.mid(24, 8).toLongLong() + 1, vu = line.mid(32, 15).toLongLong();
                line.replace(24, 8, QByteArray::number(qt).rightJustified(8, '0'));
                line.replace(47, 15, QByteArray::number(qt * vu).rightJustified(15, '0'));
            }
            if (!line.isEmpty()) out.write(line + '\n');
        }
    }
    int n = 0;
    qint64 linhas = 0;
    for (auto _ : state) {
        ImportacaoPqx imp(*w->ctx);
        try {
            imp.Le_Arquivo(n++ % 2 ? um : alterado, progress);
            imp.Define_Filtro(ItemFiltro::Estabelecimento, estab,
                              {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")});
            const ResultadoImportacaoPqx r = imp.Importa(progress);
            linhas = r.gravadas;
            if (!r.recalculo.ok()) state.SkipWithError("the passes after the import were not all done");
        } catch (const Falha &e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
    }
    state.counters["linhas"] = double(linhas);
    state.counters["itens_competencia"] = double(w->itens);
}
BENCHMARK(BM_Importa_PQX_Um_Estabelecimento)->Unit(benchmark::kMillisecond)->Iterations(4);

// The exported file with each line changed by `muda`.
QString changedFile(const QString &name, void (*muda)(QByteArray &line))
{
    const QString path = w->dir.filePath(name);
    if (QFile::exists(path)) return path;
    QFile in(pqxFile()), out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return path;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.size() >= 62) muda(line);
        out.write(line);
    }
    return path;
}

// Every quantity one higher (and its budget value to match): each line changes a stored item.
QString alteredFile()
{
    return changedFile(QStringLiteral("alterado.PQX"), [](QByteArray &line) {
        const qint64 qt = line.mid(24, 8).toLongLong() + 1, vu = line.mid(32, 15).toLongLong();
        line.replace(24, 8, QByteArray::number(qt).rightJustified(8, '0'));
        line.replace(47, 15, QByteArray::number(qt * vu).rightJustified(15, '0'));
    });
}

// PAB and MAC swapped: each line is an item with a key not stored, and each stored item goes.
QString swappedFile()
{
    return changedFile(QStringLiteral("trocado.PQX"), [](QByteArray &line) {
        if (line[22] == '1')
            line[22] = '2';
        else if (line[22] == '2')
            line[22] = '1';
    });
}

bool importFile(benchmark::State &state, const QString &path)
{
    NullProgress progress;
    ImportacaoPqx imp(*w->ctx);
    try {
        imp.Le_Arquivo(path, progress);
        imp.Define_Filtro(ItemFiltro::Todos, {},
                          {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")});
        if (!imp.Importa(progress).recalculo.ok()) {
            state.SkipWithError("the passes after the import were not all done");
            return false;
        }
    } catch (const Falha &e) {
        state.SkipWithError(qPrintable(e.message()));
        return false;
    }
    return true;
}

// The changed file and the exported one in turn, so that every import changes the stored items.
void importAlternating(benchmark::State &state, const QString &changed)
{
    const QString files[] = {changed, pqxFile()};
    int n = 0;
    for (auto _ : state)
        if (!importFile(state, files[n++ % 2])) break;
    state.counters["linhas"] = double(w->itens);
}

// Every line of the file changes a stored item.
void BM_Importa_PQX_Alterado(benchmark::State &state) { importAlternating(state, alteredFile()); }
BENCHMARK(BM_Importa_PQX_Alterado)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every stored item replaced by one of another key.
void BM_Importa_PQX_Trocado(benchmark::State &state) { importAlternating(state, swappedFile()); }
BENCHMARK(BM_Importa_PQX_Trocado)->Unit(benchmark::kMillisecond)->Iterations(2);

// A competence with no stored programming: every line is a new item.
void BM_Importa_PQX_Vazio(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        execSql(w->dm->tx(), QStringLiteral("delete from S_IPU"));
        w->dm->tx().commit();
        count("select count(*) N from S_IPU"); // the deleted rows' garbage collected before timing
        state.ResumeTiming();
        if (!importFile(state, pqxFile())) break;
    }
    state.counters["linhas"] = double(w->itens);
}
BENCHMARK(BM_Importa_PQX_Vazio)->Unit(benchmark::kMillisecond)->Iterations(2);

QString followUpFile()
{
    const QString path = w->dir.filePath(QStringLiteral("acomp.IMP"));
    if (QFile::exists(path)) return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return path;
    f.write(QByteArray("KWT20260301.10     ") + QByteArray(123, ' ') + "\r\n");
    for (int i = 0; i < 100000; ++i) {
        const QString uid = QString::number(1000000 + i / 40);
        const QString pa = QStringLiteral("0301%1").arg(i % 40 * 7 + 10, 5, 10, QLatin1Char('0'));
        QString s = kCmp + uid + pa + QString::number(1 + i % 3) + QStringLiteral("4");
        for (int k = 0; k < 3; ++k)
            s += QString::number(1 + i % 50).rightJustified(8, QLatin1Char('0')) +
                 QString::number(100 + i % 997).rightJustified(15, QLatin1Char('0')) +
                 QString::number((1 + i % 50) * (100 + i % 997)).rightJustified(15, QLatin1Char('0'));
        s += QString::number(Numero_Controle(s));
        f.write(s.toLatin1() + "\r\n");
    }
    return path;
}

// The safety copy of the whole database, to set beside a plain copy of its file (cp).
void BM_Copia_Seguranca(benchmark::State &state)
{
    Define_Copia_Seguranca(true);
    qint64 bytes = 0;
    for (auto _ : state) {
        NullProgress p;
        const auto c = Faz_Copia_Seguranca(*w->ctx, OperacaoCopia::Kit, p);
        if (!c)
            state.SkipWithError("no copy made");
        else
            bytes = c->tamanho;
    }
    Define_Copia_Seguranca(false);
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Copia_Seguranca)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Importa_Acompanhamento(benchmark::State &state)
{
    const QString path = followUpFile();
    NullProgress progress;
    for (auto _ : state) {
        ImportacaoAcompanhamento imp(*w->ctx);
        try {
            imp.Le_Arquivo(path, progress);
            imp.Define_Filtro(ItemFiltro::Todos, {},
                              {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")});
            if (imp.Importa(progress) == 0) state.SkipWithError("no row imported");
        } catch (const Falha &e) {
            state.SkipWithError(qPrintable(e.message()));
            break;
        }
    }
    state.counters["linhas"] = double(count("select count(*) N from S_PRD"));
}
BENCHMARK(BM_Importa_Acompanhamento)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return bench::roda(argc, argv, setUp, w); }
