#pragma once
// The part of the start-up that finds and opens the database, without windows.
#include "base/IniFile.h"
#include "base/Session.h"
#include "schema/core/upgrade/UpgradeHooks.h"

#include <QString>
#include <QStringList>

namespace pqx
{

class DataModule;

// IB/BANCO of the configuration file. With no key (or no file) the folder is the default data
// folder and the start counts as a first use; a key that is present but empty stays empty.
struct PastaConfigurada {
    QString folder;
    bool firstUse = false;
};
PastaConfigurada lePastaConfigurada(const IniFile &ini);

// The folder as a direct path (embedded engine), then "localhost:" + folder through a server.
// An empty folder tries nothing. Never raises.
bool conectaPasta(DataModule &dm, const QString &folder);

// Reads the folder, creates the first database when nothing is configured yet (template copy
// and Cria_Banco in the default folder, whose path is then recorded in IB/BANCO), and makes the
// two connection attempts. False when the database-folder dialog has to be shown. *criado tells
// whether this call created the database.
bool Conexao_Inicial(AppContext &ctx, IniFile &ini, const QString &templatePath, bool *criado = nullptr);

// The upgrade at start. A database this start created (criadoAgora) reaches the current version
// with one summary box, which carries the notices of its creation (avisosCriacao); the steps'
// notices, meant for a database that held work, are held back, and shown only when the upgrade
// fails. Any other database gets them as it is brought up to date.
bool Atualiza_Banco_Inicial(AppContext &ctx, const UpgradeHooks &hooks, bool criadoAgora, const QStringList &avisosCriacao = {});

} // namespace pqx
