/*
 * Picks the report folder and writes report lines of the maintenance routines into text files
 * there. Grava_Relatorio_Linhas resolves the folder through Pasta_Relatorios on every call, so an
 * environment override set later is honoured. It writes the header and the lines as one
 * ANSI-encoded block with CRLF line ends.
 */
#include "session/core/Relatorio.h"
#include "base/Encoding.h"
#include "base/IniFile.h"
#include "base/OutputFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pqx
{

QString Pasta_Relatorios()
{
    const QString env = qEnvironmentVariable("PQXZEL_REPORT_DIR");
    if (!env.isEmpty()) return env;
    const QString prog = programFolder();
    // A program that is not installed writes beside itself only when that folder is writable;
    // otherwise it falls through to the documents folder.
    if (!isInstalled() && QFileInfo(prog).isWritable()) return prog;
    // An installed program writes where its user looks for documents, not into a hidden folder.
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location the home folder is used; the subfolder is made on each call,
    // which does nothing when it already exists.
    if (docs.isEmpty()) docs = QDir::homePath();
    const QString folder = docs + QStringLiteral("/pqxzel");
    QDir().mkpath(folder);
    return folder;
}

QString Grava_Relatorio_Linhas(const Session &session, const QStringList &lines, const QString &fileName, bool startNew)
{
    const QString path = Pasta_Relatorios() + QLatin1Char('/') + fileName;
    // Taken once, so the header and every line of one call carry the same timestamp.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // A header is written when the caller asks for a new file or none exists yet; the same flag
    // picks Replace over Append.
    const bool fresh = startNew || !QFileInfo::exists(path);
    QString text;
    if (fresh) {
        text += now +
                QStringLiteral("                      - RELATÓRIO -                                                    "
                               "      Versão: ") +
                session.Versao_Sistema + QStringLiteral("\r\n");
        text += QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");
        // The column heading is padded to 95 characters before its bar, between two rules of 150
        // dashes.
        text += QStringLiteral(" MENSAGEM").leftJustified(95, QLatin1Char(' ')) + QStringLiteral("|\r\n");
        text += QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");
    }
    for (const QString &l : lines)
        text += now + QStringLiteral(" - ") + l + QStringLiteral("\r\n");
    // Appended lines too go through a whole new copy: a failure leaves the report as it was.
    OutputFile::save(path, toAnsi(text), fresh ? OutputFile::Mode::Replace : OutputFile::Mode::Append);
    return path;
}

} // namespace pqx
