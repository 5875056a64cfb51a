#include "base/OutputFile.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <gtest/gtest.h>

using namespace pqx;

namespace {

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
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(OutputFile, ReplacesOnlyWhenWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rel.txt"));
    writeRaw(target, "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QFile::Permissions kept = QFile::permissions(target);
    {
        OutputFile f(target);
        f.create();
        f.put("new ");
        QTextStream(&f) << "text" << Qt::flush; // any QIODevice user
        EXPECT_EQ(readAll(target), "old");       // nothing visible before the commit
        f.commit();
    }
    EXPECT_EQ(readAll(target), "new text");
    EXPECT_EQ(QFile::permissions(target), kept);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("rel.txt")});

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
    QFile::link(db, link);
    {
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
        EXPECT_EQ(entries(QFileInfo(target).absolutePath()), QStringList{QStringLiteral("espelho.pdf")});
        EXPECT_EQ(readAll(target), "previous");
    }
}
