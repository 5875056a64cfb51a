#pragma once
// Passwords are stored as a salted argon2id hash that fits SENHA VARCHAR(45):
// "$" + base64(16-byte salt) + base64(16-byte hash), 45 characters. Anything else in the
// column is a plain-text password left by an older installation.
#include <QString>

namespace pqx
{

QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored); // constant-time compare
bool isHashedPassword(const QString &stored);

} // namespace pqx
