#pragma once
// User accounts of SYSUAF: the entry rules of the name and password fields, the login check
// and the change of one's own password. Passwords are kept as argon2id hashes; a plain-text
// value left by an older installation is accepted once and replaced by its hash.
#include <QString>

namespace pqx
{

class Transaction;

constexpr int kUserNameMaxLen = 15;
constexpr int kPasswordMaxLen = 6;

// What the entry fields accept, after the letter has been turned to upper case: any character
// the columns can hold (Windows-1252, printable, blanks included).
QChar upperFieldChar(QChar c);
QString upperFieldText(const QString &text);
bool isUserNameChar(QChar c);
bool isPasswordChar(QChar c);
// The field's rule applied to a whole text: upper case, refused characters dropped, cut to length.
QString cleanUserName(const QString &text);
QString cleanPassword(const QString &text);

// Typed password against the stored SENHA (hash, or legacy plain text), in constant time.
bool passwordMatches(const QString &typed, const QString &stored);

enum class LoginResult { Ok, UnknownUser, WrongPassword };

struct LoginCheck {
    LoginResult result = LoginResult::UnknownUser;
    QString message;       // label text; empty on success
    bool migrated = false; // a plain-text password was replaced by its hash
};

// Looks the user up and checks the password. A matching legacy plain-text password is replaced
// by its hash and committed at once; when that write fails the login still succeeds and the
// replacement is tried again at the next login.
LoginCheck checkLogin(Transaction &tr, const QString &user, const QString &password);

// "Altera Senha": old, new and confirmation as typed. Returns the message to show; ok is set
// when the password was changed and committed.
QString changeOwnPassword(Transaction &tr, const QString &user, const QString &oldPassword, const QString &newPassword,
                          const QString &confirmation, bool *ok = nullptr);

namespace msg
{
inline QString usuarioNaoCadastrado() { return QStringLiteral("Usuário não cadastrado"); }
inline QString senhaInvalida() { return QStringLiteral("Senha Inválida"); }
} // namespace msg

} // namespace pqx
