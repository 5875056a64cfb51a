#pragma once
// A brand-new database: the first generation of the schema (table version "1.00.A") with its
// seed rows, and the "Novo" action that copies the template and fills it. The upgrade that runs
// at the next start brings the schema to its current form.
#include "base/Session.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace pqx
{

// The DDL of the first generation, one statement per entry, in the order it runs.
const QStringList &firstGenerationDdl();

// What the user must do in a new database before entering a budget; a warning.
inline const QString kLembreteBancoNovo =
    QStringLiteral("ATENÇÃO : Lembre-se de alterar a competência/Gestor e importar as tabelas de procedimentos,RZOL "
                   "e de valores, antes de cadastrar o orçamento!");

// Creates the first-generation tables in the open, empty database of ctx.dm, commits, writes the
// seed rows of SYSUAF, ACESSO, APLICAC and S_CTR (competence = year and month of today), commits,
// and returns the warnings the user must read (the reminder). Throws DbError when a statement
// fails; the uncommitted part is rolled back. Shows nothing.
QStringList Cria_Banco(AppContext &ctx, const QDate &today = QDate::currentDate());

// Template among the shipped files.
QString defaultTemplatePath();

// Copies the template to folder/PQXZEL.GDB, connects (the folder as a path, then through
// "Localhost:") and runs Cria_Banco; the new database is left connected and Cria_Banco's warnings
// are returned. A failure throws a Falha whose sentence is what the user reads; a copy that could
// not be filled is removed again, so that the folder can be used for another attempt.
// A folder on a server ("host:/path") gets its database from the server itself, made as the
// template is made and owned by the connecting user; the server's files are not ours to copy.
QStringList Novo_Banco(AppContext &ctx, const QString &folder, const QString &templatePath = defaultTemplatePath());

} // namespace pqx
