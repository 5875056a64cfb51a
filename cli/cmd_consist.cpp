// consist: the consistency check of the current competence without its window.
#include "base/Falha.h"
#include "base/OutputFile.h"
#include "cli/Cli.h"
#include "maintenance/core/Consistencia.h"
#include "session/core/StatusValues.h"
#include "ui/core/Progress.h"

namespace pqx::cli
{

// Runs Executa_Consistencia, which fills r. On a cancel or a Falha, the warnings gathered before
// the stop are still printed and nullopt is returned. Only a finished run reaches
// Conclui_Consistencia, which records it in the session.
std::optional<ResultadoConsistencia> consistencia(Env &env, AppContext &ctx)
{
    TextProgress progress;
    ResultadoConsistencia r;
    try {
        Executa_Consistencia(ctx, progress, r);
    } catch (const Cancelado &) {
        // The warnings collected before the cancel are shown first, so they come before the cancel
        // message.
        mostra(env.dialogs, r.avisos);
        env.dialogs.warning(MSG_CONSISTENCIA_CANCELADA);
        return std::nullopt;
    } catch (const Falha &e) {
        mostra(env.dialogs, r.avisos);
        falhou(env, e);
        return std::nullopt;
    }
    mostra(env.dialogs, r.avisos);
    Conclui_Consistencia(env.session, r);
    env.dialogs.info(MSG_CONSISTENCIA_CONCLUIDA);
    // The findings warning comes after the completion message, so both lines print when findings
    // exist.
    if (r.temAchados()) env.dialogs.warning(MSG_CONSISTENCIA_COM_ACHADOS);
    return r;
}

namespace
{

int runConsist(Env &env)
{
    // The option is read before the argument check, so a bad call still parses --rej.
    const QString rej = env.option(QStringLiteral("--rej"));
    if (!env.args.isEmpty()) {
        env.err << "Erro: uso: pqxzel-cli consist [--rej ARQUIVO]" << Qt::endl;
        return Failed;
    }
    if (!env.open(QStringLiteral("UTLCONS"))) return Failed;
    AppContext ctx = env.ctx();
    // When Verifica_Detalhes_CMP refuses the competence, its notice, if it has one, is shown and
    // the check does not run.
    if (const DetalhesCmp d = Verifica_Detalhes_CMP(ctx); !d) {
        if (d.aviso) env.dialogs.message(d.aviso->tipo, d.aviso->texto);
        return Failed;
    }
    const std::optional<ResultadoConsistencia> feita = consistencia(env, ctx);
    if (!feita) return Failed;
    const ResultadoConsistencia &r = *feita;
    // One line per finding, FINANC;ESTAB;PROC;mensagem: value findings first, then programming
    // findings.
    auto linha = [&env](const Achado &a) {
        env.out << a.financ << ';' << a.unidade << ';' << a.procedimento << ';' << a.mensagem << Qt::endl;
    };
    for (const Achado &a : r.valores)
        linha(a);
    for (const Achado &a : r.programacao)
        linha(a);
    if (!rej.isEmpty()) {
        try {
            // An empty result from Grava_Rejeicoes ends the command with exit 1.
            if (Grava_Rejeicoes(env.session, r, rej).isEmpty()) return Failed;
        } catch (const OutputError &e) {
            return falhou(env, e);
        }
        env.dialogs.info(MSG_REJEICOES_GRAVADAS);
    }
    // Findings give exit 2 even when the rejections file was written. For example, one finding and
    // --rej both give 2.
    return r.temAchados() ? Findings : Done;
}

} // namespace

void addConsistCommands(Commands &c)
{
    c.add(QStringLiteral("consist"), QStringLiteral("[--rej ARQUIVO]"),
          QStringLiteral("consistência da competência atual: uma linha FINANC;ESTAB;PROC;mensagem por achado; "
                         "sai com 2 quando há achados"),
          runConsist)
        .option(QStringLiteral("rej"), QStringLiteral("ARQUIVO"),
                QStringLiteral("grava também o arquivo de rejeições"));
}

} // namespace pqx::cli
