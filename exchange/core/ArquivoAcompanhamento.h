#pragma once
// The follow-up file that the outpatient system writes (.IMP): a header line "KWT", competence
// and version, then item lines of exactly 142 characters with the programmed, produced and
// approved quantities and values and a control number. No database here, so the reader can be
// fuzzed on its own.
#include "base/InputText.h"
#include "base/Money.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pqx
{

inline const TextLayout kLayoutAcompanhamento{142};

// Control number of positions 1 to 138 (all digits): digit sum modulo 1111, plus 1111.
int Numero_Controle(const QString &digitos);

struct LinhaAcompanhamento {
    int numero = 0; // line number in the file (the header is line 1)
    QString cmp, uid, pa, tpfin, napu;
    qint64 qtO = 0, qtP = 0, qtA = 0;
    Money vuO, vlO, vuP, vlP, vuA, vlA; // the three totals are shown, never stored
};

struct LeituraAcompanhamento {
    QList<LinhaAcompanhamento> linhas;
    QString erro;       // set when the file is refused; linhas is then empty
    bool vazio = false; // fewer than two lines: the "VAZIO" message
};

// Reads up to the first empty line. Refuses lines after an empty one, (with the line number) a foreign header, a
// version before 01.09, a line that is not 142 characters long, a non-digit in positions 1 to 138, a wrong control
// number, and a competence other than the first item line's.
LeituraAcompanhamento Le_Linhas_Acompanhamento(const QByteArray &bytes, const QString &nomeArquivo);

inline const QString VERSAO_MINIMA_KWT = QStringLiteral("01.09");

} // namespace pqx
