/*
 * Holds the entry rules of the user-name and password fields and the two SYSUAF checks built on
 * them. Each typed character is upper-cased by upperFieldChar and kept only if it is a plain blank
 * or a printable non-space character that Windows-1252 holds. clean applies that rule to a whole
 * text and cuts it to the field's length. checkLogin and changeOwnPassword both read SENHA and
 * compare through passwordMatches, which takes a hash or a legacy plain text; writePassword always
 * stores a hash, so a legacy value is replaced once it has matched.
 */
#include "access/core/Accounts.h"
#include "base/PasswordHash.h"
#include "db/core/Database.h"
#include "db/core/DbError.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"

namespace pqx
{

namespace
{
// A character survives the trip to the database only if Windows-1252 has it.
bool inAnsi(QChar c)
{
    // Tested first because its own conversion yields "?", the same result the test below reads as
    // a character the code page lacks.
    if (c == QLatin1Char('?')) return true;
    return toAnsi(QString(c)) != QByteArrayLiteral("?");
}

// Example, cleanPassword("abc defgh"): a, b, c, blank, d and e are upper-cased and kept, and the
// loop stops at six characters, giving "ABC DE". Refused characters do not count toward the
// length.
QString clean(const QString &text, int maxLen, bool (*accept)(QChar))
{
    QString out;
    for (const QChar c : text) {
        // Upper case comes before the test, so a character is judged in the form it will be
        // stored.
        const QChar up = upperFieldChar(c);
        if (!accept(up)) continue;
        out += up;
        if (out.size() == maxLen) break;
    }
    return out;
}

// Every character the column can hold and a keyboard can type: printable Windows-1252, blanks
// included (names carried over from older databases have them, "ANA MARIA").
bool isFieldChar(QChar c) { return (c == QLatin1Char(' ') || (c.isPrint() && !c.isSpace())) && inAnsi(c); }
} // namespace

QChar upperFieldChar(QChar c)
{
    const QString up = QString(c).toUpper();
    // "ß" has no single upper-case letter, "µ" none in the code page: they stay as typed.
    if (up.size() == 1 && inAnsi(up.at(0))) return up.at(0);
    return c;
}

// Upper-cases every character by the same rule as the fields, but unlike clean it drops nothing
// and does not cut to length.
QString upperFieldText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += upperFieldChar(c);
    return out;
}

bool isUserNameChar(QChar c) { return isFieldChar(c); }
bool isPasswordChar(QChar c) { return isFieldChar(c); }

QString cleanUserName(const QString &text) { return clean(text, kUserNameMaxLen, isUserNameChar); }
QString cleanPassword(const QString &text) { return clean(text, kPasswordMaxLen, isPasswordChar); }

bool passwordMatches(const QString &typed, const QString &stored)
{
    // A hash is checked by verifyPassword; any other value is taken as plain text from an older
    // installation.
    if (isHashedPassword(stored)) return verifyPassword(typed, stored);
    // Legacy plain text: compare without an early exit.
    const QByteArray a = toAnsi(typed), b = toAnsi(stored);
    // An empty stored value never matches, even an empty typed one, and a length difference
    // refuses before the byte loop.
    if (a.size() != b.size() || b.isEmpty()) return false;
    // OR-ing the XOR of every byte pair runs the whole loop wherever the first difference lies;
    // diff stays 0 only when all bytes agree.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

namespace
{
// Returns false when there is no such user; stored receives SENHA.
bool readStoredPassword(Transaction &tr, const QString &user, QString &stored)
{
    Query q(tr);
    q.add(QStringLiteral("SELECT * FROM Sysuaf"));
    q.add(QStringLiteral("WHERE Username =:USERNAME"));
    q.bind(QStringLiteral("USERNAME"), user);
    // No row for the name: checkLogin reports an unknown user.
    if (!q.first()) return false;
    stored = q.str(QStringLiteral("SENHA"));
    q.close();
    return true;
}

void writePassword(Transaction &tr, const QString &user, const QString &password)
{
    Query u(tr);
    u.add(QStringLiteral("update sysuaf set senha =:SENHA"));
    u.add(QStringLiteral("       where username =:USERNAME"));
    // Always a hash, whatever the column held before.
    u.bind(QStringLiteral("SENHA"), hashPassword(password));
    u.bind(QStringLiteral("USERNAME"), user);
    u.exec();
}
} // namespace

LoginCheck checkLogin(Transaction &tr, const QString &user, const QString &password)
{
    LoginCheck r;
    QString stored;
    if (!readStoredPassword(tr, user, stored)) {
        r.result = LoginResult::UnknownUser;
        r.message = msg::usuarioNaoCadastrado();
        return r;
    }
    if (!passwordMatches(password, stored)) {
        r.result = LoginResult::WrongPassword;
        r.message = msg::senhaInvalida();
        return r;
    }
    r.result = LoginResult::Ok;
    // Only a matched legacy value is rewritten; a hash already stored is left as it is.
    if (!isHashedPassword(stored)) {
        try {
            // The replacement has its own unit of work. When DbError is caught the login still
            // returns Ok, with migrated left false.
            UnitOfWork uow(tr);
            writePassword(tr, user, password);
            uow.commit();
            r.migrated = true;
        } catch (const DbError &) {
            // the stored password is hashed at a later login
        }
    }
    return r;
}

QString changeOwnPassword(Transaction &tr, const QString &user, const QString &oldPassword, const QString &newPassword,
                          const QString &confirmation, bool *ok)
{
    if (ok) *ok = false;
    // The checks run in this order, the first failing one supplying the message; ok stays false
    // for each of them.
    if (newPassword.isEmpty()) return QStringLiteral("Nova Senha é obrigatória.");
    if (newPassword == oldPassword) return QStringLiteral("Nova Senha deve ser diferente da Anterior.");
    if (newPassword != confirmation) return QStringLiteral("Nova Senha diferente da Verificação.");
    QString stored;
    {
        // The block destroys the query before the write below starts on the same transaction.
        Query q(tr);
        q.add(QStringLiteral("select senha from sysuaf "));
        q.add(QStringLiteral("where username =:USERNAME"));
        // The name is trimmed here and in the write alike, so blanks around user do not miss the
        // row.
        q.bind(QStringLiteral("USERNAME"), user.trimmed());
        if (!q.first()) return QStringLiteral("Usuário não cadastrado !");
        stored = q.str(QStringLiteral("SENHA"));
    }
    if (!passwordMatches(oldPassword, stored)) return QStringLiteral("Senha Anterior Inválida.");
    UnitOfWork uow(tr);
    // newPassword is written as given; it is not passed through cleanPassword here.
    writePassword(tr, user.trimmed(), newPassword);
    uow.commit();
    if (ok) *ok = true;
    return QStringLiteral("Senha Alterada !");
}

} // namespace pqx
