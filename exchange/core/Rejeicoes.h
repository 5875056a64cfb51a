#pragma once
// The rejection list of the file imports and its report file (.rej), and the parts of the import
// filter both imports share.
#include "session/core/Relatorio.h"
#include "base/InputText.h"
#include "base/Session.h"
#include "exchange/core/FiltroEstabelecimentos.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace pqx
{

struct RejeicaoArquivo {
    QString financiamento, competencia, rzol, procedimento, mensagem;
    bool operator==(const RejeicaoArquivo &) const = default;
};

// As the grid holds it: rejections followed by one empty row (except after the competence
// rejection, which fills the last row without appending one).
class ListaRejeicoesArquivo
{
public:
    ListaRejeicoesArquivo() { reinicia(); }
    void reinicia() { m_linhas = {RejeicaoArquivo{}}; }
    void adiciona(const RejeicaoArquivo &r, bool novaLinha = true)
    {
        m_linhas.last() = r;
        if (novaLinha) m_linhas.append(RejeicaoArquivo{});
    }
    const QList<RejeicaoArquivo> &linhas() const { return m_linhas; }
    qsizetype quantidade() const; // filled rows

private:
    QList<RejeicaoArquivo> m_linhas;
};

// The report text: header lines and one line per row of the list (CRLF, Windows-1252).
QByteArray Texto_Relatorio_Rejeicoes(const QDateTime &agora, const QString &arquivoImportado,
                                     const QList<RejeicaoArquivo> &linhas);
// Asks for the name (save dialog) unless given, applies the .rej rule and replaces the file.
// Empty result: no name was chosen. Throws Falha when the file could not be written.
QString Grava_Relatorio_Rejeicoes(AppContext &ctx, const QString &arquivoImportado,
                                  const QList<RejeicaoArquivo> &linhas, const QString &escolhido = {});

// Financing of the import check boxes and rows: "PAB", "MAC", "FAEC"; anything else "ERRO".
QString Nome_Financiamento_Arquivo(const QString &codigo);

// The import filter's code check: no item chosen throws Recusa "Precisa selecionar uma das opções
// de filtro"; otherwise Seleciona_Estabelecimentos in the import style. Throws DbError.
Selecao Selecao_Importacao(Transaction &tr, std::optional<ItemFiltro> item, const QString &codigo);

// The bytes of a chosen file read whole by the layout's rule: no file chosen throws Recusa, a file
// that cannot be read or is refused by the rule Falha.
QByteArray Le_Bytes_Importacao(const QString &path, const TextLayout &layout);

// IPU_TPFIN / PRD_TPFIN codes of the checked financing names, padded to three with "" (which
// matches no row), for "TPFIN in (:F1, :F2, :F3)".
QStringList Codigos_Financiamento(const QSet<QString> &nomes);

} // namespace pqx
