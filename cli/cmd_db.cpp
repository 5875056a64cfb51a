// create: a new database in --db FOLDER (or HOST:/FOLDER on a server) from the shipped template.
#include "base/OutputFile.h"
#include "cli/Cli.h"
#include "session/core/Settings.h"
#include "schema/core/CreateDatabase.h"

#include <QDir>

namespace pqx::cli
{

static int runCreate(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    if (env.dbFolder.isEmpty()) {
        env.err << "Erro: pasta do banco de dados não informada (--db PASTA)" << Qt::endl;
        return Failed;
    }
    // A server resolves names on its own side, so a local folder goes on as an absolute path; a
    // folder on a server ("host:/path") is the server's to make.
    if (serverOf(env.dbFolder).isEmpty()) env.dbFolder = QDir(env.dbFolder).absolutePath();
    if (serverOf(env.dbFolder).isEmpty() && !OutputFile::createFolders(env.dbFolder, OutputFile::Readers::OwnerOnly)) {
        env.err << "Erro: não foi possível criar a pasta " << env.dbFolder << Qt::endl;
        return Failed;
    }
    if (!env.dm) env.dm = std::make_unique<DataModule>(loadCredentials());
    AppContext ctx = env.ctx();
    const QStringList avisos = Novo_Banco(ctx, env.dbFolder);
    env.session.Pasta_Banco = env.dbFolder;
    env.out << "Banco de dados criado em " << DataModule::databaseName(env.dbFolder) << "." << Qt::endl;
    for (const QString &a : avisos)
        env.out << "Aviso: " << a << Qt::endl;
    return Done;
}

void addDatabaseCommands(Commands &c)
{
    c.add(QStringLiteral("create"), QString(),
          QStringLiteral("cria um banco de dados novo na pasta de --db a partir do modelo PQXZEL.NEW"), runCreate);
}

} // namespace pqx::cli
