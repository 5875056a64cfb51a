/*
 * Keeps rejection rows compactly and writes them as a plain-text report, along with small helpers
 * the imports share. ListaRejeicoesArquivo stores each distinct text once and each row as five
 * numbers. reinicia must run before adiciona, because adiciona writes into the last, open row that
 * reinicia creates. The report is produced a block at a time, either gathered into memory or
 * streamed to an output file.
 */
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

#include <functional>

namespace pqx
{

namespace
{

// One row of the report, without its end.
void anexaLinha(QByteArray &out, const RejeicaoArquivo &r)
{
    // Fields are separated by fixed runs of spaces, not padded to a width, so columns line up only
    // when each field keeps one length.
    out += toAnsi(QString(4, QLatin1Char(' ')) + r.financiamento + QString(8, QLatin1Char(' ')) +
                  QString(2, QLatin1Char(' ')) + r.competencia + QString(7, QLatin1Char(' ')) + r.rzol +
                  QString(5, QLatin1Char(' ')) + r.procedimento + QString(5, QLatin1Char(' ')) + r.mensagem);
}

QByteArray cabecalho(const QDateTime &agora, const QString &arquivoImportado)
{
    // Five heading lines are joined by CRLF with no end after the last; each report row brings its
    // own leading CRLF.
    const QStringList out{agora.toString(kFormatoData + QLatin1Char(' ') + kFormatoHoraLonga) +
                              QStringLiteral("              - RELATÓRIO DE PROCEDIMENTOS REJEITADOS -"),
                          QStringLiteral(" "), QStringLiteral("Importando Arquivo: ") + arquivoImportado,
                          QStringLiteral(" "),
                          QStringLiteral("Financiamento | Competência  | RZOL    | Procedimento | Mensagem")};
    return toAnsi(out.join(QStringLiteral("\r\n")));
}

// The report a block at a time, so that a million rejections never become one text.
void escreveRelatorio(const QDateTime &agora, const QString &arquivoImportado, const ListaRejeicoesArquivo &linhas,
                      const std::function<void(const QByteArray &)> &escreve)
{
    QByteArray bloco = cabecalho(agora, arquivoImportado);
    // A block is written once it reaches 1 << 20 = 1,048,576 bytes, so it can pass that by at most
    // one row.
    constexpr qsizetype kBloco = 1 << 20;
    for (qsizetype i = 0; i < linhas.tamanho(); ++i) {
        bloco += "\r\n";
        anexaLinha(bloco, linhas.linha(i));
        if (bloco.size() >= kBloco) {
            escreve(bloco);
            bloco.resize(0);
        }
    }
    // The final line end is always written, even when no row follows the heading.
    bloco += "\r\n";
    escreve(bloco);
}

} // namespace

void ListaRejeicoesArquivo::reinicia()
{
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_textos.clear();
    m_indices.clear();
    m_preenchidas = 0;
    indice(QString()); // the empty text is number 0: an empty row is all zeros
    // The list always ends with an open row for adiciona to fill.
    m_linhas.push_back(Linha{});
}

quint32 ListaRejeicoesArquivo::indice(const QString &texto)
{
    const auto it = m_indices.constFind(texto);
    if (it != m_indices.cend()) return *it;
    const quint32 n = quint32(m_textos.size());
    m_textos.append(texto);
    m_indices.insert(texto, n);
    return n;
}

// m_preenchidas counts non-empty rows. Filling an empty open row adds one, and emptying a filled
// one removes one. With novaLinha false the next call overwrites the same row: reinicia gives 0,
// adiciona(r,false) gives 1, and adiciona(r2,false) still gives 1.
void ListaRejeicoesArquivo::adiciona(const RejeicaoArquivo &r, bool novaLinha)
{
    const Linha l{indice(r.financiamento), indice(r.competencia), indice(r.rzol), indice(r.procedimento),
                  indice(r.mensagem)};
    if (m_linhas.back() == Linha{}) {
        if (l != Linha{}) ++m_preenchidas;
    } else if (l == Linha{}) {
        --m_preenchidas;
    }
    m_linhas.back() = l;
    if (novaLinha) m_linhas.push_back(Linha{});
}

RejeicaoArquivo ListaRejeicoesArquivo::linha(qsizetype i) const
{
    const Linha &l = m_linhas[size_t(i)];
    // The five numbers are, in order, financing, competence, establishment, procedure and message.
    return {m_textos[l[0]], m_textos[l[1]], m_textos[l[2]], m_textos[l[3]], m_textos[l[4]]};
}

QByteArray Texto_Relatorio_Rejeicoes(const QDateTime &agora, const QString &arquivoImportado,
                                     const ListaRejeicoesArquivo &linhas)
{
    QByteArray out;
    escreveRelatorio(agora, arquivoImportado, linhas, [&out](const QByteArray &b) { out += b; });
    return out;
}

QString Grava_Relatorio_Rejeicoes(const QString &arquivoImportado, const ListaRejeicoesArquivo &linhas,
                                  const QString &chosen)
{
    // The report path comes from the chosen name, while checkTarget checks the chosen name itself.
    const QString path = Nome_Arquivo_Rej(chosen);
    try {
        const HeldFile importado(arquivoImportado, HeldFile::Kind::Open); // never over the file it lists
        OutputFile::checkTarget(chosen);
        OutputFile f(path);
        f.create();
        escreveRelatorio(QDateTime::currentDateTime(), arquivoImportado, linhas,
                         [&f](const QByteArray &b) { f.put(b); });
        f.commit();
    } catch (const OutputError &e) {
        // Only output errors become Falha; any other exception passes through as it is.
        throw Falha(e.message());
    }
    return path;
}

QString Nome_Financiamento_Arquivo(const QString &codigo)
{
    // Codes are trimmed, so " 2" gives "MAC"; any code other than 1, 2 or 3 gives "ERRO".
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

// The result always has three entries: the codes of the names present, in the order PAB, MAC,
// FAEC, then empty strings. For {FAEC} it holds FAEC's code, "", "".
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
