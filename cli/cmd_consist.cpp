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
    return r.temAchados() ? 2 : 0;
}

} // namespace

PQXZEL_CLI_COMMAND("consist", "[--rej ARQUIVO]", runConsist);

} // namespace pqx::cli
