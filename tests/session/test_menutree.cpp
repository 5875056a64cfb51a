/*
 * Checks the static menu table returned by menuTree and the gating functions that decide which
 * items a session may use. rowsGrant turns fake ACESSO rows into a GrantFn. The tests pass that
 * GrantFn and a Session carrying a competence to allowedMenuItems, menuItemAllowed and
 * menuItemEnabled. Expected names are put back into menu order by inMenuOrder before they are
 * compared. The structural tests walk menuTree once, in order, which requires parents to be listed
 * before their children and each shown caption to carry exactly one ampersand mnemonic.
 */
#include "session/core/MenuTree.h"
#include "base/Session.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace pqx;

namespace
{
// ACESSO rows as (MODULO, ROTINA, FUNCAO); a row grants MODULO and MODULO+ROTINA+FUNCAO.
GrantFn rowsGrant(const QList<QStringList> &rows)
{
    // The closure captures rows by value, so the GrantFn outlives the caller's list. A row whose
    // first column is "TUDO" answers true to every question. Otherwise the key m+r+f must equal
    // either the row's module alone or its three columns joined. So row {"CON","USU",""} grants
    // both "CON" (asked with empty r and f) and "CONUSU".
    return [rows](const QString &m, const QString &r, const QString &f) {
        for (const QStringList &row : rows) {
            if (row[0] == QLatin1String("TUDO")) return true;
            const QString key = m + r + f;
            if (key == row[0] || key == row[0] + row[1] + row[2]) return true;
        }
        return false;
    };
}

// Joining into one string makes gtest print the whole list on a mismatch, and it keeps the
// comparison sensitive to order.
std::string joined(const QStringList &l) { return l.join(QLatin1Char(',')).toStdString(); }

// Filters menuTree in its own order, so expected lists may be written in any order; names absent
// from the tree drop out silently.
QStringList inMenuOrder(const QStringList &names)
{
    QStringList out;
    for (const MenuItem &m : menuTree())
        if (names.contains(m.name)) out << m.name;
    return out;
}
} // namespace

TEST(MenuTree, NamesAreUniqueAndParentsComeFirst)
{
    // Each parent must already be in this list when its child is reached, so one pass proves the
    // parents-first order.
    QStringList seen;
    for (const MenuItem &m : menuTree()) {
        EXPECT_FALSE(seen.contains(m.name)) << m.name.toStdString();
        if (!m.parent.isEmpty()) {
            EXPECT_TRUE(seen.contains(m.parent)) << m.name.toStdString();
            EXPECT_TRUE(findMenuItem(m.parent)->isMenu) << m.parent.toStdString();
        }
        seen << m.name;
    }
    EXPECT_EQ(
        findMenuItem("UTLCMP")->hint,
        QString::fromUtf8("\"VIRA\" a competência de trabalho. Esta opção copia a PQX para a competência seguinte"));
    EXPECT_EQ(findMenuItem("Sair1")->caption, "&Sair");
    // An unknown name yields nullptr rather than an exception.
    EXPECT_EQ(findMenuItem("nada"), nullptr);
}

// Every item answers to Alt with a letter of its own caption, unique within its menu, and the
// caption reads as written once the mark is taken away.
TEST(MenuTree, EveryItemHasAMnemonicUniqueInItsMenu)
{
    // Keyed by parent, so a mnemonic only has to differ among siblings; top-level items share the
    // empty-parent key.
    QHash<QString, QSet<QChar>> letters;
    for (const MenuItem &m : menuTree()) {
        SCOPED_TRACE(m.name.toStdString());
        EXPECT_EQ(QString(m.shown).remove(QLatin1Char('&')), QString(m.caption).remove(QLatin1Char('&')));
        // ASSERT stops this item here, because with no ampersand indexOf gives -1 and the next
        // line would read position 0.
        ASSERT_EQ(m.shown.count(QLatin1Char('&')), 1);
        const QChar c = m.shown.at(m.shown.indexOf(QLatin1Char('&')) + 1).toUpper();
        // The mnemonic letter must be ASCII, so an accented letter such as Ç fails.
        EXPECT_LT(c.unicode(), 128);
        EXPECT_FALSE(letters[m.parent].contains(c)) << QString(c).toStdString();
        letters[m.parent].insert(c);
    }
    EXPECT_EQ(findMenuItem("ORC")->shown, "&PROGRAMAÇÃO"); // Alt+P
    EXPECT_EQ(findMenuItem("Sair1")->shown, "&Sair");
}

TEST(MenuGating, GrantsFollowTheAccessRows)
{
    Session s;
    s.Competencia_Atual = "201305";
    struct Case {
        const char *what;
        QList<QStringList> rows;
        QStringList allowed;
    };
    // Sair1 appears in every expected list, "no rows" included, so it needs no grant.
    const QList<Case> cases = {
        {"no rows", {}, {"Sair1"}},
        {"CON alone", {{"CON", "", ""}}, {"CON", "Sair1"}},
        {"CON/USU", {{"CON", "USU", ""}}, {"CON", "CONUSU", "Sair1"}},
        {"CON/USU and CON/SEN", {{"CON", "USU", ""}, {"CON", "SEN", ""}}, {"CON", "CONUSU", "CONSEN", "Sair1"}},
        // a row names its module too
        {"UTL/BKP", {{"UTL", "BKP", ""}}, {"UTL", "UTLBKP", "Sair1"}},
        // RZOL's catalogue codes do not spell the item's name; the always-on items under HLP come with HLP
        {"HLP and HLP/CON/CNS",
         {{"HLP", "", ""}, {"HLP", "CON", "CNS"}},
         {"HLP", "SobreoSistema1", "LEIAME1", "LerArquivotexto1", "Sair1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joined(allowedMenuItems(rowsGrant(c.rows), s)), joined(inMenuOrder(c.allowed))) << c.what;
}

TEST(MenuGating, AlwaysOnItemsUnderHelpNeedTheMenusAbove)
{
    Session s;
    s.Competencia_Atual = "201305";
    const GrantFn none = rowsGrant({});
    // With no rows SobreoSistema1 is enabled yet not allowed: being enabled needs no grant, but
    // being allowed also needs the menus above it.
    EXPECT_TRUE(menuItemAllowed(none, s, "Sair1"));
    EXPECT_FALSE(menuItemAllowed(none, s, "SobreoSistema1"));
    EXPECT_TRUE(menuItemEnabled(none, s, "SobreoSistema1"));
    // HLP and HLP/CON make SobreoSistema1 reachable, but MUNICIPIOS2 needs the further HLP/CON/TAB
    // row.
    const GrantFn hlp = rowsGrant({{"HLP", "", ""}, {"HLP", "CON", ""}});
    EXPECT_TRUE(menuItemAllowed(hlp, s, "SobreoSistema1"));
    EXPECT_FALSE(menuItemAllowed(hlp, s, "MUNICIPIOS2"));
    const GrantFn tab = rowsGrant({{"HLP", "", ""}, {"HLP", "CON", ""}, {"HLP", "CON", "TAB"}});
    EXPECT_TRUE(menuItemAllowed(tab, s, "MUNICIPIOS2"));
    EXPECT_FALSE(menuItemAllowed(tab, s, "HLPCONUPS"));
}

// Under TUDO every item passes except UTLCOPIA, which appears only when Competencia_Atual is
// exactly "201212". An empty competence counts as outside that month, and an unknown name is
// refused even under TUDO.
TEST(MenuGating, TudoGrantsAllButTheCopyOutside201212)
{
    Session s;
    const GrantFn tudo = rowsGrant({{"TUDO", "", ""}});
    QStringList all;
    for (const MenuItem &m : menuTree())
        all << m.name;
    for (const char *cmp : {"201211", "201301", "", "201212"}) {
        s.Competencia_Atual = cmp;
        QStringList expected = all;
        if (s.Competencia_Atual != "201212") expected.removeAll("UTLCOPIA");
        EXPECT_EQ(joined(allowedMenuItems(tudo, s)), joined(expected)) << cmp;
    }
    EXPECT_FALSE(menuItemAllowed(tudo, s, "NAOEXISTE"));
}
