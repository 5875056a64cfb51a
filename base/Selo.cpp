/*
 * Sealed boxes built on libsodium, with keys carried as base64 text. `novoParDeChaves` and
 * `chavePublicaDe` produce the pair and recover its public half. `sela` encrypts a secret to a
 * public key, and `abreSelo` opens it with the matching pair. `apaga` wipes secrets held in
 * memory. Each entry point calls `inicia` first.
 */
#include "base/Selo.h"
#include "base/Falha.h"

#include <sodium.h>

namespace pqx
{

namespace
{
void inicia()
{
    // sodium_init returns 1 when the library is already initialised, so calling this on every
    // entry is harmless.
    if (sodium_init() < 0) throw Falha(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia."));
}

QByteArray chave(const QString &base64)
{
    // Strict decoding plus the size check makes any malformed or wrong-length key come back empty.
    // Callers treat empty as invalid.
    const auto r = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != crypto_box_PUBLICKEYBYTES) return {};
    return r.decoded;
}
} // namespace

ParDeChaves novoParDeChaves()
{
    inicia();
    QByteArray pub(crypto_box_PUBLICKEYBYTES, '\0');
    ParDeChaves par;
    par.privada.resize(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(reinterpret_cast<unsigned char *>(pub.data()),
                       reinterpret_cast<unsigned char *>(par.privada.data()));
    par.publica = QString::fromLatin1(pub.toBase64());
    return par;
}

QString chavePublicaDe(const QByteArray &privada)
{
    inicia();
    if (privada.size() != crypto_box_SECRETKEYBYTES) return {};
    QByteArray pub(crypto_box_PUBLICKEYBYTES, '\0');
    // This is the X25519 base-point multiplication that crypto_box_keypair uses, so it gives the
    // same public key as the one made with the pair.
    crypto_scalarmult_base(reinterpret_cast<unsigned char *>(pub.data()),
                           reinterpret_cast<const unsigned char *>(privada.constData()));
    return QString::fromLatin1(pub.toBase64());
}

QString sela(const QByteArray &segredo, const QString &chavePublica)
{
    inicia();
    const QByteArray pub = chave(chavePublica);
    if (pub.isEmpty()) throw Falha(QStringLiteral("A chave pública do serviço de contas do servidor é inválida."));
    // The output grows by crypto_box_SEALBYTES, the ephemeral public key plus the MAC. A 10-byte
    // secret becomes 58 bytes, which is 80 base64 characters.
    QByteArray out(segredo.size() + crypto_box_SEALBYTES, '\0');
    crypto_box_seal(
        reinterpret_cast<unsigned char *>(out.data()), reinterpret_cast<const unsigned char *>(segredo.constData()),
        static_cast<unsigned long long>(segredo.size()), reinterpret_cast<const unsigned char *>(pub.constData()));
    return QString::fromLatin1(out.toBase64());
}

QByteArray abreSelo(const QString &selado, const QString &chavePublica, const QByteArray &chavePrivada)
{
    inicia();
    const QByteArray pub = chave(chavePublica);
    const auto box = QByteArray::fromBase64Encoding(selado.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any bad input yields an empty array rather than an exception. An empty sealed secret also
    // opens to an empty array, so the two cases look the same to callers.
    if (pub.isEmpty() || chavePrivada.size() != crypto_box_SECRETKEYBYTES || !box ||
        box.decoded.size() < static_cast<qsizetype>(crypto_box_SEALBYTES))
        return {};
    QByteArray out(box.decoded.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(out.data()),
                             reinterpret_cast<const unsigned char *>(box.decoded.constData()),
                             static_cast<unsigned long long>(box.decoded.size()),
                             reinterpret_cast<const unsigned char *>(pub.constData()),
                             reinterpret_cast<const unsigned char *>(chavePrivada.constData())) != 0)
        return {};
    return out;
}

void apaga(QByteArray &segredo)
{
    // Zeroing has to come before clear, since clear releases the buffer that holds the bytes.
    if (!segredo.isEmpty()) sodium_memzero(segredo.data(), static_cast<size_t>(segredo.size()));
    segredo.clear();
}

} // namespace pqx
