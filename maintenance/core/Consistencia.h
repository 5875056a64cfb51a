#pragma once
// The consistency check of the current competence: the local values table (and the federal
// complement of the other municipalities), then every programmed item against the registry, the
// procedure table and the programming rules. Findings are listed and the items' statuses written
// ("0" clean, "A" warning, "E" error) so that the export leaves the items in error out.
#include "base/Session.h"
#include "maintenance/core/Achados.h"
#include "ui/core/Aviso.h"

#include <QList>
#include <QString>

namespace pqx
{

class Progress;
class RuleSource;

struct ResultadoConsistencia {
    ListaAchados valores;     // the values grid
    ListaAchados programacao; // the programming grid
    bool concluida = false;   // ran to the end and committed; otherwise nothing was changed
    // Said on the way (an establishment whose increment could not be read), for the caller to show
    // before its ending; kept when the run fails or is cancelled.
    QList<Aviso> avisos;
    bool temAchados() const { return !valores.isEmpty() || !programacao.isEmpty(); }
};

// Item financing "1" -> "PAB", "2" -> "MAC", "3" -> "FAEC", anything else "ERR".
QString Nome_Financiamento_Consistencia(const QString &tpfin);

// Runs the whole check of Competencia_Atual in the shared transaction and commits once. A cancel
// throws Cancelado; a database error, a findings file that cannot be written, missing value keys
// or a lack of memory throw a Falha saying nothing was changed. Either way everything is rolled
// back and the result left empty. rules: the road the programming rules are answered by (a
// RulesCache of its own when null).
ResultadoConsistencia Executa_Consistencia(AppContext &ctx, Progress &progress, RuleSource *rules = nullptr);
// The same into r, whose lists a window may page through while the check runs.
void Executa_Consistencia(AppContext &ctx, Progress &progress, ResultadoConsistencia &r, RuleSource *rules = nullptr);

// What a run found, as its record keeps it: "sem achados", or the count of each kind.
QString Resumo_Consistencia(qint64 valores, qint64 rejeicoes, qint64 avisos);
// After a finished run: findings in a run opened by the export set the consistency mode to
// "ERRO". Returns true when the window should close itself (opened by the export and nothing
// found). The caller shows MSG_CONSISTENCIA_CONCLUIDA, then MSG_CONSISTENCIA_COM_ACHADOS when
// there were findings.
bool Conclui_Consistencia(Session &session, const ResultadoConsistencia &r);

// The rejections file: the introduction, the help of every message, the values findings and the
// programming findings that are not warnings. The path's extension is replaced by ".rej"; the file
// appears only when complete. Returns the path written ("" for an empty path); throws OutputError
// when it cannot be written. The caller then shows MSG_REJEICOES_GRAVADAS.
QString Grava_Rejeicoes(const Session &session, const ResultadoConsistencia &r, const QString &path);

inline const QString MSG_CONSISTENCIA_CONCLUIDA = QStringLiteral("Consistência concluída com sucesso");
inline const QString MSG_CONSISTENCIA_COM_ACHADOS =
    QStringLiteral("ATENÇÃO: Programação com mensagens de advertência/rejeições\n\nGere o arquivo com essas "
                   "mensagens\n\nNELE VERÁ INSTRUÇÕES SOBRE CADA ADVERTÊNCIA/REJEIÇÃO");
inline const QString MSG_CONSISTENCIA_CANCELADA =
    QStringLiteral("Consistência cancelada. Nenhuma situação da programação foi alterada.");
// Followed by the engine's or the findings file's text.
inline const QString MSG_CONSISTENCIA_PROBLEMAS =
    QStringLiteral("Problemas na Consistência da Programação. Nenhuma situação da programação foi alterada.\n\n");
inline const QString MSG_REJEICOES_GRAVADAS = QStringLiteral("Arquivo texto gerado com sucesso");

} // namespace pqx
