/*
 * Applies the outside-text rule. readWholeText opens through fs::openRegular, so a non-regular
 * file is refused without blocking. It streams 64 KiB chunks into a Scanner, which throws
 * TextRefused at the first bad byte or line and remembers the first empty line, and it keeps only
 * bytes up to that line. checkWholeText runs the same Scanner over bytes already in memory.
 * forEachLine then splits accepted content into numbered lines. The Scanner's state persists
 * across chunks, so a CR LF split between two chunks still ends one line.
 */
#include "base/InputText.h"
#include "base/FileSystem.h"

#include <QDir>
#include <QFile>

namespace pqx
{

// A line above 0 picks the "Linha N:" form; 0 gives the whole-file form. Only the message uses
// native separators; file() keeps the path as given.
TextRefused::TextRefused(const QString &file, int line, const QString &reason)
    : Falha(line > 0 ? QStringLiteral("Arquivo %1 recusado; nada foi lido dele.\n\nLinha %2: %3")
                           .arg(QDir::toNativeSeparators(file))
                           .arg(line)
                           .arg(reason)
                     : QStringLiteral("Arquivo %1 recusado; nada foi lido dele.\n\n%2")
                           .arg(QDir::toNativeSeparators(file), reason)),
      m_file(file), m_line(line), m_reason(reason)
{
}

namespace
{

QString notRegular(fs::Kind k)
{
    switch (k) {
    case fs::Kind::Fifo:
        return QStringLiteral("é um FIFO (pipe), não um arquivo comum.");
    case fs::Kind::Device:
        return QStringLiteral("é um dispositivo, não um arquivo comum.");
    case fs::Kind::Socket:
        return QStringLiteral("é um socket, não um arquivo comum.");
    default:
        return QStringLiteral("não é um arquivo comum.");
    }
}

[[noreturn]] void refuseKind(const QString &path, fs::Kind k, int error)
{
    if (k == fs::Kind::Missing) throw Falha_Arquivo(OperacaoArquivo::Leitura, path, error ? error : ENOENT);
    if (k == fs::Kind::Folder) throw Falha_Arquivo(OperacaoArquivo::Leitura, path, EISDIR);
    throw TextRefused(path, 0, notRegular(k));
}

// The rule applied as bytes arrive, so that a file is never held beyond its first bad line.
class Scanner
{
public:
    Scanner(const QString &file, const TextLayout &layout) : m_file(file), m_layout(layout) {}

    void feed(QByteArrayView b)
    {
        // The mark is checked only at the very first byte fed (m_pos 0).
        if (m_pos == 0 && b.size() >= 3 && b.first(3) == QByteArrayView("\xEF\xBB\xBF"))
            throw TextRefused(m_file, 1,
                              QStringLiteral("o arquivo começa com a marca de texto UTF-8 (BOM, bytes EF BB BF): foi "
                                             "salvo como UTF-8 por um editor, e esse arquivo é texto Windows-1252 "
                                             "sem essa marca."));
        for (qsizetype i = 0; i < b.size(); ++i, ++m_pos) {
            const char c = b[i];
            // A LF right after a CR closes no second line. Because m_pendingCR is a member, this
            // holds across chunk borders.
            if (m_pendingCR) {
                m_pendingCR = false;
                if (c == '\n') {
                    m_lineStart = m_pos + 1;
                    continue;
                }
            }
            // For example, "a\r\r\nb" gives the lines "a", "" and "b": the second CR ends an empty
            // line and its LF is swallowed.
            if (c == '\r' || c == '\n') {
                endLine();
                m_lineStart = m_pos + 1;
                m_pendingCR = c == '\r';
                continue;
            }
            if (c == '\0')
                throw TextRefused(m_file, m_line,
                                  QStringLiteral("byte nulo na posição %1: não é um arquivo de texto.").arg(m_len + 1));
            // m_len counts the current line's bytes; the first byte past maxLine throws, with the
            // rest of the chunk passed in only to measure the line.
            if (++m_len > m_layout.maxLine) tooLong(b.sliced(i));
            if (c != ' ' && c != '\t') m_printed = true;
        }
    }

    // Returns the length of the content.
    qsizetype finish()
    {
        if (m_len > 0) endLine();
        if (m_blank > 0 && m_after > 0)
            throw TextRefused(m_file, m_blank,
                              QStringLiteral("a linha está vazia e depois dela vêm mais %1 linha(s) com dados. O "
                                             "arquivo termina na primeira linha vazia, e o que vem depois dela se "
                                             "perderia: o arquivo foi cortado ou emendado.")
                                  .arg(m_after));
        // For "ab\n\n" the first empty line starts at byte 3, so content is "ab\n" and the
        // trailing ends are dropped. Without an empty line, every byte fed counts.
        return m_blank > 0 ? m_contentEnd : m_pos;
    }

    bool pastContent() const { return m_blank > 0; }

private:
    // The line's length when it ends in what was read, else how far it was read: nothing beyond
    // this chunk is read.
    [[noreturn]] void tooLong(QByteArrayView rest)
    {
        qsizetype n = 0;
        while (n < rest.size() && rest[n] != '\r' && rest[n] != '\n')
            ++n;
        // The len bytes before this one plus those up to the line end. With maxLine 5, an 8-byte
        // line fails at its 6th byte: 5 + 3 = 8.
        const qsizetype len = m_len - 1 + n;
        throw TextRefused(m_file, m_line,
                          (n < rest.size() ? QStringLiteral("a linha tem %1 caracteres; o registro tem %2.")
                                           : QStringLiteral("a linha tem mais de %1 caracteres; o registro tem %2."))
                                  .arg(len)
                                  .arg(m_layout.maxLine) +
                              QStringLiteral(" Não é um arquivo desse tipo, ou está danificado."));
    }

    void endLine()
    {
        // m_printed matters only when blankIsSpaces is set.
        const bool empty = m_len == 0 || (m_layout.blankIsSpaces && !m_printed);
        if (empty) {
            if (m_blank == 0) {
                // Only the first empty line is recorded; later ones just keep counting.
                m_blank = m_line;
                m_contentEnd = m_lineStart;
            }
        } else if (m_blank > 0) {
            ++m_after;
        }
        ++m_line;
        m_len = 0;
        m_printed = false;
    }

    // References, so a Scanner must not outlive the path and layout it was built with.
    const QString &m_file;
    const TextLayout &m_layout;
    qsizetype m_pos = 0, m_lineStart = 0, m_len = 0, m_contentEnd = 0;
    int m_line = 1, m_blank = 0, m_after = 0;
    bool m_pendingCR = false, m_printed = false;
};

} // namespace

void checkRegularFile(const QString &path)
{
    int error = 0;
    const fs::Kind k = fs::kind(path, &error);
    if (k != fs::Kind::Regular) refuseKind(path, k, error);
}

QByteArray readWholeText(const QString &path, const TextLayout &layout)
{
    int fd = -1;
    fs::Kind k = fs::Kind::Missing;
    if (const int e = fs::openRegular(path, fd, k); e != 0) {
        if (k == fs::Kind::Missing || k == fs::Kind::Folder) refuseKind(path, k, e);
        throw Falha_Arquivo(OperacaoArquivo::Leitura, path, e);
    }
    // Result 0 with fd -1 means opened but not a regular file.
    if (fd < 0) refuseKind(path, k, 0);
    QFile f;
    // AutoCloseHandle hands fd to f; only when that fails is it closed here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        fs::close(fd);
        throw Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, path, f.errorString());
    }
    Scanner scan(path, layout);
    QByteArray content;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    while (true) {
        const qint64 n = f.read(chunk.data(), chunk.size());
        if (n < 0) throw Falha(Frase_Erro_Arquivo(OperacaoArquivo::Leitura, path, EIO), f.errorString());
        if (n == 0) break;
        const QByteArrayView got(chunk.constData(), n);
        // What follows the first empty line is only scanned, never kept.
        const bool keep = !scan.pastContent();
        scan.feed(got);
        if (keep) content.append(got);
    }
    content.truncate(scan.finish());
    return content;
}

qsizetype checkWholeText(QByteArrayView bytes, const QString &file, const TextLayout &layout)
{
    Scanner scan(file, layout);
    scan.feed(bytes);
    return scan.finish();
}

// Applies none of the Scanner's checks; it only splits and stops.
void forEachLine(QByteArrayView bytes, const TextLayout &layout,
                 const std::function<bool(QByteArrayView line, int number)> &line)
{
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    int number = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < n && bytes[next] == '\r') ++next;
        // A LF alone, or a LF after a CR, is consumed with the line. "\n\r" therefore ends a line
        // and then an empty one, as the Scanner counts them.
        if (next < n && bytes[next] == '\n' && (next == end || bytes[end] == '\r')) ++next;
        const QByteArrayView l = bytes.sliced(pos, end - pos);
        bool empty = l.isEmpty();
        if (!empty && layout.blankIsSpaces) {
            empty = true;
            for (char c : l)
                if (c != ' ' && c != '\t') {
                    empty = false;
                    break;
                }
        }
        // An empty line ends the walk without being handed over.
        if (empty || !line(l, ++number)) break;
        pos = next;
    }
}

} // namespace pqx
