// export-kwt: the export to the KWT programming file and the values file, as its window runs it.
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "db/core/UnitOfWork.h"
#include "exchange/core/ExportaKwt.h"
#include "values/core/ValuesFile.h"
#include "exchange/core/FiltroEstabelecimentos.h"
#include "maintenance/core/Consistencia.h"
#include "ui/core/Progress.h"

#include <QDir>

namespace pqx::cli
{
namespace
{

int runExportKwt(Env &env)
{
    const std::optional<Filtro> f = env.filtro();
    // A missing filter or anything other than the two positionals PASTA and NOME is a usage error.
    if (!f || env.args.size() != 2) return env.usage();
    const bool todos = f->todos();
    const ItemFiltro item = f->item;
    const QString codigo = f->codigo;
    const QString pasta = env.args.at(0), nome = env.args.at(1);
    // A bad name is a usage error (Usage) rather than Failed, and it is refused before the
    // database is opened.
    if (nome.isEmpty() || !Nome_Arquivo_Digitavel(nome)) {
        env.err << "Erro: o nome do arquivo tem até 8 letras ou dígitos, sem extensão: " << nome << Qt::endl;
        return Usage;
    }
    if (!QDir(pasta).exists()) {
        env.err << "Erro: pasta não encontrada: " << pasta << Qt::endl;
        return Failed;
    }
    if (!env.open(QStringLiteral("ORCKWT"))) return Failed;
    AppContext ctx = env.ctx();
    if (!todos) {
        const QString recusa = Recusa_Filtro(item, env.session.Tipo_Gestao);
        if (!recusa.isEmpty()) {
            env.dialogs.warning(recusa);
            return Failed;
        }
    }

    // The consistency callback reports success when consistencia returned a value; warnings found
    // while opening are shown through the second callback.
    const auto abertura = Abre_Exportacao_Kwt(
        ctx, [&] { return consistencia(env, ctx).has_value(); },
        [&env](const QList<Aviso> &avisos) { mostra(env.dialogs, avisos); });
    // An invalid kit adds its own warning before the command ends as Failed.
    if (abertura == AberturaKwt::KitInvalido) mostra(env.dialogs, {Aviso_BDKWT_Invalido(env.session)});
    if (abertura != AberturaKwt::Pronta && abertura != AberturaKwt::ProntaComAchados) return Failed;

    QStringList marcados;
    {
        UnitOfWork uow(env.dm->tx());
        Transaction &tr = uow.tx();
        const Selecao selecao =
            todos ? Selecao{true, {}} : Seleciona_Estabelecimentos(tr, item, codigo, EstiloFiltro::Exportacao);
        for (const EstabelecimentoLista &e : Estabelecimentos_Com_Programacao(tr, env.session.Competencia_Atual, true))
            if (selecao.contem(e.codigo)) marcados << e.codigo;
        uow.commit();
    }

    TextProgress progress;
    const ResultadoExportacaoKwt r = Exporta_Kwt(
        ctx, marcados,
        [&]() -> std::optional<EscolhaArquivo> {
            // The export asks for the file name through this callback; a refused confirmation
            // returns nullopt after its warnings are shown.
            const ConfirmacaoNome c = Confirma_Nome_Arquivo(ctx, pasta, nome);
            mostra(env.dialogs, c.avisos);
            if (!c.ok) return std::nullopt;
            return EscolhaArquivo{pasta, nome};
        },
        progress);
    // The files written are the ending; the window's success box is not repeated.
    for (const Aviso &a : r.avisos)
        if (a.tipo != MsgKind::Information) env.dialogs.message(a.tipo, a.texto);
    if (r.programacao) env.out << r.arquivoProgramacao << ": " << r.itens << " itens" << Qt::endl;
    if (r.valores) env.out << r.arquivoValores << Qt::endl;
    // Exit 0 only when both the programming file and the values file were written.
    return r.programacao && r.valores ? 0 : 1;
}

} // namespace

void addKwtCommands(Commands &c)
{
    c.add(QStringLiteral("export-kwt"), QStringLiteral("PASTA NOME (--todos | --filtro TIPO CODIGO) [--yes|--no]"),
          QStringLiteral("a exportação para o KWT como a sua janela: PASTA/NOME.IMP e o arquivo de valores; "
                         "--yes/--no respondem à pergunta sobre os achados"),
          runExportKwt)
        .withFilter();
}

} // namespace pqx::cli
