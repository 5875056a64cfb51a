// export-pqx, import-pqx, import-followup: the programming exchange files without windows.
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "exchange/core/ExportaPqx.h"
#include "exchange/core/FiltroEstabelecimentos.h"
#include "exchange/core/ImportacaoAcompanhamento.h"
#include "exchange/core/ImportacaoPqx.h"
#include "ui/core/Progress.h"

namespace pqx::cli
{
namespace
{

// "--financ PAB,MAC,FAEC" (default: all three).
bool financOption(Env &env, QSet<QString> &financ)
{
    // Starts from all three, so an absent --financ means PAB, MAC and FAEC; a given value replaces
    // the set completely.
    const QString v = env.option(QStringLiteral("--financ"));
    financ = {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
    if (v.isEmpty()) return true;
    financ.clear();
    // Case-insensitive and trimmed, so " mac,faec " gives {MAC, FAEC} and repeated names collapse
    // in the set. A value like "," leaves the set empty and is still accepted.
    for (const QString &p : v.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = p.trimmed();
        if (n != QLatin1String("PAB") && n != QLatin1String("MAC") && n != QLatin1String("FAEC")) {
            // One invalid name rejects the whole option, and the caller answers with usage.
            env.err << "Erro: financiamento inválido em --financ: " << n << " (PAB, MAC, FAEC)" << Qt::endl;
            return false;
        }
        financ.insert(n);
    }
    return true;
}

bool fileArgument(Env &env, QString &file)
{
    // Takes out of env.args exactly one argument that does not start with "--". A second argument
    // adds the "too many" note to the message.
    if (env.args.size() != 1 || env.args.first().startsWith(QLatin1String("--"))) {
        env.err << "Erro: informe um arquivo" << (env.args.size() > 1 ? " (argumentos a mais)" : "") << Qt::endl;
        return false;
    }
    file = env.args.takeFirst();
    return true;
}

int runExport(Env &env)
{
    // Both the filter options and the file argument must be valid; either failing prints the
    // usage.
    const std::optional<Filtro> f = env.filtro();
    QString file;
    if (!f || !fileArgument(env, file)) return env.usage();
    if (!env.open(QStringLiteral("ORCEXP"))) return Failed;
    AppContext ctx = env.ctx();
    // A refused filter or a read failure propagates and ends the command as a failure.
    FiltroEstabelecimentos filtro(ctx);
    // The filter is opened before any marking. Then either every establishment is marked, or the
    // chosen item kind is set and the code searched.
    filtro.Abre(true);
    if (f->todos()) {
        filtro.Marca_Todos(true);
    } else {
        filtro.Escolhe_Item(f->item);
        filtro.Busca(f->codigo);
    }
    TextProgress progress;
    // Uses the competência and the marked establishments the filter holds after the marking above.
    const auto r = Exporta_PQX(ctx, filtro.competencia(), filtro.Marcados(), progress, file);
    // Why nothing was written ends a failure; the file and its count end a success.
    if (!r.gerado) {
        mostra(env.dialogs, r.avisos);
        return Failed;
    }
    env.out << r.arquivo << ": " << r.registros << " registros" << Qt::endl;
    return Done;
}

// Walks every line by index and skips those equal to a default-constructed RejeicaoArquivo.
void printRejeicoes(Env &env, const ListaRejeicoesArquivo &rej)
{
    for (qsizetype i = 0; i < rej.tamanho(); ++i)
        if (const RejeicaoArquivo r = rej.linha(i); !(r == RejeicaoArquivo{}))
            env.out << "Rejeição: " << r.financiamento << " " << r.competencia << " " << r.rzol << " " << r.procedimento
                    << " - " << r.mensagem << Qt::endl;
}

int runImport(Env &env)
{
    const std::optional<Filtro> f = env.filtro();
    QSet<QString> financ;
    const QString rejFile = env.option(QStringLiteral("--rejeicoes"));
    QString file;
    // Filter, --financ and file are all parsed before anything is opened; any failure prints the
    // usage.
    if (!f || !financOption(env, financ) || !fileArgument(env, file)) return env.usage();
    if (!entradaComum(env, file) || !env.open(QStringLiteral("ORCIMP"))) return Failed;
    AppContext ctx = env.ctx();
    ImportacaoPqx imp(ctx);
    TextProgress progress;
    // The whole file is read and its rejections printed, and written when --rejeicoes is given,
    // before the filter is set and anything is imported.
    imp.Le_Arquivo(file, progress);
    printRejeicoes(env, imp.rejeicoes());
    if (!rejFile.isEmpty()) {
        imp.Grava_Rejeicoes(rejFile); // a failed write ends the command
        env.dialogs.info(QStringLiteral("Arquivo texto gerado com sucesso"));
    }
    imp.Define_Filtro(f->item, f->codigo, financ);
    ResultadoImportacaoPqx r;
    try {
        // A lock conflict gives a warning and then an error. FalhaImportacao goes through falhou
        // with the prefix. A cancellation returns statusCancelado() with the message that the
        // programming stayed as it was.
        r = imp.Importa(progress);
    } catch (const LockConflictError &) {
        env.dialogs.warning(MSG_PQX_BLOQUEADA);
        env.dialogs.error(MSG_PQX_IMPOSSIVEL);
        return Failed;
    } catch (const FalhaImportacao &e) {
        return falhou(env, e, QStringLiteral("Problemas para importar arquivo: "));
    } catch (const Cancelado &) {
        env.dialogs.warning(QStringLiteral("Importação cancelada. A programação ficou como estava."));
        return statusCancelado();
    }
    // gravadas counts the lines written, and quantidadeLinhas() counts all the lines read from the
    // file.
    env.out << r.gravadas << " linhas importadas de " << imp.quantidadeLinhas() << Qt::endl;
    return fimComRecalculo(env, QStringLiteral("Dados importados com sucesso"),
                           QStringLiteral("%1 linhas importadas").arg(r.gravadas), r.recalculo);
}

int runFollowup(Env &env)
{
    const std::optional<Filtro> f = env.filtro();
    QSet<QString> financ;
    QString file;
    if (!f || !financOption(env, financ) || !fileArgument(env, file)) return env.usage();
    if (!entradaComum(env, file) || !env.open(QStringLiteral("UTLIMP"))) return Failed;
    AppContext ctx = env.ctx();
    ImportacaoAcompanhamento imp(ctx);
    TextProgress progress;
    imp.Le_Arquivo(file, progress);
    // Counted before the filter is set, so the report compares the chosen lines with every line in
    // the file.
    const qsizetype total = imp.linhas().size();
    imp.Define_Filtro(f->item, f->codigo, financ);
    const qsizetype escolhidas = imp.Importa(progress);
    // Zero chosen lines is a failure with a warning, not a success that did nothing.
    if (escolhidas == 0) {
        env.dialogs.warning(QStringLiteral("Nenhuma linha do arquivo foi escolhida pelo filtro: nada foi importado."));
        return Failed;
    }
    env.out << MSG_ACOMPANHAMENTO_GRAVADO << ": " << escolhidas << " linhas de " << total << Qt::endl;
    return Done;
}

} // namespace

// import-pqx is registered with withSafetyCopy, while import-followup and export-pqx are not.
// export-pqx has no --financ option.
void addExchangeCommands(Commands &c)
{
    const QString financ = QStringLiteral("financ"), financValue = QStringLiteral("PAB,MAC,FAEC"),
                  financText = QStringLiteral("os tipos de financiamento (padrão: os três)");
    c.add(QStringLiteral("export-pqx"), QStringLiteral("ARQUIVO (--todos | --filtro TIPO CODIGO)"),
          QStringLiteral("grava o arquivo de intercâmbio .PQX da competência atual"), runExport)
        .withFilter();
    c.add(QStringLiteral("import-pqx"),
          QStringLiteral("ARQUIVO (--todos | --filtro TIPO CODIGO) [--financ PAB,MAC,FAEC] [--rejeicoes ARQUIVO]"),
          QStringLiteral("lista as rejeições de um arquivo .PQX e importa as linhas escolhidas"), runImport)
        .withFilter()
        .option(financ, financValue, financText)
        .option(QStringLiteral("rejeicoes"), QStringLiteral("ARQUIVO"), QStringLiteral("grava as rejeições"))
        .withSafetyCopy();
    c.add(QStringLiteral("import-followup"),
          QStringLiteral("ARQUIVO (--todos | --filtro TIPO CODIGO) [--financ PAB,MAC,FAEC]"),
          QStringLiteral("importa o acompanhamento físico-orçamentário do KWT (S_PRD)"), runFollowup)
        .withFilter()
        .option(financ, financValue, financText);
}

} // namespace pqx::cli
