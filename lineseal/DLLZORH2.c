/* DLLZORH2: computes, appends and checks per-line seals of text files. No state survives a call;
 * everything allocated inside a call is freed before it returns. */
#define DLLZORH2_BUILD
#include "DLLZORH2.h"
#include "plataforma.h"
#include "seal_data.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

_Static_assert(sizeof(SEAL_CODE_ALPHABET) == SEAL_CODE_ALPHABET_LEN + 1, "code alphabet must hold 256 characters");
_Static_assert(sizeof(SEAL_DEFAULT_KEY) == SEAL_DEFAULT_KEY_LEN + 1, "default key must hold 12 characters");
_Static_assert(sizeof(SEAL_FILLER_ALPHABET) == SEAL_FILLER_ALPHABET_LEN + 1, "filler alphabet must hold 102");
_Static_assert(SEAL_CODE_ALPHABET_LEN / SEAL_STEP_MODULUS >= 15, "a 15-character code must never run short");
_Static_assert(SEAL_FILLER_MOD_START + 13 * SEAL_FILLER_MOD_STRIDE <= SEAL_FILLER_ALPHABET_LEN,
               "filler positions must stay inside the filler alphabet");

#define MAX_CODE 255
#define IO_CHUNK (256 * 1024)

typedef struct {
    const unsigned char *p;
    size_t n;
} Bytes;

/* ---- line code ---------------------------------------------------------------------------- */

static Bytes effective_key(const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != ' ') return (Bytes){p, n};
    return (Bytes){(const unsigned char *)SEAL_DEFAULT_KEY, SEAL_DEFAULT_KEY_LEN};
}

static Bytes short_string_key(const unsigned char *key)
{
    if (!key) return effective_key(NULL, 0);
    return effective_key(key + 1, key[0]);
}

/* The count stands in the four bytes before the text; it is trusted only up to the text's NUL and
 * to the 255 characters a short-string key can hold, so a wrong count cannot make us overread. */
static Bytes counted_key(const char *key)
{
    if (!key) return effective_key(NULL, 0);
    int32_t count;
    memcpy(&count, key - 4, 4);
    size_t n = count > 0 ? (size_t)count : 0;
    if (n > MAX_CODE) n = MAX_CODE;
    const char *end = memchr(key, '\0', n);
    if (end) n = (size_t)(end - key);
    return effective_key((const unsigned char *)key, n);
}

static int32_t wrap32(uint32_t v) { return v <= INT32_MAX ? (int32_t)v : (int32_t)(v - 0x80000000u) + INT32_MIN; }
static int64_t wrap64(uint64_t v)
{
    return v <= INT64_MAX ? (int64_t)v : (int64_t)(v - 0x8000000000000000u) + INT64_MIN;
}

/* The key's share of a line sum depends only on the line's length; lines of a file mostly have
 * one length, so the share of the last length is kept for the next line. */
typedef struct {
    Bytes bytes;
    size_t n;
    uint32_t share;
    int known;
} Key;

static Key make_key(Bytes bytes) { return (Key){.bytes = bytes}; }

/* The sum is a 32-bit signed integer; past 2,147,483,647 it wraps around as two's complement
 * arithmetic does, and may turn negative. Computed unsigned so the wrap is defined; wrapping
 * sums may be split and regrouped freely. */
static int32_t line_sum(Key *key, const unsigned char *s, size_t n, int32_t lineCount)
{
    if (!key->known || key->n != n) {
        uint32_t share = 0;
        size_t j = 0;
        for (size_t i = 0; i < n; ++i) {
            share += (uint32_t)(i + 1) * key->bytes.p[j];
            if (++j == key->bytes.n) j = 0;
        }
        key->n = n;
        key->share = share;
        key->known = 1;
    }
    uint32_t sum = key->share + (uint32_t)n * (uint32_t)lineCount;
    uint32_t pos = 1;
    for (size_t i = 0; i < n; ++i, ++pos)
        sum += pos * s[i];
    return wrap32(sum);
}

/* Decimal text of v with a leading '-' when negative; returns its length. */
static size_t decimal(int64_t v, char *out /* 21 */)
{
    char tmp[21];
    size_t n = 0;
    uint64_t u = v < 0 ? 0u - (uint64_t)v : (uint64_t)v;
    do {
        tmp[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    size_t len = 0;
    if (v < 0) out[len++] = '-';
    while (n)
        out[len++] = tmp[--n];
    return len;
}

/* Remainder in 0..m-1 also for a negative value, so a step or a position can never leave its
 * range. For values of 0 or more it is the plain remainder. */
static uint64_t nonneg_mod(int64_t v, uint64_t m)
{
    int64_t r = v % (int64_t)m;
    return (uint64_t)(r < 0 ? r + (int64_t)m : r);
}

/* Writes the code of `sum` into out (room for MAX_CODE) and returns its length. */
static size_t code_of_sum(int32_t sum, int32_t codeLength, unsigned char *out)
{
    if (codeLength <= 0) return 0;
    char d[21];
    const size_t dn = decimal(sum, d);
    if (dn >= (size_t)codeLength) {
        memcpy(out, d, (size_t)codeLength);
        return (size_t)codeLength;
    }
    const size_t want = codeLength > MAX_CODE ? MAX_CODE : (size_t)codeLength;
    const size_t step = (size_t)nonneg_mod(sum, SEAL_STEP_MODULUS) + 1;
    size_t len = 0, p = step, q = 0;
    /* Alphabet character, digit, alphabet character, ...; a code longer than both sources can
     * supply ends where they run out instead of looping for ever. */
    while (len < want) {
        const size_t before = len;
        if (p <= SEAL_CODE_ALPHABET_LEN) {
            out[len++] = (unsigned char)SEAL_CODE_ALPHABET[p - 1];
            p += step;
            if (len == want) break;
        }
        if (q < dn) out[len++] = (unsigned char)d[q++];
        if (len == before) break;
    }
    return len;
}

static size_t line_code(Key *key, int32_t codeLength, const unsigned char *s, size_t n, int32_t lineCount,
                        unsigned char *out)
{
    return code_of_sum(line_sum(key, s, n, lineCount), codeLength, out);
}

static int line_passes(Key *key, int32_t codeLength, const unsigned char *s, size_t n, int32_t lineCount)
{
    const size_t k = codeLength > 0 ? (size_t)codeLength : 0;
    const size_t bodyLen = n >= k ? n - k : 0;
    unsigned char expected[MAX_CODE];
    const size_t m = line_code(key, codeLength, s, bodyLen, lineCount, expected);
    return m == n - bodyLen && memcmp(expected, s + bodyLen, m) == 0;
}

static void put_short_string(unsigned char *result, const unsigned char *s, size_t n)
{
    result[0] = (unsigned char)n;
    memcpy(result + 1, s, n);
    if (n < MAX_CODE) result[n + 1] = 0;
}

/* ---- files -------------------------------------------------------------------------------- */

/* Lines as the seal counts them: a line is read, then the end of the file is tested. So a last
 * line without LF still counts and an empty file is one empty line. */
static int count_lines(int fd, unsigned char *buf, int32_t *count)
{
    uint64_t lf = 0, size = 0;
    unsigned char last = '\n';
    for (;;) {
        const int64_t r = sealp_read(fd, buf, IO_CHUNK);
        if (r < 0) return -1;
        if (r == 0) break;
        for (const unsigned char *p = buf, *end = buf + r; (p = memchr(p, '\n', (size_t)(end - p))); ++p)
            ++lf;
        last = buf[r - 1];
        size += (uint64_t)r;
    }
    uint64_t lines = lf + (size > 0 && last != '\n' ? 1 : 0);
    if (lines == 0) lines = 1;
    *count = wrap32((uint32_t)lines);
    return sealp_rewind(fd);
}

typedef struct {
    int fd;
    unsigned char *buf;
    size_t pos, end;
    unsigned char *line; /* a line that spans two reads is gathered here */
    size_t lineCap;
    uint64_t lines;
} LineReader;

static int gather(LineReader *r, size_t have, const unsigned char *p, size_t n)
{
    if (have + n > r->lineCap) {
        size_t cap = r->lineCap ? r->lineCap : 4096;
        while (cap < have + n) {
            if (cap > SIZE_MAX / 2) {
                errno = ENOMEM;
                return -1;
            }
            cap *= 2;
        }
        unsigned char *grown = realloc(r->line, cap);
        if (!grown) return -1;
        r->line = grown;
        r->lineCap = cap;
    }
    memcpy(r->line + have, p, n);
    return 0;
}

/* Next line without its line end (LF, or CR LF): 1 with a line, 0 at the end, -1 on error. */
static int next_line(LineReader *r, const unsigned char **s, size_t *n)
{
    size_t have = 0;
    for (;;) {
        if (r->pos < r->end) {
            unsigned char *start = r->buf + r->pos;
            const size_t avail = r->end - r->pos;
            const unsigned char *nl = memchr(start, '\n', avail);
            const size_t take = nl ? (size_t)(nl - start) : avail;
            if (nl && have == 0) {
                *s = start;
                *n = take;
            } else {
                if (gather(r, have, start, take) != 0) return -1;
                have += take;
                *s = r->line;
                *n = have;
            }
            r->pos += take;
            if (nl) {
                r->pos += 1;
                break;
            }
        }
        const int64_t got = sealp_read(r->fd, r->buf, IO_CHUNK);
        if (got < 0) return -1;
        if (got == 0) {
            if (have == 0 && r->lines > 0) return 0;
            *s = have ? r->line : (const unsigned char *)"";
            *n = have;
            r->lines++;
            return 1; /* last line without LF: a CR at its end is text, not a line end */
        }
        r->pos = 0;
        r->end = (size_t)got;
    }
    r->lines++;
    if (*n && (*s)[*n - 1] == '\r') --*n;
    return 1;
}

typedef struct {
    int fd;
    unsigned char *buf;
    size_t len;
} Writer;

static int put(Writer *w, const unsigned char *p, size_t n)
{
    if (w->len + n > IO_CHUNK) {
        if (sealp_write_all(w->fd, w->buf, w->len) != 0) return -1;
        w->len = 0;
        if (n > IO_CHUNK) return sealp_write_all(w->fd, p, n);
    }
    memcpy(w->buf + w->len, p, n);
    w->len += n;
    return 0;
}

/* "img" + the local time ddmmhhnnss in hexadecimal (8 digits), created exclusively so an
 * existing file or link of that name is never followed or reused; a taken name gets a suffix. */
static int create_temp(char *path, size_t cap)
{
    const unsigned long stamp = sealp_local_stamp();
    char dir[SEALP_PATH_MAX];
    if (sealp_temp_folder(dir, sizeof dir) != 0) return -1;
    const unsigned salt = sealp_process_number();
    for (unsigned attempt = 0; attempt < 4096; ++attempt) {
        const int w = attempt == 0 ? snprintf(path, cap, "%simg%08lX", dir, stamp)
                                   : snprintf(path, cap, "%simg%08lX%04X", dir, stamp, (salt + attempt) & 0xFFFFu);
        if (w < 0 || (size_t)w >= cap) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = sealp_create_new(path);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

/* Writes the sealed temporary file back over the original. Room for the whole new content is
 * reserved first where the file system allows it, so a full disk fails before the original is
 * overwritten. */
static int copy_back(int tmp, int dst, unsigned char *buf)
{
    const int64_t size = sealp_size(tmp);
    if (size < 0 || sealp_rewind(tmp) != 0) return -1;
    if (sealp_reserve(dst, size) != 0 || sealp_rewind(dst) != 0) return -1;
    for (;;) {
        const int64_t r = sealp_read(tmp, buf, IO_CHUNK);
        if (r < 0) return -1;
        if (r == 0) break;
        if (sealp_write_all(dst, buf, (size_t)r) != 0) return -1;
    }
    return sealp_truncate(dst, size);
}

static int seal_file(Bytes keyBytes, int32_t codeLength, const char *fileName)
{
    Key key = make_key(keyBytes);
    int ok = 0, err = 0, src, tmp = -1;
    char tmpPath[SEALP_PATH_MAX];
    unsigned char *inBuf = NULL, *outBuf = NULL;
    LineReader rd = {0};
    Writer wr = {0};

    /* Opened for writing from the start: a file that cannot be written fails before any work. */
    src = sealp_open_regular(fileName, 1);
    if (src < 0) return 0;
    inBuf = malloc(IO_CHUNK);
    outBuf = malloc(IO_CHUNK);
    if (!inBuf || !outBuf) goto fail;

    int32_t count;
    if (count_lines(src, inBuf, &count) != 0) goto fail;
    tmp = create_temp(tmpPath, sizeof tmpPath);
    if (tmp < 0) goto fail;

    rd = (LineReader){.fd = src, .buf = inBuf};
    wr = (Writer){.fd = tmp, .buf = outBuf};
    const unsigned char *line;
    size_t n;
    int got;
    while ((got = next_line(&rd, &line, &n)) == 1) {
        unsigned char code[MAX_CODE + 2];
        const size_t m = line_code(&key, codeLength, line, n, count, code);
        code[m] = '\r';
        code[m + 1] = '\n';
        if (put(&wr, line, n) != 0 || put(&wr, code, m + 2) != 0) goto fail;
    }
    if (got < 0 || sealp_write_all(tmp, wr.buf, wr.len) != 0) goto fail;
    if (copy_back(tmp, src, inBuf) != 0) goto fail;
    if (sealp_close(src) != 0) {
        src = -1;
        goto fail;
    }
    src = -1;
    ok = 1;
fail:
    if (!ok) err = errno ? errno : EIO;
    if (src >= 0) sealp_close(src);
    if (tmp >= 0) {
        sealp_close(tmp);
        sealp_remove(tmpPath);
    }
    free(rd.line);
    free(inBuf);
    free(outBuf);
    if (!ok) errno = err;
    return ok;
}

static int check_file(Bytes keyBytes, int32_t codeLength, const char *fileName)
{
    Key key = make_key(keyBytes);
    int ok = 0, allPass = 1, err = 0;
    unsigned char *buf = NULL;
    LineReader rd = {0};
    const int fd = sealp_open_regular(fileName, 0);
    if (fd < 0) return 0;
    buf = malloc(IO_CHUNK);
    if (!buf) goto done;

    int32_t count;
    if (count_lines(fd, buf, &count) != 0) goto done;
    rd = (LineReader){.fd = fd, .buf = buf};
    const unsigned char *line;
    size_t n;
    int got;
    /* Every line is checked, also after a failure. */
    while ((got = next_line(&rd, &line, &n)) == 1)
        if (!line_passes(&key, codeLength, line, n, count)) allPass = 0;
    if (got < 0) goto done;
    ok = 1;
done:
    if (!ok) err = errno ? errno : EIO;
    sealp_close(fd);
    free(rd.line);
    free(buf);
    errno = err;
    return ok && allPass;
}

/* ---- amount code -------------------------------------------------------------------------- */

static int64_t hundredths(double v)
{
    const double h = v * 100.0;
    if (h != h) return 0;
    if (h >= 9223372036854775808.0) return INT64_MAX;
    if (h <= -9223372036854775808.0) return INT64_MIN;
    return (int64_t)h; /* truncates toward zero */
}

static void amount_code(const int32_t args[3], const double amounts[7], unsigned char *out /* 15 */)
{
    uint64_t total = 0, weighted = 0;
    for (int i = 0; i < 7; ++i) {
        const uint64_t h = (uint64_t)hundredths(amounts[i]);
        total += h;
        weighted += h * (uint64_t)(int64_t)args[SEAL_WEIGHT_ARGUMENT[i]];
    }
    const int64_t t = wrap64(total), w = wrap64(weighted);
    /* A negative total takes its table by the non-negative remainder, like any other. */
    const char *table = SEAL_POSITION_TABLES[nonneg_mod(t, SEAL_POSITION_TABLE_COUNT)];

    char digits[21];
    const size_t dn = decimal(w, digits);
    char filled[21];
    size_t fn = dn;
    if (dn < 15) {
        /* Fillers are put in front one by one, so the first one ends up next to the digits. */
        size_t pos = (size_t)nonneg_mod(w, SEAL_FILLER_MOD_START) + 1;
        const size_t stride = (size_t)nonneg_mod(w, SEAL_FILLER_MOD_STRIDE) + 1;
        for (size_t i = 0; i < 15 - dn; ++i, pos += stride)
            filled[15 - dn - 1 - i] = SEAL_FILLER_ALPHABET[pos - 1];
        fn = 15;
    }
    memcpy(filled + fn - dn, digits, dn);
    for (int i = 0; i < 15; ++i) {
        const int at = (table[2 * i] - '0') * 10 + (table[2 * i + 1] - '0');
        out[i] = (unsigned char)filled[at - 1];
    }
}

/* ---- exports ------------------------------------------------------------------------------ */

void chsa(const unsigned char *key, int32_t codeLength, const char *line, int32_t lineCount, unsigned char *result)
{
    if (!result) return;
    const unsigned char *s = (const unsigned char *)(line ? line : "");
    unsigned char code[MAX_CODE];
    Key k = make_key(short_string_key(key));
    const size_t m = line_code(&k, codeLength, s, strlen((const char *)s), lineCount, code);
    put_short_string(result, code, m);
}

void chs(const unsigned char *key, int32_t codeLength, const char *line, unsigned char *result)
{
    chsa(key, codeLength, line, 0, result);
}

int32_t vhsa(const char *countedKey, int32_t codeLength, const char *sealedLine, int32_t lineCount)
{
    const char *s = sealedLine ? sealedLine : "";
    Key k = make_key(counted_key(countedKey));
    return line_passes(&k, codeLength, (const unsigned char *)s, strlen(s), lineCount);
}

int32_t vhs(const char *countedKey, int32_t codeLength, const char *sealedLine)
{
    return vhsa(countedKey, codeLength, sealedLine, 0);
}

int32_t cha(const unsigned char *key, int32_t codeLength, const char *fileName)
{
    return seal_file(short_string_key(key), codeLength, fileName);
}

int32_t vha(const unsigned char *key, int32_t codeLength, const char *fileName)
{
    return check_file(short_string_key(key), codeLength, fileName);
}

void calculaCS(int32_t a, int32_t b, int32_t c, double v1, double v2, double v3, double v4, double v5, double v6,
               double v7, unsigned char *result)
{
    if (!result) return;
    const int32_t args[3] = {a, b, c};
    const double amounts[7] = {v1, v2, v3, v4, v5, v6, v7};
    unsigned char code[15];
    amount_code(args, amounts, code);
    put_short_string(result, code, 15);
}

int32_t DLLZORHVersao(void) { return SEAL_VERSION; }
