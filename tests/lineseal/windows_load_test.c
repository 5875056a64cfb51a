/* Loads DLLZORH2.dll as a Windows program does (LoadLibrary, exports by name) and runs the
 * library's cases in the current folder. Prints the codes it got ("name HEX") so the caller can
 * compare them with the library built for its own system. Exit 0 when every case passed.
 *   teste_dll.exe PATH_OF_DLL */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef void (*Chs)(const unsigned char *, int32_t, const char *, unsigned char *);
typedef void (*Chsa)(const unsigned char *, int32_t, const char *, int32_t, unsigned char *);
typedef int32_t (*Vhs)(const char *, int32_t, const char *);
typedef int32_t (*Vhsa)(const char *, int32_t, const char *, int32_t);
typedef int32_t (*FileFn)(const unsigned char *, int32_t, const char *);
typedef void (*CalculaCS)(int32_t, int32_t, int32_t, double, double, double, double, double, double, double,
                          unsigned char *);
typedef int32_t (*Versao)(void);

static int fails;

static void check(int ok, const char *what)
{
    if (!ok) {
        printf("FALHOU: %s\n", what);
        ++fails;
    }
}

static void print_code(const char *name, const unsigned char *s)
{
    printf("%s ", name);
    for (int i = 0; i < s[0]; ++i)
        printf("%02X", s[1 + i]);
    printf("\n");
}

static int write_file(const char *name, const char *text)
{
    FILE *f = fopen(name, "wb");
    if (!f) return 0;
    const int ok = fwrite(text, 1, strlen(text), f) == strlen(text);
    return fclose(f) == 0 && ok;
}

static size_t read_file(const char *name, char *buf, size_t cap)
{
    FILE *f = fopen(name, "rb");
    if (!f) return 0;
    const size_t n = fread(buf, 1, cap - 1, f);
    fclose(f);
    buf[n] = '\0';
    return n;
}

/* Counted form of a key: its 32-bit length in the four bytes before the text. */
static const char *counted(char *buf, const char *key)
{
    const int32_t n = (int32_t)strlen(key);
    memcpy(buf, &n, 4);
    strcpy(buf + 4, key);
    return buf + 4;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        printf("uso: teste_dll.exe DLLZORH2.dll\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[1]);
    if (!dll) {
        printf("FALHOU: LoadLibrary(%s): erro %lu\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    static const char *const names[] = {"chs", "chsa", "vhs", "vhsa", "cha", "vha", "calculaCS", "DLLZORHVersao"};
    FARPROC f[8];
    for (int i = 0; i < 8; ++i) {
        f[i] = GetProcAddress(dll, names[i]);
        if (!f[i]) {
            printf("FALHOU: GetProcAddress(%s)\n", names[i]);
            return 1;
        }
    }
    /* Through void (*)(void), the generic function type, since each export has its own. */
    const Chs chs = (Chs)(void (*)(void))f[0];
    const Chsa chsa = (Chsa)(void (*)(void))f[1];
    const Vhs vhs = (Vhs)(void (*)(void))f[2];
    const Vhsa vhsa = (Vhsa)(void (*)(void))f[3];
    const FileFn cha = (FileFn)(void (*)(void))f[4];
    const FileFn vha = (FileFn)(void (*)(void))f[5];
    const CalculaCS calculaCS = (CalculaCS)(void (*)(void))f[6];
    const Versao versao = (Versao)(void (*)(void))f[7];

    check(versao() == 302, "DLLZORHVersao() = 302");

    /* A line's code, with the default key and with a key of its own, and its check. */
    const unsigned char noKey[256] = {0};
    static const char keyText[] = " CHAVE  PROPRIA";
    unsigned char key[256] = {sizeof keyText - 1};
    memcpy(key + 1, keyText, sizeof keyText - 1);
    char keyBuf[300];
    const char *countedKey = counted(keyBuf, keyText);
    const char *line = "0001234567MUNICIPIO DE TESTE  ";
    unsigned char r[256];
    char sealed[600];

    chs(noKey, 15, line, r);
    check(r[0] == 15, "chs: 15 caracteres");
    print_code("chs", r);
    snprintf(sealed, sizeof sealed, "%s%.*s", line, r[0], (const char *)r + 1);
    check(vhs(NULL, 15, sealed) == 1, "vhs aceita a linha selada");
    sealed[3] = '9';
    check(vhs(NULL, 15, sealed) == 0, "vhs recusa a linha alterada");

    chsa(key, 15, line, 3, r);
    print_code("chsa", r);
    snprintf(sealed, sizeof sealed, "%s%.*s", line, r[0], (const char *)r + 1);
    check(vhsa(countedKey, 15, sealed, 3) == 1, "vhsa aceita a linha selada");
    check(vhsa(countedKey, 15, sealed, 4) == 0, "vhsa recusa outra contagem de linhas");
    check(vhsa(NULL, 15, sealed, 3) == 0, "vhsa recusa outra chave");

    calculaCS(3, 5, 7, 1.5, 2.25, -3.1, 100.0, 0.0, 0.01, 9999.99, r);
    check(r[0] == 15, "calculaCS: 15 caracteres");
    print_code("calculaCS", r);

    /* A file sealed in place and checked; a changed line refused; a missing file fails. */
    char text[4096];
    check(write_file("selado.txt", "LINHA UM\r\nLINHA DOIS\r\nLINHA TRES\r\n"), "gravar selado.txt");
    check(cha(noKey, 15, "selado.txt") == 1, "cha sela o arquivo");
    errno = -1;
    check(vha(noKey, 15, "selado.txt") == 1, "vha aceita o arquivo selado");
    const size_t n = read_file("selado.txt", text, sizeof text);
    check(n == 3 * 15 + 8 + 10 + 10 + 3 * 2 && strncmp(text, "LINHA UM", 8) == 0 && strncmp(text + 23, "\r\n", 2) == 0,
          "selado.txt: cada linha com seu código e CR LF");
    char *dois = strstr(text, "DOIS");
    if (dois) dois[1] = '0';
    check(dois && write_file("alterado.txt", text), "gravar alterado.txt");
    errno = -1;
    check(vha(noKey, 15, "alterado.txt") == 0 && errno == 0, "vha recusa a linha alterada (errno 0)");
    errno = 0;
    check(vha(noKey, 15, "nada.txt") == 0 && errno == ENOENT, "vha: arquivo inexistente falha com ENOENT");
    check(cha(noKey, 15, "nada.txt") == 0, "cha: arquivo inexistente falha");

    /* A file sealed by the library of the other system passes here. */
    if (GetFileAttributesA("selado_linux.txt") != INVALID_FILE_ATTRIBUTES)
        check(vha(noKey, 15, "selado_linux.txt") == 1, "vha aceita o arquivo selado no Linux");

    FreeLibrary(dll);
    printf(fails ? "%d caso(s) falharam\n" : "ok\n", fails);
    return fails ? 1 : 0;
}
