// backup, restore and rollover: the maintenance windows' operations without windows.
#include "cli/Cli.h"
#include "base/OutputFile.h"
#include "db/core/DbError.h"
#include "maintenance/core/BackupRestore.h"
#include "maintenance/core/Rollover.h"
#include "session/core/CopiaSeguranca.h"
#include "ui/core/Progress.h"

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
    // The usage line is printed here; the callers turn the empty result into Usage.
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
    if (!env.open(QStringLiteral("UTLBKP"))) return Failed;
    try {
        // The database being backed up is the open one, with its name and credentials; each line
        // the backup emits is printed as it comes.
        backupDatabase(env.dm->db().name(), file, env.dm->db().credentials(),
                       [&env](const QString &l) { env.out << l << Qt::endl; });
    } catch (const Cancelado &) {
        // Only a cancellation is caught here; any other exception leaves runBackup.
        env.err << "Backup cancelado: o arquivo " << QDir::toNativeSeparators(file) << " não foi gravado." << Qt::endl;
        return statusCancelado();
    }
    env.dialogs.info(QStringLiteral("Backup concluído com sucesso!"));
    return Done;
}

int runRestore(Env &env)
{
    // The option value decides between the two modes; an empty value means a backup file is
    // expected.
    const QString numero = env.option(QStringLiteral("copia"));
    int n = 0;
    if (!numero.isEmpty()) {
        bool ok = false;
        n = numero.toInt(&ok);
        // --copia needs a whole number of at least 1 and takes no file argument with it.
        if (!ok || n < 1 || !env.args.isEmpty()) {
            env.err << "Erro: uso: pqxzel-cli restore --copia N (o número que pqxzel-cli copies mostra)" << Qt::endl;
            return Usage;
        }
    }
    // For example, "restore --copia 2" gives n = 2 and no file; with no --copia, n stays 0 and the
    // one file argument is required.
    const QString file = n > 0 ? QString() : backupFileArg(env, "restore");
    if (n == 0 && file.isEmpty()) return Usage;
    if (!env.open(QStringLiteral("UTLBKP"))) return Failed;
    TextProgress progress;
    AppContext ctx = env.ctx();
    const auto linha = [&env](const QString &l) { env.out << l << Qt::endl; };
    try {
        // A numbered copy is found by the open database's name and that number; otherwise the
        // given file is restored.
        if (n > 0)
            restoreSafetyCopy(ctx, Copia_Seguranca_Numero(env.dm->db().name(), n), linha, progress);
        else
            restoreApplicationDatabase(ctx, file, linha, progress);
    } catch (const Cancelado &) {
        env.err << "Restauração cancelada: o banco de dados ficou como estava." << Qt::endl;
        return statusCancelado();
    }
    env.dialogs.info(QStringLiteral("Restauração Concluída com Sucesso"));
    return Done;
}

int runRollover(Env &env)
{
    const bool semTabelas = env.flag(QStringLiteral("--sem-tabelas"));
    // Six digits with a month from 01 to 12: 202401 matches, while 202413 and 2024-1 do not.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (env.args.size() != 1 || !shape.match(env.args.first()).hasMatch()) {
        env.err << "Erro: informe a nova competência como AAAAMM (mês de 01 a 12): "
                   "pqxzel-cli rollover AAAAMM [--sem-tabelas]"
                << Qt::endl;
        return Usage;
    }
    const QString cmp = env.args.first();
    if (!env.open(QStringLiteral("UTLCMP"))) return Failed;
    AppContext ctx = env.ctx();
    // For example, "202401" gives the year "2024" and the month 1; the tables and programming are
    // copied unless --sem-tabelas is given.
    const RolloverResult r = Altera_Competencia(ctx, cmp.left(4), cmp.mid(4, 2).toInt(), !semTabelas);
    // Any result other than Done is shown through its refusal text and ends as Failed.
    if (r != RolloverResult::Done) {
        env.dialogs.info(Texto_Recusa_Competencia(r));
        return Failed;
    }
    // The session's competence is printed after the change, as the database now holds it.
    env.out << "Competência atual: " << env.session.Competencia_Atual << Qt::endl;
    return Done;
}

// The safety copies, newest first: the number restore --copia takes, date, operation, size.
int runCopies(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    if (!env.open(QStringLiteral("UTLBKP"))) return Failed;
    const QString nome = env.dm->db().name();
    // An empty copies folder means the database is on a server, which is a normal end rather than
    // a failure.
    if (Pasta_Copias(nome).isEmpty()) {
        env.dialogs.info(QStringLiteral("As cópias de segurança de um banco num servidor não ficam neste computador."));
        return Done;
    }
    const QList<CopiaSeguranca> lista = Lista_Copias_Seguranca(nome);
    // With an empty list only this line is printed, and the loop below prints nothing.
    if (lista.isEmpty())
        env.out << "Nenhuma cópia de segurança em " << QDir::toNativeSeparators(Pasta_Copias(nome)) << Qt::endl;
    for (const CopiaSeguranca &c : lista)
        env.out << c.numero << "  " << Texto_Data_Copia(c) << "  " << Texto_Tamanho_Copia(c) << "  "
                << (c.operacao.isEmpty() ? QStringLiteral("?") : c.operacao) << "  " << c.competencia << "  "
                << c.usuario << Qt::endl;
    return Done;
}

} // namespace

void addMaintenanceCommands(Commands &c)
{
    // Backup takes no safety copy of its own; restore and rollover do.
    c.add(QStringLiteral("backup"), QStringLiteral("ARQUIVO.GDK"), QStringLiteral("faz a cópia de segurança do banco"),
          runBackup);
    c.add(QStringLiteral("restore"), QStringLiteral("(ARQUIVO.GDK | --copia N)"),
          QStringLiteral("restaura o banco de um backup ou de uma das cópias de segurança"), runRestore)
        .option(QStringLiteral("copia"), QStringLiteral("N"),
                QStringLiteral("a cópia de segurança número N de pqxzel-cli copies"))
        .withSafetyCopy();
    c.add(QStringLiteral("copies"), QString(),
          QStringLiteral("lista as cópias de segurança feitas antes das operações que substituem dados"), runCopies);
    c.add(QStringLiteral("rollover"), QStringLiteral("AAAAMM [--sem-tabelas]"),
          QStringLiteral("muda a competência atual, copiando as tabelas e a programação da anterior"), runRollover)
        .flag(QStringLiteral("sem-tabelas"), QStringLiteral("não copia as tabelas do KWT nem a programação"))
        .withSafetyCopy();
}

} // namespace pqx::cli
