#pragma once
// The part of the start-up that finds and opens the database, without windows.
#include "base/IniFile.h"
#include "base/Session.h"
#include "schema/core/upgrade/Upgrade.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "ui/core/Aviso.h"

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

struct ConexaoInicial {
    bool conectado = false; // false: the database-folder dialog has to be shown
    bool criado = false;    // this call created the database
    // What the creation had to say (its reminder, or why it failed), in order. A database created
    // now says it once, in the upgrade's summary; otherwise the caller shows it before the dialog.
    QList<Aviso> avisos;
};

// Reads the folder, creates the first database when nothing is configured yet (template copy
// and Cria_Banco in the default folder, whose path is then recorded in IB/BANCO), and makes the
// two connection attempts.
ConexaoInicial Conexao_Inicial(AppContext &ctx, IniFile &ini, const QString &templatePath);

// The upgrade at start; *ok tells whether the program may go on. A database this start created
// (criadoAgora) reaches the current version with one summary box, which carries the notices of
// its creation (avisosCriacao); the steps' notices, meant for a database that held work, are held
// back, and returned only when the upgrade fails. Any other database gives them to avisar as it is
// brought up to date. Returns what the caller shows afterwards.
QList<Aviso> Atualiza_Banco_Inicial(AppContext &ctx, const UpgradeHooks &hooks, bool criadoAgora,
                                    const QList<Aviso> &avisosCriacao = {}, const AvisosAtualizacao &avisar = {},
                                    bool *ok = nullptr);

} // namespace pqx
