#pragma once
// A new database (template + Cria_Banco) with its own update folder and configuration file.
#include "maintenance/core/UpgradeServices.h"
#include "schema/core/upgrade/Upgrade.h"
#include "tests/support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pqx::test
{

class UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AppContext ctx() { return db.ctx(); }
    ScriptedDialogs &dialogs() { return db.dialogs(); }
    // Puts the shipped update files and packages into the update folder again.
    void restoreUpdateFiles();
    bool upgrade() { return Atualiza_Banco(ctxStore, hooks); }
    void exec(const QString &sql, const QVariantList &params = {});
    QString scalar(const QString &sql, const QVariantList &params = {});
    QString marker() { return scalar(QStringLiteral("SELECT CTR_TAB FROM S_CTR")); }
    void setMarker(const QString &m) { exec(QStringLiteral("UPDATE S_CTR SET CTR_TAB = ?"), {m}); }
    QStringList texts(MsgKind kind, bool questions = false);
    QString iniBanco() const;

    TestDb db;
    AppContext ctxStore = db.ctx();
    QTemporaryDir updates;
    QTemporaryDir config;
    UpgradeHooks hooks = upgradeServices();
    int backupOffers = 0;
};

} // namespace pqx::test

QT_BEGIN_NAMESPACE
// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
