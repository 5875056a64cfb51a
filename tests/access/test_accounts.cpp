/*
 * Tests of the account functions called directly on a fresh database: checkLogin's results and
 * messages, the replacement of a plain stored password by its hash at the first correct login,
 * changeOwnPassword's checks, addUser's refusals and the field cleaners. Table rows run in order
 * on the same database, so later rows rely on the writes of earlier ones. The fixture's senha and
 * acesso helpers read sysuaf and acesso directly to check what was stored.
 */
#include "access/core/Accounts.h"
#include "base/PasswordHash.h"
#include "access/core/UserAdmin.h"
#include "tests/access/AccessFixture.h"

using namespace pqx;
using pqx::test::AccessDb;

TEST_F(AccessDb, LoginMessagesForUnknownUserAndWrongPassword)
{
    struct Case {
        const char *user, *password;
        LoginResult result;
        const char *message;
    };
    const Case cases[] = {
        {"MESTRE", "M", LoginResult::Ok, ""},
        {"FULANO", "M", LoginResult::UnknownUser, "Usuário não cadastrado"},
        {"", "M", LoginResult::UnknownUser, "Usuário não cadastrado"},
        {"MESTRE", "X", LoginResult::WrongPassword, "Senha Inválida"},
        {"MESTRE", "m", LoginResult::WrongPassword, "Senha Inválida"}, // the fields give upper case only
    };
    for (const Case &c : cases) {
        // Each row checks both the result code and the exact message; here the only user is the
        // seeded MESTRE, whose password is M.
        const LoginCheck r = checkLogin(t.tx(), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(r.result, c.result) << c.user << "/" << c.password;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.user << "/" << c.password;
    }
}

TEST_F(AccessDb, LegacyPlainPasswordIsReplacedByItsHashAtFirstLogin)
{
    // Stored without hashing, so checkLogin meets a legacy plain value.
    addPlainUser(QStringLiteral("VELHO"), QStringLiteral("ABC1"));

    // A wrong password leaves the old value alone.
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("VELHO"), QStringLiteral("ABC")).result, LoginResult::WrongPassword);
    EXPECT_EQ(senha(QStringLiteral("VELHO")), QStringLiteral("ABC1"));

    // The first correct login reports migrated, meaning the stored value was rewritten.
    const LoginCheck first = checkLogin(t.tx(), QStringLiteral("VELHO"), QStringLiteral("ABC1"));
    EXPECT_EQ(first.result, LoginResult::Ok);
    EXPECT_TRUE(first.migrated);

    // Committed: another connection sees the hash, and the plain text is gone.
    auto other = t.secondConnection();
    Query q(other->tx(), QStringLiteral("select senha from sysuaf where username = 'VELHO'"));
    ASSERT_TRUE(q.first());
    const QString stored = q.str(QStringLiteral("SENHA"));
    // The stored value is 45 characters long, passes isHashedPassword and holds no trace of ABC1.
    EXPECT_EQ(stored.size(), 45);
    EXPECT_TRUE(isHashedPassword(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("ABC1")));

    const LoginCheck again = checkLogin(t.tx(), QStringLiteral("VELHO"), QStringLiteral("ABC1"));
    EXPECT_EQ(again.result, LoginResult::Ok);
    // The second login matches against the hash, so migrated stays false, and a wrong password is
    // still refused.
    EXPECT_FALSE(again.migrated);
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("VELHO"), QStringLiteral("ABC")).result, LoginResult::WrongPassword);
}

TEST_F(AccessDb, ChangeOwnPasswordChecksInOrderAndStoresAHash)
{
    addPlainUser(QStringLiteral("ANA"), QStringLiteral("OLD"));
    struct Case {
        const char *user, *old, *neu, *confirm, *message;
        bool ok;
    };
    // Each refused row breaks one rule and gets its own message. The rows after the first success
    // depend on it, because OLD no longer works once it has become NEW.
    const Case cases[] = {
        {"ANA", "OLD", "", "", "Nova Senha é obrigatória.", false},
        {"ANA", "OLD", "OLD", "OLD", "Nova Senha deve ser diferente da Anterior.", false},
        {"ANA", "OLD", "NEW", "NEX", "Nova Senha diferente da Verificação.", false},
        {"NINGUEM", "OLD", "NEW", "NEW", "Usuário não cadastrado !", false},
        {"ANA", "BAD", "NEW", "NEW", "Senha Anterior Inválida.", false},
        {"ANA", "OLD", "NEW", "NEW", "Senha Alterada !", true},
        {"ANA", "OLD", "NEW2", "NEW2", "Senha Anterior Inválida.", false}, // the old one no longer works
        {"ANA", "NEW", "NEW2", "NEW2", "Senha Alterada !", true},
    };
    for (const Case &c : cases) {
        // ok starts as the opposite of the expected value, so the check fails unless
        // changeOwnPassword writes it.
        bool ok = !c.ok;
        const QString m = changeOwnPassword(t.tx(), QString::fromUtf8(c.user), QString::fromUtf8(c.old),
                                            QString::fromUtf8(c.neu), QString::fromUtf8(c.confirm), &ok);
        EXPECT_EQ(m, QString::fromUtf8(c.message)) << c.old << "->" << c.neu;
        EXPECT_EQ(ok, c.ok) << c.old << "->" << c.neu;
    }
    EXPECT_TRUE(isHashedPassword(senha(QStringLiteral("ANA"))));
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("ANA"), QStringLiteral("NEW2")).result, LoginResult::Ok);
}

TEST_F(AccessDb, AddUserRefusalsAndHashedStorage)
{
    struct Case {
        const char *user, *password, *message;
    };
    // Rows run in order on one database. ZÉ and ANA MARIA are accepted, since accents and blanks
    // are allowed. A tab, seven password characters or a lower-case password is refused. The
    // second ZE / ABC fails as a duplicate only because the first one succeeded.
    const Case cases[] = {
        {"", "X", "Usuário inválido."},
        {"ZE", "", "Senha inválida."},
        {"ZÉ", "X", ""},
        {"ANA MARIA", "A B", ""},
        {"ZE\tX", "X", "Usuário inválido."},
        {"ZE", "ABCDEFG", "Senha inválida."},
        {"ZE", "a", "Senha inválida."},
        {"MESTRE", "X", "Usuário já existe."},
        {"ZE", "ABC", ""},
        {"ZE", "ABC", "Usuário já existe."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(addUser(t.tx(), QString::fromUtf8(c.user), QString::fromUtf8(c.password)),
                  QString::fromUtf8(c.message))
            << c.user;
    // listUsers returns the names sorted, with ZÉ after ZE, regardless of insertion order.
    EXPECT_EQ(listUsers(t.tx()), (QStringList{QStringLiteral("ANA MARIA"), QStringLiteral("MESTRE"),
                                              QStringLiteral("ZE"), QStringLiteral("ZÉ")}));
    EXPECT_TRUE(isHashedPassword(senha(QStringLiteral("ZE"))));
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("ANA MARIA"), QStringLiteral("A B")).result, LoginResult::Ok);
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("ZÉ"), QStringLiteral("X")).result, LoginResult::Ok);
    EXPECT_TRUE(acesso(QStringLiteral("ZE")).isEmpty()); // no grants until saved

    EXPECT_FALSE(setUserPassword(t.tx(), QStringLiteral("ZE"), QString())); // empty = cancelled
    EXPECT_TRUE(setUserPassword(t.tx(), QStringLiteral("ZE"), QStringLiteral("XYZ")));
    EXPECT_EQ(checkLogin(t.tx(), QStringLiteral("ZE"), QStringLiteral("XYZ")).result, LoginResult::Ok);

    // A grant is saved for ZE first, so the checks below show that deleteUser removes its acesso
    // rows together with the user.
    savePermissions(t.tx(), QStringLiteral("ZE"), {{QString(), QStringLiteral("CON"), {}, {}, true}});
    deleteUser(t.tx(), QStringLiteral("ZE"));
    EXPECT_EQ(listUsers(t.tx()),
              (QStringList{QStringLiteral("ANA MARIA"), QStringLiteral("MESTRE"), QStringLiteral("ZÉ")}));
    EXPECT_TRUE(acesso(QStringLiteral("ZE")).isEmpty());
}

// Each typed string goes through both cleaners. Both upper-case; the user name keeps up to 15
// characters and the password up to 6. A tab is dropped, and a string made only of characters
// outside the code page becomes empty.
TEST(AccessFields, UpperCaseAllowedCharactersAndLength)
{
    struct Case {
        const char *typed, *user, *password;
    };
    const Case cases[] = {
        {"mestre", "MESTRE", "MESTRE"},
        {"joão da silva", "JOÃO DA SILVA", "JOÃO D"}, // blanks and accents: names carried over have them
        {"ana maria", "ANA MARIA", "ANA MA"},
        {"a1_b-c.d/#ç", "A1_B-C.D/#Ç", "A1_B-C"},
        {"abcdefghijklmnopq", "ABCDEFGHIJKLMNO", "ABCDEF"},
        {"x\ty\u20ACzß", "XY\u20ACZß", "XY\u20ACZß"}, // control characters never; € and ß are in the code page
        {"\u4E2D\u6587", "", ""},                     // outside the code page
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cleanUserName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.user)) << c.typed;
        EXPECT_EQ(cleanPassword(QString::fromUtf8(c.typed)), QString::fromUtf8(c.password)) << c.typed;
    }
}
