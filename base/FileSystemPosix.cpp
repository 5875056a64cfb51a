/*
 * POSIX wrappers that each return 0 or the system's error number, with every path passed through
 * QFile::encodeName. Interrupted calls (EINTR) are retried where the code loops: writes, kernel
 * copies, reads, fsync and flock. openRegular opens without blocking and then uses fstat to check
 * the type of the descriptor it actually holds. copyRange tries copy_file_range first and drops to
 * a 1 MiB pread/write loop when the kernel cannot copy between the two files.
 */
#include "base/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace pqx::fs
{

FileId fileId(const QString &path)
{
    struct stat st;
    // stat follows links, so a link and its target give one id. On failure the id has valid false,
    // and such an id never compares equal, not even to itself.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

namespace
{
Kind kindOf(mode_t m)
{
    if (S_ISREG(m)) return Kind::Regular;
    if (S_ISDIR(m)) return Kind::Folder;
    if (S_ISFIFO(m)) return Kind::Fifo;
    if (S_ISCHR(m) || S_ISBLK(m)) return Kind::Device;
    if (S_ISSOCK(m)) return Kind::Socket;
    return Kind::Other;
}
} // namespace

// Any stat failure reports Missing, not only ENOENT (for example EACCES on a parent folder).
// *error then holds errno, and 0 on success.
Kind kind(const QString &path, int *error)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (error) *error = errno;
        return Kind::Missing;
    }
    if (error) *error = 0;
    return kindOf(st.st_mode);
}

int openRegular(const QString &path, int &fd, Kind &found)
{
    // O_NONBLOCK: opening a FIFO with no writer would wait forever.
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        // When open fails for another reason, stat still names what the path is, so a regular file
        // opened without permission gives Regular together with EACCES.
        found = e == ENOENT ? Kind::Missing : kind(path);
        return e;
    }
    struct stat st;
    // fstat checks the very file that was opened, not whatever the path names a moment later.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        fd = -1;
        found = Kind::Other;
        return e;
    }
    found = kindOf(st.st_mode);
    // A non-regular file is not an error: the result is 0 and the caller tells it apart by fd -1
    // and `found`.
    if (found != Kind::Regular) {
        ::close(fd);
        fd = -1;
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return 0;
}

int createUnique(const QString &pattern, const QString &like, int &fd, QString &created, int newMode)
{
    QByteArray name = QFile::encodeName(pattern);
    // mkstemp overwrites the XXXXXX in name's buffer, so `name` then holds the real path of the
    // file it created.
    fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    created = QFile::decodeName(name);
    struct stat st;
    mode_t mode;
    // Mode precedence is like's bits (07777 keeps setuid, setgid and sticky), then newMode, then
    // what a new file gets. For example, umask 022 gives 0644.
    if (::stat(QFile::encodeName(like).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else if (newMode >= 0) {
        mode = mode_t(newMode);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // If fchmod fails, the file is removed so no half-made file stays behind.
    if (::fchmod(fd, mode) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(name.constData());
        fd = -1;
        return e;
    }
    return 0;
}

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // write may take fewer bytes than asked; the loop goes on from where it stopped. A zero
        // result is turned into EIO so the loop cannot spin.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

int copyRange(int in, qint64 &offset, int out, qint64 size)
{
    bool kernel = true;
    std::vector<char> buffer;
    while (size > 0) {
        if (kernel) {
            // copy_file_range works on a copy, so `offset` advances only by what was reported. A
            // null out offset writes at out's own file position.
            off64_t from = offset;
            const ssize_t n = ::copy_file_range(in, &from, out, nullptr, size_t(size), 0);
            if (n > 0) {
                offset += n;
                size -= n;
                continue;
            }
            // Zero bytes means the source ended before `size` bytes: EIO, as the fallback path
            // also reports.
            if (n == 0) return EIO;
            if (errno == EINTR) continue;
            // Not between these files (other file systems, old kernels): by hand.
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return errno;
            // From here on every pass takes the buffer path; the kernel is not tried again for
            // this call.
            kernel = false;
            buffer.resize(1 << 20);
        }
        // pread reads at `offset` without moving in's file position, and at most what is still
        // owed.
        const ssize_t n = ::pread(in, buffer.data(), std::min<size_t>(buffer.size(), size_t(size)), off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        if (const int e = writeAll(out, buffer.data(), n)) return e;
        offset += n;
        size -= n;
    }
    return 0;
}

int syncAndClose(int fd)
{
    int e = 0;
    // The first fsync error is kept, and the descriptor is closed in every case.
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        e = errno;
        break;
    }
    // close's error counts only when fsync succeeded. EINTR from close is neither reported nor
    // retried.
    if (::close(fd) != 0 && e == 0 && errno != EINTR) e = errno;
    return e;
}

int close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return errno;
    return syncAndClose(fd);
}

int syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail with ENOTDIR when `folder` is not a folder.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno;
    const int e = syncAndClose(fd);
    // Some file systems cannot sync a folder; the file itself is already on disk.
    return (e == EINVAL || e == ENOTSUP) ? 0 : e;
}

int replace(const QString &from, const QString &to)
{
    // rename replaces an existing `to` in one step on the same file system. Across file systems it
    // fails with EXDEV.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

int setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0 ? 0 : errno;
}

int modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

int makeFolders(const QString &path, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    // An existing folder is left untouched (0); an existing non-folder gives ENOTDIR. For "a/b/c"
    // with only "a" present, the recursion makes "a/b" and then "a/b/c".
    if (::stat(p.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        if (const int e = makeFolders(path.left(slash), mode)) return e;
    }
    // EEXIST is accepted for a folder that someone else created between the stat and the mkdir.
    if (::mkdir(p.constData(), mode_t(mode)) != 0 && errno != EEXIST) return errno;
    return 0;
}

int lock(const QString &path, bool exclusive, bool wait, int &fd)
{
    // O_CLOEXEC keeps a started child from inheriting the descriptor and thereby holding the lock.
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int op = exclusive ? LOCK_EX : LOCK_SH;
    if (!wait) op |= LOCK_NB;
    // With wait false, a held lock fails at once (EWOULDBLOCK); the descriptor is closed and fd
    // set to -1.
    while (::flock(fd, op) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        fd = -1;
        return e;
    }
    return 0;
}

} // namespace pqx::fs
