#pragma once
// A small file system of its own (tmpfs) for tests that need a disk that fills up. Mounting needs
// the right to (root in the test run); where it is refused the test skips, never passes.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace pqx::test
{

class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes = 64)
    {
        const QByteArray at = QFile::encodeName(m_dir.path());
        const QByteArray size = "size=" + QByteArray::number(kilobytes) + 'k';
        if (::mount("tmpfs", at.constData(), "tmpfs", 0, size.constData()) == 0)
            m_mounted = true;
        else
            m_why = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const std::string &why() const { return m_why; } // why the mount was refused
    QString dir() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Takes every free byte, so that the next write fails.
    void fill()
    {
        QFile f(path(QStringLiteral("cheio")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        while (f.write("x", 1) == 1) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace pqx::test

// Skips the running test when the small disk could not be mounted.
#define PQXZEL_NEED_SMALL_DISK(disk)                                                                                   \
    if (!(disk).mounted()) GTEST_SKIP() << "cannot mount a small file system here (" << (disk).why() << ")"
