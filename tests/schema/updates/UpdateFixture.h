#pragma once
// A test database with the complement and increment tables of the current schema, and a private
// update folder holding copies of the shipped update file and packages.
#include "base/Falha.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "schema/core/updates/UpdateLoads.h"
#include "schema/core/updates/ValueCodec.h"
#include "tests/support/RealSchema.h"
#include "tests/support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pqx::test
{

class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("PQXZEL_UPDATE_DIR", m_dir.path().toLocal8Bit());
        qunsetenv("PQXZEL_KEYS");
        createRealTables(t.tx(), {QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("S_ESTAB_INC"),
                                  QStringLiteral("S_PROC_ESTAB_INC"), QStringLiteral("S_TABUNIF")});
    }
    void TearDown() override { qunsetenv("PQXZEL_UPDATE_DIR"); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Copies a shipped file (update file or package) into the private update folder.
    void ship(const QString &name)
    {
        QFile::remove(path(name));
        ASSERT_TRUE(QFile::copy(QDir(binDir()).filePath(name), path(name))) << name.toStdString();
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int count(const QString &table, const QString &where = {})
    {
        Query q(t.tx(), QStringLiteral("SELECT COUNT(*) AS N FROM %1 %2").arg(table, where));
        q.first();
        const int n = int(q.integer(QStringLiteral("N")));
        q.close();
        t.tx().commit();
        return n;
    }
    // Decoded value of one column of the first row that the query selects.
    QString decoded(const QString &sql, const QString &column)
    {
        Query q(t.tx(), sql);
        if (!q.first()) return QStringLiteral("<no row>");
        const auto v = Decodifica_Valor(q.rawStr(column));
        q.close();
        t.tx().commit();
        return v ? *v : QStringLiteral("<undecodable>");
    }
    AppContext ctx() { return t.ctx(); }
    QStringList texts() { return t.dialogs().texts(); } // what was shown: nothing, from these loaders
    // The sentence of the Falha that f throws, empty when it throws none; *recusa tells whether it
    // was a refusal (a file the user can put back), which the upgrade shows as a warning.
    template <class F> QString falhaDe(F &&f, bool *recusa = nullptr)
    {
        if (recusa) *recusa = false;
        try {
            f();
        } catch (const Falha &e) {
            if (recusa) *recusa = dynamic_cast<const Recusa *>(&e) != nullptr;
            return e.message();
        }
        return {};
    }

    TestDb t;
    QTemporaryDir m_dir;
};

} // namespace pqx::test
