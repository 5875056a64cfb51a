/*
 * Tests OutputFile, which writes into a temporary file beside the target and puts it in the
 * target's place only at commit(), so the target shows the old bytes or the whole new ones.
 * OutputFaultScope injects an errno at a chosen OutputStep; every step's failure must then throw
 * an OutputError carrying the step, errno and path, and leave the folder as it was. HeldFile marks
 * files the program holds, and save refuses to write over them. Other tests cover handing the
 * temporary to an outside producer, removing temporaries a killed run left, and owner-only
 * permissions.
 */
#include "base/OutputFile.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace pqx;

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList entries(const QString &dir)
{
    // Hidden files are listed too, so a temporary left behind (dot-prefixed, as the stale-file
    // test shows) would make the comparison fail.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(OutputFile, ReplacesOnlyWhenWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.txt"));
    writeRaw(target, "old");
    // 0604 is not the default, so the check after commit shows the replaced file keeps the old
    // file's permissions.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QFile::Permissions kept = QFile::permissions(target);
    {
        OutputFile f(target);
        f.create();
        f.put("new ");
        // OutputFile is itself a QIODevice, so a QTextStream's writes land in the same temporary
        // as put.
        QTextStream(&f) << "text" << Qt::flush; // any QIODevice user
        EXPECT_EQ(readAll(target), "old");      // nothing visible before the commit
        f.commit();
    }
    EXPECT_EQ(readAll(target), "new text");
    EXPECT_EQ(QFile::permissions(target), kept);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("rel.txt")});

    // Append mode adds to the existing content instead of replacing it.
    OutputFile::save(target, "\r\nmore", OutputFile::Mode::Append);
    EXPECT_EQ(readAll(target), "new text\r\nmore");

    { // dropped without a commit: the old file stays, the temporary goes
        OutputFile f(target);
        f.create();
        f.put("half");
    }
    EXPECT_EQ(readAll(target), "new text\r\nmore");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("rel.txt")});
}

TEST(OutputFile, EveryStepFailureLeavesTheTargetAsItWas)
{
    struct Case {
        OutputStep step;
        int err;
        bool throughDevice; // written with QIODevice::write, as QPdfWriter does
    };
    const Case cases[] = {
        {OutputStep::Create, EACCES, false}, {OutputStep::Write, ENOSPC, false}, {OutputStep::Write, ENOSPC, true},
        {OutputStep::Sync, EIO, false},      {OutputStep::Sync, EIO, true},      {OutputStep::Rename, EXDEV, false},
    };
    for (const Case &c : cases) {
        for (bool existing : {false, true}) {
            QTemporaryDir dir;
            const QString target = dir.filePath(QStringLiteral("out.pdf"));
            if (existing) writeRaw(target, "previous");
            // The callback gets the step and the target path, and returns the errno to fail that
            // step with, or 0 to let it run.
            OutputFaultScope fault([&](OutputStep s, const QString &t, qint64) {
                EXPECT_EQ(t, target);
                return s == c.step ? c.err : 0;
            });
            try {
                OutputFile f(target);
                f.create();
                const QByteArray big(600 * 1024, 'x'); // more than one chunk
                if (c.throughDevice) {
                    f.QIODevice::write(big);
                } else {
                    f.put(big);
                }
                f.commit();
                ADD_FAILURE() << "step " << int(c.step) << " did not fail";
            } catch (const OutputError &e) {
                EXPECT_EQ(e.step(), c.step);
                EXPECT_EQ(e.osError(), c.err);
                EXPECT_EQ(e.path(), target);
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na gravação do arquivo: ") + target));
            }
            // With no earlier target, nothing at all may remain, not even the temporary. With one,
            // only out.pdf stays, holding its previous bytes.
            EXPECT_EQ(entries(dir.path()), existing ? QStringList{QStringLiteral("out.pdf")} : QStringList{});
            if (existing) {
                EXPECT_EQ(readAll(target), "previous");
            }
        }
    }
}

TEST(OutputFile, RefusesTheDatabaseHeldFilesAndFolders)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("PQXZEL.GDB"));
    const QString reading = dir.filePath(QStringLiteral("entrada.pqx"));
    writeRaw(db, "database");
    writeRaw(reading, "input");
    const QString link = dir.filePath(QStringLiteral("atalho.csv"));
    // The link and "./PQXZEL.GDB" must both be refused as the database, so a path is compared by
    // the file it reaches, not by its text.
    QFile::link(db, link);
    {
        // Each hold lasts until this block ends; after it, the input file may be written again.
        HeldFile holdDb(db, HeldFile::Kind::Database);
        HeldFile holdIn(reading, HeldFile::Kind::Open);
        const struct {
            QString path;
            OutputError::Refusal why;
        } cases[] = {
            {db, OutputError::Refusal::Database},
            {dir.filePath(QStringLiteral("./PQXZEL.GDB")), OutputError::Refusal::Database},
            {link, OutputError::Refusal::Database},
            {reading, OutputError::Refusal::HeldOpen},
            {dir.path(), OutputError::Refusal::Folder},
        };
        for (const auto &c : cases) {
            try {
                OutputFile::save(c.path, "text");
                ADD_FAILURE() << c.path.toStdString();
            } catch (const OutputError &e) {
                EXPECT_EQ(e.refusal(), c.why) << c.path.toStdString();
                EXPECT_EQ(e.step(), OutputStep::Refused);
            }
        }
        EXPECT_EQ(readAll(db), "database");
        EXPECT_EQ(readAll(reading), "input");
    }
    OutputFile::save(reading, "written"); // no longer held
    EXPECT_EQ(readAll(reading), "written");
}

TEST(OutputFile, OutsideProducerWritesTheTemporaryFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copia.gdk"));
    OutputFile f(target);
    f.create();
    f.put("head");
    // The handed-over path differs from the target and lies in the same folder. The target does
    // not exist until commit, which puts whatever the producer wrote there.
    const QString path = f.handOver();
    EXPECT_NE(path, target);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(target).absolutePath());
    writeRaw(path, "produced elsewhere");
    EXPECT_FALSE(QFile::exists(target));
    f.commit();
    EXPECT_EQ(readAll(target), "produced elsewhere");
}

// A real full disk: a small file system mounted for the test where the run may mount one.
TEST(OutputFile, FullDiskLeavesNoFile)
{
    test::SmallDisk disk;
    PQXZEL_NEED_SMALL_DISK(disk);
    const QString target = disk.path(QStringLiteral("espelho.pdf"));
    writeRaw(target, "previous");
    for (qsizetype size : {qsizetype(100 * 1024), qsizetype(2 * 1024 * 1024)}) { // below and above one chunk
        try {
            OutputFile f(target);
            f.create();
            f.QIODevice::write(QByteArray(size, 'x'));
            f.commit();
            ADD_FAILURE() << "a full disk was not reported";
        } catch (const OutputError &e) {
            EXPECT_EQ(e.osError(), ENOSPC);
            EXPECT_EQ(e.step(), OutputStep::Write);
        }
        // Each size must leave only the old file with its old bytes, with no temporary beside it.
        EXPECT_EQ(entries(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("espelho.pdf")});
        EXPECT_EQ(readAll(target), "previous");
    }
}

// What a killed run left goes at the next write in its folder, unless a writer there still works
// on it; files of any other name stay.
TEST(OutputFile, StaleTemporariesGoAtTheNextWriteThere)
{
    QTemporaryDir dir;
    // A stale temporary's name is a dot, the target's name, ".pqxzel-tmp-" and six characters. The
    // foreign names each break one part of that (no dot, five characters, other names), so they
    // must stay.
    const QStringList stale{QStringLiteral(".b.GDK.pqxzel-tmp-AbC123"),
                            QStringLiteral(".espelho.pdf.pqxzel-tmp-x1Y2z3")};
    const QStringList foreign{QStringLiteral(".profile.backup"), QStringLiteral("b.GDK.pqxzel-tmp-AbC123"),
                              QStringLiteral(".b.GDK.pqxzel-tmp-AbC12"), QStringLiteral("notas.txt")};
    for (const QString &n : foreign)
        writeRaw(dir.filePath(n), "x");
    {
        // While this writer has an uncommitted temporary in the folder, the save below must leave
        // the stale names alone.
        OutputFile live(dir.filePath(QStringLiteral("vivo.txt")));
        live.create();
        live.put("being written");
        for (const QString &n : stale)
            writeRaw(dir.filePath(n), "x");
        OutputFile::save(dir.filePath(QStringLiteral("outro.txt")), "other");
        // Someone writes in the folder: nothing there is taken for stale.
        for (const QString &n : stale)
            EXPECT_TRUE(QFile::exists(dir.filePath(n))) << n.toStdString();
        live.commit();
    }
    // With no writer left in the folder, this save removes both stale temporaries.
    OutputFile::save(dir.filePath(QStringLiteral("rel.txt")), "rel");
    QStringList expected =
        foreign + QStringList{QStringLiteral("vivo.txt"), QStringLiteral("outro.txt"), QStringLiteral("rel.txt")};
    expected.sort();
    EXPECT_EQ(entries(dir.path()), expected);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("vivo.txt"))), "being written");
}

// Files only their owner may read: a new one is 0600 (an outside producer's too), one written over
// keeps its permissions; the folders made for them are 0700.
TEST(OutputFile, OwnerOnlyFilesAndFolders)
{
    QTemporaryDir dir;
    // Returns the permission bits, or -1 when stat fails.
    const auto mode = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    ASSERT_TRUE(OutputFile::createFolders(folder, OutputFile::Readers::OwnerOnly));
    EXPECT_EQ(mode(dir.filePath(QStringLiteral("a"))), 0700);
    EXPECT_EQ(mode(folder), 0700);
    // createFolders sets 0700 only on folders it makes; widening the parent to 0705 and calling
    // again shows an existing folder keeps its mode.
    EXPECT_EQ(mode(dir.path()), 0700); // QTemporaryDir's own, left as it was
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther));
    EXPECT_TRUE(OutputFile::createFolders(folder, OutputFile::Readers::OwnerOnly)); // exists: fine, unchanged
    EXPECT_EQ(mode(dir.path()), 0705);

    const QString db = folder + QStringLiteral("/novo.gdb");
    // A new owner-only file is 0600. When the file is written over, it keeps the 0640 it was
    // given.
    OutputFile::save(db, "x", OutputFile::Mode::Replace, OutputFile::Readers::OwnerOnly);
    EXPECT_EQ(mode(db), 0600);
    ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    OutputFile::save(db, "y", OutputFile::Mode::Replace, OutputFile::Readers::OwnerOnly);
    EXPECT_EQ(mode(db), 0640);

    const QString gdk = folder + QStringLiteral("/copia.gdk");
    OutputFile f(gdk, OutputFile::Readers::OwnerOnly);
    f.create();
    const QString path = f.handOver();
    // The producer makes the file anew as readable by anyone, yet the committed target still ends
    // up 0600.
    QFile::remove(path); // the producer makes the file anew, as anyone may read it
    writeRaw(path, "backup");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    f.commit();
    EXPECT_EQ(mode(gdk), 0600);
}
