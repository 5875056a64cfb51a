#pragma once
// The stored totals of the programming (S_IPU_TOT): per competence and establishment, how many
// items S_IPU holds and, for PAB, MAC and FAEC, the budget value of those with status "0" (what the
// limits are compared with). One row per establishment: the month's panel joins them to the
// registry in one pass instead of reading a state's million items. They are
// made from S_IPU by the statements here only: filled by the upgrade, and computed again by the
// programming store for what each of its writes touched, in the write's own transaction
// (programming/core/TotaisPendentes.h).
#include <QString>
#include <QStringList>
#include <memory>

namespace pqx
{

class Query;
class Transaction;

inline const QString kTabelaTotaisProgramacao = QStringLiteral("S_IPU_TOT");

// The table's columns and key, for CREATE TABLE.
QString Colunas_Totais_Programacao();

// Computes the totals again from S_IPU, writing only the rows that differ. Its statements are
// prepared once per object: a writer that touched many establishments uses one object.
class RecalculoTotais
{
public:
    explicit RecalculoTotais(Transaction &tr);
    ~RecalculoTotais();
    RecalculoTotais(const RecalculoTotais &) = delete;
    RecalculoTotais &operator=(const RecalculoTotais &) = delete;

    // Every competence (the upgrade's fill).
    void todas();
    void competencia(const QString &cmp);
    void estabelecimento(const QString &cmp, const QString &uid);

private:
    Transaction &m_tr;
    std::unique_ptr<Query> m_merge, m_apaga;
};

} // namespace pqx
