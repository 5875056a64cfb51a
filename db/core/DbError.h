#pragma once
#include <QString>
#include <stdexcept>

namespace pqx {

// A failure reported by the database; message() holds Firebird's own text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, long code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    const QString &message() const { return m_message; }
    long code() const { return m_code; } // first gds code of the status vector, 0 when none
private:
    QString m_message;
    long m_code;
};

// Another transaction holds the row (no-wait transactions report it at once).
class LockConflictError : public DbError {
public:
    using DbError::DbError;
};

} // namespace pqx
