// seal / verify: the line seal of a text file, with the default key and 15-character codes, as
// the values file is sealed. No database is needed.
#include "cli/Cli.h"
#include "base/OutputFile.h"

#include "DLLZORH2.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace pqx::cli
{
namespace
{

constexpr int32_t kCodeLength = 15;
constexpr int32_t kExpectedVersion = 302;
const unsigned char kEmptyKey[1] = {0};
constexpr int kListedLines = 20;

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

// Numbers of the lines that fail their seal, counted as the library counts them (a line ends at
// LF, a CR before it belongs to the line end, an empty file is one line). Only called after vha
// has failed, to tell the user where.
QList<qint64> failingLines(QFile &file, qint64 &total)
{
    QList<qint64> lines;
    total = 0;
    QByteArray last;
    qint64 lf = 0;
    while (!file.atEnd()) {
        last = file.readLine();
        if (last.endsWith('\n')) ++lf;
    }
    total = qMax<qint64>(1, lf + (last.isEmpty() || last.endsWith('\n') ? 0 : 1));
    file.seek(0);
    const auto count = int32_t(total);
    qint64 number = 0;
    do {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(line.endsWith("\r\n") ? 2 : 1);
        ++number;
        if (!vhsa(nullptr, kCodeLength, line.constData(), count)) lines << number;
    } while (!file.atEnd());
    return lines;
}

int runSeal(Env &env)
{
    QString path;
    if (!takeFileArgument(env, "seal", path)) return Usage;
    if (!libraryVersionOk(env)) return 1;
    // Sealed on a copy beside it that replaces the file only when whole.
    try {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            env.dialogs.falha(Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, path, in.errorString()));
            return 1;
        }
        const QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            env.dialogs.falha(Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, path, in.errorString()));
            return 1;
        }
        in.close();
        OutputFile out(path);
        out.create();
        out.put(bytes);
        const QByteArray copy = QFile::encodeName(out.handOver());
        errno = 0;
        if (!cha(kEmptyKey, kCodeLength, copy.constData())) {
            out.cancel();
            env.dialogs.error(QStringLiteral("Não foi possível selar o arquivo %1: %2").arg(path, systemError(errno)));
            return 1;
        }
        out.commit();
    } catch (const OutputError &e) {
        env.dialogs.error(e.message());
        return 1;
    }
    env.dialogs.info(QStringLiteral("Arquivo %1 selado.").arg(path));
    return 0;
}

int runVerify(Env &env)
{
    QString path;
    if (!takeFileArgument(env, "verify", path)) return Usage;
    if (!libraryVersionOk(env)) return 1;
    errno = 0;
    if (vha(kEmptyKey, kCodeLength, QFile::encodeName(path).constData())) {
        env.dialogs.info(QStringLiteral("Arquivo %1: o selo de todas as linhas confere.").arg(path));
        return 0;
    }
    if (errno != 0) {
        env.dialogs.falha(Falha_Arquivo(OperacaoArquivo::Leitura, path, errno));
        return 1;
    }
    QString where;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        qint64 total = 0;
        const QList<qint64> bad = failingLines(file, total);
        if (!bad.isEmpty()) {
            QStringList numbers;
            for (qsizetype i = 0; i < bad.size() && i < kListedLines; ++i)
                numbers << QString::number(bad.at(i));
            if (bad.size() > kListedLines) numbers << QStringLiteral("...");
            where = QStringLiteral(" (%1 de %2 linhas com selo inválido: %3)")
                        .arg(QString::number(bad.size()), QString::number(total), numbers.join(QStringLiteral(", ")));
        }
    }
    env.dialogs.error(
        QStringLiteral("O arquivo %1 foi alterado depois de selado ou não está selado%2.").arg(path, where));
    return 1;
}

} // namespace

void addSealCommands(Commands &c)
{
    c.add(QStringLiteral("seal"), QStringLiteral("ARQUIVO"), QStringLiteral("sela cada linha do arquivo com a DLLZORH2"),
          runSeal);
    c.add(QStringLiteral("verify"), QStringLiteral("ARQUIVO"),
          QStringLiteral("confere o selo de cada linha do arquivo e lista as que falham"), runVerify);
}

} // namespace pqx::cli
