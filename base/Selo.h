#pragma once
// Sealed boxes: a secret (a new password) written for one reader only, the holder of a private
// key, without the writer holding any key of its own. Keys travel as base64 text.
#include <QByteArray>
#include <QString>

namespace pqx
{

struct ParDeChaves {
    QString publica;    // base64 of 32 bytes
    QByteArray privada; // 32 raw bytes; the caller wipes it
};

ParDeChaves novoParDeChaves();
// The public key of a private one (base64), empty when the key is not 32 bytes.
QString chavePublicaDe(const QByteArray &privada);
// Base64 of the sealed secret; throws Falha when the public key is not one.
QString sela(const QByteArray &segredo, const QString &chavePublica);
// The secret, or an empty array when the box was not sealed to this pair or was altered.
QByteArray abreSelo(const QString &selado, const QString &chavePublica, const QByteArray &chavePrivada);
// Overwrites the bytes in place (the compiler cannot drop it as a dead store).
void apaga(QByteArray &segredo);

} // namespace pqx
