/* What the seal library needs from the operating system, one file per system
 * (plataforma_posix.c, plataforma_windows.c). Files are plain integer descriptors; every
 * failure returns -1 with errno set. None of these functions is exported. */
#ifndef DLLZORH2_PLATAFORMA_H
#define DLLZORH2_PLATAFORMA_H

#include <stddef.h>
#include <stdint.h>

/* Room for a temporary file's full name on either system. */
#define SEALP_PATH_MAX 4096

/* Opens a regular file for reading (writable 0) or reading and writing (writable 1), in binary
 * mode. Anything else (a folder, a device, a pipe) is refused: it is read twice. */
int sealp_open_regular(const char *fileName, int writable);

/* Reads up to cap bytes (0 at the end), retrying interrupted reads. */
int64_t sealp_read(int fd, unsigned char *buf, size_t cap);

/* Writes all n bytes. */
int sealp_write_all(int fd, const unsigned char *p, size_t n);

/* Moves to the start of the file. */
int sealp_rewind(int fd);

/* Size of the file in bytes. */
int64_t sealp_size(int fd);

/* Reserves room for size bytes where the file system can, so a full disk fails before the file
 * is overwritten. Fails only for lack of space; elsewhere it does nothing. */
int sealp_reserve(int fd, int64_t size);

/* Cuts the file to size bytes. */
int sealp_truncate(int fd, int64_t size);

int sealp_close(int fd);

/* The user's temporary folder, ending in a path separator. */
int sealp_temp_folder(char *out, size_t cap);

/* The local time as the decimal number ddmmhhnnss. */
unsigned long sealp_local_stamp(void);

/* A number that differs between processes, to tell apart temporary names taken in one second. */
unsigned sealp_process_number(void);

/* Creates a new file for reading and writing, failing with EEXIST when the name is taken (also
 * by a link, which is never followed). */
int sealp_create_new(const char *path);

void sealp_remove(const char *path);

#endif
