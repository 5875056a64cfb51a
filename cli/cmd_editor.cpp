// listing: the programming editor's loading without a window, written as its text listing.
#include "cli/Cli.h"
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "db/core/DbError.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/Consultas.h"
#include "programming/core/EditorPQX.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RuleSource.h"
#include "ui/core/Aviso.h"
#include "ui/core/Progress.h"

namespace pqx::cli
{
namespace
{

// Loads the establishment as the editor does and prints its messages, also those said before a
// database error; false when it cannot be shown (not registered, locked).
bool abreEditor(Env &env, EditorPQX &ed, const QString &estab)
{
    // confirmaCodigo may queue messages before it throws a DbError. They are shown first and the
    // same exception is rethrown, so the caller still ends on the database error.
    try {
        ed.confirmaCodigo(estab);
    } catch (const DbError &) {
        mostra(env.dialogs, ed.avisos());
        throw;
    }
    mostra(env.dialogs, ed.avisos());
    // The messages are shown in both outcomes; carregado() alone decides whether the command can
    // go on.
    return ed.carregado();
}

int runListing(Env &env)
{
    // A blank or whitespace-only code, or anything other than exactly one remaining argument, ends
    // as Usage before the database is opened.
    const QString estab = env.option(QStringLiteral("--estab")).trimmed();
    const bool possiveis = env.flag(QStringLiteral("--possiveis"));
    if (estab.isEmpty() || env.args.size() != 1) {
        env.err << "Erro: uso: listing --estab CODIGO [--possiveis] ARQUIVO" << Qt::endl;
        return Usage;
    }
    const QString path = env.args.first();
    if (!env.open(QStringLiteral("ORCCAD"))) return Failed;
    // Checked only after env.open. A current competência that is not six characters long stops the
    // command before anything is loaded.
    if (env.session.Competencia_Atual.size() != 6) {
        env.err << "Erro: competência atual não encontrada no banco (S_CTR)" << Qt::endl;
        return Failed;
    }
    AppContext ctx = env.ctx();
    UnitOfWork leitura(env.dm->tx()); // nothing is kept: the loading's row locks end with the command
    TextProgress progress;
    // progress is declared before ed, so it is destroyed after ed and the pointer set below stays
    // valid for ed's whole life.
    EditorPQX ed(ctx);
    ed.progresso = &progress;
    // Set before abreEditor so the loading itself already runs in the mode --possiveis asked for.
    ed.Modo_Possiveis = possiveis;
    if (!abreEditor(env, ed, estab)) return Failed;
    Gera_Arquivo_Possiveis(ed, path);
    env.out << "Arquivo texto gerado com sucesso: " << path << Qt::endl;
    return Done;
}

// Returns the session competência only when it has six characters; otherwise it prints the error
// and returns empty, so callers test isEmpty. It never reads the database itself.
QString competencia(Env &env)
{
    const QString c = env.session.Competencia_Atual;
    if (c.size() != 6) env.err << "Erro: competência atual não encontrada no banco (S_CTR)" << Qt::endl;
    return c.size() == 6 ? c : QString();
}

int runTotals(Env &env)
{
    const QString estab = env.option(QStringLiteral("--estab")).trimmed();
    // ARQUIVO is optional: without it the lines go to stdout, and with one they are written to
    // that path.
    if (estab.isEmpty() || env.args.size() > 1) {
        env.err << "Erro: uso: totals --estab CODIGO [ARQUIVO]" << Qt::endl;
        return Usage;
    }
    // Short-circuit order: competencia() runs only after env.open succeeded, and each failure ends
    // as Failed.
    if (!env.open(QStringLiteral("ORCCAD")) || competencia(env).isEmpty()) return Failed;
    AppContext ctx = env.ctx();
    UnitOfWork leitura(env.dm->tx()); // nothing is kept: the loading's row locks end with the command
    EditorPQX ed(ctx);
    if (!abreEditor(env, ed, estab)) return Failed;
    // Uses the competência, code and name the editor settled on while loading, not the raw --estab
    // text.
    const QStringList linhas = Totaliza_Grupos(ctx, ed.Competencia_Editor, ed.codigo, ed.nomeFantasia);
    if (env.args.isEmpty()) {
        for (const QString &l : linhas)
            env.out << l << Qt::endl;
        return Done;
    }
    const QString path = env.args.first(); // the name given, as the other commands write theirs
    writeTextFile(path, linhas);
    env.out << path << Qt::endl;
    return Done;
}

int runAverage(Env &env)
{
    const QString estab = env.option(QStringLiteral("--estab")).trimmed();
    if (estab.isEmpty() || env.args.size() != 1) {
        env.err << "Erro: uso: average --estab CODIGO PROCEDIMENTO" << Qt::endl;
        return Usage;
    }
    if (!env.open(QStringLiteral("ORCCAD")) || competencia(env).isEmpty()) return Failed;
    AppContext ctx = env.ctx();
    UnitOfWork leitura(env.dm->tx()); // nothing is kept: the loading's row locks end with the command
    EditorPQX ed(ctx);
    if (!abreEditor(env, ed, estab)) return Failed;
    const QString code = env.args.first().trimmed();
    // An unknown code comes back as the MSG_PROC_NAO_ENCONTRADO text rather than as an error, so
    // the description is compared with that constant.
    const QString descricao = ed.rules().Descricao_Procedimento(code, ed.Competencia_Editor);
    if (descricao == MSG_PROC_NAO_ENCONTRADO) {
        env.dialogs.error(
            QStringLiteral("Procedimento %1 não encontrado na competência %2").arg(code, ed.Competencia_Editor));
        return Failed;
    }
    // For example, code "0101" gives "0101 - " followed by its description, which is the text
    // Valor_Medio receives.
    const QString texto = code + QStringLiteral(" - ") + descricao;
    for (const QString &l : Valor_Medio(ctx, ed.codigo, ed.nomeFantasia, texto))
        env.out << l << Qt::endl;
    return Done;
}

int runConsultProc(Env &env)
{
    // An explicit --cmp is used as given, with no shape check. Without it the session's current
    // competência is taken, but only after env.open.
    QString cmp = env.option(QStringLiteral("--cmp")).trimmed();
    if (env.args.size() != 1) {
        env.err << "Erro: uso: consult-proc CODIGO [--cmp AAAAMM]" << Qt::endl;
        return Usage;
    }
    // Opened with no name, unlike the editor commands that pass one.
    if (!env.open()) return Failed;
    if (cmp.isEmpty()) cmp = competencia(env);
    if (cmp.isEmpty()) return Failed;
    AppContext ctx = env.ctx();
    const ConsultaProcedimento c = Consulta_Procedimento(ctx, cmp, env.args.first().trimmed());
    if (!c.encontrado) {
        env.dialogs.error(
            QStringLiteral("Procedimento %1 não encontrado na competência %2").arg(env.args.first().trimmed(), cmp));
        return Failed;
    }
    for (const QString &l : c.memo)
        env.out << l << Qt::endl;
    // Each heading is printed before its entries, so an empty list still shows its heading.
    const QPair<QString, QStringList> listas[] = {{QStringLiteral("Habilitação"), c.habilitacoes},
                                                  {QStringLiteral("Serv. Class."), c.servicos},
                                                  {QStringLiteral("CBO´S"), c.cbos},
                                                  {QStringLiteral("Tipo Prest."), c.tiposPrestador}};
    for (const auto &l : listas) {
        env.out << l.first << Qt::endl;
        for (const QString &x : l.second)
            env.out << x << Qt::endl;
    }
    return Done;
}

int runDeleteProgramming(Env &env)
{
    const QString estab = env.option(QStringLiteral("--estab")).trimmed();
    // Upper-cased and split at commas with empty pieces dropped: "pab,,mac" gives PAB and MAC.
    // Each piece must be a name Tipo_Financiamento returns something for. A blank --estab or no
    // pieces at all also end as Usage.
    const QStringList tipos =
        env.option(QStringLiteral("--financ")).toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool ok = !estab.isEmpty() && !tipos.isEmpty();
    for (const QString &t : tipos)
        ok = ok && !Tipo_Financiamento(t.trimmed()).isEmpty();
    if (!ok) {
        env.err << "Erro: uso: delete-programming --estab CODIGO --financ PAB,MAC,FAEC" << Qt::endl;
        return Usage;
    }
    if (!env.open(QStringLiteral("ORCCAD")) || competencia(env).isEmpty()) return Failed;
    AppContext ctx = env.ctx();
    // Unlike the read-only commands' UnitOfWork, this one is committed below, but only after a
    // deletion that succeeded.
    UnitOfWork trabalho(env.dm->tx());
    EditorPQX ed(ctx);
    if (!abreEditor(env, ed, estab)) return Failed;
    // Matches the pieces exactly as split, upper-cased, against the three names.
    auto tem = [&](const char *t) { return tipos.contains(QString::fromLatin1(t)); };
    // Declined (without --yes) or failed: nothing was deleted.
    const bool excluiu = ed.Exclui_Programacao(tem("PAB"), tem("MAC"), tem("FAEC"));
    // Shown before the result is checked, so the reasons for a refusal or a failure reach the user
    // too.
    mostra(env.dialogs, ed.avisos());
    if (!excluiu) return Failed;
    // Commit-retaining kept the transaction: end it so the rows are free.
    trabalho.commit();
    env.out << "Programação excluída: " << estab << " " << tipos.join(QLatin1Char(',')) << Qt::endl;
    return Done;
}

int runConsultEstab(Env &env)
{
    if (env.args.size() != 1) {
        env.err << "Erro: uso: consult-estab CODIGO" << Qt::endl;
        return Usage;
    }
    if (!env.open(QStringLiteral("HLPCONUPS"))) return Failed;
    AppContext ctx = env.ctx();
    // Looked up with the trimmed code, and the same trimmed text is echoed in the messages and the
    // output.
    const ConsultaUps c = Consulta_UPS(ctx, env.args.first().trimmed());
    if (!c.encontrado) {
        env.dialogs.error(QStringLiteral("Estabelecimento %1 não encontrado").arg(env.args.first().trimmed()));
        return Failed;
    }
    env.out << "Código: " << env.args.first().trimmed() << Qt::endl;
    env.out << "Razão Social: " << c.razaoSocial << Qt::endl;
    env.out << "Nome Fantasia: " << c.nomeFantasia << Qt::endl;
    env.out << "CNPJ/CPF: " << c.cgcCpf << Qt::endl;
    for (const auto &d : c.dados)
        env.out << d.first << ": " << d.second << Qt::endl;
    // The three row groups each start with a blank line and print one row per line, with cells
    // joined by " | ".
    for (const QList<QStringList> *g : {&c.cbo, &c.servicos, &c.habilitacoes}) {
        env.out << Qt::endl;
        for (const QStringList &l : *g)
            env.out << l.join(QStringLiteral(" | ")) << Qt::endl;
    }
    return Done;
}

} // namespace

// The --estab option text is shared by the four commands that load an establishment; consult-estab
// takes its code as a plain argument instead.
void addEditorCommands(Commands &c)
{
    const QString estab = QStringLiteral("estab"), codigo = QStringLiteral("CODIGO"),
                  estabText = QStringLiteral("o estabelecimento");
    c.add(QStringLiteral("listing"), QStringLiteral("--estab CODIGO [--possiveis] ARQUIVO"),
          QStringLiteral("a lista do editor: procedimentos programados (e possíveis) com as rejeições"), runListing)
        .option(estab, codigo, estabText)
        .flag(QStringLiteral("possiveis"), QStringLiteral("inclui os procedimentos possíveis"));
    c.add(QStringLiteral("totals"), QStringLiteral("--estab CODIGO [ARQUIVO]"),
          QStringLiteral("totais da programação por grupo"), runTotals)
        .option(estab, codigo, estabText);
    c.add(QStringLiteral("average"), QStringLiteral("--estab CODIGO PROCEDIMENTO"),
          QStringLiteral("médias do acompanhamento de um procedimento"), runAverage)
        .option(estab, codigo, estabText);
    c.add(QStringLiteral("consult-proc"), QStringLiteral("CODIGO [--cmp AAAAMM]"),
          QStringLiteral("o que as tabelas dizem de um procedimento"), runConsultProc)
        .option(QStringLiteral("cmp"), QStringLiteral("AAAAMM"), QStringLiteral("competência (padrão: a atual)"));
    c.add(QStringLiteral("consult-estab"), codigo, QStringLiteral("os dados cadastrais de um estabelecimento"),
          runConsultEstab);
    c.add(QStringLiteral("delete-programming"), QStringLiteral("--estab CODIGO --financ PAB,MAC,FAEC"),
          QStringLiteral("\"EXCLUIR PQX\": exclui a programação do estabelecimento nos financiamentos dados"),
          runDeleteProgramming)
        .option(estab, codigo, estabText)
        .option(QStringLiteral("financ"), QStringLiteral("PAB,MAC,FAEC"), QStringLiteral("os tipos de financiamento"));
}

} // namespace pqx::cli
