#include "session/core/Relatorio.h"
#include "exchange/core/Rejeicoes.h"
#include "base/Falha.h"
#include "base/Formats.h"
#include "db/core/DataModule.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "exchange/core/ArquivoPqx.h"
#include "programming/core/ProgramModel.h"
#include "ui/core/Dialogs.h"

#include <QFile>

namespace pqx
{

qsizetype ListaRejeicoesArquivo::quantidade() const
{
    qsizetype n = 0;
    for (const RejeicaoArquivo &r : m_linhas)
        if (!(r == RejeicaoArquivo{})) ++n;
    return n;
}

QByteArray Texto_Relatorio_Rejeicoes(const QDateTime &agora, const QString &arquivoImportado,
                                     const QList<RejeicaoArquivo> &linhas)
{
    QStringList out;
    out << agora.toString(kFormatoData + QLatin1Char(' ') + kFormatoHoraLonga) +
               QStringLiteral("              - RELATÓRIO DE PROCEDIMENTOS REJEITADOS -");
    out << QStringLiteral(" ");
    out << QStringLiteral("Importando Arquivo: ") + arquivoImportado;
    out << QStringLiteral(" ");
    out << QStringLiteral("Financiamento | Competência  | RZOL    | Procedimento | Mensagem");
    for (const RejeicaoArquivo &r : linhas)
        out << QString(4, QLatin1Char(' ')) + r.financiamento + QString(8, QLatin1Char(' ')) +
                   QString(2, QLatin1Char(' ')) + r.competencia + QString(7, QLatin1Char(' ')) + r.rzol +
                   QString(5, QLatin1Char(' ')) + r.procedimento + QString(5, QLatin1Char(' ')) + r.mensagem;
    return toAnsi(out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString Grava_Relatorio_Rejeicoes(AppContext &ctx, const QString &arquivoImportado,
                                  const QList<RejeicaoArquivo> &linhas, const QString &escolhido)
{
    QString chosen = escolhido;
    if (chosen.isEmpty())
        chosen = ctx.dialogs.saveFile(QStringLiteral("Procedimentos Rejeitados"),
                                      QStringLiteral("Procedimentos Rejeitados (*.REJ)|*.REJ"));
    if (chosen.isEmpty()) return {};
    const QString path = Nome_Arquivo_Rej(chosen);
    try {
        const HeldFile importado(arquivoImportado, HeldFile::Kind::Open); // never over the file it lists
        OutputFile::checkTarget(chosen);
        OutputFile::save(path, Texto_Relatorio_Rejeicoes(QDateTime::currentDateTime(), arquivoImportado, linhas));
    } catch (const OutputError &e) {
        throw Falha(e.message());
    }
    return path;
}

QString Nome_Financiamento_Arquivo(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c == QLatin1String("1")) return QStringLiteral("PAB");
    if (c == QLatin1String("2")) return QStringLiteral("MAC");
    if (c == QLatin1String("3")) return QStringLiteral("FAEC");
    return QStringLiteral("ERRO");
}

Selecao Selecao_Importacao(Transaction &tr, std::optional<ItemFiltro> item, const QString &codigo)
{
    if (!item) throw Recusa(QStringLiteral("Precisa selecionar uma das opções de filtro"));
    return Seleciona_Estabelecimentos(tr, *item, codigo, EstiloFiltro::Importacao);
}

QByteArray Le_Bytes_Importacao(const QString &path, const TextLayout &layout)
{
    if (path.isEmpty()) throw Recusa(QStringLiteral("Por favor, selecione um arquivo"));
    try {
        return readWholeText(path, layout);
    } catch (const TextRefused &e) {
        if (e.line() == 0) throw;
        throw Falha(Mensagem_Recusa_Importacao(e));
    }
}

QStringList Codigos_Financiamento(const QSet<QString> &nomes)
{
    QStringList tipos;
    for (const QString &nome : {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")})
        if (nomes.contains(nome)) tipos << Tipo_Financiamento(nome);
    while (tipos.size() < 3)
        tipos << QString();
    return tipos;
}

} // namespace pqx
