// listing: the programming editor's loading without a window, written as its text listing.
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "programming/core/EditorPQX.h"
#include "ui/core/Progress.h"

namespace pqx::cli
{
namespace
{

int runListing(Env &env)
{
    const QString estab = env.option(QStringLiteral("--estab")).trimmed();
    const bool possiveis = env.flag(QStringLiteral("--possiveis"));
    if (estab.isEmpty() || env.args.size() != 1) {
        env.err << "Erro: uso: listing --estab CODIGO [--possiveis] ARQUIVO" << Qt::endl;
        return 2;
    }
    const QString path = env.args.first();
    if (!env.open(QStringLiteral("ORCCAD"))) return 1;
    if (env.session.Competencia_Atual.size() != 6) {
        env.err << "Erro: competência atual não encontrada no banco (S_CTR)" << Qt::endl;
        return 1;
    }
    AppContext ctx = env.ctx();
    TextProgress progress;
    int rc = 0;
    try {
        EditorPQX ed(ctx);
        ed.progresso = &progress;
        ed.Modo_Possiveis = possiveis;
        ed.codigo = estab;
        ed.confirmaCodigo();
        if (ed.codigo.isEmpty() || !ed.gravarHabilitado) {
            rc = 1; // the messages (not registered, locked) were already printed
        } else if (!Gera_Arquivo_Possiveis(ed, path)) {
            env.err << "Erro: não foi possível gravar o arquivo " << path << Qt::endl;
            rc = 1;
        } else {
            env.out << "Arquivo texto gerado com sucesso: " << path << Qt::endl;
        }
    } catch (const DbError &e) {
        env.err << "Erro: " << e.message() << Qt::endl;
        rc = 1;
    }
    // The loading locked the establishment's rows; nothing was changed.
    env.dm->tx().rollbackSilently();
    return rc;
}

PQXZEL_CLI_COMMAND("listing", "--estab CODIGO [--possiveis] ARQUIVO", runListing);

} // namespace
} // namespace pqx::cli
