// history and history-clear: the "Histórico" window's list, CSV and clearing without windows.
#include "cli/Cli.h"
#include "base/Falha.h"
#include "programming/core/ConsultaHistorico.h"

namespace pqx::cli
{
namespace
{

// The filter of the options; nullopt (message printed) when a date or an operation is not one.
std::optional<FiltroHistorico> filtroDasOpcoes(Env &env)
{
    FiltroHistorico f;
    // --cmp defaults to the session's current competência. "todas", in any letter case, clears the
    // field.
    f.cmp = env.option(QStringLiteral("--cmp"), env.session.Competencia_Atual).trimmed();
    if (f.cmp.compare(QLatin1String("todas"), Qt::CaseInsensitive) == 0) f.cmp.clear();
    f.estab = env.option(QStringLiteral("--estab")).trimmed();
    f.proc = env.option(QStringLiteral("--proc")).trimmed();
    f.usuario = env.option(QStringLiteral("--usuario")).trimmed();
    const QString op = env.option(QStringLiteral("--operacao")).trimmed();
    // Only a whole number that Operacao_Do_Codigo maps is accepted; "abc" fails toInt and becomes
    // nullopt. The error then lists every known operation as "number (name)".
    if (!op.isEmpty()) {
        bool ok = false;
        const int codigo = op.toInt(&ok);
        f.operacao = ok ? Operacao_Do_Codigo(codigo) : std::nullopt;
        if (!f.operacao) {
            QStringList nomes;
            for (OperacaoHistorico o : Operacoes_Historico())
                nomes << QStringLiteral("%1 (%2)").arg(int(o)).arg(Nome_Operacao(o));
            env.dialogs.error(QStringLiteral("Operação desconhecida: %1. Use um destes números: %2.")
                                  .arg(op, nomes.join(QStringLiteral(", "))));
            return std::nullopt;
        }
    }
    // --desde and --ate share one check through pointers into f. An absent option leaves its date
    // untouched, while text Data_Historico cannot turn into a valid date stops the parse.
    for (const auto &[nome, data] :
         {std::pair{QStringLiteral("--desde"), &f.desde}, {QStringLiteral("--ate"), &f.ate}}) {
        const QString t = env.option(nome);
        if (t.isEmpty()) continue;
        *data = Data_Historico(t);
        if (!data->isValid()) {
            env.dialogs.error(QStringLiteral("Data inválida em %1: %2 (use AAAA-MM-DD).").arg(nome, t));
            return std::nullopt;
        }
    }
    return f;
}

int runHistory(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    // The database is opened before the options are parsed; a filter error afterwards ends as
    // Usage, not Failed.
    if (!env.open()) return Failed;
    const std::optional<FiltroHistorico> f = filtroDasOpcoes(env);
    if (!f) return Usage;
    try {
        const QString csv = env.option(QStringLiteral("--csv"));
        // --csv switches from listing to writing the file, and n is the line count the export
        // reports.
        if (!csv.isEmpty()) {
            const qint64 n = Exporta_Historico_Csv(env.dm->tx(), *f, csv);
            env.out << QStringLiteral("Histórico gravado em %1: %2 linha(s).").arg(csv).arg(n) << Qt::endl;
            return Done;
        }
        const QStringList linhas = Historico_Texto(env.dm->tx(), *f);
        for (const QString &l : linhas)
            env.out << l << Qt::endl;
        // An empty result still prints one line, so the output is never blank.
        if (linhas.isEmpty()) env.out << QStringLiteral("Nenhuma entrada no histórico.") << Qt::endl;
    } catch (const Falha &e) { // a database error too
        env.dialogs.error(e.frase());
        return Failed;
    }
    return Done;
}

int runHistoryClear(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    const QString t = env.option(QStringLiteral("--antes"));
    // Validated before the database is opened, so a missing or bad --antes ends as Usage without
    // touching it.
    const QDate antes = Data_Historico(t);
    if (!antes.isValid()) {
        env.dialogs.error(
            QStringLiteral("Informe --antes AAAA-MM-DD: são removidas as entradas anteriores a essa data."));
        return Usage;
    }
    if (!env.open()) return Failed;
    AppContext ctx = env.ctx();
    try {
        const ResultadoLimpeza r = Limpa_Historico(ctx, antes);
        env.out << QStringLiteral("Histórico limpo: %1 entrada(s) e %2 item(ns) anteriores a %3 removidos.")
                       .arg(r.entradas)
                       .arg(r.itens)
                       .arg(antes.toString(QStringLiteral("dd/MM/yyyy")))
                << Qt::endl;
    } catch (const Recusa &e) {
        // Must stay ahead of the Falha handler: a base-class handler placed first would also catch
        // a derived exception.
        env.dialogs.warning(e.frase());
        return Failed;
    } catch (const Falha &e) { // a database error too
        env.dialogs.error(e.frase());
        return Failed;
    }
    return Done;
}

} // namespace

// Every filter option of history is optional. history-clear's only option, --antes, is checked by
// runHistoryClear itself.
void addHistoryCommands(Commands &c)
{
    c.add(QStringLiteral("history"), QString(),
          QStringLiteral("lista o histórico de alterações da programação e dos valores, o mais recente primeiro"),
          runHistory)
        .option(QStringLiteral("cmp"), QStringLiteral("AAAAMM|todas"),
                QStringLiteral("competência (a atual quando omitida)"))
        .option(QStringLiteral("estab"), QStringLiteral("CODIGO"), QStringLiteral("estabelecimento"))
        .option(QStringLiteral("proc"), QStringLiteral("CODIGO"), QStringLiteral("procedimento"))
        .option(QStringLiteral("usuario"), QStringLiteral("NOME"), QStringLiteral("usuário do programa"))
        .option(QStringLiteral("operacao"), QStringLiteral("N"), QStringLiteral("número da operação"))
        .option(QStringLiteral("desde"), QStringLiteral("AAAA-MM-DD"), QStringLiteral("a partir desta data"))
        .option(QStringLiteral("ate"), QStringLiteral("AAAA-MM-DD"), QStringLiteral("até esta data"))
        .option(QStringLiteral("csv"), QStringLiteral("ARQUIVO"), QStringLiteral("grava em CSV em vez de listar"));
    c.add(QStringLiteral("history-clear"), QStringLiteral("--antes AAAA-MM-DD"),
          QStringLiteral("remove as entradas do histórico anteriores à data (acesso ao cadastro de usuários)"),
          runHistoryClear)
        .option(QStringLiteral("antes"), QStringLiteral("AAAA-MM-DD"), QStringLiteral("data limite"));
}

} // namespace pqx::cli
