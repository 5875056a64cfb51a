#pragma once
// Pieces the editor's source files share; not for other callers.
#include "base/Session.h"
#include "base/Money.h"

#include <QList>
#include <QString>

namespace pqx
{

// A stored programming item as the loading reads it.
struct ItemIPU {
    QString pa, tpfin, napu, status;
    qint64 qt = 0;
    Money vu, pc;
};

const QList<int> &largurasPadrao();
QString recuoNivel(const QString &code); // 0, 4, 8 or 14 blanks by level
QString fmtValor(Money v);               // "1.234,56"
QString fmtPerc(Money v);                // "80,00"
Money lePerc(const QString &cell);       // digits read as hundredths of a percent
QString competenciaAtual(const Session &s);

} // namespace pqx
