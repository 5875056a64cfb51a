// report limits|mirror|followup: the three reports to PDF, CSV or text, gated like their menu items.
#include "cli/Cli.h"
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "exchange/core/FiltroEstabelecimentos.h"
#include "reports/core/Acompanhamento.h"
#include "reports/core/Espelho.h"
#include "reports/core/LimiteFinanceiro.h"
#include "ui/core/Progress.h"
#include "ui/paint/ReportPainter.h"
#include "session/core/Municipio.h"
#include "values/core/Profile.h"

#include <QDateTime>
#include <QDir>

namespace pqx::cli
{
namespace
{

// An empty path means that format was not asked for.
struct Outputs {
    QString pdf, csv, txt;
};

bool takeOutputs(Env &env, Outputs &o)
{
    o.pdf = env.option(QStringLiteral("--pdf"));
    o.csv = env.option(QStringLiteral("--csv"));
    o.txt = env.option(QStringLiteral("--txt"));
    // At least one output is required; several can be given at once.
    if (o.pdf.isEmpty() && o.csv.isEmpty() && o.txt.isEmpty()) {
        env.dialogs.error(QStringLiteral("Informe --pdf ARQUIVO, --csv ARQUIVO ou --txt ARQUIVO"));
        return false;
    }
    return true;
}

// "--estab A B C" (also "A,B") or "--todos"; false with a message when neither is given.
bool takeEstabs(Env &env, bool *todos, QSet<QString> *codes)
{
    *todos = env.flag(QStringLiteral("--todos"));
    // Words are split on commas, with empty parts skipped and each code trimmed: "A,B" "C" gives
    // A, B and C, and repeats collapse in the set.
    for (const QString &word : env.values(QStringLiteral("estab")))
        for (const QString &c : word.split(QLatin1Char(','), Qt::SkipEmptyParts))
            codes->insert(c.trimmed());
    if (!*todos && codes->isEmpty()) {
        env.dialogs.error(QStringLiteral("Informe --todos ou --estab CODIGO..."));
        return false;
    }
    return true;
}

bool noExtraArgs(Env &env)
{
    // At this point only what follows the report name is left in args, since runReport took the
    // name.
    if (env.args.isEmpty()) return true;
    env.dialogs.error(QStringLiteral("Argumento desconhecido: ") + env.args.first());
    return false;
}

bool write(Env &env, report::Report &r, const Outputs &o, bool textIsReport = true)
{
    // The columns are laid out once, before any writer runs.
    report::dispoeColunas(r);
    QString why;
    // The writers' message names the file and the cause.
    auto fail = [&] {
        env.dialogs.error(why);
        return false;
    };
    int paginas = 0;
    // The PDF alone is painted as it is paginated: a state's mirror has tens of thousands of pages.
    const bool texto = textIsReport && !o.txt.isEmpty();
    QVector<report::Page> pages;
    if (texto) {
        pages = r.paginate();
        paginas = int(pages.size());
    }
    if (!o.pdf.isEmpty()) {
        // With pages at hand, the PDF is drawn from them; otherwise writePdf paginates as it
        // paints and sets the page count.
        const bool ok = texto ? report::writePdf(r, pages, o.pdf, &why) : report::writePdf(r, o.pdf, &why, &paginas);
        if (!ok) return fail();
    }
    // A file that cannot be written ends the command through the one printer.
    if (!o.csv.isEmpty()) report::writeTextFileAnsi(o.csv, report::toCsv(r));
    if (texto) report::writeTextFileAnsi(o.txt, report::toText(pages));
    // When there is neither a PDF nor a text output, the report is paginated with a callback that
    // discards each page, only to count the pages.
    if (o.pdf.isEmpty() && !texto) paginas = r.paginate([](report::Page &&) {});
    env.out << "Paginas: " << paginas << Qt::endl;
    return true;
}

int runLimits(Env &env)
{
    const QString cmp = env.option(QStringLiteral("--cmp")).trimmed();
    const QString mun = env.option(QStringLiteral("--mun")).trimmed();
    Outputs o;
    if (!takeOutputs(env, o) || !noExtraArgs(env)) return Usage;
    QString message;
    // The competence and municipality are checked before the database is opened.
    if (checkLimFin(cmp, mun, &message) != LimFinField::None) {
        env.dialogs.warning(message);
        return Usage;
    }
    if (!env.open(QStringLiteral("RELLFP"))) return Failed;
    Transaction &tr = env.dm->tx();
    // A competence with no limits at all is refused before the municipality is looked up.
    if (!limFinCompetencias(tr).contains(cmp)) {
        env.dialogs.warning(QStringLiteral("Não há limite financeiro na competência ") + cmp);
        return Failed;
    }
    QString text;
    // Each entry is matched by its first six characters, and the last match wins; the whole entry,
    // not the code, goes to the report builder.
    for (const QString &m : limFinMunicipios(tr, cmp))
        if (m.left(6) == mun) text = m;
    if (text.isEmpty()) {
        env.dialogs.warning(QStringLiteral("Não há limite financeiro do município ") + mun +
                            QStringLiteral(" na competência ") + cmp);
        return Failed;
    }
    auto r = buildLimFinReport(tr, loadReportHeading(tr), cmp, text);
    return write(env, *r, o) ? 0 : 1;
}

int runMirror(Env &env)
{
    const QString cmp = env.option(QStringLiteral("--cmp")).trimmed();
    Outputs o;
    bool todos = false;
    QSet<QString> codes;
    if (!takeOutputs(env, o) || !takeEstabs(env, &todos, &codes) || !noExtraArgs(env)) return Usage;
    if (cmp.isEmpty()) {
        env.dialogs.warning(msg::escolhaCompetencia());
        return Usage;
    }
    if (!env.open(QStringLiteral("RELESP"))) return Failed;
    Transaction &tr = env.dm->tx();
    if (todos)
        for (const EstabelecimentoLista &e : Estabelecimentos_Com_Programacao(tr, cmp))
            codes.insert(e.codigo);
    TextProgress progress;
    report::DataSource data;
    if (!loadEspelho(tr, cmp, codes, data, &progress)) return Failed;
    // Loading can succeed with no rows, which is reported as its own warning.
    if (data.rowCount() == 0) {
        env.dialogs.warning(msg::semPqx());
        return Failed;
    }
    if (!o.txt.isEmpty()) {
        // The mirror's text file is written in its own format, to the path espelhoTextName derives
        // from the option.
        const QString path = espelhoTextName(o.txt);
        try {
            writeTextFile(path, espelhoTextLines(data, cmp, env.session.Versao_Sistema, QDateTime::currentDateTime()));
        } catch (const OutputError &e) {
            env.dialogs.error(e.message());
            return Failed;
        }
        env.dialogs.info(msg::arquivoGerado(path));
    }
    // With only text requested, the report is never built.
    if (o.pdf.isEmpty() && o.csv.isEmpty()) return Done;
    auto r = buildEspelhoReport(std::move(data), loadReportHeading(tr));
    return write(env, *r, o, false) ? 0 : 1;
}

int runFollowup(Env &env)
{
    // The default is 6 months when --meses is absent.
    const QString meses = env.option(QStringLiteral("--meses"), QStringLiteral("6"));
    bool mesesOk = false;
    // "3" and " 3 " are accepted; "0", "-2" and "x" are refused, since toInt gives 0 for a failed
    // parse.
    if (meses.trimmed().toInt(&mesesOk) < 1 || !mesesOk) {
        env.err << "Erro: --meses pede um número de meses maior que zero, não \"" << meses << "\"" << Qt::endl;
        return Usage;
    }
    Outputs o;
    bool todos = false;
    QSet<QString> codes;
    if (!takeOutputs(env, o) || !takeEstabs(env, &todos, &codes) || !noExtraArgs(env)) return Usage;
    if (!env.open(QStringLiteral("RELACO"))) return Failed;
    Transaction &tr = env.dm->tx();
    // The follow-up always ends at the competence in the manager profile; --cmp is not read here.
    const QString cmp = loadProfile(tr).competencia.trimmed();
    if (todos)
        for (const EstabelecimentoLista &e : Estabelecimentos_Com_Programacao(tr, cmp))
            codes.insert(e.codigo);
    TextProgress progress;
    report::DataSource data;
    // The first competence comes from the profile's competence and the number of months.
    if (!loadAcomp(tr, acompCompetenciaInicial(cmp, acompMeses(meses)), cmp, codes, data, &progress)) return Failed;
    if (data.rowCount() == 0) {
        env.dialogs.warning(msg::semProducao());
        return Failed;
    }
    auto r = buildAcompReport(std::move(data), loadReportHeading(tr), cmp);
    return write(env, *r, o) ? 0 : 1;
}

int runReport(Env &env)
{
    // takeFirst removes the report name, so each report sees only its own arguments.
    const QString which = env.args.isEmpty() ? QString() : env.args.takeFirst();
    if (which == QLatin1String("limits")) return runLimits(env);
    if (which == QLatin1String("mirror")) return runMirror(env);
    if (which == QLatin1String("followup")) return runFollowup(env);
    env.dialogs.error(QStringLiteral("Relatório desconhecido: ") + which +
                      QStringLiteral(" (limits, mirror, followup)"));
    return Usage;
}

} // namespace

void addReportCommands(Commands &c)
{
    // All options are registered on the one command; each report reads only the options it uses.
    c.add(
         QStringLiteral("report"),
         QStringLiteral("limits --cmp AAAAMM --mun CODIGO | mirror --cmp AAAAMM (--todos | --estab CODIGO...) | "
                        "followup [--meses N] (--todos | --estab CODIGO...); saida: --pdf ARQ | --csv ARQ | --txt ARQ"),
         QStringLiteral("os relatórios de limite financeiro, espelho da programação e acompanhamento"), runReport)
        .gui()
        .option(QStringLiteral("cmp"), QStringLiteral("AAAAMM"), QStringLiteral("competência"))
        .option(QStringLiteral("mun"), QStringLiteral("CODIGO"), QStringLiteral("município (limits)"))
        .option(QStringLiteral("meses"), QStringLiteral("N"),
                QStringLiteral("meses de acompanhamento (followup; padrão 6)"))
        .flag(QStringLiteral("todos"), QStringLiteral("todos os estabelecimentos com programação"))
        .list(QStringLiteral("estab"), QStringLiteral("CODIGO"), QStringLiteral("os estabelecimentos (também A,B)"))
        .option(QStringLiteral("pdf"), QStringLiteral("ARQ"), QStringLiteral("grava em PDF"))
        .option(QStringLiteral("csv"), QStringLiteral("ARQ"), QStringLiteral("grava em CSV"))
        .option(QStringLiteral("txt"), QStringLiteral("ARQ"),
                QStringLiteral("grava em texto (no espelho, o arquivo texto do espelho)"));
}

} // namespace pqx::cli
