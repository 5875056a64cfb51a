// import-kit, import-registry, consist-values: the import windows' operations without windows.
#include "cli/Cli.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "db/core/DbError.h"
#include "values/core/ConsisteValores.h"
#include "imports/core/KitImport.h"
#include "imports/core/RegistryImport.h"
#include "programming/core/ArmazemProgramacao.h"

#include <QDir>

namespace pqx::cli
{
namespace
{

// The folder argument, made absolute; empty (message printed, *rc set) when missing or absent.
QString folderArg(Env &env, int *rc)
{
    // Anything but exactly one non-empty argument sets *rc from env.usage(); both failure paths
    // set *rc, so the callers can return it as soon as they see the empty sentinel.
    if (env.args.size() != 1 || env.args.first().isEmpty()) {
        *rc = env.usage();
        return {};
    }
    // A relative argument is resolved against the current directory before the existence check, so
    // the error message shows the full path that was tried.
    const QString dir = QDir(env.args.first()).absolutePath();
    if (!QDir(dir).exists()) {
        env.err << "Erro: pasta não encontrada: " << dir << Qt::endl;
        *rc = Failed;
        return {};
    }
    return dir;
}

} // namespace

// Lies outside the anonymous namespace, so it can be reached with a context prepared elsewhere;
// runImportKit sets the session's Competencia_Atual before calling it.
int importaKit(Env &env, AppContext &ctx, const QString &folder)
{
    // Per-file progress is discarded; only the overall progress is printed as text.
    NullProgress arquivo;
    TextProgress total;
    ResultadoKit r;
    try {
        // Every exception path reports and returns before any result message, so a failed or
        // cancelled import shows none of the load summary.
        r = Importa_Tabelas_KWT(ctx, folder, {arquivo, total});
    } catch (const CompetenciaForaDoKit &e) {
        // The out-of-kit case has no prefix and ends with the suffix saying nothing was imported.
        return falhou(env, e, {}, QStringLiteral(": nada foi importado."));
    } catch (const Cancelado &) {
        env.dialogs.warning(QStringLiteral("Importação cancelada: nada foi importado."));
        return statusCancelado();
    } catch (const Falha &e) {
        return falhou(env, e, QStringLiteral("Importação cancelada: "));
    }
    // Messages come in a fixed order: load summary, each consistency failure, missing working
    // competence, then the consistency notice.
    env.dialogs.info(r.carga);
    for (const QString &f : r.falhasConsistencia)
        env.dialogs.error(f);
    if (r.semProced)
        env.dialogs.warning(QStringLiteral("Competencia de trabalho (") + Competencia_Trabalho(ctx) +
                            QStringLiteral(") não localizada no Kit do KWT"));
    if (!r.avisoConsistencia.isEmpty()) env.dialogs.info(r.avisoConsistencia);
    // This is Failed only when the consistency ran to its end without its report being saved; a
    // cancelled consistency goes on to fimComRecalculo.
    if (!r.relatorioGravado && !r.consistenciaCancelada) {
        // The tables are in; what the consistency changed could not be logged.
        env.dialogs.warning(QStringLiteral("Importação Concluida, mas o relatório da consistência de valores não "
                                           "foi gravado."));
        return Failed;
    }
    // The status returned here comes from fimComRecalculo, which gets the recalculation and
    // whether the consistency was cancelled.
    return fimComRecalculo(env, QStringLiteral("Importação Concluida!"), QStringLiteral("Tabelas nacionais gravadas"),
                           r.recalculo, r.consistenciaCancelada);
}

namespace
{

int runImportKit(Env &env)
{
    int rc = Done;
    const QString folder = folderArg(env, &rc);
    if (folder.isEmpty()) return rc;
    // The database is opened only after the folder has been checked, so a bad argument never opens
    // it.
    if (!env.open(QStringLiteral("UTLKWT"))) return Failed;
    AppContext ctx = env.ctx();
    // The working competence becomes the session's current one before the import, as
    // consist-values also does.
    ctx.session.Competencia_Atual = Competencia_Trabalho(ctx);
    return importaKit(env, ctx, folder);
}

int runImportRegistry(Env &env)
{
    int rc = Done;
    const QString folder = folderArg(env, &rc);
    if (folder.isEmpty()) return rc;
    if (!env.open(QStringLiteral("UTLCNS"))) return Failed;
    AppContext ctx = env.ctx();
    NullProgress arquivo;
    TextProgress total;
    QString carga;
    try {
        // ImportError and DbError get the same message prefix.
        carga = Importa_Registro_RZOL(ctx, folder, {arquivo, total});
    } catch (const ImportError &e) {
        return falhou(env, e, QStringLiteral("Importação cancelada: "));
    } catch (const DbError &e) {
        return falhou(env, e, QStringLiteral("Importação cancelada: "));
    } catch (const Cancelado &) {
        env.dialogs.warning(QStringLiteral("Importação cancelada: nada foi importado."));
        return statusCancelado();
    }
    env.dialogs.info(carga);
    env.dialogs.info(QStringLiteral("Importação Concluida!"));
    return Done;
}

int runConsistValues(Env &env)
{
    // Takes no arguments.
    if (!env.args.isEmpty()) return env.usage();
    if (!env.open(QStringLiteral("CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1"))) return Failed;
    AppContext ctx = env.ctx();
    const QString cmp = Competencia_Trabalho(ctx);
    // An empty working competence is refused before anything is checked or recalculated.
    if (cmp.isEmpty()) {
        env.dialogs.error(QStringLiteral("Informe a Competência Atual!"));
        return Failed;
    }
    ctx.session.Competencia_Atual = cmp;
    ConsistenciaValores r = Consiste_Valores_Tabela(ctx, cmp, Tabela_Consistencia(cmp));
    // When the consistency fails, only its failure is shown; nothing is recalculated and no lines
    // are printed.
    if (!r.ok) {
        env.dialogs.error(r.falha);
        return Failed;
    }
    env.dialogs.info(MSG_CONSISTENCIA_VALORES_CONCLUIDA);
    // An unsaved report is shown as an error but does not stop the command: recalculation and the
    // printed lines still follow, and only the exit code changes to 1.
    if (!r.relatorioGravado) env.dialogs.error(r.falhaRelatorio);
    Recalcula_Apos_Consistencia(ctx, r);
    mostra(env.dialogs, r.recalculo.avisos());
    if (const QString aviso = Aviso_Relatorio_Consistencia(r); !aviso.isEmpty()) env.dialogs.info(aviso);
    for (const QString &l : r.linhas)
        env.out << l << Qt::endl;
    return r.relatorioGravado ? 0 : 1;
}

} // namespace

void addImportCommands(Commands &c)
{
    // The two imports take a safety copy first; consist-values does not.
    c.add(QStringLiteral("import-kit"), QStringLiteral("PASTA"),
          QStringLiteral("importa as tabelas nacionais do kit mensal (Ctrl-C cancela e desfaz)"), runImportKit)
        .withSafetyCopy();
    c.add(QStringLiteral("import-registry"), QStringLiteral("PASTA"),
          QStringLiteral("importa os arquivos texto do cadastro de estabelecimentos e os prestadores contratados"),
          runImportRegistry)
        .withSafetyCopy();
    c.add(QStringLiteral("consist-values"), QString(),
          QStringLiteral("consiste os valores locais com a tabela nacional da competência atual"), runConsistValues);
}

} // namespace pqx::cli
