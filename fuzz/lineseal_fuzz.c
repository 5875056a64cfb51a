/* libFuzzer target for the seal library: line code, line check, file check and file seal on
 * arbitrary bytes. Besides crashes and undefined behaviour it stops on broken promises: a code
 * of the wrong length, a sealed line that fails its own check, a sealed file that fails vha. */
#define _GNU_SOURCE
#include "DLLZORH2.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "broken promise: %s (line %d)\n", #cond, __LINE__);                                        \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (0)

static int32_t take32(const uint8_t **p, size_t *n)
{
    int32_t v = 0;
    if (*n >= 4) {
        memcpy(&v, *p, 4);
        *p += 4;
        *n -= 4;
    }
    return v;
}

/* Writes bytes to an anonymous in-memory file and returns its /proc path (fd in *fd). */
static int memory_file(const uint8_t *data, size_t n, char *path, size_t cap)
{
    const int fd = memfd_create("seal", 0);
    CHECK(fd >= 0);
    CHECK(write(fd, data, n) == (ssize_t)n);
    snprintf(path, cap, "/proc/self/fd/%d", fd);
    return fd;
}

static void file_checks(const unsigned char *key, int32_t k, const uint8_t *data, size_t n)
{
    char path[64];
    const int fd = memory_file(data, n, path, sizeof path);
    (void)vha(key, k, path); /* anything goes, but no crash */
    const int32_t sealed = cha(key, k, path);
    CHECK(sealed == 1);
    /* Codes of up to 20 characters always come out whole, so such a seal must pass its check;
     * longer ones may run out of alphabet and then cannot. */
    errno = 0;
    const int32_t checked = vha(key, k, path);
    if (k <= 20) CHECK(checked == 1);
    CHECK(checked == 1 || errno == 0);
    close(fd);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t *p = data;
    size_t n = size;
    const uint8_t mode = *p++;
    int32_t k = (int8_t)*p++;
    n -= 2;
    if (mode & 1) k = 15; /* the length the main program uses */
    const int32_t count = take32(&p, &n);
    const int32_t lyingCount = take32(&p, &n);
    size_t kl = n ? *p : 0;
    if (n) ++p, --n;
    if (kl > n) kl = n;

    unsigned char key[256];
    key[0] = (unsigned char)kl;
    memcpy(key + 1, p, kl);
    /* Counted key with its count in front; NUL-terminated. */
    char *counted = malloc(kl + 5);
    CHECK(counted);
    memcpy(counted, (mode & 2) ? &lyingCount : &(int32_t){(int32_t)kl}, 4);
    memcpy(counted + 4, p, kl);
    counted[4 + kl] = 0;
    p += kl;
    n -= kl;

    /* The rest is a line (up to its first NUL) or a file. */
    char *line = malloc(n + 256 + 1);
    CHECK(line);
    memcpy(line, p, n);
    line[n] = 0;
    const size_t lineLen = strlen(line);

    unsigned char code[256];
    chsa(key, k, line, count, code);
    if (k > 0 && k <= 20) CHECK(code[0] == k);
    if (k <= 0) CHECK(code[0] == 0);
    /* The line sealed with its own code passes (the key in counted form, as the receiver uses it). */
    char *sealed = line; /* reuse: room for 255 more */
    memcpy(sealed + lineLen, code + 1, code[0]);
    sealed[lineLen + code[0]] = 0;
    if (!(mode & 2) && memchr(counted + 4, 0, kl) == NULL && (k <= 0 || code[0] == k))
        CHECK(vhsa(counted + 4, k, sealed, count) == 1);
    (void)vhs(counted + 4, k, line);
    (void)vhsa(counted + 4, k, line, count);
    chs(key, k, line, code);

    if (mode & 4) file_checks(key, k, p, n);

    if (mode & 8 && n >= 56) {
        double v[7];
        memcpy(v, p, sizeof v);
        calculaCS(count, lyingCount, k, v[0], v[1], v[2], v[3], v[4], v[5], v[6], code);
        CHECK(code[0] == 15);
    }
    free(counted);
    free(line);
    return 0;
}
