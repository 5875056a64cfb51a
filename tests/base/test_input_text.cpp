/*
 * Tests the checks on fixed-length text input. readWholeText reads a file from disk against a
 * TextLayout, and checkWholeText checks bytes already in memory by the same rules. forEachLine
 * hands each line to a callback with a 1-based number, and checkRegularFile refuses paths that are
 * not regular files. Damaged text must throw TextRefused carrying the file, the line, a reason and
 * a message naming the path; a path that is no regular file must throw Falha.
 */
#include "base/InputText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pqx;

namespace
{

// Truncate lets every case in a loop reuse the one file name without keeping bytes from a longer
// earlier case.
QString write(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("entrada.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// The first value is the record length ("o registro tem 10" in the refusals). With false, a line
// of blanks is data rather than an empty line.
const TextLayout kLayout{10, false};

} // namespace

// Every kind of damage is refused naming the file and the line, read from disk and from memory alike.
TEST(InputText, RefusesDamageNamingTheLine)
{
    const struct {
        const char *name;
        QByteArray bytes;
        int line;
        const char *reason;
    } cases[] = {
        {"blank then lines", "abc\r\ndef\r\n\r\nghi\r\njkl\r\n", 3, "mais 2 linha(s)"},
        {"blank then one line, no end", "abc\n\n\nghi", 2, "mais 1 linha(s)"},
        {"over-long line", "abc\r\n0123456789X\r\n", 2, "a linha tem 11 caracteres; o registro tem 10."},
        {"over-long line without end", QByteArray(100000, 'a'), 1, "caracteres; o registro tem 10."},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "abc\r\n",
         1, "UTF-8 (BOM"},
        {"NUL byte", QByteArray("abc\r\nd\0f\r\n", 10), 2, "byte nulo na posição 2"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray &bytes = c.bytes;
        const QString path = write(dir, bytes);
        try {
            readWholeText(path, kLayout);
            ADD_FAILURE() << "accepted";
        } catch (const TextRefused &e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reason))) << e.reason().toStdString();
            EXPECT_TRUE(e.message().contains(path));
        }
        // The in-memory check must refuse the very bytes the disk read refused, so neither path
        // can drift from the other.
        EXPECT_THROW(checkWholeText(bytes, path, kLayout), TextRefused);
    }
}

TEST(InputText, ReadsUpToTrailingBlankLines)
{
    QTemporaryDir dir;
    // content is what readWholeText returns: trailing blank lines are dropped and a last line
    // without an end is kept. With {10, true}, a line of spaces counts as blank.
    const struct {
        QByteArray bytes, content;
        TextLayout layout;
    } cases[] = {
        {"abc\r\ndef\r\n", "abc\r\ndef\r\n", kLayout},
        {"abc\r\ndef", "abc\r\ndef", kLayout},
        {"abc\r\n\r\n\r\n", "abc\r\n", kLayout},
        {"abc\r\n   \r\n", "abc\r\n", {10, true}},
        {"", "", kLayout},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readWholeText(write(dir, c.bytes), c.layout), c.content);
        QList<QByteArray> lines;
        // The callback returns true to go on, and its numbers must run 1, 2, 3 with no gap.
        forEachLine(c.bytes, c.layout, [&](QByteArrayView l, int n) {
            EXPECT_EQ(n, lines.size() + 1);
            lines << l.toByteArray();
            return true;
        });
        // Lines seen equal the newlines kept plus one when the content ends mid-line: "abc\r\ndef"
        // has one '\n' and ends in 'f', so 2 lines; "" gives 0.
        EXPECT_EQ(lines.size(), c.content.count('\n') + (c.content.endsWith('f') ? 1 : 0));
    }
    // A line of blanks is data unless the layout counts it as empty.
    EXPECT_THROW(readWholeText(write(dir, "abc\r\n\r\n   \r\n"), kLayout), TextRefused);
    EXPECT_EQ(readWholeText(write(dir, "abc\r\n\r\n   \r\n"), {10, true}), "abc\r\n");
    // The blank between the chunks of a large file still counts.
    QByteArray big;
    // 20000 records of 12 bytes make 240000 bytes. A trailing blank is dropped, but a blank
    // followed by more data is refused even when it falls between chunks.
    for (int i = 0; i < 20000; ++i)
        big += "0123456789\r\n";
    EXPECT_EQ(readWholeText(write(dir, big + "\r\n"), kLayout), big);
    EXPECT_THROW(readWholeText(write(dir, big + "\r\n" + big), kLayout), TextRefused);
}

// What is not a regular file is refused before it is opened: a FIFO would block the reader.
TEST(InputText, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The cases are a FIFO, a folder, a character device and a missing path; each must fail with a
    // message naming the path.
    for (const QString &path : {fifo, dir.path(), QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("nada"))}) {
        SCOPED_TRACE(path.toStdString());
        try {
            readWholeText(path, kLayout);
            ADD_FAILURE() << "accepted";
        } catch (const Falha &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        EXPECT_THROW(checkRegularFile(path), Falha);
    }
    // Only the FIFO is checked for the kind of file in its message.
    try {
        checkRegularFile(fifo);
    } catch (const Falha &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FIFO")));
    }
}
