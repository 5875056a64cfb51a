#pragma once
// Report text files of the corrections and comparisons: where they go and how many lines are
// written at once.
#include "app/core/Session.h"

#include <QStringList>

namespace pqx
{

// PQXZEL_REPORT_DIR when set to a writable folder, then the program's folder when it can be written, otherwise the database's folder (a server name
// "localhost:" in front is dropped), otherwise the user's data folder.
QString Pasta_Relatorio(const AppContext &ctx);

// The lines of Grava_Relatorio written with one opening of the file. Returns the file's path, or
// "" after showing "Erro na gravação do arquivo: " + path.
QString Grava_Relatorio_Linhas(AppContext &ctx, const QStringList &lines, const QString &fileName, bool startNew);

} // namespace pqx
