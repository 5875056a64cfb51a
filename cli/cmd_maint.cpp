// backup, restore and rollover: the maintenance windows' operations without windows.
#include "cli/Cli.h"
#include "base/OutputFile.h"
#include "db/core/DbError.h"
#include "maintenance/core/BackupRestore.h"
#include "maintenance/core/Rollover.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace pqx::cli
{
namespace
{

// The server resolves the file name itself, so a relative name is made absolute here.
QString backupFileArg(Env &env, const char *command)
{
    if (env.args.size() != 1 || env.args.first().isEmpty()) {
        env.err << "Erro: uso: pqxzel-cli " << command << " ARQUIVO.GDK" << Qt::endl;
        return {};
    }
    return QFileInfo(env.args.first()).absoluteFilePath();
}

int runBackup(Env &env)
{
    const QString file = backupFileArg(env, "backup");
    if (file.isEmpty()) return Usage;
    if (!env.open(QStringLiteral("UTLBKP"))) return 1;
    try {
        backupDatabase(env.dm->db().name(), file, env.dm->db().credentials(),
                       [&env](const QString &l) { env.out << l << Qt::endl; });
    } catch (const Cancelado &) {
        env.err << "Backup cancelado: o arquivo " << QDir::toNativeSeparators(file) << " não foi gravado." << Qt::endl;
        return statusCancelado();
    } catch (const DbError &e) {
        env.dialogs.error(e.message());
        return 1;
    } catch (const OutputError &e) {
        env.dialogs.error(e.message());
        return 1;
    }
    env.dialogs.info(QStringLiteral("Backup concluído com sucesso!"));
    return 0;
}

int runRestore(Env &env)
{
    const QString file = backupFileArg(env, "restore");
    if (file.isEmpty()) return Usage;
    if (!env.open(QStringLiteral("UTLBKP"))) return 1;
    try {
        restoreApplicationDatabase(*env.dm, file, [&env](const QString &l) { env.out << l << Qt::endl; });
    } catch (const Cancelado &) {
        env.err << "Restauração cancelada: o banco de dados ficou como estava." << Qt::endl;
        return statusCancelado();
    } catch (const DbError &e) {
        env.dialogs.error(e.message());
        return 1;
    }
    env.dialogs.info(QStringLiteral("Restauração Concluída com Sucesso"));
    return 0;
}

int runRollover(Env &env)
{
    const bool semCopia = env.flag(QStringLiteral("--sem-copia"));
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (env.args.size() != 1 || !shape.match(env.args.first()).hasMatch()) {
        env.err << "Erro: informe a nova competência como AAAAMM (mês de 01 a 12): "
                   "pqxzel-cli rollover AAAAMM [--sem-copia]"
                << Qt::endl;
        return Usage;
    }
    const QString cmp = env.args.first();
    if (!env.open(QStringLiteral("UTLCMP"))) return 1;
    AppContext ctx = env.ctx();
    try {
        const RolloverResult r = Altera_Competencia(ctx, cmp.left(4), cmp.mid(4, 2).toInt(), !semCopia);
        if (r != RolloverResult::Done) {
            env.dialogs.info(Texto_Recusa_Competencia(r));
            return 1;
        }
    } catch (const DbError &e) {
        env.dialogs.error(e.message());
        return 1;
    }
    env.out << "Competência atual: " << env.session.Competencia_Atual << Qt::endl;
    return 0;
}

} // namespace

void addMaintenanceCommands(Commands &c)
{
    c.add(QStringLiteral("backup"), QStringLiteral("ARQUIVO.GDK"), QStringLiteral("faz a cópia de segurança do banco"),
          runBackup);
    c.add(QStringLiteral("restore"), QStringLiteral("ARQUIVO.GDK"),
          QStringLiteral("restaura o banco de uma cópia de segurança"), runRestore);
    c.add(QStringLiteral("rollover"), QStringLiteral("AAAAMM [--sem-copia]"),
          QStringLiteral("muda a competência atual, copiando as tabelas e a programação da anterior"), runRollover)
        .flag(QStringLiteral("sem-copia"), QStringLiteral("não copia as tabelas do KWT nem a programação"));
}

} // namespace pqx::cli
