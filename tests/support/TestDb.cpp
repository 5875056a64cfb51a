/*
 * Gives each test its own database: the template file is copied into a new temporary folder and a
 * DataModule connects to it with fixed credentials. runCli starts pqxzel-cli on a folder as a
 * separate process, and TestDb::cli releases the test's connection around that run and reconnects
 * after it.
 */
#include "tests/support/TestDb.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace pqx::test
{

QString binDir() { return QStringLiteral(PQXZEL_BIN_DIR); }
QString templatePath() { return binDir() + QStringLiteral("/PQXZEL.NEW"); }
DbCredentials credentials() { return {QStringLiteral("SYSDBA"), QStringLiteral("masterkey")}; }

DbCredentials serverCredentials()
{
    const IniFile defaults(QStringLiteral(PQXZEL_SOURCE_DIR) + QStringLiteral("/pqxzel-defaults.ini"));
    DbCredentials c{defaults.read(QStringLiteral("IB"), QStringLiteral("USER")),
                    defaults.read(QStringLiteral("IB"), QStringLiteral("PASSWORD"))};
    // Only the password can come from the environment; the user always comes from the ini file.
    if (qEnvironmentVariableIsSet("PQXZEL_DB_PASSWORD")) c.password = qEnvironmentVariable("PQXZEL_DB_PASSWORD");
    return c;
}

CliRun runCli(const QString &dbFolder, const QStringList &args)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/pqxzel-cli"),
            QStringList{QStringLiteral("--db"), dbFolder, QStringLiteral("--user"), QStringLiteral("mestre"),
                        QStringLiteral("--password"), QStringLiteral("m")} +
                args);
    // Waits at most 120000 ms, two minutes.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

CliRun TestDb::cli(const QStringList &args)
{
    m_dm->Desconecta_Banco();
    const CliRun r = runCli(m_folder, args);
    m_dm->Conecta_Banco();
    return r;
}

TestDb::TestDb() : m_dir(QDir::tempPath() + QStringLiteral("/pqxzel-test-XXXXXX"))
{
    m_folder = m_dir.path();
    const QString target = DataModule::databaseName(m_folder);
    if (!QFile::copy(templatePath(), target)) throw std::runtime_error("cannot copy the template PQXZEL.NEW");
    // Read and write for the owner only, whatever mode the template file had.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    m_dm = std::make_unique<DataModule>(credentials());
    m_dm->Define_Pasta_Banco(m_folder);
    if (!m_dm->Conecta_Banco()) throw std::runtime_error(m_dm->lastError().toStdString());
    m_session.Pasta_Banco = m_folder;
}

// The connection is closed first; m_dir, declared first, is destroyed last, so the folder is
// removed after everything else.
TestDb::~TestDb() { m_dm.reset(); }

std::unique_ptr<DataModule> TestDb::secondConnection() const
{
    auto dm = std::make_unique<DataModule>(credentials());
    dm->Define_Pasta_Banco(m_folder);
    // Fails as the constructor does, throwing the connection's last error.
    if (!dm->Conecta_Banco()) throw std::runtime_error(dm->lastError().toStdString());
    return dm;
}

} // namespace pqx::test
