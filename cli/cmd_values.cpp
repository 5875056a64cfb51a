// values-export: the values file of the working competence, written and sealed as the export
// window writes it.
#include "cli/Cli.h"
#include "exchange/core/ValuesFile.h"
#include "ui/core/Progress.h"

namespace pqx::cli
{
namespace
{

int runValuesExport(Env &env)
{
    if (env.args.size() != 1 || env.args.first().trimmed().isEmpty()) {
        env.err << "uso: pqxzel-cli values-export ARQUIVO" << Qt::endl;
        return 2;
    }
    if (!env.open(QStringLiteral("UTLVTP"))) return 1;
    AppContext ctx = env.ctx();
    TextProgress progress;
    return Exporta_Arquivo_Valores(ctx, env.args.first(), progress) ? 0 : 1;
}

PQXZEL_CLI_COMMAND("values-export", "ARQUIVO", runValuesExport);

} // namespace
} // namespace pqx::cli
