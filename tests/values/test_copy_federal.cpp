// Copy of the federal values of 201212 to the competences 07/2012 to 11/2012: each target table is
// filled at most once, and a run is committed as a whole.
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "tests/values/ValuesFixture.h"
#include "ui/core/Progress.h"
#include "values/core/CopyFederal.h"

using namespace pqx;
using pqx::test::ValuesDb;

namespace
{

// Fixture at competence 201212, the copy's source: three S_VPA rows, one without any federal
// value, and two complement rows in different units.
class CopyFederal : public ValuesDb
{
protected:
    void SetUp() override
    {
        ValuesDb::SetUp();
        setCompetencia(QStringLiteral("201212"));
        vpa("201212", "0301010", "1,00", "2,00", "3,00");
        vpa("201212", "0301020", "0", "0", "4,00");
        vpa("201212", "0301030", "0", "0", "0"); // no federal value: never copied
        fed("201212", "355030", "0401010010", "0", "5,00", "6,00");
        fed("201212", "310620", "0401010020", "0", "7,00", "8,00");
    }
    // Money text goes through Valor_Moeda, so '1,00' is stored as 1.0; the total defaults to 0.
    void vpa(const char *cmp, const char *pa, const char *sa, const char *sh, const char *sp, double total = 0)
    {
        execSql(t.tx(),
                QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SA_FEDERAL, VPA_SH_FEDERAL, "
                               "VPA_SP_FEDERAL) values (:C, :P, :T, :A, :H, :S)"),
                {QString::fromLatin1(cmp), QString::fromLatin1(pa), total,
                 Valor_Moeda(QString::fromLatin1(sa)).toDouble(), Valor_Moeda(QString::fromLatin1(sh)).toDouble(),
                 Valor_Moeda(QString::fromLatin1(sp)).toDouble()});
        t.tx().commit();
    }
    void fed(const char *cmp, const char *ibge, const char *proc, const char *sa, const char *sh, const char *sp)
    {
        // Positional insert: tipo '01', financing '06', rubric '0401'.
        execSql(t.tx(),
                QStringLiteral("insert into S_COMPL_FEDERAL values (:C, :I, :P, '01', :A, :H, :S, '06', '0401')"),
                {QString::fromLatin1(cmp), QString::fromLatin1(ibge), QString::fromLatin1(proc),
                 Valor_Moeda(QString::fromLatin1(sa)).toDouble(), Valor_Moeda(QString::fromLatin1(sh)).toDouble(),
                 Valor_Moeda(QString::fromLatin1(sp)).toDouble()});
        t.tx().commit();
    }
    // Each row prints as its fields joined by '|', with '-' for NULL and values trimmed. It is
    // read through a second connection, so only committed data shows.
    QStringList rows(const QString &sql)
    {
        auto other = t.secondConnection();
        Query q(other->tx(), sql);
        QStringList out;
        q.open();
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < q.fieldCount(); ++i)
                f << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString().trimmed());
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList vpaOf(const char *cmp)
    {
        return rows(QStringLiteral("select VPA_PA, VPA_TOTAL, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL "
                                   "from S_VPA where VPA_CMP = '%1' order by VPA_PA")
                        .arg(QLatin1String(cmp)));
    }
    QStringList fedOf(const char *cmp)
    {
        return rows(QStringLiteral("select FED_IBGE, FED_PROC, FED_SA, FED_SH, FED_SP, FED_FINANC, FED_RUBRICA "
                                   "from S_COMPL_FEDERAL where FED_CMPT = '%1' order by FED_IBGE")
                        .arg(QLatin1String(cmp)));
    }
    // A DbError becomes false, while any other exception, such as Cancelado, passes through. The
    // log is handed back even after a failure.
    bool copy(const QStringList &alvos, QStringList *log = nullptr)
    {
        AppContext ctx = t.ctx();
        NullProgress p;
        QStringList l;
        bool ok = true;
        try {
            Copia_Valores_Federais(ctx, alvos, p, l);
        } catch (const DbError &) {
            ok = false;
        }
        if (log) *log = l;
        return ok;
    }
};

} // namespace

TEST_F(CopyFederal, NoTargetWritesNothingAndSucceeds)
{
    QStringList log;
    // With no targets the log holds only its opening line.
    EXPECT_TRUE(copy({}, &log));
    EXPECT_EQ(log, QStringList{QStringLiteral("Inicio...")});
    EXPECT_TRUE(t.dialogs().texts().isEmpty()); // the window or the command line says how it ended
    EXPECT_TRUE(vpaOf("201207").isEmpty());
    EXPECT_TRUE(fedOf("201207").isEmpty());
}

TEST_F(CopyFederal, FillsNewAndExistingRowsOnceEach)
{
    // 201208 already has a procedure without federal value: it takes the values, keeping its total.
    vpa("201208", "0301010", "0", "0", "0", 12.5);
    // The change marker other stations' rules caches read: bumped in the transaction and after it.
    execSql(t.tx(), QStringLiteral("create sequence G_TABELAS_REF"));
    t.tx().commit();
    auto marker = [&] {
        // gen_id with step 0 reads the sequence without changing it; -1 if no row comes back.
        Query q(t.tx(), QStringLiteral("select gen_id(G_TABELAS_REF, 0) from RDB$DATABASE"));
        return q.first() ? q.value(0).toLongLong() : -1;
    };
    const qint64 before = marker();
    QStringList log;
    // The targets are given out of order; the log shows 201207 handled before 201208.
    ASSERT_TRUE(copy({QStringLiteral("201208"), QStringLiteral("201207")}, &log));
    EXPECT_EQ(marker(), before + 2);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Inicio..."), QStringLiteral("Competencia : 201207"),
                                QStringLiteral("Gestores : 201207"), QStringLiteral("Competencia : 201208"),
                                QStringLiteral("Gestores : 201208")}));
    // 0301030 had no federal value and is not copied; new rows get a NULL total, shown as '-'.
    EXPECT_EQ(vpaOf("201207"), (QStringList{QStringLiteral("0301010|-|1|2|3"), QStringLiteral("0301020|-|0|0|4")}));
    // The existing 0301010 row keeps its 12.5 total and takes 1, 2, 3.
    EXPECT_EQ(vpaOf("201208"), (QStringList{QStringLiteral("0301010|12.5|1|2|3"), QStringLiteral("0301020|-|0|0|4")}));
    // Copied complement rows get financing '04' although the source holds '06'.
    EXPECT_EQ(fedOf("201207"), (QStringList{QStringLiteral("310620|0401010020|0|7|8|04|0401"),
                                            QStringLiteral("355030|0401010010|0|5|6|04|0401")}));

    // A second run finds both tables filled and changes nothing.
    execSql(t.tx(), QStringLiteral("update S_VPA set VPA_SP_FEDERAL = 99 where VPA_CMP = '201212'"));
    execSql(t.tx(), QStringLiteral("update S_COMPL_FEDERAL set FED_SP = 99 where FED_CMPT = '201212'"));
    t.tx().commit();
    ASSERT_TRUE(copy({QStringLiteral("201207")}, &log));
    EXPECT_FALSE(log.contains(QStringLiteral("Gestores : 201207")));
    EXPECT_EQ(vpaOf("201207"), (QStringList{QStringLiteral("0301010|-|1|2|3"), QStringLiteral("0301020|-|0|0|4")}));
    // Only the first complement row is compared: its SP of 8 would read 99 had the copy run again.
    EXPECT_EQ(fedOf("201207").first(), QStringLiteral("310620|0401010020|0|7|8|04|0401"));
}

TEST_F(CopyFederal, EachTableIsJudgedOnItsOwn)
{
    // The single S_VPA row of 201209 counts as filled, so it is kept alone, while the empty
    // complement table of 201209 still gets both source rows.
    vpa("201209", "0301099", "0", "0", "0,01"); // one federal value above 0: own values stay
    ASSERT_TRUE(copy({QStringLiteral("201209")}));
    EXPECT_EQ(vpaOf("201209"), QStringList{QStringLiteral("0301099|0|0|0|0.01")});
    EXPECT_EQ(fedOf("201209").size(), 2);

    fed("201210", "355030", "0401010099", "0", "1,00", "1,00"); // any complement row: complement stays
    ASSERT_TRUE(copy({QStringLiteral("201210")}));
    EXPECT_EQ(vpaOf("201210").size(), 2);
    // The complement row of 201210 keeps financing '06', so it was not rewritten.
    EXPECT_EQ(fedOf("201210"), QStringList{QStringLiteral("355030|0401010099|0|1|1|06|0401")});
}

TEST_F(CopyFederal, AFailureCommitsNothing)
{
    // A lock held by another user on a target row stops the run with the server's text.
    vpa("201211", "0301010", "0", "0", "0");
    auto other = t.secondConnection();
    // 201211 gets a row that the second connection then holds locked. 201207 comes first in the
    // run, yet none of its rows may remain.
    execSql(other->tx(), QStringLiteral("update S_VPA set VPA_TOTAL = 1 where VPA_CMP = '201211'"));
    EXPECT_FALSE(copy({QStringLiteral("201207"), QStringLiteral("201211")}));
    other->tx().rollback();
    EXPECT_TRUE(vpaOf("201207").isEmpty());
    EXPECT_TRUE(fedOf("201207").isEmpty());
    // A cancel likewise.
    cancelRequested() = true;
    AppContext ctx = t.ctx();
    NullProgress p;
    QStringList l;
    // Cancelado is not a DbError, so the copy helper would not catch it; the call is made
    // directly.
    EXPECT_THROW(Copia_Valores_Federais(ctx, {QStringLiteral("201207")}, p, l), Cancelado);
    cancelRequested() = false;
    EXPECT_TRUE(vpaOf("201207").isEmpty());
}
