#pragma once
// The records of the values file (.VTP): as the writer lays them out, and as the import reads
// them back (lines up to the first empty one, nothing but empty lines after it; of every record only the fields the
// import stores, the seal is not read).
#include "base/InputText.h"
#include "base/Money.h"

#include <QString>
#include <QStringList>

namespace pqx
{

inline constexpr int kTamanhoRegistroVTP = 56;
inline constexpr int kTamanhoSeloVTP = 15;
// A line of blanks also ends the file, as it always has.
inline const TextLayout kLayoutVTP{kTamanhoRegistroVTP + kTamanhoSeloVTP, true};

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
    explicit LeitorArquivoValores(const QString &path) : m_path(path) {}
    // Reads the whole file by the rule for outside files; false when it is refused, with the
    // message naming the file and the line in errorString().
    bool open();
    // The lines of bytes already read and checked by the rule (checkWholeText), instead of open().
    void usa(QByteArray conteudo)
    {
        m_bytes = std::move(conteudo);
        m_pos = 0;
        m_erro.clear();
    }
    QString errorString() const { return m_erro; }
    // The next line without its line end; false after the last one (the first empty line or the
    // end of the file).
    bool next(QString &line);

private:
    QString m_path, m_erro;
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

struct RegistroValores {
    QString competencia, procedimento, digito, municipio, tipo; // 1-6, 7-15, 16, 17-22, 23-24
    Money sa, sh, sp;                                           // 25-32, 33-40, 41-48 in hundredths
};
// Missing positions give short texts; an amount that is not eight digits throws AmountError naming
// the field and the line `numero`.
RegistroValores Le_Registro_Valores(const QString &linha, int numero = 0);

} // namespace pqx
