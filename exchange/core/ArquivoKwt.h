#pragma once
// The programming file that the outpatient information system reads (.IMP): a header and one
// 142-character line per item, every field scrambled on its own and the item line closed by a
// control number. The scrambling keys are shared with the receiving system and live in the keys
// file beside the program.
#include "base/Money.h"
#include "schema/core/updates/ValueCodec.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace pqx
{

// Character substitution used from competence 201408 on (section KWT_SUBSTITUICAO).
struct TabelaSubstituicao {
    QHash<QChar, QChar> troca;
    unsigned char bytes[256]; // the same on Windows-1252 bytes (identity outside the table)
};

struct ChavesKwt {
    ValueCodecKeys deslocamento; // before 201408: the stored-value scrambling, field by field
    TabelaSubstituicao substituicao;
};

// Both keys of the keys file; nullopt and *why (Portuguese) when missing or not a valid table.
std::optional<ChavesKwt> Carrega_Chaves_Kwt(QString *why = nullptr);
// The substitution table of ORIGEM/DESTINO texts; nullopt and *why when they do not form one.
std::optional<TabelaSubstituicao> Tabela_Substituicao(const QString &origem, const QString &destino,
                                                      QString *why = nullptr);

// One field scrambled with the scrambling of competence cmp, as Windows-1252 bytes.
QByteArray Embaralha_Campo(const QString &campo, const QString &cmp, const ChavesKwt &chaves);

// One programming item as it is exported.
struct ItemKwt {
    QString cmp, uid, pa, tpfin, napu; // as the database returns them (CHAR columns padded)
    qint64 qtO = 0, qtP = 0, qtA = 0;
    Money vuO, ttO, vuP, vlP, vuA, vlA;
};

// The 14 fields of an item before scrambling (number fields zero-filled; a value too long for
// its width is the single character "X").
QStringList Campos_Item_Kwt(const ItemKwt &item);

// The header line (142 bytes, without the line end): "PQX", the competence and the version
// scrambled as one piece, then 122 blanks.
QByteArray Linha_Cabecalho_Kwt(const QString &cmp, const QString &versao, const ChavesKwt &chaves);
// The item line (without the line end); nullopt when its 138 characters are not all digits or the
// line would not be 142 characters long.
std::optional<QByteArray> Linha_Item_Kwt(const ItemKwt &item, const ChavesKwt &chaves);
// The same line appended to destino; false (destino unchanged) when it is refused.
bool Anexa_Linha_Item_Kwt(QByteArray &destino, const ItemKwt &item, const ChavesKwt &chaves);

} // namespace pqx
