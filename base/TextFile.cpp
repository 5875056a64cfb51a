/*
 * Reads and writes line-based text files in Windows-1252. Reading reports a missing file or a read
 * error through the message field instead of throwing. Writing joins lines with CR LF and hands
 * the bytes to OutputFile.
 */
#include "base/TextFile.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pqx
{

TextFileRead readTextFile(const QString &path)
{
    TextFileRead r;
    const QString full = QFileInfo(path).absoluteFilePath();
    // An absent path and a directory both take this branch. The message shows the absolute path in
    // native separators.
    if (!QFileInfo(path).isFile()) {
        r.message = QStringLiteral("Arquivo ") + QDir::toNativeSeparators(full) + QStringLiteral(" não encontrado");
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.message = QStringLiteral("Erro na abertura/leitura do LEIA-ME");
        return r;
    }
    QByteArray line;
    while (!f.atEnd()) {
        line = f.readLine();
        // An empty read with an error stops early, and the lines read so far are kept.
        if (line.isEmpty() && f.error() != QFileDevice::NoError) {
            r.message = QStringLiteral("Erro na abertura/leitura do LEIA-ME");
            return r;
        }
        // Every trailing CR and LF is stripped, so LF and CR LF files read alike. Blank lines stay
        // as empty strings.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        r.lines << fromAnsi(line);
    }
    if (f.error() != QFileDevice::NoError) r.message = QStringLiteral("Erro na abertura/leitura do LEIA-ME");
    return r;
}

void writeTextFile(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += toAnsi(l) + "\r\n";
    OutputFile::save(path, bytes);
}

QString leiamePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("PQX_LEIAME.txt"));
}

} // namespace pqx
