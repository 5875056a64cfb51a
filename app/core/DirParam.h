#pragma once
// What the database-folder dialog does, without its widgets.
#include "base/IniFile.h"
#include "base/Session.h"
#include "ui/core/Aviso.h"

#include <QString>

namespace pqx
{

// PQXZEL.GDB in the folder, its name found regardless of letter case; empty when there is none.
QString arquivoBancoNaPasta(const QString &folder);
// "&Novo" is offered only where no database lies.
inline bool novoHabilitado(const QString &folder) { return arquivoBancoNaPasta(folder).isEmpty(); }
// The folder the dialog opens on: IB/BANCO (the default data folder without the key), or the
// nearest existing folder above it.
QString pastaInicialDialogo(const IniFile &ini);

// What a button did, and what the window shows about it, in order.
struct ResultadoDirParam {
    bool ok = false;
    QList<Aviso> avisos;
};

// OK: records the folder in the session and in IB/BANCO before anything else, then tests the
// connection (direct, then "Localhost:"); the notices say how it went.
ResultadoDirParam Dir_Param_OK(AppContext &ctx, IniFile &ini, const QString &folder);
// Cancela: the caller's connection test decides whether the program goes on; this is what it says.
Aviso Dir_Param_Cancela();
// Novo: a new database from the template in the folder (not recorded until OK); its reminder, or
// why it failed.
ResultadoDirParam Dir_Param_Novo(AppContext &ctx, const QString &folder, const QString &templatePath);

} // namespace pqx
