#pragma once
// A database at the current table version for each test: the template is created and upgraded
// once per run, then copied; plus helpers to write kit and registry files.
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "tests/imports/DbfWrite.h"
#include "tests/support/TestDb.h"
#include "ui/core/Dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace pqx::test
{

// Path of a database file at the current version (made on first use).
QString upgradedTemplate();

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AppContext ctx() { return {*dm, dialogs, session}; }
    Transaction &tx() { return dm->tx(); }
    void exec(const QString &sql, const QVariantList &params = {});
    QString scalar(const QString &sql, const QVariantList &params = {});
    int count(const QString &table, const QString &where = {}, const QVariantList &params = {});
    // Rows of a query as "a|b|c" lines (trailing blanks of CHAR columns removed).
    QStringList rows(const QString &sql, const QVariantList &params = {});
    QStringList texts(MsgKind kind);
    QString dir() const { return files.path(); }
    QString file(const QString &name) const { return files.path() + QLatin1Char('/') + name; }
    // pqxzel-cli on this database (the test's connection is closed for the run).
    CliRun cli(const QStringList &args);
    // A municipal manager (355030) with the kit of the current competence and one procedure,
    // 030101001, with local values a values file can be written from; returns the competence.
    QString gestorComValores();

    QTemporaryDir dbDir;
    QTemporaryDir files;
    QTemporaryDir programDir;
    std::unique_ptr<DataModule> dm;
    ScriptedDialogs dialogs;
    Session session;
};

} // namespace pqx::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
