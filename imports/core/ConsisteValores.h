#pragma once
// Consistency of the local values table (S_VPA) against the national procedure table of a
// competence: missing local rows are inserted, rows whose reference value vanished are deleted,
// values below (or, for strategic financing up to 201509, different from) the reference are
// raised to it, and reductions the program must not apply are reported to the manager.
// Shared by the kit import, the values window and the main-menu item.
#include "base/Session.h"
#include "programming/core/RecalculaProgramacao.h"

#include <QString>
#include <QStringList>

namespace pqx
{

struct ConsistenciaValores {
    bool ok = false;    // committed
    int mudancas = 0;   // insertions, deletions, updates and warnings
    QStringList linhas; // the log lines written, in order
    QString arquivo;    // "PAxVPA.TXT" or "PROCEDxVPA.TXT"
    ResultadoRecalculo recalculo; // the passes run when something changed
    bool relatorioGravado = false; // the log file was written (its failure was shown)
};

// table: "S_PA" (before the cut-over of 201208) or "S_PROCED". flag "1" shows
// "Consistencia concluída com sucesso" at the end. When something changed, the local values and
// increments are re-applied to the programming of Competencia_Atual and the log is pointed out;
// incrementos false leaves the increments out (their rules need tables an old database lacks).
// A caller that runs the passes after its own write anyway (the kit and values imports) gives
// recalcula false: the passes are left to it, and so is pointing out the log
// (Aviso_Relatorio_Consistencia).
ConsistenciaValores Consiste_Valores_Tabela(AppContext &ctx, const QString &cmp, const QString &flag,
                                            const QString &table, bool incrementos = true, bool recalcula = true);
// "IMPORTANTE ... Verifique relatório ..." when the check changed something and its log was
// written; empty otherwise.
QString Aviso_Relatorio_Consistencia(const ConsistenciaValores &r);

// "S_PA" before 201208, "S_PROCED" from it.
QString Tabela_Consistencia(const QString &cmp);
// Shortest decimal form with "," ("12,5", "10", "0,35").
QString Valor_Curto(double v);

} // namespace pqx
