/* The seal library's system calls on Windows (built with MinGW-w64, C runtime msvcrt.dll). File
 * names are in the ANSI code page, as the programs that call the library pass them. */
#include "plataforma.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>
#include <sys/stat.h>
#include <windows.h>

/* Errors reported by Windows itself reach the caller as errno, like those of the C runtime. */
static int fail_with_last_error(void)
{
    switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_ACCESS_DENIED:
        errno = EACCES;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    default:
        errno = EIO;
        break;
    }
    return -1;
}

int sealp_open_regular(const char *fileName, int writable)
{
    if (!fileName) {
        errno = EINVAL;
        return -1;
    }
    const int fd = _open(fileName, (writable ? _O_RDWR : _O_RDONLY) | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return -1;
    struct _stat64 st;
    int e = 0;
    if (_fstat64(fd, &st) != 0)
        e = errno;
    else if ((st.st_mode & _S_IFMT) != _S_IFREG)
        e = (st.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
    if (e) {
        _close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int64_t sealp_read(int fd, unsigned char *buf, size_t cap)
{
    if (cap > 0x40000000u) cap = 0x40000000u; /* _read counts in an unsigned int */
    return _read(fd, buf, (unsigned)cap);
}

int sealp_write_all(int fd, const unsigned char *p, size_t n)
{
    while (n) {
        const unsigned chunk = n > 0x40000000u ? 0x40000000u : (unsigned)n;
        const int w = _write(fd, p, chunk);
        if (w < 0) return -1;
        if (w == 0) {
            errno = ENOSPC;
            return -1;
        }
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

int sealp_rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) < 0 ? -1 : 0; }

int64_t sealp_size(int fd)
{
    struct _stat64 st;
    return _fstat64(fd, &st) != 0 ? -1 : (int64_t)st.st_size;
}

int sealp_reserve(int fd, int64_t size)
{
    /* No reservation here: a full disk shows as a failed write. */
    (void)fd;
    (void)size;
    return 0;
}

int sealp_truncate(int fd, int64_t size)
{
    const HANDLE h = (HANDLE)_get_osfhandle(fd);
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    LARGE_INTEGER at;
    at.QuadPart = size;
    if (!SetFilePointerEx(h, at, NULL, FILE_BEGIN) || !SetEndOfFile(h)) return fail_with_last_error();
    return 0;
}

int sealp_close(int fd) { return _close(fd); }

int sealp_temp_folder(char *out, size_t cap)
{
    /* GetTempPathA answers with the separator at the end. */
    const DWORD n = GetTempPathA(cap > MAX_PATH + 1 ? MAX_PATH + 1 : (DWORD)cap, out);
    if (n == 0) return fail_with_last_error();
    if (n >= cap) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

unsigned long sealp_local_stamp(void)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return (unsigned long)t.wDay * 100000000ul + (unsigned long)t.wMonth * 1000000ul +
           (unsigned long)t.wHour * 10000ul + (unsigned long)t.wMinute * 100ul + (unsigned long)t.wSecond;
}

unsigned sealp_process_number(void) { return (unsigned)GetCurrentProcessId(); }

int sealp_create_new(const char *path)
{
    return _open(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

void sealp_remove(const char *path) { _unlink(path); }
