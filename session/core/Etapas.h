#pragma once
// When the month's work was last done and what it found (S_ETAPA): the kit and registry imports,
// the consistency check, the export to KWT and the .PQX exchange. One row per competence and kind,
// replaced by each run; the main window's panel and `status` read them.
#include <QDateTime>
#include <QHash>
#include <QString>

namespace pqx
{

class Transaction;
struct AppContext;

// Stored by number: the numbers never change.
enum class Etapa : int {
    ImportaKit = 1,
    ImportaRegistro = 2,
    Consistencia = 3,
    ExportaKwt = 4,
    ExportaPqx = 5,
    ImportaPqx = 6,
};

struct RegistroEtapa {
    QDateTime data;
    QString usuario;
    qint64 quantidade = 0; // rows read or written; for the consistency check, its rejections
    QString resumo;        // what it did or found, as the panel shows it
};

// Records the run in tr (the operation's own transaction, so that a rollback forgets it). A
// database without the table (one made by hand, a partial copy) records nothing.
void Registra_Etapa(Transaction &tr, const QString &cmp, Etapa etapa, const QString &usuario, qint64 quantidade,
                    const QString &resumo);
// The same in a unit of work of its own, for work whose result is a file written after its
// reading committed. A failure to record is not the work's failure: it returns false.
bool Registra_Etapa(AppContext &ctx, const QString &cmp, Etapa etapa, qint64 quantidade, const QString &resumo);
// The competence's records by kind.
QHash<int, RegistroEtapa> Le_Etapas(Transaction &tr, const QString &cmp);

} // namespace pqx
