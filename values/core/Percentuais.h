#pragma once
// The percentages of the federal complement without widgets: what the percentage dialog
// ("Informe Percentuais para o Valor Federal") shows and checks by competence, and the checks of
// the percentages typed in the elective procedure list. Percentages are read as amounts with four
// decimals; a text that is not a number is refused, never read as 0.
#include "base/Money.h"
#include "values/core/FederalRules.h"

#include <QString>
#include <optional>

namespace pqx
{

// A typed percentage ("150", "100,01", "12.5"); nullopt when empty or not a number.
std::optional<Money> Le_Percentual(const QString &texto);

// Fields of the percentage dialog, in the order "Aplicar" checks them.
enum class CampoPerc { Nenhum, Municipio, SA2, SA3, SH2, SH3, SP2, SP3 };

struct FormatoPerc {
    bool eletivas;     // from 201508: component II reads "Eletivas", component III is hidden
    bool escolhaLista; // from 201706: "Todos os procedimentos Eletivos" / "Relação de procedimentos"
};
FormatoPerc Formato_Percentuais(const QString &cmp);

struct CamposPerc {
    QString municipio;
    QString sa2, sh2, sp2, sa3, sh3, sp3;
};

struct ChecagemPerc {
    bool ok = true;
    CampoPerc foco = CampoPerc::Nenhum;
    QString mensagem;
};

// The six percentages as the bulk application takes them (every field already checked).
PercentuaisFederais Percentuais_Do_Pedido(const CamposPerc &c, bool usaLista);

// Leaving a component II field: the text must be a number and, from 202501, not above 400.
ChecagemPerc Verifica_Saida_Percentual(const QString &cmp, CampoPerc campo, const QString &texto);
// "Aplicar": every check in order; the first failure names its field and message.
ChecagemPerc Verifica_Percentuais(const QString &cmp, bool pedeMunicipio, const CamposPerc &c);

// Leaving a percentage field of the elective procedure list. campo: 'A' ambulatory, 'H' hospital,
// 'P' professional. hospital: the hospital field's text (the professional one must not be below
// it); maximo: the procedure's maximum federal percentage when one is known.
struct SaidaPercLista {
    bool ok = true;    // false: the focus returns to the field
    bool zera = false; // the field becomes "0"
    QString mensagem;  // shown when not empty
};
SaidaPercLista Verifica_Perc_Lista(const QString &cmp, char campo, const QString &texto, const QString &hospital,
                                   bool temProcedimento, const std::optional<QString> &maximo);

} // namespace pqx
