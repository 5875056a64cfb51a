#pragma once
// Report files of the maintenance routines ("PAxVPA.TXT", "PAxIPU.TXT", ...).
#include "base/Session.h"

#include <QString>
#include <QStringList>

namespace pqx
{

// Folder of the report files and of the user's working lists: the program's folder in a writable
// build tree, otherwise "pqxzel" in the user's documents folder (made when missing);
// PQXZEL_REPORT_DIR overrides both.
QString Pasta_Relatorios();

// Report lines in a text file in Pasta_Relatorios() (header when new or startNew), with one
// opening of the file; returns the file's path or throws OutputError.
QString Grava_Relatorio_Linhas(const Session &session, const QStringList &lines, const QString &fileName,
                               bool startNew);

} // namespace pqx
