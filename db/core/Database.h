#pragma once
// Thin layer over Firebird's object interface. A name without "host:" opens the file with the
// embedded engine; "localhost:/path" goes through a server.
#include <QString>
#include <memory>

namespace Firebird
{
class IAttachment;
class IMaster;
class ITransaction;
} // namespace Firebird

namespace pqx
{

class HeldFile;

struct DbCredentials {
    QString user;
    QString password;
    QString role; // empty: none (the account service names the administrators' role)
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setName(const QString &name) { m_name = name; }
    const QString &name() const { return m_name; }
    void setCredentials(const DbCredentials &c) { m_cred = c; }
    const DbCredentials &credentials() const { return m_cred; }

    void open();  // throws DbError
    void close(); // throws DbError; a no-op when closed
    bool isOpen() const { return m_att != nullptr; }
    bool ping();                      // false when the attachment is broken
    void create(int pageSize = 8192); // creates and opens a new database file at name()
    void drop();                      // deletes the open database and its file; throws DbError
    void dropConnectionSilently();    // forget a broken attachment without raising

    Firebird::IAttachment *attachment() const { return m_att; }
    static Firebird::IMaster *master();

private:
    void attached(Firebird::IAttachment *att);
    void detached();

    QString m_name;
    DbCredentials m_cred;
    Firebird::IAttachment *m_att = nullptr;
    std::unique_ptr<HeldFile> m_held; // no file the program writes may land on the open database
};

// The server part of a database or folder name: "host" or "host/port" of "host:/path", empty for a
// local path (one letter before the colon is a drive, not a host).
QString serverOf(const QString &name);

// Read committed, record version, no wait, write (or read only). Rolls back on destruction unless
// committed.
class Transaction
{
public:
    enum class Acesso { Escrita, Leitura };
    explicit Transaction(Database &db, Acesso acesso = Acesso::Escrita);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    void commit();
    void rollback();
    void commitRetaining();
    bool active() const { return m_tra != nullptr; }

    Database &database() const { return m_db; }
    Firebird::ITransaction *handle(); // starts the transaction when it is not active

private:
    // Ends of work are scoped (UnitOfWork, ReadScope) or the data module's own; nobody else
    // rolls back by hand.
    friend class UnitOfWork;
    friend class ReadScope;
    friend class DataModule;
    void rollbackSilently(); // also where the connection may already be gone

    Database &m_db;
    Acesso m_acesso;
    Firebird::ITransaction *m_tra = nullptr;
};

} // namespace pqx
