#pragma once
// The establishment filter shared by the exchange windows and the reports: the radio group
// Estado / Região de Saúde / Município / Distrito Sanitário / Estabelecimento (and "Todos" in the
// imports), its refusals by installation type, the code check and the establishments a filter
// selects.
//
// Two ways to use it:
//  - FiltroEstabelecimentos: the check list of the exports and reports. Open it (reads CTR_MVM and
//    CTR_TIPO, fills the list with the establishments that have programming in the competence),
//    choose an item (Escolhe_Item refuses by installation type), search (Busca marks the list
//    items the filter selects), "Marcar Todos" (Marca_Todos), then read Marcados().
//  - Seleciona_Estabelecimentos: the code check and selection alone, for the imports, which match
//    the selection against the rows of a file instead of a list.
// Refusals are thrown as Recusa for the window or the command line to show. The window is
// exchange/gui/FiltroEstabelecimentosWidget.h.
#include "base/Session.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace pqx
{

class Transaction;

enum class ItemFiltro { Estado = 0, Regiao, Municipio, Distrito, Estabelecimento, Todos };

// Label and maximum length of the code box for an item ("Todos": empty label, length 0).
struct DefinicaoFiltro {
    QString rotulo;
    int tamanho = 0;
};
DefinicaoFiltro Definicao_Filtro(ItemFiltro item);

// Captions of the radio items: the exports and reports ("Região de Saúde", ..., "Estabelecimento")
// and the imports ("Reg. Saúde", ..., "RZOL", "Todos").
QStringList Itens_Filtro_Exportacao();
QStringList Itens_Filtro_Importacao();

// Two-digit IBGE code of a federal unit ("SP" -> "35"); "" outside the 27 units.
QString Codigo_UF(const QString &sigla);

// Installation type (CTR_TIPO) -> the profile name of the messages ("M" -> "MUNICÍPIO"); "" for
// any other type.
QString Nome_Perfil(const QString &tipo);
// The item preset by an installation type; Estado for any other type.
ItemFiltro Filtro_Do_Tipo(const QString &tipo);
// The refusal shown when the installation type may not use the item; "" when allowed.
QString Recusa_Filtro(ItemFiltro item, const QString &tipo);

// The messages differ a little between the exports (check list) and the imports (file rows):
// the imports require a code for every item and take an RZOL code as it is typed.
enum class EstiloFiltro { Exportacao, Importacao };

struct Selecao {
    bool todos = false;    // "Todos": every establishment
    QSet<QString> codigos; // establishment codes, trimmed
    bool contem(const QString &estab) const { return todos || codigos.contains(estab.trimmed()); }
};

// Checks the code and selects the establishments of S_UPS (any competence) that the item names.
// Throws Recusa for a refused code, DbError.
Selecao Seleciona_Estabelecimentos(Transaction &tr, ItemFiltro item, const QString &codigo, EstiloFiltro estilo);

// One item of the check list: "1234567 - NOME".
struct EstabelecimentoLista {
    QString codigo;
    QString nome;
    bool marcado = false;
    QString texto() const { return codigo + QStringLiteral(" - ") + nome; }
};

// Establishments with programming in a competence, ordered by code; soExportaveis: only items of
// status "0" or "A" count (the export to KWT). Throws DbError.
QList<EstabelecimentoLista> Estabelecimentos_Com_Programacao(Transaction &tr, const QString &cmp,
                                                             bool soExportaveis = false);

class FiltroEstabelecimentos
{
public:
    explicit FiltroEstabelecimentos(AppContext &ctx) : m_ctx(ctx) {}

    // Reads CTR_MVM and CTR_TIPO and fills the list for CTR_MVM. With preseleciona the item of the
    // installation type is chosen (exports); without, none is (reports). Throws DbError.
    void Abre(bool preseleciona = true);
    // The list holds only establishments with items of status "0" or "A" (set before Abre).
    void Somente_Exportaveis(bool so) { m_soExportaveis = so; }
    // Refills the list for another competence (marks are dropped). Throws DbError (list left empty).
    void Carrega_Lista(const QString &cmp);

    const QString &competencia() const { return m_cmp; }
    const QString &tipoInstalacao() const { return m_tipo; }
    std::optional<ItemFiltro> item() const { return m_item; }
    DefinicaoFiltro definicao() const;
    bool buscaHabilitada() const { return m_buscaHabilitada; }

    // The radio click. A refused item throws Recusa; the item goes back to the preset one (or to
    // the one chosen before, when nothing is preset).
    void Escolhe_Item(ItemFiltro item);
    // The search button: unmarks every item, then marks those the filter selects. False when no
    // item is chosen; a refused code throws Recusa with every item unmarked; DbError.
    bool Busca(const QString &codigo);
    // "Marcar Todos os Estabelecimentos"; with an empty list the box is simply cleared: returns
    // the state the box should show.
    bool Marca_Todos(bool marcar);
    void Marca(int indice, bool marcar);

    const QList<EstabelecimentoLista> &itens() const { return m_itens; }
    QStringList Marcados() const; // codes of the marked items, in list order

private:
    AppContext &m_ctx;
    QString m_cmp;
    QString m_tipo;
    bool m_soExportaveis = false;
    bool m_preseleciona = true;
    std::optional<ItemFiltro> m_item;
    bool m_buscaHabilitada = false;
    QList<EstabelecimentoLista> m_itens;
};

} // namespace pqx
