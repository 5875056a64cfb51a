#pragma once
// A file of this process's own for the targets whose reader takes a path: in TMPDIR (memory when
// the run script points it there), replaced on every input.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pqx::fuzz
{

inline QString arquivo(const QString &nome)
{
    const QString pasta = QDir::tempPath() + QStringLiteral("/pqxzel-fuzz-%1").arg(getpid());
    QDir().mkpath(pasta);
    return pasta + QLatin1Char('/') + nome;
}

inline void grava(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

// The target's findings end the run: an abort is what libFuzzer keeps as a crash input; the line
// of the broken expectation is printed first.
inline void falha(const char *arquivo, int linha)
{
    std::fprintf(stderr, "expectation broken at %s:%d\n", arquivo, linha);
    std::abort();
}

} // namespace pqx::fuzz

#define exige(ok) ((ok) ? void(0) : pqx::fuzz::falha(__FILE__, __LINE__))

namespace pqx::fuzz
{

// Lines of the input that carry data, counted apart from any reader: what a reader accepts it
// must have read whole, so an accepted file yields exactly these. With `espacos`, a line of
// blanks alone carries none.
inline qsizetype linhasComDados(const QByteArray &bytes, bool espacos = false)
{
    qsizetype n = 0;
    bool dados = false;
    for (const char c : bytes + '\n') {
        if (c == '\r' || c == '\n') {
            n += dados;
            dados = false;
        } else if (!espacos || (c != ' ' && c != '\t')) {
            dados = true;
        }
    }
    return n;
}

} // namespace pqx::fuzz
