// limits, limits-set and copy-federal: the financial limits window and the copy of federal values
// to past competences without windows.
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Progress.h"
#include "values/core/CopyFederal.h"
#include "values/core/Limits.h"
#include "session/core/Municipio.h"

namespace pqx::cli
{
namespace
{

void printLimits(Env &env)
{
    // One line per stored limit, with the columns joined by " | " and the value trimmed.
    for (const LinhaLimite &l : Carrega_Limites(env.dm->tx()))
        env.out << l.at(LimCompetencia) << " | " << l.at(LimMunicipio) << " | " << l.at(LimFonte) << " | "
                << l.at(LimFinanciamento) << " | " << l.at(LimValor).trimmed() << Qt::endl;
}

int runLimits(Env &env)
{
    // Any positional argument is refused with Usage before the database is opened.
    if (!env.args.isEmpty()) {
        env.dialogs.error(QStringLiteral("Argumento desconhecido: ") + env.args.first());
        return Usage;
    }
    if (!env.open(QStringLiteral("CONFIN"))) return Failed;
    printLimits(env);
    return Done;
}

int runLimitsSet(Env &env)
{
    EntradaLimite e;
    e.competencia = env.option(QStringLiteral("--cmp"));
    e.municipio = env.option(QStringLiteral("--mun")).trimmed();
    const QString financ = env.option(QStringLiteral("--financ")).trimmed().toUpper();
    // The only positional is the value; the competence, municipality and financing come from
    // options read above.
    if (env.args.size() != 1) {
        env.err << "Erro: uso: pqxzel-cli limits-set --cmp MM/AAAA --mun CODIGO --financ PAB|MAC|RUBRICA|OUTR VALOR"
                << Qt::endl;
        return Usage;
    }
    e.valor = env.args.first();
    if (!env.open(QStringLiteral("CONFIN"))) return Failed;
    AppContext ctx = env.ctx();
    Transaction &tr = env.dm->tx();
    {
        ReadScope leitura(tr); // the limits are written by Grava_Limites, in a unit of its own
        // As the window's municipality field: an unknown code is refused before the line is added.
        if (!e.municipio.isEmpty()) {
            e.nome = Nome_Municipio(tr, e.municipio);
            // The sentinel returned by naoEncontrado marks an unknown code; an empty --mun skips
            // the lookup and leaves the name unset.
            if (e.nome == naoEncontrado()) {
                env.dialogs.warning(QStringLiteral("Por Favor, Digite um Municipio válido"));
                return Failed;
            }
        }
        // PAB gives type 0 and MAC gives 1; any other non-empty value is kTipoFaec, and an empty
        // value leaves the type EntradaLimite starts with.
        if (financ == QLatin1String("PAB"))
            e.tipo = 0;
        else if (financ == QLatin1String("MAC"))
            e.tipo = 1;
        else if (!financ.isEmpty()) {
            e.tipo = kTipoFaec;
            // The item kept is the last one whose trimmed first four characters equal the first
            // four of the option; with no match, faec keeps its default.
            for (const QString &item : Lista_FAEC(tr))
                if (item.trimmed().left(4) == financ.left(4)) e.faec = item;
        }
        // The whole stored list is loaded, Inclui_Linha_Limite adds or changes a line in memory,
        // and Grava_Limites writes the list back.
        QList<LinhaLimite> linhas = Carrega_Limites(tr);
        const ResultadoLimite r = Inclui_Linha_Limite(linhas, e);
        if (!r.ok) {
            env.dialogs.warning(r.mensagem);
            return Failed;
        }
        try {
            // A Falha while saving is shown as an error and nothing is printed.
            Grava_Limites(ctx, linhas);
        } catch (const Falha &err) {
            env.dialogs.error(msg::limitesNaoGravados(err.message()));
            return Failed;
        }
        env.dialogs.info(msg::limitesGravados());
        // The limits are read back from the database after the save, so the listing shows what was
        // stored.
        printLimits(env);
    }
    return Done;
}

int runCopyFederal(Env &env)
{
    if (env.args.isEmpty()) {
        env.err << "Erro: uso: pqxzel-cli copy-federal 201207 [201208 ...]" << Qt::endl;
        return Usage;
    }
    // Every destination is checked before the database is opened; the first invalid one stops the
    // command.
    for (const QString &a : env.args)
        if (!Competencias_Copia_Federal().contains(a)) {
            env.dialogs.error(QStringLiteral("Competência de destino inválida: ") + a +
                              QStringLiteral(" (use 201207 a 201211)"));
            return Usage;
        }
    if (!env.open(QStringLiteral("UTLCOPIA"))) return Failed;
    AppContext ctx = env.ctx();
    TextProgress progress;
    QStringList log;
    // The log is printed in all three outcomes, so the lines written before a cancellation or
    // failure are shown too.
    const auto imprimeLog = [&] {
        for (const QString &l : log)
            env.out << l << Qt::endl;
    };
    try {
        Copia_Valores_Federais(ctx, env.args, progress, log);
    } catch (const Cancelado &) {
        imprimeLog();
        env.dialogs.warning(msg::copiaFederalCancelada());
        return statusCancelado();
    } catch (const Falha &e) {
        imprimeLog();
        return falhou(env, e);
    }
    imprimeLog();
    env.dialogs.info(msg::copiaFederalSucesso(), QStringLiteral("SUCESSO"));
    return Done;
}

} // namespace

void addLimitCommands(Commands &c)
{
    c.add(QStringLiteral("limits"), QString(), QStringLiteral("lista os limites financeiros gravados"), runLimits);
    c.add(QStringLiteral("limits-set"),
          QStringLiteral("--cmp MM/AAAA --mun CODIGO --financ PAB|MAC|RUBRICA|OUTR VALOR"),
          QStringLiteral("inclui ou altera um limite financeiro e grava"), runLimitsSet)
        .option(QStringLiteral("cmp"), QStringLiteral("MM/AAAA"), QStringLiteral("competência"))
        .option(QStringLiteral("mun"), QStringLiteral("CODIGO"), QStringLiteral("município"))
        .option(QStringLiteral("financ"), QStringLiteral("PAB|MAC|RUBRICA|OUTR"), QStringLiteral("financiamento"));
    c.add(QStringLiteral("copy-federal"), QStringLiteral("201207 [201208 ...]"),
          QStringLiteral("copia os valores federais de 201212 para competências passadas"), runCopyFederal);
}

} // namespace pqx::cli
