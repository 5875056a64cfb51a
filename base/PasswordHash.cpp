/*
 * Stores and checks passwords as salted argon2id hashes that fit a 45-character column.
 * `hashPassword` draws a random salt, derives a 16-byte hash from the password's Windows-1252
 * bytes, and joins "$", the base64 salt and the base64 hash. `verifyPassword` splits a stored
 * value back into salt and hash, derives again with that salt, and compares the two hashes. Both
 * call `init` before any libsodium use.
 */
#include "base/PasswordHash.h"
#include "base/Encoding.h"

#include <sodium.h>
#include <stdexcept>

namespace pqx
{
namespace
{
// About 50 ms on an office machine; the login check must stay well under a quarter second.
constexpr unsigned long long kOps = 2;
// 19 MiB of memory per derivation. Changing this or kOps invalidates every stored hash, because
// verification derives with the same constants.
constexpr size_t kMem = 19u * 1024u * 1024u;
constexpr int kB64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;

void init()
{
    // The static makes sodium_init run once. If it failed, every later call throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium");
}

QByteArray derive(const QByteArray &pw, const unsigned char *salt)
{
    // The hash is 16 bytes, so its base64 is 22 characters and the stored value stays at 45.
    QByteArray out(16, '\0');
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(out.data()), 16, pw.constData(), size_t(pw.size()), salt, kOps,
                      kMem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("crypto_pwhash: memória insuficiente");
    return out;
}

QString b64(const unsigned char *p, size_t n)
{
    // 16 bytes encode to 22 characters plus the terminator, well within 64.
    char buf[64];
    sodium_bin2base64(buf, sizeof buf, p, n, kB64);
    return QString::fromLatin1(buf);
}

bool unb64(const QString &s, unsigned char *out, size_t n)
{
    const QByteArray in = s.toLatin1();
    size_t len = 0;
    // Requiring len == n rejects text that decodes to fewer bytes than the buffer expects.
    return sodium_base642bin(out, n, in.constData(), size_t(in.size()), nullptr, &len, nullptr, kB64) == 0 && len == n;
}
} // namespace

// The length is 1 + 22 + 22 = 45. Any other value, such as a plain-text password, fails here.
bool isHashedPassword(const QString &stored) { return stored.size() == 45 && stored.startsWith(QLatin1Char('$')); }

QString hashPassword(const QString &password)
{
    init();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    const QByteArray h = derive(toAnsi(password), salt);
    return QLatin1Char('$') + b64(salt, sizeof salt) + b64(reinterpret_cast<const unsigned char *>(h.constData()), 16);
}

bool verifyPassword(const QString &password, const QString &stored)
{
    if (!isHashedPassword(stored)) return false;
    init();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    unsigned char expect[16];
    // The salt is characters 1 to 22 and the hash is characters 23 to 44. Bad base64 in either
    // part gives false, not an exception.
    if (!unb64(stored.mid(1, 22), salt, sizeof salt) || !unb64(stored.mid(23, 22), expect, sizeof expect)) return false;
    const QByteArray h = derive(toAnsi(password), salt);
    return sodium_memcmp(h.constData(), expect, 16) == 0;
}

} // namespace pqx
