// values-export / values-import / values-xls / values-csv: the values file of the working
// competence, written and sealed or read back as the windows do, and the values grid of a
// competence as the Excel worksheet or as text.
#include "cli/Cli.h"
#include "db/core/StopSignals.h"
#include "ui/core/Progress.h"
#include "values/core/ImportaValores.h"
#include "values/core/ValoresVigentes.h"
#include "values/core/ValuesFile.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace pqx::cli
{
namespace
{

// --cmp, when given, is a competence: AAAAMM with a month from 01 to 12.
bool competenciaValida(Env &env, const QString &cmp)
{
    // Compiled once; six digits whose last two run from 01 to 12, so an entry ending in 00 or 13,
    // or of five or seven digits, is refused.
    static const QRegularExpression forma(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    // An empty text means no --cmp was given and passes; the callers then fall back to the
    // session's current competence.
    if (cmp.isEmpty() || forma.match(cmp).hasMatch()) return true;
    env.dialogs.error(QStringLiteral("Competência inválida: %1 (informe AAAAMM, mês de 01 a 12)").arg(cmp));
    return false;
}

int runValuesExport(Env &env)
{
    // Exactly one non-blank path, checked before the database opens under UTLVTP.
    if (env.args.size() != 1 || env.args.first().trimmed().isEmpty()) {
        env.err << "uso: pqxzel-cli values-export ARQUIVO" << Qt::endl;
        return Usage;
    }
    if (!env.open(QStringLiteral("UTLVTP"))) return Failed;
    AppContext ctx = env.ctx();
    TextProgress progress;
    const ExportacaoValores r = Exporta_Arquivo_Valores(ctx, env.args.first(), progress);
    // The VTP step's notices come first, then one closing message built from the session and the
    // result; the status is 0 or 1 from r.ok().
    mostra(env.dialogs, r.vtp.avisos);
    const Aviso m = Mensagem_Exportacao_Valores(env.session, r);
    env.dialogs.message(m.tipo, m.texto, m.titulo);
    return r.ok() ? 0 : 1;
}

// The grid of "Procura" for --cmp (default: the current competence), written by `write`.
int runGrid(Env &env, const char *command, bool excel)
{
    // The usage check comes first, then the --cmp form, both before the database opens, so a bad
    // call returns Usage without a connection.
    const QString cmpOpt = env.option(QStringLiteral("--cmp"));
    if (env.args.size() != 1 || env.args.first().trimmed().isEmpty()) {
        env.err << "uso: pqxzel-cli " << command << " ARQUIVO [--cmp AAAAMM]" << Qt::endl;
        return Usage;
    }
    if (!competenciaValida(env, cmpOpt.trimmed())) return Usage;
    if (!env.open(QStringLiteral("UTLVAL"))) return Failed;
    AppContext ctx = env.ctx();
    const QString cmp = cmpOpt.isEmpty() ? env.session.Competencia_Atual : cmpOpt;
    ValoresVigentes v(ctx);
    const ValoresVigentes::Resultado r = v.carrega(cmp);
    // A competence with no procedures gets its own message naming it; any other non-Ok result
    // shows the message ValoresVigentes prepared.
    if (r == ValoresVigentes::Resultado::SemProcedimentos) {
        env.dialogs.error(
            QStringLiteral(
                "Não foram encontrados procedimentos na tabela, por favor, importe a base KWT da competência: ") +
            cmp);
        return Failed;
    }
    if (r != ValoresVigentes::Resultado::Ok) {
        env.dialogs.message(v.mensagem().tipo, v.mensagem().texto, v.mensagem().titulo);
        return Failed;
    }
    QString erro;
    QString written = env.args.first();
    // Exporta_Excel_Valores returns the path it wrote, empty on failure, so written is replaced
    // and the final message names that path; the CSV export returns a bool and keeps the path as
    // given. Either way erro holds the failure text.
    const bool ok = excel ? !(written = Exporta_Excel_Valores(v.linhas(), written, &erro)).isEmpty()
                          : Exporta_Csv_Valores(v.linhas(), written, &erro);
    if (!ok) {
        env.dialogs.error(erro);
        return Failed;
    }
    env.dialogs.info(QStringLiteral("%1 procedimentos da competência %2 gravados em %3")
                         .arg(QString::number(v.linhas().size()), cmp, written));
    return Done;
}

// The two grid commands differ only in the name in the usage line and the excel flag.
int runValuesXls(Env &env) { return runGrid(env, "values-xls", true); }
int runValuesCsv(Env &env) { return runGrid(env, "values-csv", false); }

// The values window's edit of one procedure and its "Gravar": search (with the competence lock),
// the own SA / SH / SP cells as typed, the save's checks, the write and the re-pricing.
int runValuesSet(Env &env)
{
    const QString cmpOpt = env.option(QStringLiteral("--cmp")).trimmed();
    // Each option with its grid column before and from the cut-over; only SA has a column before
    // it, so --sh or --sp in an earlier competence meets -1 and is refused at the write step
    // below.
    struct Opcao {
        const char *nome;
        QString texto;
        int antes, depois; // the column before and from the cut-over (-1: none)
    } opcoes[] = {{"--sa", env.option(QStringLiteral("--sa")), ColVal::VigenteSA, ColVal::ProprioSA},
                  {"--sh", env.option(QStringLiteral("--sh")), -1, ColVal::ProprioSH},
                  {"--sp", env.option(QStringLiteral("--sp")), -1, ColVal::ProprioSP}};
    // At least one of --sa, --sh and --sp must be present, judged by a non-null text.
    const bool algum =
        std::any_of(std::begin(opcoes), std::end(opcoes), [](const Opcao &o) { return !o.texto.isNull(); });
    if (env.args.size() != 1 || env.args.first().trimmed().isEmpty() || !algum) {
        env.err << "uso: pqxzel-cli values-set CODIGO [--cmp AAAAMM] [--sa V] [--sh V] [--sp V]" << Qt::endl;
        return Usage;
    }
    if (!competenciaValida(env, cmpOpt)) return Usage;
    // Every value is read before the competence is locked: a bad one changes nothing.
    Money valores[3];
    for (int k = 0; k < 3; ++k) {
        if (opcoes[k].texto.isNull()) continue;
        // Typed form, up to 15 digits with 2 decimals and never negative; the error message names
        // the option, such as --sa.
        const AmountRead r = Money::read(opcoes[k].texto, AmountForm::Typed, AmountRange::numeric(15, 2).nonNegative());
        if (!r.ok()) {
            env.dialogs.error(r.message(QLatin1String(opcoes[k].nome)));
            return Usage;
        }
        // The values file carries hundredths: a third decimal would be lost there.
        if (const auto c = r.value().centsRefusal(opcoes[k].texto, QLatin1String(opcoes[k].nome))) {
            env.dialogs.error(*c);
            return Usage;
        }
        valores[k] = r.value();
    }
    if (!env.open(QStringLiteral("UTLVAL"))) return Failed;
    AppContext ctx = env.ctx();
    const QString cmp = cmpOpt.isEmpty() ? env.session.Competencia_Atual : cmpOpt;
    ValoresVigentes v(ctx);
    // Its message is shown whenever non-empty, on success too; only Ok goes on.
    const ValoresVigentes::Resultado procura = v.procura(cmp);
    if (!v.mensagem().texto.isEmpty()) env.dialogs.message(v.mensagem().tipo, v.mensagem().texto, v.mensagem().titulo);
    if (procura != ValoresVigentes::Resultado::Ok) return Failed;
    // A read-only search is undone and fails; from here every failure exit calls desfaz before
    // returning.
    if (v.somenteConsulta()) {
        v.desfaz();
        return Failed;
    }
    const QString codigo = env.args.first().trimmed();
    const int row = v.linhaDoCodigo(codigo);
    if (row < 0) {
        v.desfaz();
        env.dialogs.error(
            QStringLiteral("O procedimento %1 não está na tabela de valores da competência %2").arg(codigo, cmp));
        return Failed;
    }
    for (int k = 0; k < 3; ++k) {
        if (opcoes[k].texto.isNull()) continue;
        // The column comes from antesCorte: --sh before the cut-over picks -1 and is refused, as
        // is any cell defineValor rejects. The message drops the two dashes and upper-cases the
        // rest, --sa giving SA, and takes the code from column 0 of the row.
        const int col = v.antesCorte() ? opcoes[k].antes : opcoes[k].depois;
        if (col < 0 || !v.defineValor(col, row, valores[k])) {
            v.desfaz();
            env.dialogs.error(
                QStringLiteral("O valor %1 do procedimento %2 não pode ser alterado na competência %3")
                    .arg(QString::fromLatin1(opcoes[k].nome + 2).toUpper(), v.linhas().at(row).value(0), cmp));
            return Failed;
        }
    }
    TextProgress progress;
    const bool gravou = v.grava(progress);
    // On a failed save its message, when any, is shown before desfaz.
    if (!gravou) {
        if (!v.mensagem().texto.isEmpty())
            env.dialogs.message(v.mensagem().tipo, v.mensagem().texto, v.mensagem().titulo);
        v.desfaz();
        return Failed;
    }
    // Values saved but not priced into the programming (another user holds it) is not done.
    return fimComRecalculo(env, QStringLiteral("Valores gravados!"), QStringLiteral("Valores gravados"), v.recalculo());
}

int runValuesImport(Env &env)
{
    QStringList wanted;
    // Each --gestor value, trimmed; the option is repeatable, and an empty list leaves every
    // manager with the import flag the file listing gave it.
    for (const QString &g : env.values(QStringLiteral("gestor")))
        wanted << g.trimmed();
    if (env.args.size() != 1 || env.args.first().trimmed().isEmpty()) {
        env.err << "uso: pqxzel-cli values-import ARQUIVO [--gestor CODIGO]..." << Qt::endl;
        return Usage;
    }
    const QString path = env.args.first().trimmed();
    if (!entradaComum(env, path) || !env.open(QStringLiteral("UTLITP"))) return Failed;
    AppContext ctx = env.ctx();
    const EstadoValores e = Le_Estado_Valores(ctx);
    QStringList log;
    TextProgress progress;
    QList<GestorArquivo> gestores;
    // Managers are listed only when the file exists; otherwise gestores stays empty and
    // ImportaValores still runs and reports through log and its notices.
    if (QFile::exists(path)) {
        gestores = Apresenta_gestores_Arquivo(ctx, path, e, true, log, progress).gestores;
        if (!wanted.isEmpty()) {
            for (GestorArquivo &g : gestores)
                g.importar = wanted.contains(g.codigo);
            // Each requested code must be in the file; one missing returns Usage before anything
            // is imported, and a code repeated in --gestor is just checked twice.
            for (const QString &w : wanted) {
                bool found = false;
                for (const GestorArquivo &g : gestores)
                    found = found || g.codigo == w;
                if (!found) {
                    env.dialogs.error(QStringLiteral("Gestor %1 não consta do arquivo %2").arg(w, path));
                    return Usage;
                }
            }
        }
        // Lines like SIM code name (já existe: NÃO) show what will be imported before the import
        // runs.
        for (const GestorArquivo &g : gestores)
            env.out << (g.importar ? "SIM " : "NÃO ") << g.codigo << " " << g.nome
                    << " (já existe: " << (g.jaExiste ? "SIM" : "NÃO") << ")" << Qt::endl;
    }
    const ResultadoImportacaoValores r = ImportaValores(ctx, path, e, gestores, log, progress);
    // The log gathers lines from both the listing and the import, and is printed only after the
    // import.
    for (const QString &l : log)
        env.out << l << Qt::endl;
    mostra(env.dialogs, r.avisos);
    // Nothing imported: the cancelled status when a signal arrived, else 1; only an import that
    // happened reaches the re-pricing ending.
    if (!r.importado) return Sinal_Recebido() ? statusCancelado() : 1;
    return fimComRecalculo(env, msg::fimImportacaoValores(r), QStringLiteral("Valores importados"), r.recalculo);
}

} // namespace

void addValueCommands(Commands &c)
{
    // Registers five commands; values-set, values-xls and values-csv share the cmp option and its
    // AAAAMM placeholder, and values-import's gestor option is repeatable.
    c.add(QStringLiteral("values-export"), QStringLiteral("ARQUIVO"),
          QStringLiteral("grava o arquivo de valores (VTP) selado da competência atual"), runValuesExport);
    c.add(QStringLiteral("values-import"), QStringLiteral("ARQUIVO [--gestor CODIGO]..."),
          QStringLiteral("importa um arquivo de valores (VTP); sem --gestor, todos os gestores do arquivo"),
          runValuesImport)
        .option(QStringLiteral("gestor"), QStringLiteral("CODIGO"), QStringLiteral("um gestor a importar (repetível)"));
    const QString cmp = QStringLiteral("cmp"), cmpValue = QStringLiteral("AAAAMM");
    c.add(QStringLiteral("values-set"), QStringLiteral("CODIGO [--cmp AAAAMM] [--sa V] [--sh V] [--sp V]"),
          QStringLiteral("altera os valores próprios de um procedimento e grava, como a janela de valores"),
          runValuesSet)
        .option(cmp, cmpValue, QStringLiteral("competência (padrão: a atual)"))
        .option(QStringLiteral("sa"), QStringLiteral("V"),
                QStringLiteral("valor próprio SA (antes de 201208, o valor vigente)"))
        .option(QStringLiteral("sh"), QStringLiteral("V"), QStringLiteral("valor próprio SH"))
        .option(QStringLiteral("sp"), QStringLiteral("V"), QStringLiteral("valor próprio SP"));
    c.add(QStringLiteral("values-xls"), QStringLiteral("ARQUIVO [--cmp AAAAMM]"),
          QStringLiteral("a grade de valores como planilha Excel"), runValuesXls)
        .option(cmp, cmpValue, QStringLiteral("competência (padrão: a atual)"));
    c.add(QStringLiteral("values-csv"), QStringLiteral("ARQUIVO [--cmp AAAAMM]"),
          QStringLiteral("a grade de valores como texto separado por \";\""), runValuesCsv)
        .option(cmp, cmpValue, QStringLiteral("competência (padrão: a atual)"));
}

} // namespace pqx::cli
