// import-kit, import-registry, consist-values: the import windows' operations without windows.
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "imports/core/ConsisteValores.h"
#include "imports/core/KitImport.h"
#include "imports/core/RegistryImport.h"
#include "programming/core/ArmazemProgramacao.h"

#include <QDir>

namespace pqx::cli
{
namespace
{

QString folderArg(Env &env, const char *command)
{
    if (env.args.size() != 1 || env.args.first().isEmpty()) {
        env.err << "Erro: uso: pqxzel-cli " << command << " PASTA" << Qt::endl;
        return {};
    }
    const QString dir = QDir(env.args.first()).absolutePath();
    if (!QDir(dir).exists()) {
        env.err << "Erro: pasta não encontrada: " << dir << Qt::endl;
        return {};
    }
    return dir;
}

} // namespace

int importaKit(Env &env, AppContext &ctx, const QString &folder)
{
    NullProgress arquivo;
    TextProgress total;
    ResultadoKit r;
    try {
        r = Importa_Tabelas_KWT(ctx, folder, {arquivo, total});
    } catch (const CompetenciaForaDoKit &e) {
        env.dialogs.warning(e.message() + QStringLiteral(": nada foi importado."));
        return 1;
    } catch (const ImportError &e) {
        env.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return 1;
    } catch (const DbError &e) {
        env.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return 1;
    } catch (const Cancelado &) {
        env.dialogs.warning(QStringLiteral("Importação cancelada: nada foi importado."));
        return statusCancelado();
    }
    if (r.semProced)
        env.dialogs.warning(QStringLiteral("Competencia de trabalho (") + Competencia_Trabalho(ctx) +
                            QStringLiteral(") não localizada no Kit do KWT"));
    if (!r.relatorioGravado) {
        // The tables are in; what the consistency changed could not be logged.
        env.dialogs.warning(QStringLiteral("Importação Concluida, mas o relatório da consistência de valores não "
                                           "foi gravado."));
        return 1;
    }
    return fimComRecalculo(env, QStringLiteral("Importação Concluida!"), QStringLiteral("Tabelas nacionais gravadas"),
                           r.recalculo);
}

namespace
{

int runImportKit(Env &env)
{
    const QString folder = folderArg(env, "import-kit");
    if (folder.isEmpty()) return 2;
    if (!env.open(QStringLiteral("UTLKWT"))) return 1;
    AppContext ctx = env.ctx();
    ctx.session.Competencia_Atual = Competencia_Trabalho(ctx);
    return importaKit(env, ctx, folder);
}

int runImportRegistry(Env &env)
{
    const QString folder = folderArg(env, "import-registry");
    if (folder.isEmpty()) return 2;
    if (!env.open(QStringLiteral("UTLCNS"))) return 1;
    AppContext ctx = env.ctx();
    NullProgress arquivo;
    TextProgress total;
    try {
        Importa_Registro_RZOL(ctx, folder, {arquivo, total});
    } catch (const ImportError &e) {
        env.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return 1;
    } catch (const DbError &e) {
        env.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return 1;
    } catch (const Cancelado &) {
        env.dialogs.warning(QStringLiteral("Importação cancelada: nada foi importado."));
        return statusCancelado();
    }
    env.dialogs.info(QStringLiteral("Importação Concluida!"));
    return 0;
}

int runConsistValues(Env &env)
{
    if (!env.open(QStringLiteral("CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1"))) return 1;
    AppContext ctx = env.ctx();
    const QString cmp = Competencia_Trabalho(ctx);
    if (cmp.isEmpty()) {
        env.dialogs.error(QStringLiteral("Informe a Competência Atual!"));
        return 1;
    }
    ctx.session.Competencia_Atual = cmp;
    const ConsistenciaValores r = Consiste_Valores_Tabela(ctx, cmp, QStringLiteral("1"), Tabela_Consistencia(cmp));
    for (const QString &l : r.linhas)
        env.out << l << Qt::endl;
    return r.ok && r.relatorioGravado ? 0 : 1;
}

} // namespace

PQXZEL_CLI_COMMAND("import-kit", "PASTA", runImportKit);
PQXZEL_CLI_COMMAND("import-registry", "PASTA", runImportRegistry);
PQXZEL_CLI_COMMAND("consist-values", "", runConsistValues);

} // namespace pqx::cli
