#pragma once
// Names of municipalities and states, and the folding of accented letters in names.
#include <QString>

namespace pqx
{

class Transaction;

QString naoEncontrado(); // "Não Encontrado"

// Manager name of a federal unit ("35" -> "Estadual São Paulo"); "Não Encontrado" otherwise.
QString Nome_Estado(const QString &uf);

// Name of a six-character municipality code: the state manager name when characters 3 to 6 are
// "0000", else NOME of its CADMUN row; "Não Encontrado" when there is none.
QString Nome_Municipio(Transaction &tr, const QString &code);

// Accented letters to plain ones by a fixed table; any other character of code 126 or above,
// or 20 or below, becomes a blank ("í" and "â" are not in the table).
QString Tira_Acentos(const QString &text);

} // namespace pqx
