#pragma once
// The few file-system calls Qt does not offer with their error codes (descriptor writes, sync,
// file identity). The one platform file behind them is FileSystemPosix.cpp. Every call returns 0
// or the system's error number.
#include <QString>
#include <QtGlobal>

namespace pqx::fs
{

// Which file a path names (links and other spellings of one path give the same id).
struct FileId {
    quint64 device = 0, inode = 0;
    bool valid = false;
    bool operator==(const FileId &o) const { return valid && o.valid && device == o.device && inode == o.inode; }
};
FileId fileId(const QString &path);

// What a path names, links followed.
enum class Kind { Missing, Regular, Folder, Fifo, Device, Socket, Other };
Kind kind(const QString &path, int *error = nullptr);
// Opens a regular file for reading without blocking on a FIFO or device on the way: `fd` is set
// when it is one; otherwise the descriptor is closed, `fd` is -1, `found` says what it was and
// the result is 0 (or the system's error when it could not be opened at all).
int openRegular(const QString &path, int &fd, Kind &found);

// Creates a new file from `pattern` (ending in XXXXXX), with the permissions an existing `like`
// file has, else `newMode` (-1: those a new file gets). `fd` and `created` are set on success.
int createUnique(const QString &pattern, const QString &like, int &fd, QString &created, int newMode = -1);
int writeAll(int fd, const char *data, qint64 size);
// Copies `size` bytes of `in` from `offset` to the end of `out`, inside the kernel where the system
// can; `offset` moves past what was copied. A source that ends first is EIO.
int copyRange(int in, qint64 &offset, int out, qint64 size);
int syncAndClose(int fd);
int close(int fd);
// Syncs a file written by someone else (an outside producer) through its path.
int syncPath(const QString &path);
int syncFolder(const QString &folder);
// Puts `from` in the place of `to` in one step.
int replace(const QString &from, const QString &to);
int setMode(const QString &path, int mode);
// The permission bits of an existing file, -1 when there is none.
int modeOf(const QString &path);
// Creates the folders of `path` that are missing, each with `mode`; those that exist stay as they are.
int makeFolders(const QString &path, int mode);

// An advisory lock on a file or folder (flock), held until fd is closed. `fd` is set on success;
// EWOULDBLOCK when someone else holds it and wait is false. The embedded engine holds its
// database file shared while attached, so an exclusive lock there keeps every attachment out.
int lock(const QString &path, bool exclusive, bool wait, int &fd);

} // namespace pqx::fs
