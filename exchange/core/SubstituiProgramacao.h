#pragma once
// Replacing the stored programming of some establishments and financing types of a competence by
// the items of a file, in the caller's transaction. The outcome is that of deleting those items
// and inserting the file's ones, but a stored item the file brings unchanged is left alone and a
// changed one is updated in place: a monthly file mostly repeats what is stored, and rewriting
// 100,000 rows (plus the garbage the engine must later collect) costs far more than reading them.
#include "base/Money.h"
#include "db/core/BulkWriter.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pqx
{

class Transaction;

// One item as the import stores it (before values and increments are brought up to date).
struct ItemGravacao {
    QString uid, pa, tpfin;
    QString napu; // empty: NULL
    QString status;
    qint64 quantidade = 0;
    Money valorUnitario, valorOrcado;
};

class SubstituicaoProgramacao
{
public:
    // tipos: the financing codes replaced ("1", "2", "3"; blanks are ignored).
    SubstituicaoProgramacao(Transaction &tr, const QString &cmp, const QSet<QString> &estabs, const QStringList &tipos);
    ~SubstituicaoProgramacao();
    SubstituicaoProgramacao(const SubstituicaoProgramacao &) = delete;
    SubstituicaoProgramacao &operator=(const SubstituicaoProgramacao &) = delete;

    // Locks every item of the competence (FOR UPDATE WITH LOCK; another user's lock throws
    // LockConflictError) and keeps the replaced ones in memory.
    void bloqueia();
    // Writes the file's items: first the replaced items the file does not bring are deleted, then
    // changed ones are updated and new ones inserted, in the file's order. continua(i) is asked
    // after item i; false stops (the caller rolls back). A key the file repeats is inserted again,
    // so that the engine refuses it as it refuses any duplicate. The caller commits.
    bool aplica(const std::vector<ItemGravacao> &itens, const std::function<bool(qsizetype)> &continua);
    // The item being written when aplica failed; -1 while deleting.
    qsizetype atual() const { return m_atual; }

private:
    struct Gravado {
        QByteArray valores;     // encoded value columns
        QByteArray incrementos; // encoded increment columns
        bool visto = false;
    };
    struct Linha {
        std::vector<Cell> chave, valores, incrementos;
    };
    Linha linha(const ItemGravacao &item) const;
    void exclui();
    void altera(const Linha &l);
    void insere(const Linha &l);
    Transaction &m_tr;
    QString m_cmp;
    QSet<QString> m_estabs;
    QStringList m_tipos; // at most three
    std::vector<ColumnType> m_chave, m_valores, m_incrementos;
    std::vector<ColumnType> m_tipoCmp;
    bool m_paVariavel = false;
    QHash<QByteArray, Gravado> m_gravados;
    std::unique_ptr<BulkWriter> m_insert, m_update;
    qsizetype m_atual = -1;
};

} // namespace pqx
