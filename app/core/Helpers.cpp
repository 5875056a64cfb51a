/*
 * Formats fixed-width text, reads and writes money amounts in the comma-decimal form, and appends
 * timestamped lines to report text files. Reports go to the folder that Pasta_Relatorios picks.
 * Grava_Relatorio wraps one message for Grava_Relatorio_Linhas, which writes a header when the
 * file is new and reports a failure through the context's error dialog.
 */
#include "app/core/Helpers.h"
#include "app/core/IniFile.h"
#include "db/core/Encoding.h"
#include "ui/core/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pqx {

QString Zeros_Esquerda(const QString &text, int n)
{
    // Text too long to pad is not cut: "1234" with n 3 gives "X".
    if (text.size() > n) return QStringLiteral("X");
    return text.rightJustified(n, QLatin1Char('0'));
}

QString Alinha_Direita(const QString &text, int n)
{
    // Both alignments cut to the first n characters when the text is longer: "abcdef" with 4 gives
    // "abcd", and "abc" with 5 gives "  abc".
    return text.size() > n ? text.left(n) : text.rightJustified(n, QLatin1Char(' '));
}

QString Alinha_Esquerda(const QString &text, int n)
{
    return text.size() > n ? text.left(n) : text.leftJustified(n, QLatin1Char(' '));
}

QString So_Digitos(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

Money Valor_Moeda(const QString &text)
{
    QString t = text.trimmed();
    // Both separators are dropped and the rest is read as cents: "1.234,56" becomes 123456 cents,
    // which is 1234.56, while "5" becomes 5 cents.
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(','));
    bool neg = false;
    // Only a leading minus is taken off here; text that toLongLong rejects gives the default
    // Money.
    if (t.startsWith(QLatin1Char('-'))) neg = true, t.remove(0, 1);
    bool ok = false;
    const qlonglong cents = t.toLongLong(&ok);
    if (!ok) return Money();
    return Money::fromCents(neg ? -cents : cents);
}

QString Formata_Valor(Money v) { return v.format(2); }

QString Pasta_Relatorios(const Session &session)
{
    const QString env = qEnvironmentVariable("PQXZEL_REPORT_DIR");
    if (!env.isEmpty()) return env;
    const QString prog = programFolder();
    if (QFileInfo(prog).isWritable()) return prog;
    // An installed program's folder is read-only: the reports go beside a local database.
    const QString db = session.Pasta_Banco;
    // A database path containing a colon is never used here, and the home folder is the last
    // choice.
    if (!db.isEmpty() && !db.contains(QLatin1Char(':')) && QFileInfo(db).isWritable()) return db;
    return QDir::homePath();
}

bool Grava_Relatorio(AppContext &ctx, const QString &message, const QString &fileName, bool startNew)
{
    return !Grava_Relatorio_Linhas(ctx, {message}, fileName, startNew).isEmpty();
}

QString Grava_Relatorio_Linhas(AppContext &ctx, const QStringList &lines, const QString &fileName, bool startNew)
{
    const QString path = Pasta_Relatorios(ctx.session) + QLatin1Char('/') + fileName;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // An existing file is appended to unless startNew asks for a fresh one.
    const bool fresh = startNew || !QFileInfo::exists(path);
    QString text;
    if (fresh) {
        text += now + QStringLiteral("                      - RELATÓRIO -                                                          Versão: ") +
                ctx.session.Versao_Sistema + QStringLiteral("\r\n");
        text += QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");
        text += QStringLiteral(" MENSAGEM").leftJustified(95, QLatin1Char(' ')) + QStringLiteral("|\r\n");
        text += QString(150, QLatin1Char('-')) + QStringLiteral("\r\n");
    }
    // Every line of one call carries the same timestamp.
    for (const QString &l : lines)
        text += now + QStringLiteral(" - ") + l + QStringLiteral("\r\n");
    // A new report replaces the old one only once it is complete.
    bool ok = false;
    if (fresh) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the previous report as it was.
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
