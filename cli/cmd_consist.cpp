// consist: the consistency check of the current competence without its window.
#include "session/core/StatusValues.h"
#include "cli/Cli.h"
#include "maintenance/core/Consistencia.h"
#include "ui/core/Progress.h"

namespace pqx::cli
{
namespace
{

int runConsist(Env &env)
{
    const QString rej = env.option(QStringLiteral("--rej"));
    if (!env.args.isEmpty()) {
        env.err << "Erro: uso: pqxzel-cli consist [--rej ARQUIVO]" << Qt::endl;
        return 1;
    }
    if (!env.open(QStringLiteral("UTLCONS"))) return 1;
    AppContext ctx = env.ctx();
    if (!Verifica_Detalhes_CMP(ctx)) return 1;
    TextProgress progress;
    const ResultadoConsistencia r = Executa_Consistencia(ctx, progress);
    if (!r.concluida) return 1;
    Conclui_Consistencia(ctx, r);
    auto linha = [&env](const Achado &a) {
        env.out << a.financ << ';' << a.unidade << ';' << a.procedimento << ';' << a.mensagem << Qt::endl;
    };
    for (const Achado &a : r.valores)
        linha(a);
    for (const Achado &a : r.programacao)
        linha(a);
    if (!rej.isEmpty() && Grava_Rejeicoes(ctx, r, rej).isEmpty()) return 1;
    return r.temAchados() ? Findings : Done;
}

} // namespace

void addConsistCommands(Commands &c)
{
    c.add(QStringLiteral("consist"), QStringLiteral("[--rej ARQUIVO]"),
          QStringLiteral("consistência da competência atual: uma linha FINANC;ESTAB;PROC;mensagem por achado; "
                         "sai com 2 quando há achados"),
          runConsist)
        .option(QStringLiteral("rej"), QStringLiteral("ARQUIVO"), QStringLiteral("grava também o arquivo de rejeições"));
}

} // namespace pqx::cli
