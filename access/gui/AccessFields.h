#pragma once
// Entry fields of the access windows: upper case, limited length, refused characters.
#include <QLineEdit>
#include <QValidator>

namespace pqx
{

// Turns letters to upper case and refuses a change that brings a character the field does not
// accept or goes past the length.
class UpperCaseValidator : public QValidator
{
public:
    UpperCaseValidator(bool (*accept)(QChar), int maxLen, QObject *parent = nullptr)
        : QValidator(parent), m_accept(accept), m_maxLen(maxLen)
    {
    }
    State validate(QString &input, int &pos) const override;

private:
    bool (*m_accept)(QChar);
    int m_maxLen;
};

QLineEdit *makeUserNameEdit(const QString &objectName, QWidget *parent);
QLineEdit *makePasswordEdit(const QString &objectName, QWidget *parent);

} // namespace pqx
