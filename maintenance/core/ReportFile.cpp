/*
 * Picks the folder for report text files and writes a batch of timestamped lines into one of them.
 * Pasta_Relatorio walks a chain of candidate folders and returns the first writable one.
 * Grava_Relatorio_Linhas builds the whole text in memory and writes it in one go. That text is
 * either a new file with a header or lines appended to an existing file, encoded with toAnsi and
 * using CRLF line ends. A write failure is shown through ctx.dialogs, and the caller only gets an
 * empty path back.
 */
#include "maintenance/core/ReportFile.h"
#include "app/core/IniFile.h"
#include "db/core/Encoding.h"
#include "ui/core/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace pqx
{
namespace
{

bool gravavel(const QString &folder)
{
    // An unset variable or an empty session folder is refused before QFileInfo looks at it.
    if (folder.isEmpty()) return false;
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}

} // namespace

QString Pasta_Relatorio(const AppContext &ctx)
{
    // The environment override is tried first; when unset it comes back empty, which gravavel
    // refuses.
    const QString escolhida = qEnvironmentVariable("PQXZEL_REPORT_DIR");
    if (gravavel(escolhida)) return QDir::cleanPath(escolhida);
    const QString prog = programFolder();
    if (gravavel(prog)) return prog;
    QString banco = ctx.session.Pasta_Banco;
    // Built once and matched without case, so "LOCALHOST:C:/dados" becomes "C:/dados" before the
    // folder is checked.
    static const QRegularExpression host(QStringLiteral("^localhost:"), QRegularExpression::CaseInsensitiveOption);
    banco.remove(host);
    if (gravavel(banco)) return QDir::cleanPath(banco);
    // The last fallback is not checked for writability; mkpath creates it when missing, and its
    // result is ignored.
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dados);
    return dados;
}

QString Grava_Relatorio_Linhas(AppContext &ctx, const QStringList &lines, const QString &fileName, bool startNew)
{
    const QString path = Pasta_Relatorio(ctx) + QLatin1Char('/') + fileName;
    // One timestamp serves every line of the call, so a batch written together shows the same
    // time.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The header is written only when the caller asks for a new file or none exists yet; otherwise
    // the lines are appended after the existing text.
    const bool fresh = startNew || !QFileInfo::exists(path);
    QString text;
    if (fresh) {
        text += now +
                QStringLiteral("                      - RELATÓRIO -                                                          Versão: ") +
                ctx.session.Versao_Sistema + QStringLiteral("\r\n");
        text += QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");
        text += QStringLiteral(" MENSAGEM").leftJustified(95, QLatin1Char(' ')) + QStringLiteral("|\r\n");
        text += QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");
    }
    for (const QString &l : lines)
        text += now + QStringLiteral(" - ") + l + QStringLiteral("\r\n");
    // A new report replaces the old one only once it is complete.
    bool ok = false;
    if (fresh) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the previous report in place.
        QSaveFile f(path);
        ok = f.open(QIODevice::WriteOnly) && f.write(toAnsi(text)) >= 0 && f.commit();
    } else {
        QFile f(path);
        ok = f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(toAnsi(text)) >= 0 && f.flush();
    }
    if (!ok) {
        ctx.dialogs.error(QStringLiteral("Erro na gravação do arquivo: ") + path);
        return {};
    }
    return path;
}

} // namespace pqx
