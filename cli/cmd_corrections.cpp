// fix-unregistered, fix-financing, fix-missing-procedures, fix-level and compare-tables: the
// programming corrections and the comparison of two procedure tables without windows.
#include "cli/Cli.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "maintenance/core/CompareTables.h"
#include "maintenance/core/Corrections.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Progress.h"

#include <QRegularExpression>

namespace pqx::cli
{
namespace
{

// Passed to env.open by runCompare where the other commands of this file pass a short code; any
// change to its characters changes what env.open receives.
const QString kMenuComparacao =
    QStringLiteral("COMPARATIVOENTRETABELADEPROCEDIMENTODESTACOMPETENCIAEDACOMPETENCIAANTERIOR1");

// Whatever is still in env.args counts as unknown. Only the first leftover is named, so with "a b"
// left the message shows "a". Callers turn false into Usage.
bool noExtraArgs(Env &env)
{
    if (env.args.isEmpty()) return true;
    env.dialogs.error(QStringLiteral("Argumento desconhecido: ") + env.args.first());
    return false;
}

// Uses the session's value when it has exactly six characters. Otherwise it reads the value
// through CompetenciaTrabalho, stores it in the session so later calls skip the read, and commits
// the transaction the read used. An empty value or one like "20241" always triggers the read.
QString competenciaAtual(Env &env)
{
    if (env.session.Competencia_Atual.size() == 6) return env.session.Competencia_Atual;
    env.session.Competencia_Atual = CompetenciaTrabalho(env.dm->tx()).le();
    env.dm->tx().commit();
    return env.session.Competencia_Atual;
}

// The ending of fix-financing and fix-level: the counts (also of a run that stopped), then the
// messages of the window.
int fimCorrecao(Env &env, const std::function<void(ResultadoCorrecao &)> &corrige)
{
    // Declared before the try so the counts gathered before an exception are still printed. A
    // DbError or Cancelado only sets a message and then falls through to the same ending.
    ResultadoCorrecao r;
    QString erro, cancelado;
    try {
        corrige(r);
    } catch (const DbError &) {
        erro = msg::problemasTipoFinanc();
    } catch (const Cancelado &) {
        cancelado = msg::correcaoCancelada();
    }
    // The error comes before the warning, and both come before the report messages. A report
    // failure replaces the pointer to the report, which is shown only when a report name came
    // back.
    if (!erro.isEmpty()) env.dialogs.error(erro);
    if (!cancelado.isEmpty()) env.dialogs.warning(cancelado);
    if (!r.falhaRelatorio.isEmpty())
        env.dialogs.error(r.falhaRelatorio);
    else if (!r.relatorio.isEmpty())
        env.dialogs.info(msg::verifiqueRelatorio(r.relatorio));
    // Printed in every outcome, including a cancelled or failed run.
    env.out << "Itens verificados: " << r.lidos << Qt::endl << "Itens alterados: " << r.alterados << Qt::endl;
    // The exit code comes from r.ok alone, so after a caught exception it is whatever corrige left
    // in r.ok.
    return r.ok ? Done : Failed;
}

int runFixUnregistered(Env &env)
{
    // The flag is read before env.args is copied, so the copy holds only the chosen entries.
    const bool todos = env.flag(QStringLiteral("--todos"));
    const QStringList escolhidas = env.args;
    env.args.clear();
    if (!env.open(QStringLiteral("UTLEXC"))) return Failed;
    AppContext ctx = env.ctx();
    const QList<EntradaSemCadastro> lista = Lista_Estab_Sem_Cadastro(ctx);
    // An empty list gives an info message and success, even when entries were given.
    if (lista.isEmpty()) {
        env.dialogs.info(msg::semFichaSemCadastro());
        return Done;
    }
    for (const EntradaSemCadastro &e : lista)
        env.out << e.competencia << ':' << e.estab << "  " << e.texto() << Qt::endl;
    // Listing only: this ends with success before any confirmation or deletion.
    if (!todos && escolhidas.isEmpty()) return Done;
    QList<EntradaSemCadastro> marcadas;
    for (const QString &s : escolhidas) {
        // Split at the first colon and trimmed: "202401 : 1234" gives competencia "202401" and
        // estab "1234". With no colon the whole text becomes the competencia and estab is empty.
        const EntradaSemCadastro e{s.section(QLatin1Char(':'), 0, 0).trimmed(),
                                   s.section(QLatin1Char(':'), 1).trimmed()};
        // One unknown entry aborts the whole command with Usage before anything is deleted.
        if (!lista.contains(e)) {
            env.dialogs.error(QStringLiteral("Entrada não listada (use AAAAMM:RZOL): ") + s);
            return Usage;
        }
        marcadas << e;
    }
    if (todos) marcadas = lista;
    // A declined confirmation ends as Failed and nothing is deleted.
    if (!env.dialogs.askYesNo(
            QStringLiteral("Excluir a programação de %1 estabelecimento(s) sem cadastro?").arg(marcadas.size()),
            QStringLiteral("AVISO")))
        return Failed;
    try {
        // A false return ends with Failed and no message here; only a DbError gets the
        // deletion-problem message.
        if (!Exclui_Programacao_Estab(ctx, marcadas)) return Failed;
    } catch (const DbError &) {
        env.dialogs.error(msg::problemasExcluir());
        return Failed;
    }
    env.dialogs.info(msg::programacaoExcluida());
    return Done;
}

int runFixFinancing(Env &env)
{
    // Exactly four digits followed by a month from 01 to 12: "202412" passes, while "202413" and
    // "20241" give Usage.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (env.args.size() != 1 || !shape.match(env.args.first()).hasMatch()) {
        env.err << "Erro: uso: pqxzel-cli fix-financing AAAAMM" << Qt::endl;
        return Usage;
    }
    const QString cmp = env.args.takeFirst();
    if (!env.open(QStringLiteral("UTLCOR"))) return Failed;
    AppContext ctx = env.ctx();
    // Lives on this function's stack for the whole correction, because the lambda below captures
    // it and ctx by reference.
    RulesCache rules(ctx);
    TextProgress progress;
    // Capturing by reference is valid here because fimCorrecao calls the lambda before it returns.
    return fimCorrecao(env, [&](ResultadoCorrecao &r) { Corrige_Tipo_Financiamento(ctx, rules, cmp, progress, r); });
}

// Takes no competência argument, unlike fix-financing: it corrects the current one, read after
// env.open.
int runFixLevel(Env &env)
{
    if (!noExtraArgs(env)) return Usage;
    if (!env.open(QStringLiteral("UTLNVL"))) return Failed;
    AppContext ctx = env.ctx();
    TextProgress progress;
    // Comes after env.open because competenciaAtual may read through env.dm and commit its
    // transaction.
    const QString cmp = competenciaAtual(env);
    return fimCorrecao(env, [&](ResultadoCorrecao &r) { Corrige_Nivel_Sem_Valor(ctx, cmp, progress, r); });
}

int runFixMissing(Env &env)
{
    if (!noExtraArgs(env)) return Usage;
    if (!env.open(QStringLiteral("UTLEPR"))) return Failed;
    AppContext ctx = env.ctx();
    // Called for its side effect: it fills env.session.Competencia_Atual, which the question below
    // quotes.
    competenciaAtual(env);
    // The window's confirmation field: only a confirmed run goes on.
    const bool sim = env.dialogs.askYesNo(QStringLiteral("Excluir da programação de ") + env.session.Competencia_Atual +
                                              QStringLiteral(" os procedimentos inexistentes na tabela?"),
                                          QStringLiteral("AVISO"));
    // A "no" is answered with the needed-confirmation message and ends as Failed.
    if (!sim) {
        env.dialogs.info(msg::confirmacaoNecessaria());
        return Failed;
    }
    TextProgress progress;
    ResultadoCorrecao r;
    // Only a cancellation is caught here; a DbError leaves the command, unlike in fimCorrecao.
    try {
        r = Exclui_Procedimentos_Inexistentes(ctx, progress);
    } catch (const Cancelado &) {
        env.dialogs.warning(msg::exclusaoCancelada());
        return Failed;
    }
    // Ends as Done whatever r.ok holds. Here alterados is the number of deleted items.
    env.out << "Itens verificados: " << r.lidos << Qt::endl << "Itens excluídos: " << r.alterados << Qt::endl;
    return Done;
}

int runCompare(Env &env)
{
    // Position k here matches position k in campos below, so both lists must keep the same order
    // and the same eight entries.
    static const QStringList nomes = {QStringLiteral("c1-sem-c2"),    QStringLiteral("c2-sem-c1"),
                                      QStringLiteral("valor"),        QStringLiteral("mac-menor"),
                                      QStringLiteral("descricao"),    QStringLiteral("rubrica"),
                                      QStringLiteral("complexidade"), QStringLiteral("tipo")};
    OpcoesComparacao op;
    bool *campos[] = {&op.c1SemC2,   &op.c2SemC1, &op.valor,        &op.macMenor,
                      &op.descricao, &op.rubrica, &op.complexidade, &op.tipo};
    // Each --sem turns one comparison off, matched case-insensitively, so "--sem VALOR" clears
    // op.valor. Repeating a name changes nothing, and every other field keeps the value
    // OpcoesComparacao starts with.
    for (const QString &o : env.values(QStringLiteral("sem"))) {
        const qsizetype k = nomes.indexOf(o.toLower());
        // An unknown name lists all valid names and ends with Usage before the database is opened.
        if (k < 0) {
            env.dialogs.error(QStringLiteral("Opção desconhecida: ") + o + QStringLiteral(" (") +
                              nomes.join(QStringLiteral(", ")) + QLatin1Char(')'));
            return Usage;
        }
        *campos[k] = false;
    }
    // Checked after --sem is handled. C1 and C2 go on as given, with no shape check here.
    if (env.args.size() != 2) {
        env.err << "Erro: uso: pqxzel-cli compare-tables C1 C2 [--sem OPCAO ...]" << Qt::endl;
        return Usage;
    }
    const QString c1 = env.args.at(0), c2 = env.args.at(1);
    if (!env.open(kMenuComparacao)) return Failed;
    AppContext ctx = env.ctx();
    TextProgress progress;
    const ResultadoComparacao r = Compara_Tabelas(ctx, c1, c2, op, progress);
    // A failure carries its own text in r.erro. On success the output path is shown, then printed
    // alone on stdout, then followed by the summary lines.
    if (!r.ok) {
        env.dialogs.error(r.erro);
        return Failed;
    }
    env.dialogs.info(QStringLiteral("Fim da comparação. Verifique arquivo ") + r.arquivo);
    env.out << r.arquivo << Qt::endl;
    for (const QString &l : r.resumo)
        env.out << l << Qt::endl;
    return Done;
}

} // namespace

// The four corrections are registered with withSafetyCopy; compare-tables is registered without
// it.
void addCorrectionCommands(Commands &c)
{
    c.add(QStringLiteral("fix-unregistered"), QStringLiteral("[--todos | AAAAMM:RZOL ...] [--yes]"),
          QStringLiteral("lista a programação de estabelecimentos sem cadastro; exclui a das entradas dadas"),
          runFixUnregistered)
        .flag(QStringLiteral("todos"), QStringLiteral("exclui a de todas as entradas listadas"))
        .withSafetyCopy();
    c.add(QStringLiteral("fix-financing"), QStringLiteral("AAAAMM"),
          QStringLiteral("passa os itens para o tipo de financiamento do seu procedimento"), runFixFinancing)
        .withSafetyCopy();
    c.add(QStringLiteral("fix-missing-procedures"), QStringLiteral("--yes"),
          QStringLiteral("exclui da programação os itens cujo procedimento saiu da tabela"), runFixMissing)
        .withSafetyCopy();
    c.add(QStringLiteral("fix-level"), QString(), QStringLiteral("passa para o nível 5 os procedimentos sem valor"),
          runFixLevel)
        .withSafetyCopy();
    c.add(QStringLiteral("compare-tables"),
          QStringLiteral("C1 C2 [--sem c1-sem-c2|c2-sem-c1|valor|mac-menor|descricao|rubrica|complexidade|tipo ...]"),
          QStringLiteral("compara as tabelas de procedimentos de duas competências (COMPARA_PA.TXT)"), runCompare)
        .option(QStringLiteral("sem"), QStringLiteral("OPCAO"),
                QStringLiteral("deixa de fora uma comparação (repetível)"));
}

} // namespace pqx::cli
