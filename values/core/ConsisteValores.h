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
    bool ok = false;               // committed
    int mudancas = 0;              // insertions, deletions, updates and warnings
    QStringList linhas;            // the log lines written, in order
    QString arquivo;               // "PAxVPA.TXT" or "PROCEDxVPA.TXT"
    ResultadoRecalculo recalculo;  // the passes run when something changed
    bool relatorioGravado = false; // the log file was written
    QString falha;                 // why the check stopped with nothing changed (an error for the user)
    QString falhaRelatorio;        // why the log could not be written (an error for the user)
    // A stop signal refused the commit: nothing changed, falha says so, the log says what was found.
    bool cancelada = false;
};

// table: "S_PA" (before the cut-over of 201208) or "S_PROCED". Checks and commits; shows nothing.
// A caller that reports the check (the values window, the main-menu item, consist-values) shows
// falha and stops, otherwise MSG_CONSISTENCIA_VALORES_CONCLUIDA, falhaRelatorio, then runs
// Recalcula_Apos_Consistencia and points out the log (Aviso_Relatorio_Consistencia). The kit and
// values imports run the passes after their own write anyway.
ConsistenciaValores Consiste_Valores_Tabela(AppContext &ctx, const QString &cmp, const QString &table);
// When the check changed something, the local values and increments are re-applied to the
// programming of Competencia_Atual; incrementos false leaves the increments out (their rules need
// tables an old database lacks).
void Recalcula_Apos_Consistencia(AppContext &ctx, ConsistenciaValores &r, bool incrementos = true);
// "IMPORTANTE ... Verifique relatório ..." when the check changed something and its log was
// written; empty otherwise.
QString Aviso_Relatorio_Consistencia(const ConsistenciaValores &r);

inline const QString MSG_CONSISTENCIA_VALORES_CONCLUIDA = QStringLiteral("Consistencia concluída com sucesso");

// "S_PA" before 201208, "S_PROCED" from it.
QString Tabela_Consistencia(const QString &cmp);
// Shortest decimal form with "," ("12,5", "10", "0,35").
QString Valor_Curto(double v);

} // namespace pqx
