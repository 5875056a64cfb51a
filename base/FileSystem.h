#pragma once
// The few file-system calls Qt does not offer with their error codes (descriptor writes, sync,
// file identity). The one platform file behind them is FileSystemPosix.cpp. Every call returns 0
// or the system's error number.
#include <QString>
#include <QtGlobal>

namespace pqx::fs {

// Which file a path names (links and other spellings of one path give the same id).
struct FileId {
    quint64 device = 0, inode = 0;
    bool valid = false;
    bool operator==(const FileId &o) const { return valid && o.valid && device == o.device && inode == o.inode; }
};
FileId fileId(const QString &path);

// Creates a new file from `pattern` (ending in XXXXXX), with the permissions an existing `like`
// file has, else those a new file gets. `fd` and `created` are set on success.
int createUnique(const QString &pattern, const QString &like, int &fd, QString &created);
int writeAll(int fd, const char *data, qint64 size);
int syncAndClose(int fd);
int close(int fd);
// Syncs a file written by someone else (an outside producer) through its path.
int syncPath(const QString &path);
int syncFolder(const QString &folder);
// Puts `from` in the place of `to` in one step.
int replace(const QString &from, const QString &to);

} // namespace pqx::fs
