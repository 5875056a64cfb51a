#pragma once
// The engine's and the backup tool's failures a user meets, as a Portuguese sentence that names
// the file; the engine's own text stays beside it as the detail (DbError::detalhe).
#include <QList>
#include <QString>
#include <QStringList>

namespace pqx
{

// What a status vector says, in the order it says it.
struct StatusMotor {
    QList<long> codigos; // gds codes
    QStringList textos;  // string arguments
    // The number arguments of each code, in the order of codigos: a status carries the SQL error
    // code (-303) before the numbers of the cause, so they are told apart by the code they follow.
    QList<QList<long>> numeros;
    int erroSistema = 0; // the operating system's errno, 0 when none
};

// The sentence for the status, or an empty text when its cause is none a user can act on.
// arquivo: the file the work was about (a backup file), for the causes whose status names none.
QString Frase_Status_Motor(const StatusMotor &status, const QString &arquivo = {});
// A backup file that is not one, or ends too soon.
QString Frase_Backup_Danificado(const QString &arquivo);

} // namespace pqx
