#include "db/core/updates/ValueCodec.h"

namespace pqx
{

// Even indexes use the oddMul/oddAdd pair and odd ones the even pair: i = 2 gives oddMul * 2 +
// oddAdd, i = 3 gives evenMul * 3 + evenAdd.
int ValueCodecKeys::shift(int i) const { return i % 2 == 0 ? oddMul * i + oddAdd : evenMul * i + evenAdd; }

QString keysFilePath() { return {}; }
std::optional<ValueCodecKeys> loadValueCodecKeys(QString *) { return std::nullopt; }
// The keyed pair returns its input unchanged, and the unkeyed pair wraps it unchanged in an
// optional.
QString Codifica_Valor(const QString &plain, const ValueCodecKeys &) { return plain; }
std::optional<QString> Decodifica_Valor(const QString &stored, const ValueCodecKeys &) { return stored; }
std::optional<QString> Codifica_Valor(const QString &plain) { return plain; }
std::optional<QString> Decodifica_Valor(const QString &stored) { return stored; }

} // namespace pqx
