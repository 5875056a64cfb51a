#pragma once
// Import of the national tables of the monthly kit (dBASE files) into the working competence.
// Every table goes into one transaction, committed at the end: a missing or damaged file, a
// database error or a cancel leaves the database as it was. The re-pricing of the programming
// runs after the commit and commits on its own.
#include "base/Session.h"
#include "programming/core/RecalculaProgramacao.h"
#include "ui/core/Progress.h"

#include <QString>
#include <QStringList>

namespace pqx
{

// The two gauges of the window: the current file (with the record label) and the whole import
// (with the table's title). Both are polled for a cancel.
struct ImportGauges {
    Progress &arquivo;
    Progress &total;
    bool cancelled() const { return arquivo.cancelled() || total.cancelled(); }
};

// Name of a file of the folder whatever its case ("s_pa.dbf" for "S_PA.DBF"); "" when missing.
// Two names that differ only in case throw ImportError naming both.
QString Arquivo_Na_Pasta(const QString &folder, const QString &name);

// The kit files the import needs for a competence, in the order they are checked.
QStringList Arquivos_Kit(const QString &competencia);

// Whether the folder holds at least one "s_*.dbf" file (what enables "&Importa").
bool Pasta_Tem_Kit(const QString &folder);

// What a kit import did: its tables are committed; semProced when the kit's PROCED table lacks the
// working competence (from 201208; the other tables are written all the same); what the passes
// over the stored programming then did.
struct ResultadoKit {
    bool semProced = false;
    ResultadoRecalculo recalculo;
    bool relatorioGravado = true;   // the values consistency log was written
    QStringList falhasConsistencia; // the values consistency stopped, or its log was not written: why
    QString avisoConsistencia;      // points out the values consistency log when it changed something
    // A stop signal came after the tables were committed and before the values consistency was:
    // the tables stay, the consistency and the passes after it are left to run.
    bool consistenciaCancelada = false;
    // Which road the tables' rows took (for the log).
    QString carga;
};

// The working competence is not in the kit's procedure table (a refusal, shown as a warning).
class CompetenciaForaDoKit : public Recusa
{
public:
    using Recusa::Recusa;
};

// The whole import. Before its commit nothing is written and it throws: Falha (no working
// competence, a file missing), CompetenciaForaDoKit, ImportError (a damaged file), DbError,
// Cancelado.
ResultadoKit Importa_Tabelas_KWT(AppContext &ctx, const QString &folder, ImportGauges gauges);

} // namespace pqx
