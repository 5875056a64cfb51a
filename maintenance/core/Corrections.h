#pragma once
// Corrections of the stored programming (S_IPU) after the national tables or the registry
// changed: programming of unregistered establishments, procedures gone from the table, items
// under a financing type their procedure no longer has, single procedures without value at an
// aggregate level. Each run is one transaction; a cancel or an error leaves S_IPU as it was.
#include "base/Session.h"
#include "programming/core/AjustaTipoFinanc.h"

#include <QList>
#include <QStringList>

namespace pqx
{

class Progress;
class RuleSource;
class Transaction;

// --- Establishments programmed without registry --------------------------------------------

struct EntradaSemCadastro {
    QString competencia, estab;
    // "Competencia: AAAAMM - Código RZOL: XXXXXXX"
    QString texto() const;
    bool operator==(const EntradaSemCadastro &) const = default;
};

// Every (competence, establishment) of the programming with no S_UPS row of that competence,
// in competence and establishment order.
QList<EntradaSemCadastro> Lista_Estab_Sem_Cadastro(Transaction &tr);
// Deletes the programming of the entries in one transaction ("Programação excluida com
// sucesso"); an error rolls back and shows "Problemas para excluir programação".
bool Exclui_Programacao_Estab(AppContext &ctx, const QList<EntradaSemCadastro> &entradas);

// --- Financing type and level corrections -------------------------------------------------

// Competences of the programming, newest first.
QStringList Competencias_Programadas(Transaction &tr);

struct ResultadoCorrecao {
    bool ok = false;
    qint64 lidos = 0;
    qint64 alterados = 0;
};

// The type rule and the report line it shares with the upgrade's adjustment: see
// programming/core/AjustaTipoFinanc.h.

// Moves the items of the competence to the type their procedure now gives, unless an item of
// that type already exists. Report lines go to "PAxIPU.TXT" after the commit.
ResultadoCorrecao Corrige_Tipo_Financiamento(AppContext &ctx, RuleSource &rules, const QString &cmp,
                                             Progress &progress);
// Single procedures below level "4" with unit value 0 go to level "5"; report "PAxNVLZERO.TXT".
ResultadoCorrecao Corrige_Nivel_Sem_Valor(AppContext &ctx, const QString &cmp, Progress &progress);

// --- Procedures missing from the table ----------------------------------------------------

// Refuses anything but "S" ("É necessário a confirmação antes de executar a rotina!"); deletes
// the items of the current competence whose procedure is not in S_PA of that competence.
ResultadoCorrecao Exclui_Procedimentos_Inexistentes(AppContext &ctx, const QString &confirmacao, Progress &progress);

namespace msg
{
inline QString semFichaSemCadastro()
{
    return QStringLiteral("NENHUMA FICHA DE PROGRAMAÇÃO SEM O CADASTRO DO ESTABELECIMENTO");
}
inline QString programacaoExcluida() { return QStringLiteral("Programação excluida com sucesso"); }
inline QString problemasExcluir() { return QStringLiteral("Problemas para excluir programação"); }
inline QString problemasTipoFinanc()
{
    return QStringLiteral("Problemas ao Ajustar Tipo de Financiamento na Programação");
}
inline QString confirmacaoNecessaria()
{
    return QStringLiteral("É necessário a confirmação antes de executar a rotina!");
}
} // namespace msg

} // namespace pqx
