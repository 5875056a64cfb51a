/* The seal library's system calls on POSIX systems. */
#define _GNU_SOURCE
#include "plataforma.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* A null name fails with EINVAL before any system call. */
int sealp_open_regular(const char *fileName, int writable)
{
    if (!fileName) {
        errno = EINVAL;
        return -1;
    }
    /* O_NONBLOCK: opening a pipe must not wait for a writer before we can refuse it. */
    const int fd = open(fileName, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    int e = 0;
    /* The type is checked on the descriptor that was opened, not by name, so the file refused is
       the same one that was opened. errno is saved first because close() may overwrite it. */
    if (fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (e) {
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int64_t sealp_read(int fd, unsigned char *buf, size_t cap)
{
    for (;;) {
        const ssize_t r = read(fd, buf, cap);
        /* Only an interrupted read is retried. A count, including 0 at end of file, or any other
           error goes back as is. */
        if (r >= 0 || errno != EINTR) return r;
    }
}

int sealp_write_all(int fd, const unsigned char *p, size_t n)
{
    /* write() may accept fewer bytes than asked, so the loop advances past what it took until n
       reaches zero. */
    while (n) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

int sealp_rewind(int fd) { return lseek(fd, 0, SEEK_SET) < 0 ? -1 : 0; }

int64_t sealp_size(int fd)
{
    struct stat st;
    return fstat(fd, &st) != 0 ? -1 : (int64_t)st.st_size;
}

int sealp_reserve(int fd, int64_t size)
{
#ifdef __linux__
    /* KEEP_SIZE reserves blocks without changing the size readers see. Failures other than no
       space or quota, such as an unsupported file system, count as success. */
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, (off_t)size) != 0 && (errno == ENOSPC || errno == EDQUOT))
        return -1;
#else
    (void)fd;
    (void)size;
#endif
    return 0;
}

int sealp_truncate(int fd, int64_t size) { return ftruncate(fd, (off_t)size); }

int sealp_close(int fd) { return close(fd); }

int sealp_temp_folder(char *out, size_t cap)
{
    const char *t = getenv("TMPDIR");
    if (!t || !*t) t = "/tmp";
    const size_t n = strlen(t);
    /* A separator is added only when missing. "/tmp" needs 4 + 1 + 1 = 6 bytes of cap. */
    const int slash = t[n - 1] != '/';
    if (n + (size_t)slash + 1 > cap) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(out, t, n);
    if (slash) out[n] = '/';
    out[n + (size_t)slash] = '\0';
    return 0;
}

unsigned long sealp_local_stamp(void)
{
    const time_t now = time(NULL);
    struct tm tm;
    if (!localtime_r(&now, &tm)) return 0;
    /* tm_mon counts from 0. For 7 March 14:05:09 the result is 703140509. */
    return (unsigned long)tm.tm_mday * 100000000ul + (unsigned long)(tm.tm_mon + 1) * 1000000ul +
           (unsigned long)tm.tm_hour * 10000ul + (unsigned long)tm.tm_min * 100ul + (unsigned long)tm.tm_sec;
}

unsigned sealp_process_number(void) { return (unsigned)getpid(); }

/* O_EXCL gives EEXIST for any existing name, O_NOFOLLOW refuses a final link, and mode 0600 makes
   the file owner-only. */
int sealp_create_new(const char *path) { return open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); }

void sealp_remove(const char *path) { unlink(path); }
