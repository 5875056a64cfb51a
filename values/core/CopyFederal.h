#pragma once
// One-time copy of the federal complements of the current competence (201212) back to the
// competences 07/2012 to 11/2012: the installation's own values (S_VPA) and the complement of the
// other municipalities (S_COMPL_FEDERAL). A target that already holds federal values keeps them.
#include "base/Session.h"

#include <QStringList>

namespace pqx
{

class Progress;

// The five targets in the order they are copied.
const QStringList &Competencias_Copia_Federal();      // "201207" ... "201211"
QString Rotulo_Competencia_Copia(const QString &cmp); // "201207" -> "07/2012"

// Copies to the ticked targets (taken in the fixed order) in one transaction, appending the log
// lines as it goes, and commits. A database error (DbError) or a cancel (Cancelado) rolls the
// whole run back.
void Copia_Valores_Federais(AppContext &ctx, const QStringList &alvos, Progress &progress, QStringList &log);

namespace msg
{
inline QString copiaFederalSucesso() { return QStringLiteral("OS VALORES FEDERAIS FORAM COPIADOS COM SUCESSO!"); }
inline QString copiaFederalCancelada() { return QStringLiteral("Cópia cancelada. Nenhum valor foi copiado."); }
} // namespace msg

} // namespace pqx
