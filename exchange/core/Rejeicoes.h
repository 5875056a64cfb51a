#pragma once
// The rejection list of the file imports and its report file (.rej), and the parts of the import
// filter both imports share.
#include "session/core/Relatorio.h"
#include "base/InputText.h"
#include "base/Session.h"
#include "exchange/core/FiltroEstabelecimentos.h"

#include <QByteArray>
#include <QHash>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <vector>

namespace pqx
{

struct RejeicaoArquivo {
    QString financiamento, competencia, rzol, procedimento, mensagem;
    bool operator==(const RejeicaoArquivo &) const = default;
};

// As the grid holds it: rejections followed by one empty row (except after the competence
// rejection, which fills the last row without appending one). A state's file may bring a million
// rejections over a few thousand distinct texts: a row keeps the numbers of its texts, each text
// is kept once.
class ListaRejeicoesArquivo
{
public:
    ListaRejeicoesArquivo() { reinicia(); }
    void reinicia();
    void adiciona(const RejeicaoArquivo &r, bool novaLinha = true);
    qsizetype tamanho() const { return qsizetype(m_linhas.size()); } // rows, the empty last one included
    RejeicaoArquivo linha(qsizetype i) const;
    qsizetype quantidade() const { return m_preenchidas; } // filled rows

private:
    using Linha = std::array<quint32, 5>;
    quint32 indice(const QString &texto);
    std::vector<Linha> m_linhas;
    QList<QString> m_textos;
    QHash<QString, quint32> m_indices;
    qsizetype m_preenchidas = 0;
};

// The report text: header lines and one line per row of the list (CRLF, Windows-1252).
QByteArray Texto_Relatorio_Rejeicoes(const QDateTime &agora, const QString &arquivoImportado,
                                     const ListaRejeicoesArquivo &linhas);
// Applies the .rej rule to the name the caller chose and replaces the file; the path written.
// Throws Falha when the file could not be written.
QString Grava_Relatorio_Rejeicoes(const QString &arquivoImportado, const ListaRejeicoesArquivo &linhas,
                                  const QString &chosen);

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
