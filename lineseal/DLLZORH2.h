/*
 * DLLZORH2 - line seals for text files (library version 302).
 *
 * For systems that receive sealed files (the values file *.VTP and others) and want to prove that
 * a file was not edited after it was sealed.
 *
 * What a seal is
 *   Every line of a sealed file is its original text followed directly by a check code of
 *   `codeLength` characters, and ends with CR LF. The values file is sealed with the empty key
 *   (so the library's default key applies) and a code length of 15: its 56-character records
 *   become 71-character lines. The code of a line depends on the key, on the line's text and on
 *   the number of lines of the whole file, so removing or adding a line breaks every code.
 *
 * Checking a whole file (the usual case)
 *     unsigned char key[256] = {0};          // empty key: length byte 0
 *     if (!vha(key, 15, "/path/ARQUIVO.VTP")) {
 *         if (errno != 0) ... the file could not be read (errno tells why)
 *         else            ... at least one line does not carry its seal
 *     }
 *
 * Checking single lines
 *   Use vhsa with the line's text (without its line end) and the number of lines of the file.
 *   Lines are counted as the library counts them: a line ends at LF (a CR just before the LF
 *   belongs to the line end); a last line without line end still counts; an empty file counts as
 *   one line. Equivalently: max(1, number of LF bytes + 1 if the last byte is not LF).
 *
 * String forms
 *   short string   byte 0 holds the length (0..255), the characters follow. Results are written
 *                  into a 256-byte buffer supplied by the caller; when the length is below 255
 *                  a NUL follows the last character, so result + 1 can be read as a C string.
 *   text           a NUL-terminated sequence of 8-bit characters (Windows-1252 in the files).
 *   counted string (key of vhs and vhsa only) a pointer to the first character of a
 *                  NUL-terminated text whose character count, a 32-bit integer in the machine's
 *                  byte order, is stored in the four bytes just before that character; NULL is
 *                  the empty key. The library reads at most 255 characters and never past the
 *                  NUL; DLLZORH2_counted_key() below builds one from a C string.
 *
 * A key that is empty or only blanks selects the default key; any other key is used exactly as
 * given, blanks included. A code length of 0 or less gives an empty code (and every line check
 * passes). Code lengths of 1 to 20 always give codes of that length; beyond that a code may come
 * out shorter (and never longer than 255), and lines sealed with it do not pass a check.
 *
 * Booleans are 32-bit: 1 true, 0 false. The library keeps no state; every call is independent
 * and may run on any thread.
 */
#ifndef DLLZORH2_H
#define DLLZORH2_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(DLLZORH2_BUILD) && defined(_WIN32)
#define DLLZORH2_API __declspec(dllexport)
#elif defined(DLLZORH2_BUILD)
#define DLLZORH2_API __attribute__((visibility("default")))
#else
#define DLLZORH2_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Code of `line` (without line end) with `key`: written as a short string into result[256]. */
DLLZORH2_API void chs(const unsigned char *key, int32_t codeLength, const char *line, unsigned char *result);

/* As chs, for a line of a file of `lineCount` lines: the code sealed files carry. */
DLLZORH2_API void chsa(const unsigned char *key, int32_t codeLength, const char *line, int32_t lineCount,
                       unsigned char *result);

/* 1 when the last codeLength characters of `sealedLine` are the chs code of the characters
 * before them. A line shorter than codeLength is all code, of an empty text. */
DLLZORH2_API int32_t vhs(const char *countedKey, int32_t codeLength, const char *sealedLine);

/* As vhs with the chsa code for a file of `lineCount` lines. */
DLLZORH2_API int32_t vhsa(const char *countedKey, int32_t codeLength, const char *sealedLine, int32_t lineCount);

/* Seals the file in place: each line gets its chsa code and a CR LF end; an empty file becomes
 * one line holding only a code. Returns 1 when the sealed file has replaced the original.
 * Returns 0 with errno set when the file cannot be read or written, a temporary file cannot be
 * made, or the copy back fails; except for a failed copy back the original is left untouched. */
DLLZORH2_API int32_t cha(const unsigned char *key, int32_t codeLength, const char *fileName);

/* 1 when every line of the file passes vhsa with the file's line count. On 0, errno is 0 when
 * the file was read and some line failed, and the error number when it could not be read. */
DLLZORH2_API int32_t vha(const unsigned char *key, int32_t codeLength, const char *fileName);

/* 15-character code of seven amounts weighted by a, b and c, as a short string in result[256].
 * Each amount is multiplied by 100 in double precision and truncated toward zero; a NaN counts
 * as 0 and an amount beyond the 64-bit range as the nearest 64-bit limit. */
DLLZORH2_API void calculaCS(int32_t a, int32_t b, int32_t c, double v1, double v2, double v3, double v4, double v5,
                            double v6, double v7, unsigned char *result);

/* 302 for this library. */
DLLZORH2_API int32_t DLLZORHVersao(void);

/* Builds the counted form of the C string `key` in buf (at least strlen(key) + 5 bytes, a key of
 * more than 255 characters is cut) and returns the pointer to pass to vhs or vhsa, or NULL when
 * buf is too small or key is NULL (NULL means the empty key). */
static inline const char *DLLZORH2_counted_key(char *buf, size_t bufSize, const char *key)
{
    size_t n;
    int32_t count;
    if (!key || !buf) return NULL;
    n = strlen(key);
    if (n > 255) n = 255;
    if (bufSize < n + 5) return NULL;
    count = (int32_t)n;
    memcpy(buf, &count, 4);
    memcpy(buf + 4, key, n);
    buf[4 + n] = '\0';
    return buf + 4;
}

#ifdef __cplusplus
}
#endif

#endif
