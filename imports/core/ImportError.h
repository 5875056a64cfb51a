#pragma once
// A fault of an input file (dBASE or text) that stops an import. message() is the Portuguese
// text shown to the user; it names the file and, where it helps, the record or line.
#include <QString>
#include <stdexcept>

namespace pqx
{

class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace pqx
