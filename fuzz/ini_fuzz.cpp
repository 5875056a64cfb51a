// libFuzzer target of the INI file: any file reads without a crash, reads the same twice, and a
// key written reads back as written while every other line of the file keeps its bytes.
#include "base/IniFile.h"
#include "fuzz/FuzzFile.h"

#include <QList>
#include <QPair>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

using namespace pqx;

namespace
{

// Names as the program writes them: letters, digits, "_" and inner blanks.
QString nome(FuzzedDataProvider &in)
{
    QString n;
    for (char c : in.ConsumeRandomLengthString(12))
        if (QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80)
            n += QLatin1Char(c);
        else if (c == '_' || c == ' ')
            n += QLatin1Char(c);
    n = n.trimmed();
    return n.isEmpty() ? QStringLiteral("K") : n;
}

// Every section and key the file appears to hold, by a reading of its own.
QList<QPair<QString, QString>> chaves(const QByteArray &file)
{
    QList<QPair<QString, QString>> out;
    QString secao;
    for (const QByteArray &raw : file.split('\n')) {
        const QString l = QString::fromLatin1(raw).trimmed();
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']')) && l.size() >= 2) {
            secao = l.mid(1, l.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq > 0 && !secao.isEmpty()) out.append({secao, l.left(eq).trimmed()});
    }
    return out;
}

QList<QByteArray> linhas(const QByteArray &file)
{
    QList<QByteArray> out;
    for (QByteArray l : file.split('\n')) {
        while (l.endsWith('\r'))
            l.chop(1);
        out << l;
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

QByteArray le(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::arquivo(QStringLiteral("PQXZEL.ini"));
    FuzzedDataProvider in(data, size);
    const QString secao = nome(in), chave = nome(in);
    QString valor;
    for (char c : in.ConsumeRandomLengthString(40))
        if (uchar(c) >= 0x20) valor += QChar(uchar(c)); // one line of text, accents included
    const QByteArray file = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
    fuzz::grava(path, file);

    IniFile ini(path);
    const auto todas = chaves(file);
    QList<QString> antes;
    for (const auto &[s, k] : todas) {
        antes << ini.read(s, k, QStringLiteral("\x01"));
        exige(ini.read(s, k, QStringLiteral("\x01")) == antes.last());
        exige(ini.hasKey(s, k) == (antes.last() != QStringLiteral("\x01")));
    }
    if (!ini.write(secao, chave, valor)) return 0;
    exige(ini.read(secao, chave) == valor.trimmed());
    // The other lines are there as they were, in their order: one line was replaced or added
    // (and a section header with a blank line before it, at the end).
    const QList<QByteArray> velhas = linhas(file), novas = linhas(le(path));
    if (std::getenv("FUZZ_DEBUG"))
        std::fprintf(stderr, "[%s] %s=%s\n--- before\n%s\n--- after\n%s\n", qPrintable(secao), qPrintable(chave),
                     qPrintable(valor), velhas.join("|\n").constData(), novas.join("|\n").constData());
    const qsizetype n = velhas.size(), m = novas.size();
    qsizetype p = 0;
    while (p < n && p < m && velhas.at(p) == novas.at(p))
        ++p;
    if (m == n)
        exige(p == n || velhas.mid(p + 1) == novas.mid(p + 1)); // replaced
    else if (p < n)
        exige(m == n + 1 && velhas.mid(p) == novas.mid(p + 1)); // inserted in its section
    else {
        // Added at the end: as the last line of its section, or as a new section after the file's
        // own blank lines (or one blank line the writer adds).
        const QList<QByteArray> fim = novas.mid(n);
        bool brancas = true;
        for (qsizetype i = 0; i + 2 < fim.size(); ++i)
            brancas = brancas && fim.at(i).trimmed().isEmpty();
        exige(fim.size() == 1 || (fim.size() >= 2 && brancas && fim.at(fim.size() - 2) == '[' + secao.toUtf8() + ']'));
    }
    for (qsizetype i = 0; i < todas.size(); ++i) {
        const auto &[s, k] = todas.at(i);
        if (s.compare(secao, Qt::CaseInsensitive) == 0 && k.compare(chave, Qt::CaseInsensitive) == 0) continue;
        exige(ini.read(s, k, QStringLiteral("\x01")) == antes.at(i));
    }
    return 0;
}
