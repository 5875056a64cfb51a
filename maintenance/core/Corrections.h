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
// in competence and establishment order; read in a unit of its own. Throws DbError.
QList<EntradaSemCadastro> Lista_Estab_Sem_Cadastro(AppContext &ctx);
// Deletes the programming of the entries in one transaction; false when there is none. A database
// error rolls back and is thrown (DbError). The caller says msg::programacaoExcluida(), or
// msg::problemasExcluir() for the error.
bool Exclui_Programacao_Estab(AppContext &ctx, const QList<EntradaSemCadastro> &entradas);

// --- Financing type and level corrections -------------------------------------------------

// Competences of the programming, newest first; read in a unit of its own. Throws DbError.
QStringList Competencias_Programadas(AppContext &ctx);

struct ResultadoCorrecao {
    bool ok = false;
    qint64 lidos = 0;
    qint64 alterados = 0; // 0 again when the run was rolled back
    // The report of a committed run (empty when nothing changed), and why it could not be
    // written: the changes stay either way.
    QString relatorio, falhaRelatorio;
};

// The type rule and the report line it shares with the upgrade's adjustment: see
// programming/core/AjustaTipoFinanc.h.

// Each correction runs in one transaction and throws DbError or Cancelado after rolling it back;
// the forms that fill r leave in it what was read before the stop. The caller says
// msg::problemasTipoFinanc() for the error of the first two, e.message() for the third,
// msg::correcaoCancelada() or msg::exclusaoCancelada() for a cancel, and msg::verifiqueRelatorio()
// (or the report's failure) after a run that wrote one.

// Moves the items of the competence to the type their procedure now gives, unless an item of
// that type already exists. Report lines go to "PAxIPU.TXT" after the commit.
ResultadoCorrecao Corrige_Tipo_Financiamento(AppContext &ctx, RuleSource &rules, const QString &cmp,
                                             Progress &progress);
void Corrige_Tipo_Financiamento(AppContext &ctx, RuleSource &rules, const QString &cmp, Progress &progress,
                                ResultadoCorrecao &r);
// Single procedures below level "4" with unit value 0 go to level "5"; report "PAxNVLZERO.TXT".
ResultadoCorrecao Corrige_Nivel_Sem_Valor(AppContext &ctx, const QString &cmp, Progress &progress);
void Corrige_Nivel_Sem_Valor(AppContext &ctx, const QString &cmp, Progress &progress, ResultadoCorrecao &r);

// --- Procedures missing from the table ----------------------------------------------------

// Deletes the items of the current competence whose procedure is not in S_PA of that
// competence. The caller asks for the confirmation first (msg::confirmacaoNecessaria()).
ResultadoCorrecao Exclui_Procedimentos_Inexistentes(AppContext &ctx, Progress &progress);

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
inline QString correcaoCancelada() { return QStringLiteral("Correção cancelada. A programação não foi alterada."); }
inline QString exclusaoCancelada() { return QStringLiteral("Exclusão cancelada. A programação não foi alterada."); }
// Where the report of a correction lies; caminho is the path the run returned.
inline QString verifiqueRelatorio(const QString &caminho)
{
    const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
    return QStringLiteral("IMPORTANTE\n\nVerifique relatório  ") + caminho.mid(barra + 1) +
           QStringLiteral("  na pasta\n") + caminho.left(barra);
}
} // namespace msg

} // namespace pqx
