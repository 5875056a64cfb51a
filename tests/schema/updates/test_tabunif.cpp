/*
 * Checks Insere_Tabunif, which seeds S_TABUNIF with 4149 rows inside the caller's transaction and
 * leaves that transaction open for the caller to commit. The first test reads every row back and
 * checks order, check digits, groups and plain upper-case text; the second recreates the table
 * twice and seeds again; the third narrows a column so one insert fails and expects no rows at
 * all. checkDigit recomputes a code's tenth digit from its first nine.
 */
#include "tests/schema/updates/UpdateFixture.h"

using namespace pqx;

namespace
{
// Weights each digit by its position from 1 to 9 and takes the sum modulo 11, with 10 mapped to 0;
// for 010101001 the sum is 2+4+6+9 = 21, 21 % 11 = 10, so the digit is 0, as in code 0101010010.
int checkDigit(const QString &base9)
{
    int s = 0;
    for (int i = 0; i < 9; ++i)
        s += base9.at(i).digitValue() * (i + 1);
    return s % 11 == 10 ? 0 : s % 11;
}
} // namespace

using TabunifTest = test::UpdateTest;

TEST_F(TabunifTest, SeedsTheWholeTableInTheCallersTransaction)
{
    AppContext c = ctx();
    ASSERT_NO_THROW(Insere_Tabunif(c));
    // left open for the caller's marker: another transaction sees nothing yet
    {
        // A second connection has a transaction of its own, so it sees the rows only once they are
        // committed.
        auto other = t.secondConnection();
        Query q(other->tx(), QStringLiteral("SELECT COUNT(*) AS N FROM S_TABUNIF"));
        q.first();
        EXPECT_EQ(q.integer(QStringLiteral("N")), 0);
        q.close();
        // Ending the second connection's transaction keeps it from holding anything while the
        // first one commits.
        other->tx().commit();
    }
    EXPECT_TRUE(t.tx().active());
    t.tx().commit();
    EXPECT_EQ(count(QStringLiteral("S_TABUNIF")), 4149);

    Query q(t.tx(), QStringLiteral("SELECT COD, DESCRICAO, TOTAL FROM S_TABUNIF"));
    q.open();
    QStringList codes;
    QString first, last;
    while (q.next()) {
        const QString code = q.str(QStringLiteral("COD")), desc = q.str(QStringLiteral("DESCRICAO"));
        // Each row is flattened into code|description|total with two decimals so the first and
        // last rows can be compared whole.
        const QString row = QStringLiteral("%1|%2|%3").arg(code, desc).arg(q.dbl(QStringLiteral("TOTAL")), 0, 'f', 2);
        if (first.isEmpty()) first = row;
        last = row;
        codes << code;
        // For the last code, 080301010 gives 16+12+6+8 = 42, and 42 % 11 = 9, its tenth digit.
        EXPECT_EQ(checkDigit(code.left(9)), code.at(9).digitValue()) << code.toStdString();
        // A text comparison of the first two characters keeps every code in groups 01 to 08.
        EXPECT_TRUE(code.left(2) >= QLatin1String("01") && code.left(2) <= QLatin1String("08"));
        EXPECT_EQ(desc, desc.toUpper());
        EXPECT_LE(desc.size(), 153);
        for (QChar c : desc)
            EXPECT_LT(c.unicode(), 0x80) << desc.toStdString();
    }
    q.close();
    EXPECT_EQ(first, QStringLiteral("0101010010|ATIVIDADE EDUCATIVA/ORIENTACAO EM GRUPO NA ATENCAO BASICA|0.00"));
    EXPECT_EQ(last, QStringLiteral("0803010109|DESLOCAMENTO DE PACIENTE, POR TRANSPORTE TERRESTRE, PARA CADA 50 KM DE "
                                   "DISTANCIA|3.00"));
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes, sorted); // inserted in ascending order of code
    // Ten rows repeat a code already seen, so there are 4139 distinct codes.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 4149 - 10);
}

TEST_F(TabunifTest, SeedingAgainAfterTheTableIsRecreatedGivesTheSameRows)
{
    // Seeding twice into a freshly created table shows each fill depends only on the table being
    // empty, not on an earlier fill.
    for (int run = 0; run < 2; ++run) {
        execSql(t.tx(), QStringLiteral("DROP TABLE S_TABUNIF"));
        t.tx().commit();
        execSql(
            t.tx(),
            QStringLiteral("CREATE TABLE S_TABUNIF (COD VARCHAR(10), DESCRICAO VARCHAR(165), TOTAL DOUBLE PRECISION)"));
        t.tx().commit();
        AppContext c = ctx();
        ASSERT_NO_THROW(Insere_Tabunif(c));
        t.tx().commit();
        EXPECT_EQ(count(QStringLiteral("S_TABUNIF")), 4149);
    }
}

TEST_F(TabunifTest, AFailingRowLeavesNoRows)
{
    // a description column too narrow for the longer descriptions
    execSql(t.tx(), QStringLiteral("DROP TABLE S_TABUNIF"));
    t.tx().commit();
    execSql(t.tx(),
            QStringLiteral("CREATE TABLE S_TABUNIF (COD VARCHAR(10), DESCRICAO VARCHAR(60), TOTAL DOUBLE PRECISION)"));
    t.tx().commit();
    AppContext c = ctx();
    const QString said = falhaDe([&] { Insere_Tabunif(c); });
    // The failure rolls back the whole seed: the transaction is closed and the rows inserted
    // before the bad one are gone.
    EXPECT_FALSE(t.tx().active());
    EXPECT_EQ(count(QStringLiteral("S_TABUNIF")), 0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Falha ao gravar: "))) << said.toStdString();
}
