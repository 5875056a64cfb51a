/*
 * Collects, per transaction, the competences and establishments whose stored totals must be
 * computed again, and recomputes them when the transaction's pending work concludes. Marca_Totais
 * gets the transaction's TotaisPendentes, registered under the address of kChave, and adds the
 * marks to it. conclui then walks the marks, recomputing either a whole competence or each of its
 * marked establishments.
 */
#include "programming/core/TotaisPendentes.h"
#include "db/core/Catalog.h"
#include "db/core/Pendencias.h"
#include "schema/core/TotaisProgramacao.h"

#include <QHash>
#include <QSet>

namespace pqx
{

namespace
{

// Past this many establishments of one competence, one pass over the competence costs less than
// one statement pair per establishment.
constexpr qsizetype kEstabsPorVez = 500;

class TotaisPendentes : public Pendencia
{
public:
    explicit TotaisPendentes(bool ativa) : m_ativa(ativa) {}

    void marca(const QString &cmp, const QStringList &estabs)
    {
        // Inactive when the totals table did not exist when the object was made: marks are dropped
        // and conclui finds nothing to do.
        if (!m_ativa) return;
        // Keys are trimmed, so " 202401" and "202401" share one entry.
        Marcas &m = m_porCompetencia[cmp.trimmed()];
        // A whole competence already covers any establishment, so nothing more needs to be kept.
        if (m.toda) return;
        if (estabs.isEmpty()) {
            m.toda = true;
            m.estabs.clear();
            return;
        }
        for (const QString &e : estabs)
            m.estabs.insert(e.trimmed());
        // With 501 distinct establishments, the set is cleared and the competence is recomputed in
        // one pass instead.
        if (m.estabs.size() > kEstabsPorVez) {
            m.toda = true;
            m.estabs.clear();
        }
    }

    void conclui(Transaction &tr) override
    {
        RecalculoTotais r(tr);
        for (auto it = m_porCompetencia.cbegin(); it != m_porCompetencia.cend(); ++it) {
            if (it->toda) {
                r.competencia(it.key());
                continue;
            }
            for (const QString &uid : it->estabs)
                r.estabelecimento(it.key(), uid);
        }
    }

private:
    struct Marcas {
        bool toda = false;
        QSet<QString> estabs;
    };
    const bool m_ativa;
    QHash<QString, Marcas> m_porCompetencia;
};

// Only its address matters: it identifies this pending work within the transaction.
const char kChave = 0;

} // namespace

void Marca_Totais(Transaction &tr, const QString &cmp, const QStringList &estabs)
{
    // The cast relies on the object under &kChave being the TotaisPendentes that this factory
    // makes.
    auto &p = static_cast<TotaisPendentes &>(Pendencia_Da_Transacao(
        tr, &kChave, [&tr] { return std::make_unique<TotaisPendentes>(tableExists(tr, kTabelaTotaisProgramacao)); }));
    p.marca(cmp, estabs);
}

} // namespace pqx
