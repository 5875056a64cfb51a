#pragma once
// Writes the programming of a competence, for the chosen establishments, to a .PQX file. One
// routine for the window and the command line: it asks for the file through ctx.dialogs (unless
// a name is given), returns its messages, and writes through a temporary file beside the target,
// so a failure or a cancel leaves no file.
#include "base/Session.h"
#include "ui/core/Aviso.h"

#include <QStringList>
#include <functional>

namespace pqx
{

class Progress;

struct ResultadoExportacaoPqx {
    bool gerado = false;
    qint64 registros = 0;
    QString arquivo; // the name written
    // What the user is told, in order: why nothing was written, then the ending.
    QList<Aviso> avisos;
};

// estabs: establishment codes (the marked list items). escolheArquivo gives the name to write,
// asked only once there is something to write; empty: the export ends as not generated.
ResultadoExportacaoPqx Exporta_PQX(AppContext &ctx, const QString &cmp, const QStringList &estabs, Progress &progress,
                                   const std::function<QString()> &escolheArquivo);
// The same with the name given.
ResultadoExportacaoPqx Exporta_PQX(AppContext &ctx, const QString &cmp, const QStringList &estabs, Progress &progress,
                                   const QString &arquivo);

inline const QString MSG_PQX_GERADO = QStringLiteral("Arquivo gerado com sucesso");
inline const QString MSG_PQX_NAO_GERADO = QStringLiteral("Arquivo PQX não foi gerado");
inline const QString FILTRO_ARQUIVO_PQX = QStringLiteral("Arquivo de PQX (*.PQX)|*.PQX");

} // namespace pqx
