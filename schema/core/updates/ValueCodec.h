#pragma once
// The reversible scrambling of the stored federal-complement and increment values. Byte i of the
// plain text (from 0) is moved by a linear function of i, one for the 1st, 3rd, ... characters and
// another for the 2nd, 4th, ..., modulo 256. The coefficients are keys kept in the settings file
// shipped with the update packages, never in the code.
#include <QString>
#include <optional>
#include <stdexcept>

namespace pqx
{

struct ValueCodecKeys {
    int oddMul = 0; // 1st, 3rd, ... characters (i = 0, 2, ...): oddMul * i + oddAdd
    int oddAdd = 0;
    int evenMul = 0; // 2nd, 4th, ... characters (i = 1, 3, ...): evenMul * i + evenAdd
    int evenAdd = 0;
    int shift(int i) const;
};

// PQXZEL_KEYS, else pqxzel-keys.ini in the program folder.
QString keysFilePath();
// Coefficients of the keys file; nullopt (and *why, in Portuguese) when the file or a key is missing.
std::optional<ValueCodecKeys> loadValueCodecKeys(QString *why = nullptr);

// The keys file cannot be read, or its keys do not decode the stored values: work that needs them
// refuses rather than taking every encoded value as absent. message() names the file.
class ChavesIndisponiveis : public std::runtime_error
{
public:
    explicit ChavesIndisponiveis(const QString &motivo);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
// The keys of the settings file, or ChavesIndisponiveis.
ValueCodecKeys Chaves_Valores();

// The encoded text is what the database stores: its Windows-1252 bytes are the shifted bytes, so
// it survives toAnsi/fromAnsi unchanged and may hold a zero byte.
QString Codifica_Valor(const QString &plain, const ValueCodecKeys &keys);
// nullopt when the stored text does not decode to printable text (wrong keys, damaged value).
// Trailing blanks of a CHAR column are recognised as padding, so rawStr or str may be passed.
std::optional<QString> Decodifica_Valor(const QString &stored, const ValueCodecKeys &keys);

// Same with the keys of the settings file; nullopt also when no keys are configured.
std::optional<QString> Codifica_Valor(const QString &plain);
std::optional<QString> Decodifica_Valor(const QString &stored);

} // namespace pqx
