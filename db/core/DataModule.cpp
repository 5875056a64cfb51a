/*
 * Holds the two database connections and their transactions, and sequences attaching, detaching
 * and pointing them at other files. connect() is shared by both connections: a handle that fails
 * ping has its transactions rolled back and is dropped before the attach. Every path that renames,
 * closes or drops a connection first rolls back the transactions on it.
 */
#include "db/core/DataModule.h"
#include "db/core/DbError.h"

#include "base/OutputFile.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

DataModule::DataModule(const DbCredentials &cred)
{
    m_db.setCredentials(cred);
    // Both connections log in with the same credentials.
    m_rzol.setCredentials(cred);
}

DataModule::~DataModule()
{
    // Rolls back every transaction before the member destructors detach the connections.
    rollbackOpenWork();
    m_rzolTx.rollbackSilently();
}

void DataModule::rollbackOpenWork()
{
    m_tx.rollbackSilently();
    m_vlrTx.rollbackSilently();
}

QString DataModule::databaseName(const QString &folder) { return folder + QDir::separator() + databaseFileName(); }

void DataModule::Define_Pasta_Banco(const QString &folder)
{
    // Drops the old attachment first, so the next Conecta_Banco attaches the new file rather than
    // returning early on the old handle.
    rollbackOpenWork();
    m_db.dropConnectionSilently();
    m_db.setName(databaseName(folder));
}

bool DataModule::connect(Database &db, Transaction &a, Transaction *b, QString &err)
{
    // A dead handle still counts as open, and open() would skip it, so it is dropped here and
    // attached again.
    if (db.isOpen() && !db.ping()) {
        a.rollbackSilently();
        if (b) b->rollbackSilently();
        db.dropConnectionSilently();
    }
    try {
        db.open();
        err.clear();
        return true;
    } catch (const DbError &e) {
        err = e.message();
        return false;
    }
}

bool DataModule::Conecta_Banco()
{
    const bool wasOpen = m_db.isOpen();
    if (!connect(m_db, m_tx, &m_vlrTx, m_lastError)) return false;
    // What killed runs left beside the database (the upgrade's copy, the restore's scratch file)
    // goes when the program opens it next.
    if (!wasOpen && serverOf(m_db.name()).isEmpty()) {
        const QFileInfo fi(m_db.name());
        OutputFile::removeStale(fi.absolutePath(), {QFileInfo(restoreScratch(fi.absoluteFilePath())).fileName()});
    }
    return true;
}

bool DataModule::Desconecta_Banco()
{
    try {
        rollbackOpenWork();
        m_db.close();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool DataModule::discardDatabase()
{
    m_tx.rollbackSilently();
    m_vlrTx.rollbackSilently();
    try {
        m_db.drop();
        return true;
    } catch (const DbError &) {
        // When the drop is refused, the handle is still released, so the Database no longer
        // reports itself open.
        m_db.dropConnectionSilently();
        return false;
    }
}

void DataModule::Define_Banco_Rzol(const QString &fileName)
{
    m_rzolTx.rollbackSilently();
    m_rzol.dropConnectionSilently();
    m_rzol.setName(fileName);
}

bool DataModule::Conecta_Banco_Rzol()
{
    QString err;
    // The error text is discarded; only success is reported.
    return connect(m_rzol, m_rzolTx, nullptr, err);
}

bool DataModule::Desconecta_Banco_Rzol()
{
    try {
        m_rzolTx.rollbackSilently();
        m_rzol.close();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace pqx
