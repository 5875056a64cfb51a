/*
 * Test fixture for the exchange tests. SetUp builds the exchange schema for competence 202603,
 * registers two municipalities, commits, and sets the session's system state, current competence
 * and management condition to the same values. The row helpers insert registry, programming and
 * procedure rows without committing, so a test adds what it needs and then calls commit(). The
 * file helpers work inside a temporary directory that goes away with the fixture, and rows() reads
 * a query back as text and commits.
 */
#pragma once
// A database with the tables the exchange files touch (programming, follow-up, registry,
// procedures, municipalities) and small helpers to fill them.
#include "db/core/Query.h"
#include "tests/exchange/ExchangeSchema.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pqx::test
{

class ExchangeDb : public ::testing::Test
{
protected:
    TestDb t;
    // Declared after t, so t is constructed before ctx copies its context.
    AppContext ctx{t.ctx()};
    QTemporaryDir dir;

    void SetUp() override
    {
        createExchangeTables(t.tx(), QStringLiteral("202603"));
        // Each code is split in two: its first two digits go to CODUF and the remaining four to
        // CODMUNIC.
        for (const char *m : {"355030", "330455"})
            execSql(t.tx(), QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values (:A, :B, 'X')"),
                    {QString::fromLatin1(m).left(2), QString::fromLatin1(m).mid(2)});
        t.tx().commit();
        t.session().Estado_Sistema = QStringLiteral("5.00.A");
        t.session().Competencia_Atual = QStringLiteral("202603");
        t.session().Condicao_Gestao = QStringLiteral("PA");
    }

    void setTipo(const char *tipo)
    {
        // Changes the type of every S_CTR row, which is the one control record SetUp inserts, and
        // commits at once.
        execSql(t.tx(), QStringLiteral("update S_CTR set CTR_TIPO = :T"), {QString::fromLatin1(tipo)});
        t.tx().commit();
    }
    void estab(const QString &id, const QString &mn, const QString &rs = QStringLiteral("0001"),
               const QString &ds = QStringLiteral("0009"), const QString &cmp = QStringLiteral("202603"))
    {
        // The id serves as both UPS_ID and UPS_UNIDADE_ID, and the name is "ESTAB " followed by
        // the id.
        execSql(t.tx(),
                QStringLiteral("insert into S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_NMFN, UPS_MN, UPS_RS, UPS_DS, "
                               "UPS_TP) values (:C, :ID, :ID, :N, :MN, :RS, :DS, '05')"),
                {cmp, id, QStringLiteral("ESTAB ") + id, mn, rs, ds});
    }
    void item(const QString &uid, const QString &pa, const QString &tpfin, qint64 qt = 1, double vu = 1.0,
              const QString &cmp = QStringLiteral("202603"), const QString &napu = QStringLiteral("4"))
    {
        // VL_O and TT_O both get qt times vu, with a zero increment. For example, qt 3 and vu 10.5
        // store 31.5 in both.
        execSql(t.tx(),
                QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, "
                               "IPU_VL_O, IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O, IPU_STATUS) "
                               "values (:C, :U, :P, :F, :N, :Q, :V, :VL, 0, 0, :VL, '0')"),
                {cmp, uid, pa, tpfin, napu, qt, vu, double(qt) * vu});
    }
    void procedure(const QString &pa, const QString &cmp = QStringLiteral("202603"), double total = 1.0)
    {
        execSql(t.tx(),
                QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_DC, PA_CPX, PA_CTF) values "
                               "(:C, :P, '0', :T, 'PROC', 'MC', 'PCA')"),
                {cmp, pa, total});
    }
    void commit() { t.tx().commit(); }

    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        // If the open fails, the helper stops here before writing and the test fails.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &file)
    {
        QFile f(file);
        // An unreadable file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Rows of a query as "a|b|c", in the query's order.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        Query q(t.tx(), sql);
        q.open();
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < q.fieldCount(); ++i)
                f << q.value(i).toString().trimmed();
            out << f.join(QLatin1Char('|'));
        }
        q.close();
        // The fixture's transaction is committed after reading, so anything the test inserted
        // before calling rows() is kept.
        t.tx().commit();
        return out;
    }
};

} // namespace pqx::test
