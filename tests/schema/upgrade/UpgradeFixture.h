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
    // Runs the upgrade with its notices shown in dialogs() as they come, between the questions;
    // false when it threw, with its sentence in falha. Either way resultado holds what it did and said.
    bool upgrade();
    void exec(const QString &sql, const QVariantList &params = {});
    QString scalar(const QString &sql, const QVariantList &params = {});
    QString marker() { return scalar(QStringLiteral("SELECT CTR_TAB FROM S_CTR")); }
    void setMarker(const QString &m) { exec(QStringLiteral("UPDATE S_CTR SET CTR_TAB = ?"), {m}); }
    // The notices of one kind, or the questions asked (questions = true).
    QStringList texts(MsgKind kind, bool questions = false);
    QStringList avisos() const; // every notice
    QString iniBanco() const;

    TestDb db;
    AppContext ctxStore = db.ctx();
    QTemporaryDir updates;
    QTemporaryDir config;
    UpgradeHooks hooks = upgradeServices();
    int backupOffers = 0;
    ResultadoAtualizacao resultado;
    QString falha;
};

} // namespace pqx::test

QT_BEGIN_NAMESPACE
// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
