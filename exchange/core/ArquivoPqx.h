#pragma once
// The programming exchange file (.PQX): fixed-width lines of 97 characters, one per programming
// item, in Windows-1252 with CRLF. Writing a line, reading a file's lines and the file names.
// No database here, so the reader can be fuzzed on its own.
#include "base/InputText.h"
#include "base/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

namespace pqx
{

// Characters of a record.
constexpr qsizetype kTamanhoLinhaPqx = 97;
inline const TextLayout kLayoutPqx{kTamanhoLinhaPqx};

// One programming item as the file carries it.
struct ItemPqx {
    QString cmp, uid, pa, tpfin, napu;
    qint64 quantidade = 0;
    Money valorUnitario, valorOrcado, percentualIncr, valorIncr, total;
};

// Why the item cannot be written in its fields, empty when it can: a text or number wider than its
// field, a negative quantity or amount (the fields carry no sign).
QString Motivo_Linha_PQX(const ItemPqx &item);

// The 97-character line (shorter when a number overflows its field and is written as "X").
// Text fields are padded with blanks to their widths so that the positions never move.
QString Linha_PQX(const ItemPqx &item);
// The same line appended to out as Windows-1252 bytes.
void Anexa_Linha_PQX(QByteArray &out, const ItemPqx &item);
// An amount as its hundredths, without marks or sign, zero-filled to width ("X" when longer).
QString Campo_Valor(Money v, int width);

// Name written for a name chosen in the save dialog: no "." in the file name appends ".PQX",
// otherwise everything after the first "." of the file name becomes "PQX". Folders are kept.
QString Nome_Arquivo_PQX(const QString &chosen);
// The same for the rejection report: ".rej" appended, or replacing the first "." onwards.
QString Nome_Arquivo_Rej(const QString &chosen);

// One line of a file read back: positions 1 to 62.
struct LinhaPqx {
    int numero = 0; // line number in the file, from 1
    QString cmp, uid, pa, tpfin, napu;
    qint64 quantidade = 0;
    Money valorUnitario, valorOrcado;
};

struct LeituraPqx {
    QList<LinhaPqx> linhas; // every line of the file
    QString erro;           // set when the file is refused; linhas is then empty
};

// Reads the lines up to the first empty line or the end; lines after an empty one, a line shorter
// than 62 characters or longer than the record, a control character, a quantity or amount that is
// not a number, or a competence other than the first line's refuses the whole file with a message
// naming the line and the field.
LeituraPqx Le_Linhas_PQX(const QByteArray &bytes, const QString &nomeArquivo);
// The same, handing each line to `linha` as it is read, so that a million lines are never a list;
// returns the refusal, empty when the file is whole. Lines handed before a refusal are to be
// dropped by the caller.
QString Le_Linhas_PQX(QByteArrayView bytes, const QString &nomeArquivo, const std::function<void(LinhaPqx &&)> &linha);

// "Arquivo <file> não pode ser importado.\n\nLinha <n>: <reason>" for a file the rule refused.
QString Mensagem_Recusa_Importacao(const TextRefused &e);

} // namespace pqx
