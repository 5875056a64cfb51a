#pragma once
// The passes that bring the stored programming of a competence up to date after a write: unit
// values from the value tables, the financing type of items left without one, increments from
// the habilitations. Part of the programming store (see ArmazemProgramacao.h): with it, the only
// code that writes S_IPU. Every writer of values, tables or programming runs them through
// Recalcula_Programacao and reads what it did.
#include "programming/core/Historico.h"
#include "ui/core/Aviso.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace pqx
{

struct AppContext;
class RuleSource;

enum class Passo { Valores, TipoFinanciamento, Incrementos };
// "os valores locais", "o ajuste do tipo de financiamento", "os incrementos": for the sentence
// that says what is left to do.
QString Nome_Passo(Passo p);

enum class SituacaoPasso {
    NaoPedido, // not asked for
    Feito,     // ran to the end and committed (nothing to change included)
    Bloqueado, // another user holds the rows; nothing of this pass stays
    Falhou,    // a database error; nothing of this pass stays (values: PAB/MAC may stay, see below)
    Cancelado, // the cancel signal stopped it; nothing of this pass stays
};

struct ResultadoPasso {
    SituacaoPasso situacao = SituacaoPasso::NaoPedido;
    qint64 alterados = 0; // items written
    QList<Aviso> avisos;  // what the user is told about it: the lock held by another user, a failure
    explicit operator bool() const { return situacao == SituacaoPasso::Feito; }
};

struct ResultadoRecalculo {
    ResultadoPasso valores, tipoFinanciamento, incrementos;
    const ResultadoPasso &de(Passo p) const;
    // Every pass asked for was done.
    bool ok() const { return pendentes().empty(); }
    // The passes asked for and not done, in the order they run.
    std::vector<Passo> pendentes() const;
    // The same as a phrase: "os valores locais e os incrementos".
    QString textoPendentes() const;
    // The passes' messages in the order they ran, for the caller to show before its ending.
    QList<Aviso> avisos() const { return valores.avisos + tipoFinanciamento.avisos + incrementos.avisos; }
};

struct PassosRecalculo {
    bool valores = true;
    bool tipoFinanciamento = true;
    bool incrementos = true;
    // Told before each pass that runs (the caller's status text).
    std::function<void(Passo)> antes;
    // The rules for the increments pass (a cache of its own when null).
    RuleSource *regras = nullptr;
    // What the values pass's entry of the history says it was: the kit import's new prices, or
    // the pass itself.
    OperacaoHistorico operacaoValores = OperacaoHistorico::PassoValores;
    // The establishments a slice write touched: the passes then read and write their items only,
    // whatever the size of the competence. Empty: every item.
    QStringList estabs;
    // The procedures whose values a save changed: the values and increments passes then reach
    // their items only, so that an editor holding other items does not stop them. Empty: every item.
    QStringList procedimentos;
};

// Runs the passes asked for, in the order values, financing type, increments; a pass that fails
// does not stop the next ones; each leaves its messages in its result. A cancel
// (the cancel signal, or a stop signal that refuses commits) leaves the pass and those after it
// Cancelado, with nothing of theirs written.
ResultadoRecalculo Recalcula_Programacao(AppContext &ctx, const QString &cmp, const PassosRecalculo &passos);

// The passes one by one (the command line runs them alone).
// Unit and budget values from the local table (national table for FAEC up to 201509). PAB/MAC
// and FAEC are committed apart: a failure of the FAEC part leaves the PAB/MAC part written.
// estabs and procedimentos, in each: only the items of these establishments and procedures
// (empty: every item). op: what its entry of the history says it was.
ResultadoPasso Aplica_Valores_Locais(AppContext &ctx, const QString &cmp, const QStringList &estabs = {},
                                     const QStringList &procedimentos = {},
                                     OperacaoHistorico op = OperacaoHistorico::PassoValores);
// Items whose financing type is "0" or "E" move to the type their procedure now gives (every
// competence, or those of estabs in cmp); changes are logged to PAxIPU.TXT after the commit.
ResultadoPasso Ajusta_Tipo_Financ_No_S_IPU(AppContext &ctx, const QString &cmp = {}, const QStringList &estabs = {});
// Increment percentage, increment value and total of every single-procedure item of the competence.
ResultadoPasso Aplica_Incrementos(AppContext &ctx, const QString &cmp, RuleSource *rules = nullptr,
                                  const QStringList &estabs = {}, const QStringList &procedimentos = {});

} // namespace pqx
