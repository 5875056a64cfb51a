#pragma once
// The detail an export's ending gives after its own text: each file written and its lines.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pqx
{

// Lines of a file as a reader counts them (a last line without its end counts too); -1 when the
// file cannot be read.
inline qint64 Linhas_Arquivo(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 linhas = 0;
    char ultimo = '\n';
    while (!f.atEnd()) {
        const QByteArray bloco = f.read(1 << 16);
        if (bloco.isEmpty()) break;
        linhas += bloco.count('\n');
        ultimo = bloco.back();
    }
    return ultimo == '\n' ? linhas : linhas + 1;
}

// "texto" then one line per file: "<path> (<n> linhas)".
inline QString Texto_Arquivos_Gerados(const QString &texto, const QStringList &arquivos)
{
    QString out = texto;
    for (const QString &a : arquivos) {
        const qint64 n = Linhas_Arquivo(a);
        out += QLatin1Char('\n') + QDir::toNativeSeparators(a);
        if (n >= 0) out += n == 1 ? QStringLiteral(" (1 linha)") : QStringLiteral(" (%1 linhas)").arg(n);
    }
    return out;
}

} // namespace pqx
