#pragma once
// A database of its own for each test: a copy of the template in a temporary folder.
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "ui/core/Aviso.h"
#include "ui/core/Dialogs.h"

#include <QTemporaryDir>
#include <memory>

namespace pqx::test
{

QString binDir();       // where the executables, PQXZEL.NEW and shipped files are
QString templatePath(); // PQXZEL.NEW
DbCredentials credentials();
// The private test server's account (tests labelled "server"): pqxzel-defaults.ini, or
// PQXZEL_DB_PASSWORD as scripts/firebird-test-server.sh reads it.
DbCredentials serverCredentials();

// One run of pqxzel-cli as user "mestre" (password "m") on the database in dbFolder; whoever holds a
// connection to that file closes it first.
struct CliRun {
    int rc;
    QString out, err;
};
CliRun runCli(const QString &dbFolder, const QStringList &args);

// The texts of the messages a result hands back, in order.
inline QStringList textos(const QList<Aviso> &avisos)
{
    QStringList out;
    for (const Aviso &a : avisos)
        out << a.texto;
    return out;
}

class TestDb
{
public:
    // Copies the template to a new folder and connects; empty = no application tables.
    TestDb();
    ~TestDb();
    const QString &folder() const { return m_folder; }
    QString dbFile() const { return DataModule::databaseName(m_folder); }
    DataModule &dm() { return *m_dm; }
    Transaction &tx() { return m_dm->tx(); }
    ScriptedDialogs &dialogs() { return m_dialogs; }
    Session &session() { return m_session; }
    AppContext ctx() { return {*m_dm, m_dialogs, m_session}; }
    // A second, independent connection to the same file.
    std::unique_ptr<DataModule> secondConnection() const;
    // runCli on this database: the test's connection is closed for the run (one process at a
    // time holds the file) and opened again after it.
    CliRun cli(const QStringList &args);

private:
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<DataModule> m_dm;
    ScriptedDialogs m_dialogs;
    Session m_session;
};

} // namespace pqx::test
