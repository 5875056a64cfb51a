#pragma once
// What one programming item is: code levels and their prefixes, assessment levels, statuses,
// financing types and the money columns derived from quantity, unit value and increment.
#include "base/Money.h"

#include <QString>

namespace pqx
{

// Financing types of a programming item (IPU_TPFIN).
inline const QString TPFIN_PAB = QStringLiteral("1");
inline const QString TPFIN_MAC = QStringLiteral("2");
inline const QString TPFIN_FAEC = QStringLiteral("3");

QString Nome_Financiamento(const QString &tpfin); // "1" -> "PAB"; unknown -> ""
QString Tipo_Financiamento(const QString &nome);  // "PAB" -> "1"; unknown -> ""
QString Aba_Financiamento(const QString &tpfin);  // caption of the editor tab

// Item statuses (IPU_STATUS).
inline const QString STATUS_PROGRAMADO = QStringLiteral("0");
inline const QString STATUS_AVISO = QStringLiteral("A");
inline const QString STATUS_ERRO = QStringLiteral("E");
inline const QString STATUS_EXCLUIDO = QStringLiteral("F");
inline const QString STATUS_DESMEMBRADO = QStringLiteral("G");
QString Marcador_Status(const QString &status); // "*", "ERRO" or ""
bool Status_Exportavel(const QString &status);  // "0" or "A"

// Levels of assessment (IPU_NAPU). A value outside the table leaves the target unchanged.
void Rotulo_Nivel_Apuracao(const QString &codigo, QString &rotulo);
void Codigo_Nivel_Apuracao(const QString &rotulo, QString &codigo);
QString Rotulo_Nivel_Apuracao(const QString &codigo); // "" outside the table
QString Codigo_Nivel_Apuracao(const QString &rotulo); // "" outside the table

// Code levels, read from the trailing zeros of 7- and 9-character codes; any other length
// is neither an aggregate nor a procedure.
bool Eh_Grupo(const QString &code);
bool Eh_SubGrupo(const QString &code);
bool Eh_Forma_Organizacao(const QString &code);
bool Eh_Procedimento(const QString &code);
inline bool Eh_Agregado(const QString &code) { return Eh_Forma_Organizacao(code); }
// Most specific level of a code: "1" group, "2" sub-group, "3" form, "4" procedure, "" neither.
QString Nivel_Codigo(const QString &code);
// First 2, 4 or 5 characters for a group, sub-group or form; "" for anything else.
QString Prefixo_Agregado(const QString &code);

// Money columns of an item.
struct TotaisItem {
    Money valorOrcado; // IPU_VL_O = quantity x unit value
    Money valorIncr;   // IPU_VL_INCR = budget x percentage / 100
    Money total;       // IPU_TT_O = budget + increment
};
TotaisItem Calcula_Totais(qint64 quantidade, Money valorUnitario, Money percentual);

// The value above which one item (a procedure or an aggregate of one establishment in one month)
// is beyond any plausible budget and is accepted only after a question: R$ 50.000.000,00.
Money Limite_Plausivel_Item();
// The question asked before accepting such an item.
QString Pergunta_Valor_Implausivel(const QString &codigo, Money valor);

// Percentage shown with two decimals and a point ("80.00"), as the command line prints it.
QString Percentual_Texto(Money pct);

} // namespace pqx
