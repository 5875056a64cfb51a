#pragma once
// The values file (.VTP) that KWT, ZORH and other installations read: a header and one 56-character
// record per own or federal complement, every line then sealed with the line-seal library. The
// file is built beside its final name and put in place only when complete and sealed.
#include "base/Session.h"
#include "base/Money.h"
#include "values/core/ArquivoValores.h"

#include <QString>
#include <QStringList>

namespace pqx
{

class Progress;

struct ResultadoVTP {
    bool ok = false;
    QStringList erros; // why the file was not written (the database problems found, in order)
    int registros = 0; // value records written (header not counted)
};

// "Valores_" + competence + ".VTP"
QString Nome_Arquivo_Valores(const QString &competencia);

// Municipality of the installation's records: CTR_MN, or its federal unit + "0000" for "E", "R", "D".
QString Municipio_VTP(const QString &tipo, const QString &ctrMn);

// Writes and seals the values file of the competence (CTR_MVM when the control record exists).
// Shows only the library-version warning; every other reason comes back in erros. On failure
// no file is left at path (an existing one is kept as it was).
ResultadoVTP Grava_Arquivo_Valores(AppContext &ctx, const QString &path, const QString &competencia,
                                   Progress &progress);

// The export of the values window pair and of the command line: the national-tables version
// check, the path check, the writer and the final message. True when the file was written.
bool Exporta_Arquivo_Valores(AppContext &ctx, const QString &path, Progress &progress);

} // namespace pqx
