#pragma once
// Owns the application connection, its shared transaction, the second transaction used for
// values, and the connection to the external registry database. It is handed its credentials
// (see session/core/Settings.h); it reads no settings and shows nothing.
#include "db/core/Database.h"

namespace pqx
{

class DataModule
{
public:
    explicit DataModule(const DbCredentials &cred);
    ~DataModule();

    Database &db() { return m_db; }
    Transaction &tx() { return m_tx; }       // the shared transaction of the application connection
    Transaction &vlrTx() { return m_vlrTx; } // a second transaction used when values are applied
    Database &rzolDb() { return m_rzol; }
    Transaction &rzolTx() { return m_rzolTx; }

    static QString databaseFileName() { return QStringLiteral("PQXZEL.GDB"); }
    static QString databaseName(const QString &folder); // folder + separator + PQXZEL.GDB
    // The file a restore fills beside the database before it takes the database's place.
    static QString restoreScratch(const QString &databasePath)
    {
        return databasePath + QStringLiteral(".restaura.tmp");
    }

    void Define_Pasta_Banco(const QString &folder);
    bool Conecta_Banco();    // never raises; a local database's folder loses what killed runs left there
    bool Desconecta_Banco(); // false instead of raising
    // Rolls back and deletes the attached database (one whose creation failed midway); false when
    // the server refused.
    bool discardDatabase();
    void Define_Banco_Rzol(const QString &fileName);
    bool Conecta_Banco_Rzol();
    bool Desconecta_Banco_Rzol();

    // Rolls back whatever the shared transactions hold uncommitted (a closed window's row locks, the
    // work a signal interrupted); never raises.
    void rollbackOpenWork();

    // The last failure of Conecta_Banco, for messages that want the server's text.
    const QString &lastError() const { return m_lastError; }

private:
    static bool connect(Database &db, Transaction &a, Transaction *b, QString &err);

    Database m_db;
    Transaction m_tx{m_db};
    Transaction m_vlrTx{m_db};
    Database m_rzol;
    Transaction m_rzolTx{m_rzol};
    QString m_lastError;
};

} // namespace pqx
