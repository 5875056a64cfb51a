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

// Creates the first-generation tables in the open, empty database of ctx.dm, commits, writes the
// seed rows of SYSUAF, ACESSO, APLICAC and S_CTR (competence = year and month of today), commits
// and shows the closing reminder. Throws DbError when a statement fails; the uncommitted part is
// rolled back.
void Cria_Banco(AppContext &ctx, const QDate &today = QDate::currentDate());

// Template among the shipped files.
QString defaultTemplatePath();

// Copies the template to folder/PQXZEL.GDB, connects (the folder as a path, then through
// "Localhost:") and runs Cria_Banco. Every failure is shown through ctx.dialogs; returns true
// when the new database is created and left connected. A copy that could not be filled is
// removed again, so that the folder can be used for another attempt.
// A folder on a server ("host:/path") gets its database from the server itself, made as the
// template is made and owned by the connecting user; the server's files are not ours to copy.
bool Novo_Banco(AppContext &ctx, const QString &folder, const QString &templatePath = defaultTemplatePath());

} // namespace pqx
