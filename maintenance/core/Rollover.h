#pragma once
// Moves the installation to another competence and seeds it from the latest programmed one.
#include "base/Session.h"

#include <QString>

namespace pqx
{

enum class RolloverResult {
    Done,
    ShortYear,        // "O Ano deve ter 4 digitos."
    CurrentCompetence // "A Competência é a atual!"
};

// Month names of the window's list, January first.
const QStringList &nomesMeses();

// ano: the four-digit year as typed; mes: 1..12; copiaKwt: copy the national tables and the
// programming when the new competence has none. A refusal changes nothing; the caller shows
// Texto_Recusa_Competencia() as information.
// Everything is written in the shared transaction and committed together; a database error
// rolls it all back and is rethrown (DbError). On success the session follows the new
// competence.
RolloverResult Altera_Competencia(AppContext &ctx, const QString &ano, int mes, bool copiaKwt);
// The sentence of a refusal; "" for Done.
QString Texto_Recusa_Competencia(RolloverResult r);

// Competence values of the session derived from CTR_MVM (current competence, month, year and
// the cut-over competence of the federal complement).
void Define_Competencia_Sessao(Session &s, const QString &competencia);

} // namespace pqx
