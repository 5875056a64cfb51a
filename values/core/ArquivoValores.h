#pragma once
// The records of the values file (.VTP): as the writer lays them out, and as the import reads
// them back (lines up to the first empty one; of every record only the fields the import stores,
// the seal is not read).
#include "base/Money.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace pqx
{

inline constexpr int kTamanhoRegistroVTP = 56;
inline constexpr int kTamanhoSeloVTP = 15;

// One amount in hundredths, zero-filled to 8; "X" when it has more than 8 digits.
QString Valor_VTP(Money v);
// A value record; shorter than 56 characters when an amount does not fit.
QString Registro_VTP(const QString &competencia, const QString &procedimento, const QString &municipio,
                     const QString &tipo, Money sa, Money sh, Money sp, const QString &financiamento,
                     const QString &detalhe);

// Why the three amounts of a record do not fit it (below zero or above 999.999,99); empty when they do.
QString Motivo_Valores_VTP(const QString &procedimento, Money sa, Money sh, Money sp);

// Why a value record would not be kTamanhoRegistroVTP characters (empty when it is): an amount
// above 999.999,99 or below zero, the manager's municipality or the procedure code of another
// width, another field of another width. procedimento is the code with its check digit.
QString Motivo_Registro_VTP(const QString &competencia, const QString &procedimento, const QString &municipio,
                            const QString &tipo, Money sa, Money sh, Money sp, const QString &financiamento,
                            const QString &detalhe);

class LeitorArquivoValores
{
public:
    explicit LeitorArquivoValores(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::ReadOnly); }
    QString errorString() const { return m_file.errorString(); }
    // The next line without its line end; false at the end of the file or at the first line
    // that is empty after trimming. A read error throws std::runtime_error.
    bool next(QString &line);

private:
    QFile m_file;
    bool m_fim = false;
};

struct RegistroValores {
    QString competencia, procedimento, digito, municipio, tipo; // 1-6, 7-15, 16, 17-22, 23-24
    Money sa, sh, sp; // 25-32, 33-40, 41-48 in hundredths
};
// Missing positions give short texts; an amount that is not eight digits throws AmountError naming
// the field and the line `numero`.
RegistroValores Le_Registro_Valores(const QString &linha, int numero = 0);

} // namespace pqx
