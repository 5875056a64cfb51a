#include "base/Helpers.h"
#include "tests/schema/updates/UpdateFixture.h"

using namespace pqx;

TEST(ValueCodec, ZerosEsquerdaPadsToThreeOrGivesX)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"5", "005"}, {"12", "012"}, {"123", "123"}, {"", "000"}, {"1234", "X"}};
    for (const auto &c : cases)
        EXPECT_EQ(Zeros_Esquerda(QLatin1String(c.in), 3), QLatin1String(c.out)) << c.in;
}

TEST(ValueCodec, RoundTripsWithTheShippedKeysIncludingAZeroByte)
{
    ASSERT_TRUE(loadValueCodecKeys().has_value()) << keysFilePath().toStdString();
    // "28..." (Sergipe) puts an '8' where the shift of the second character wraps it to zero
    const QStringList plains = {QStringLiteral("2800301234567020"),       QStringLiteral("0418020027100"),
                                QStringLiteral("040801006100AC"),         QStringLiteral("04080400920  "),
                                QStringLiteral("0201010038202511000037"), QString()};
    for (const QString &p : plains) {
        const auto enc = Codifica_Valor(p);
        ASSERT_TRUE(enc.has_value());
        if (!p.isEmpty()) {
            EXPECT_NE(*enc, p);
        }
        EXPECT_EQ(Decodifica_Valor(*enc), p) << p.toStdString();
    }
    EXPECT_TRUE(Codifica_Valor(plains[0])->contains(QChar(0)));
}

TEST(ValueCodec, UndecodableTextsAndMissingKeysAreReported)
{
    const ValueCodecKeys k{3, 31, 251, 205};
    // 3.04.A writes a plain "0" into the unit columns: it is not an encoded value
    EXPECT_FALSE(Decodifica_Valor(QStringLiteral("0"), k).has_value());
    EXPECT_FALSE(Decodifica_Valor(Codifica_Valor(QStringLiteral("0418020027100"), ValueCodecKeys{1, 2, 3, 4}), k));
    // a negative coefficient is the same shift as its value modulo 256
    EXPECT_EQ(Codifica_Valor(QStringLiteral("123456"), ValueCodecKeys{3, 31, -5, 205}),
              Codifica_Valor(QStringLiteral("123456"), k));
    // so is a coefficient of the settings file far outside a byte, whose product overflowed an int
    const ValueCodecKeys grandes{3 + 256 * 8000000, 31 - 256 * 8000000, 251 - 256 * 8300000, 205 + 256 * 8300000};
    EXPECT_EQ(Codifica_Valor(QStringLiteral("0301010072202511"), grandes),
              Codifica_Valor(QStringLiteral("0301010072202511"), k));
    EXPECT_EQ(Decodifica_Valor(Codifica_Valor(QStringLiteral("0301010072202511"), grandes), grandes),
              QStringLiteral("0301010072202511"));

    qputenv("PQXZEL_KEYS", "/nonexistent/pqxzel-keys.ini");
    QString why;
    EXPECT_FALSE(loadValueCodecKeys(&why).has_value());
    EXPECT_TRUE(why.contains(QStringLiteral("não encontrado"))) << why.toStdString();
    EXPECT_FALSE(Decodifica_Valor(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(Codifica_Valor(QStringLiteral("abc")).has_value());
    qunsetenv("PQXZEL_KEYS");
}

// The database must give back exactly the stored bytes: a zero byte inside a VARCHAR, and the
// padding blanks of a CHAR(16) after a value that may itself end in an encoded blank.
TEST(ValueCodec, StoredValuesSurviveTheDatabase)
{
    test::TestDb t;
    execSql(t.tx(), QStringLiteral("CREATE TABLE S_T (K INTEGER, V VARCHAR(30), C CHAR(16))"));
    t.tx().commit();
    const ValueCodecKeys k = *loadValueCodecKeys();
    const QStringList plains = {QStringLiteral("2800301234567020"), QStringLiteral("0418020027100"),
                                QStringLiteral("04080400920  ")};
    for (int i = 0; i < plains.size(); ++i)
        execSql(t.tx(), QStringLiteral("INSERT INTO S_T (K, V, C) VALUES (?, ?, ?)"),
                {i, Codifica_Valor(plains[i], k), Codifica_Valor(plains[i], k)});
    t.tx().commit();
    Query q(t.tx(), QStringLiteral("SELECT K, V, C FROM S_T ORDER BY K"));
    q.open();
    for (int i = 0; i < plains.size(); ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(Decodifica_Valor(q.str(QStringLiteral("V")), k), plains[i]);
        EXPECT_EQ(Decodifica_Valor(q.rawStr(QStringLiteral("C")), k), plains[i]);
    }
    q.close();
}
