/*
 * Builds the login and administration line edits, whose validator uppercases each typed character
 * and accepts only characters the field's predicate allows, within a length limit. The two
 * factories differ in predicate, limit and password masking.
 */
#include "access/gui/AccessFields.h"
#include "access/core/Accounts.h"

namespace pqx
{

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    // Input over the limit is rejected whole before any character is converted.
    if (input.size() > m_maxLen) return Invalid;
    QString up;
    up.reserve(input.size());
    for (const QChar c : input) {
        const QChar u = upperFieldChar(c);
        if (!m_accept(u)) return Invalid;
        up += u;
    }
    // The input is replaced with its uppercased form only once every character has passed, so a
    // rejected edit leaves the text unchanged.
    input = up;
    return Acceptable;
}

QLineEdit *makeUserNameEdit(const QString &objectName, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMaxLength(kUserNameMaxLen);
    e->setValidator(new UpperCaseValidator(isUserNameChar, kUserNameMaxLen, e));
    return e;
}

QLineEdit *makePasswordEdit(const QString &objectName, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMaxLength(kPasswordMaxLen);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // shown as "*"
    e->setValidator(new UpperCaseValidator(isPasswordChar, kPasswordMaxLen, e));
    return e;
}

} // namespace pqx
