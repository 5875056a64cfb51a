// seal / verify: the line seal of a text file, with the default key and 15-character codes, as
// the values file is sealed. No database is needed.
#include "base/InputText.h"
#include "base/OutputFile.h"
#include "cli/Cli.h"
#include "db/core/DataModule.h"
#include "db/core/Database.h"
#include "values/core/ArquivoValores.h"
#include "values/core/ImportaValores.h"

#include "DLLZORH2.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace pqx::cli
{
namespace
{

constexpr int32_t kExpectedVersion = 302;
const unsigned char kEmptyKey[1] = {0};
constexpr int kListedLines = 20;
// Text lines to seal or check: far above the values file's 71 characters, so that only what is no
// text of ours (a database, a binary) is refused.
const TextLayout kSealLayout{1024};

QString systemError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

bool takeFileArgument(Env &env, const char *command, QString &path)
{
    if (env.args.size() != 1 || env.args.first().isEmpty()) {
        env.err << "uso: pqxzel-cli " << command << " ARQUIVO" << Qt::endl;
        return false;
    }
    path = env.args.first();
    return true;
}

bool libraryVersionOk(Env &env)
{
    if (DLLZORHVersao() == kExpectedVersion) return true;
    env.dialogs.warning(QStringLiteral("VERSÃO DA DLLZORH2.DLL INCORRETA. FAVOR ATUALIZAR!"), QStringLiteral("AVISO"));
    return false;
}

// Lines of `bytes` as the seal library counts them: a line ends at LF, an empty file is one line.
qint64 lineCount(const QByteArray &bytes)
{
    return qMax<qint64>(1, bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1));
}

// Reads the file to seal or check whole by the rule for outside files; refused (message printed)
// when it is no text or, to be sealed in place, the configured database or a file this program
// holds.
bool readInput(Env &env, const QString &path, QByteArray &bytes, bool sealing)
{
    try {
        std::unique_ptr<HeldFile> database;
        if (sealing && !env.dbFolder.isEmpty() && serverOf(env.dbFolder).isEmpty())
            database = std::make_unique<HeldFile>(DataModule::databaseName(env.dbFolder), HeldFile::Kind::Database);
        if (sealing) OutputFile::checkTarget(path);
        bytes = readWholeText(path, kSealLayout);
    } catch (const OutputError &e) {
        falhou(env, e);
        return false;
    } catch (const Falha &f) {
        falhou(env, f);
        return false;
    }
    return true;
}

int runSeal(Env &env)
{
    QString path;
    if (!takeFileArgument(env, "seal", path)) return Usage;
    if (!libraryVersionOk(env)) return Failed;
    QByteArray bytes;
    if (!readInput(env, path, bytes, true)) return Failed;
    // Sealed on a copy beside it that replaces the file only when whole.
    try {
        OutputFile out(path);
        out.create();
        out.put(bytes);
        const QByteArray copy = QFile::encodeName(out.handOver());
        errno = 0;
        if (!cha(kEmptyKey, kTamanhoSeloVTP, copy.constData())) {
            out.cancel();
            env.dialogs.error(QStringLiteral("Não foi possível selar o arquivo %1: %2").arg(path, systemError(errno)));
            return Failed;
        }
        out.commit();
    } catch (const OutputError &e) {
        return falhou(env, e);
    }
    env.dialogs.info(QStringLiteral("Arquivo %1 selado.").arg(path));
    return Done;
}

int runVerify(Env &env)
{
    QString path;
    if (!takeFileArgument(env, "verify", path)) return Usage;
    if (!libraryVersionOk(env)) return Failed;
    QByteArray bytes;
    if (!readInput(env, path, bytes, false)) return Failed;
    const QList<qint64> bad = Linhas_Selo_Invalido(path);
    if (bad.isEmpty()) {
        env.dialogs.info(QStringLiteral("Arquivo %1: o selo de todas as linhas confere.").arg(path));
        return Done;
    }
    QStringList numbers;
    for (qsizetype i = 0; i < bad.size() && i < kListedLines; ++i)
        numbers << QString::number(bad.at(i));
    if (bad.size() > kListedLines) numbers << QStringLiteral("...");
    const QString where =
        QStringLiteral(" (%1 de %2 linhas com selo inválido: %3)")
            .arg(QString::number(bad.size()), QString::number(lineCount(bytes)), numbers.join(QStringLiteral(", ")));
    env.dialogs.error(
        QStringLiteral("O arquivo %1 foi alterado depois de selado ou não está selado%2.").arg(path, where));
    return Failed;
}

} // namespace

void addSealCommands(Commands &c)
{
    c.add(QStringLiteral("seal"), QStringLiteral("ARQUIVO"),
          QStringLiteral("sela cada linha do arquivo com a DLLZORH2"), runSeal);
    c.add(QStringLiteral("verify"), QStringLiteral("ARQUIVO"),
          QStringLiteral("confere o selo de cada linha do arquivo e lista as que falham"), runVerify);
}

} // namespace pqx::cli
