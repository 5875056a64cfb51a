#pragma once
#include "base/Falha.h"
#include "base/Session.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "ui/core/Aviso.h"
#include "ui/core/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace pqx
{

// Table version reached by the last step of the chain.
inline const QString kVersaoTabelaAtual = QStringLiteral("5.01.D");

// Something the user must read about the upgrade. The window shows texto as a box of its kind;
// pedido is what it asks the user to do afterwards (import the kit or the registry again), empty
// for the notices that only say how a step went. Several notices may ask the same thing.
struct AvisoAtualizacao : Aviso {
    QString pedido;
};

// Receives each notice the moment it is made, before the next question or window of the upgrade.
using AvisosAtualizacao = std::function<void(const AvisoAtualizacao &)>;

struct ResultadoAtualizacao {
    QString versaoAntes, versaoDepois;
    QStringList passos;             // the table versions written, in order
    QList<AvisoAtualizacao> avisos; // every notice, in the order it was made
    // A step whose failure does not end the program: its sentence. The steps after it were left
    // for the next start.
    QString passoFalho;
    // What the notices ask, each once, in the order first asked.
    QStringList pedidos() const;
};

// The upgrade could not bring the database where the program can go on with it; the program must
// end. The sentence says why, for a caller that shows one ending; a window has already shown it
// among the notices (or nothing was shown for it). parcial() holds what was done and said.
class FalhaAtualizacao : public Falha
{
public:
    FalhaAtualizacao(const QString &frase, ResultadoAtualizacao parcial);
    const ResultadoAtualizacao &parcial() const { return m_parcial; }

private:
    ResultadoAtualizacao m_parcial;
};

// Brings the open database to the current table version. Questions asked on the way go through
// ctx.dialogs; notices go to avisar as they are made, and are returned with the result. What it
// calls above the schema is in hooks (an empty one is skipped); the messages of the checks among
// them (verifyDetails, adjustFinancingType) become notices too. Throws FalhaAtualizacao.
ResultadoAtualizacao Atualiza_Banco(AppContext &ctx, const UpgradeHooks &hooks, const AvisosAtualizacao &avisar = {});

} // namespace pqx
