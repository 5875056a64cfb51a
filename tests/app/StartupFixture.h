#pragma once
// A configuration file and a data folder of the test's own.
#include "base/IniFile.h"
#include "db/core/DataModule.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pqx::test
{

class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
        qputenv("PQXZEL_INI", QFile::encodeName(iniPath()));
    }
    void TearDown() override
    {
        qunsetenv("PQXZEL_INI");
        qunsetenv("XDG_DATA_HOME");
    }
    QString iniPath() const { return home.path() + "/PQXZEL.ini"; }
    void writeIni(const QString &text)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QString folder(const QString &name)
    {
        const QString p = home.path() + "/" + name;
        QDir().mkpath(p);
        return p;
    }

    QTemporaryDir home;
    // The server's account, so that a failed "localhost:" attempt is about the file, not a login the
    // server would answer slowly.
    DataModule dm{serverCredentials()};
    ScriptedDialogs dialogs;
    Session session;
    AppContext ctx{dm, dialogs, session};
};

} // namespace pqx::test
