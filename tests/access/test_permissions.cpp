/*
 * Tests how rows in the acesso table become permissions, on the database of the AccessDb fixture.
 * The first test grants rows to several users, then checks through Permissions::load, grantsItem
 * and menuItemAllowed which items each row opens. The second test builds the option catalogue with
 * loadOptions, marks it from a user's rows with markOptions, and saves it back with
 * savePermissions. It then checks the rows stored, and that unmarking everything leaves the user
 * with no grant.
 */
#include "access/core/Permissions.h"
#include "access/core/UserAdmin.h"
#include "session/core/MenuTree.h"
#include "tests/access/AccessFixture.h"

using namespace pqx;
using pqx::test::AccessDb;

namespace
{
// Inserts one grant row and commits it right away, so that the next Permissions::load sees it.
void grant(test::TestDb &t, const QString &user, const QString &m, const QString &r, const QString &f)
{
    execSql(t.tx(), QStringLiteral("insert into acesso (username, modulo, rotina, funcao) values (:U, :M, :R, :F)"),
            {user, m, r, f});
    t.tx().commit();
}
} // namespace

TEST_F(AccessDb, RowGrantsItsModuleAloneAndTheJoinedCodes)
{
    // A blank rotina or funcao is stored as a single space, as the table keeps it.
    const QString sp = QStringLiteral(" ");
    grant(t, QStringLiteral("SOCON"), QStringLiteral("CON"), sp, sp);
    grant(t, QStringLiteral("CONUSU"), QStringLiteral("CON"), QStringLiteral("USU"), sp);
    grant(t, QStringLiteral("TABS"), QStringLiteral("HLP"), QStringLiteral("CON"), QStringLiteral("TAB"));
    // XYZ names no menu, so NADA's row opens nothing.
    grant(t, QStringLiteral("NADA"), QStringLiteral("XYZ"), sp, sp);

    struct Case {
        const char *user, *item;
        bool granted;
    };
    // Only MESTRE and NINGUEM get no row here. MESTRE is still expected to reach every item and
    // all() to be true, while NINGUEM reaches nothing.
    const Case cases[] = {
        {"SOCON", "CON", true},       {"SOCON", "CONUSU", false}, {"SOCON", "CONGES", false},
        {"CONUSU", "CON", true},      {"CONUSU", "CONUSU", true}, {"CONUSU", "CONSEN", false},
        {"CONUSU", "UTL", false},     {"TABS", "HLP", true},      {"TABS", "HLPCONTAB", true},
        {"TABS", "HLPCON", false},    {"MESTRE", "CON", true},    {"MESTRE", "HLPCONUPS", true},
        {"MESTRE", "UTLCOPIA", true}, {"NADA", "CON", false},     {"NINGUEM", "CON", false},
    };
    for (const Case &c : cases) {
        const Permissions p = Permissions::load(t.tx(), QString::fromUtf8(c.user));
        EXPECT_EQ(p.grantsItem(QString::fromUtf8(c.item)), c.granted) << c.user << " " << c.item;
    }
    EXPECT_TRUE(Permissions::load(t.tx(), QStringLiteral("MESTRE")).all());

    // Through the menu: "CON" alone opens the menu but none of its items.
    Session s;
    // menuItemAllowed takes a session as well as the grants, so one with a current period is
    // passed in.
    s.Competencia_Atual = QStringLiteral("202601");
    const Permissions socon = Permissions::load(t.tx(), QStringLiteral("SOCON"));
    EXPECT_TRUE(menuItemAllowed(socon, s, QStringLiteral("CON")));
    EXPECT_FALSE(menuItemAllowed(socon, s, QStringLiteral("CONUSU")));
    const Permissions conusu = Permissions::load(t.tx(), QStringLiteral("CONUSU"));
    EXPECT_TRUE(menuItemAllowed(conusu, s, QStringLiteral("CONUSU")));
}

TEST_F(AccessDb, CatalogueIndentedAndMarksFollowTheRows)
{
    QList<OptionRow> opts = loadOptions(t.tx());
    ASSERT_GE(opts.size(), 28);
    EXPECT_EQ(opts[0].descricao, QStringLiteral("Todas as Opcoes do Sistema"));
    EXPECT_EQ(opts[0].modulo, QStringLiteral("TUDO"));
    // Returns a reference so the same row can be checked later. A missing option throws and fails
    // the test.
    auto find = [&](const char *m, const char *r, const char *f) -> OptionRow & {
        for (OptionRow &o : opts)
            if (o.modulo == QLatin1String(m) && o.rotina == QLatin1String(r) && o.funcao == QLatin1String(f)) return o;
        throw std::runtime_error("opção não encontrada");
    };
    // The description is indented three spaces per level: 3 for a module, 6 for a rotina, 9 for a
    // funcao.
    EXPECT_EQ(find("CON", "", "").descricao, QStringLiteral("   Configuracao"));
    EXPECT_EQ(find("CON", "USU", "").descricao, QStringLiteral("      Usuarios"));
    EXPECT_EQ(find("HLP", "CON", "TAB").descricao, QStringLiteral("         Tabelas Nacionais"));

    const QString sp = QStringLiteral(" ");
    grant(t, QStringLiteral("ZE"), QStringLiteral("CON"), QStringLiteral("USU"), sp);
    // ZE's single CON/USU row marks both its own option and the CON option above it.
    markOptions(t.tx(), QStringLiteral("ZE"), opts);
    QStringList marked;
    for (const OptionRow &o : opts)
        if (o.marked) marked << o.modulo + o.rotina + o.funcao;
    // The row itself and its whole-menu row.
    EXPECT_EQ(marked, (QStringList{QStringLiteral("CON"), QStringLiteral("CONUSU")}));

    // Saved back as rows with one-space blanks; the menu row is its own grant.
    savePermissions(t.tx(), QStringLiteral("ZE"), opts);
    // Two rows come back: CON with blank rotina and funcao, and CON/USU. Only the CON row has a
    // blank rotina, which the count below confirms.
    EXPECT_EQ(acesso(QStringLiteral("ZE")), (QStringList{QStringLiteral("CON//"), QStringLiteral("CON/USU/")}));
    Query q(t.tx(), QStringLiteral("select count(*) N from acesso where username = 'ZE' and rotina = ' '"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
    q.close();

    for (OptionRow &o : opts)
        o.marked = false;
    // Saving with nothing marked deletes every row of ZE, so the loaded Permissions is empty.
    savePermissions(t.tx(), QStringLiteral("ZE"), opts);
    EXPECT_TRUE(acesso(QStringLiteral("ZE")).isEmpty());
    EXPECT_TRUE(Permissions::load(t.tx(), QStringLiteral("ZE")).isEmpty());
}
