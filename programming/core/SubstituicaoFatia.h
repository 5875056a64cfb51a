#pragma once
// Replacing the stored programming of a slice (competence, establishments, financing types) by
// a list of items, in the caller's transaction: part of the programming store, reached through
// ArmazemProgramacao::substituicao. The outcome is that of deleting the slice's items and
// inserting the new ones, but a stored item that comes back unchanged is left alone and a
// changed one is updated in place: a slice mostly comes back as it was (a monthly file, an
// editor's save), and rewriting 100,000 rows (plus the garbage the engine must later collect)
// costs far more than reading them.
#include "db/core/BulkWriter.h"
#include "programming/core/ArmazemProgramacao.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <array>
#include <functional>
#include <memory>

namespace pqx
{

class DbError;
class RegistroHistorico;
struct ValoresItemHistorico;

struct OpcoesSubstituicao {
    enum class Acao { Altera, Insere };
    // The follow-up columns (produced, approved): emptied as a new row has them (a replaced
    // slice), or kept on the items that stay (the editor's save).
    bool mantemAcompanhamento = false;
    // An item without increment is written as the increments pass leaves one that has none, so
    // that the pass has nothing to write for it; otherwise its increment columns stay empty.
    bool incrementoComoOPasso = true;
    // Stored items left as they are, neither deleted nor written (an entry that could not be read).
    QSet<ChaveItem> preserva;
    // Asked after item i; false stops (the caller rolls back).
    std::function<bool(qsizetype i)> continua;
    // A refused write of item i: true goes on with the next item (the stored item stays as it
    // was), false (or no handler) throws the error.
    std::function<bool(qsizetype i, Acao acao, const DbError &e)> aoFalhar;
};

struct ResultadoSubstituicao {
    bool completa = true; // false when continua stopped it
    qint64 mantidos = 0, alterados = 0, inseridos = 0, excluidos = 0, recusados = 0;
};

class SubstituicaoFatia
{
public:
    ~SubstituicaoFatia();
    SubstituicaoFatia(const SubstituicaoFatia &) = delete;
    SubstituicaoFatia &operator=(const SubstituicaoFatia &) = delete;

    // Writes the items: first the slice's stored items that are not given are deleted, then
    // changed ones are updated and new ones inserted, in the given order. A key given twice is
    // inserted again, so that the engine refuses it as it refuses any duplicate. Throws DbError
    // (see OpcoesSubstituicao::aoFalhar).
    ResultadoSubstituicao aplica(const std::vector<ItemProgramacao> &itens, const OpcoesSubstituicao &op = {});
    // The same over items made when asked (item i is asked for at most twice, and the reference
    // it returns is used only until the next one is asked for): a state's file need not become a
    // list of a million items.
    using FonteItens = std::function<const ItemProgramacao &(qsizetype i)>;
    ResultadoSubstituicao aplica(qsizetype quantos, const FonteItens &item, const OpcoesSubstituicao &op = {});
    // The item being written when aplica threw; -1 while deleting.
    qsizetype atual() const { return m_atual; }

private:
    friend class ArmazemProgramacao;
    SubstituicaoFatia(Transaction &tr, const Fatia &f);
    void bloqueia(bool competencia);

    // The slice's stored items, as read: key, programmed and increment columns encoded one after
    // the other, with one byte saying whether the follow-up columns are empty between the last
    // two (they are only ever compared with empty), a record of fixed width each, all in one
    // buffer (a whole state's competence holds a million of them), found by key through an
    // open-addressing table.
    const char *registro(qsizetype i) const { return m_registros.constData() + i * m_wRegistro; }
    QByteArrayView chave(qsizetype i) const { return QByteArrayView(registro(i), m_wChave); }
    QByteArrayView valores(qsizetype i) const { return QByteArrayView(registro(i) + m_wChave, m_wValores); }
    bool semAcompanhamento(qsizetype i) const { return registro(i)[m_wChave + m_wValores] == '1'; }
    QByteArrayView incrementos(qsizetype i) const
    {
        return QByteArrayView(registro(i) + m_wChave + m_wValores + 1, m_wRegistro - m_wChave - m_wValores - 1);
    }
    qsizetype gravados() const { return m_wRegistro == 0 ? 0 : m_registros.size() / m_wRegistro; }
    void indexa();
    qsizetype procura(QByteArrayView chave) const; // -1 when not stored
    struct Linha {
        std::vector<Cell> chave, valores, incrementos;
    };
    Linha linha(const ItemProgramacao &item, bool comoOPasso) const;
    qint64 exclui();
    // historico: the entry that records the change (0: none).
    void altera(const Linha &l, bool mantemAcompanhamento, qint64 historico = 0);
    void insere(const Linha &l);
    // The history of the n items a slice that had none stored received, read from the rows written
    // (in one statement when they are exactly the slice's).
    void historicoDosNovos(qint64 n);
    QByteArray chaveCodificada(const ChaveItem &k) const;
    // The stored quantity and values of an item, for the history.
    ValoresItemHistorico gravado(qsizetype i) const;
    ChaveItem chaveDe(QByteArrayView codificada) const;

    Transaction &m_tr;
    Fatia m_fatia;
    QSet<QString> m_estabs, m_tipos;
    std::vector<ColumnType> m_chave, m_valores, m_acompanhamento, m_incrementos;
    std::vector<ColumnType> m_tipoCmp;
    bool m_paVariavel = false;
    qsizetype m_wChave = 0, m_wValores = 0, m_wRegistro = 0;
    QByteArray m_acompanhamentoVazio;
    QByteArray m_registros;
    std::vector<bool> m_vistos;    // per record: given again, or preserved
    std::vector<quint32> m_tabela; // record number + 1 by key hash, 0 when free

    std::unique_ptr<BulkWriter> m_insert;
    std::unique_ptr<BulkWriter> m_update[2][2]; // [follow-up kept][recorded]
    qsizetype m_atual = -1;
    std::shared_ptr<RegistroHistorico> m_historico;
    std::array<bool, 3> m_duplo{}; // quantity, unit and budget value stored as floating point
};

} // namespace pqx
