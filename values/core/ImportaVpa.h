#pragma once
// Local values of an old competence (before 201208) taken from the outpatient system's
// S_VPA.DBF.
#include "base/Session.h"
#include "values/core/ConsisteValores.h"
#include "programming/core/RecalculaProgramacao.h"

#include <QString>

namespace pqx
{

class Progress;

// The file of the folder: "S_VPA.DBF" (any letter case).
QString Arquivo_S_VPA(const QString &folder);

struct ResultadoImportaVpa {
    qint64 registros = 0;             // records of the competence stored
    ConsistenciaValores consistencia; // the stored values against the national table
    ResultadoRecalculo recalculo;     // what the passes over the stored programming did
};

// Locks the competence, writes the records of the competence found in the folder's S_VPA.DBF
// over the stored ones in one transaction, then checks them against the national table and
// re-prices the programming. Nothing is stored when it throws: Cancelado; DbError for a failed
// write (the caller says "ERRO AO ATUALIZAR VALOR!"); Falha for a missing or unreadable file, a
// competence the file lacks, or the competence held by another user.
ResultadoImportaVpa Importa_S_VPA(AppContext &ctx, const QString &competencia, const QString &folder,
                                  Progress &progress);

inline const QString MSG_VPA_IMPORTADO = QStringLiteral("Importação Concluida!");

} // namespace pqx
