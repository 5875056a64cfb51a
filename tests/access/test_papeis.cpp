// The roles as data: every menu item that does something belongs to one role, grants reach the
// roles of their items, and the privilege statements take no name the server would misread.
#include "access/core/Papeis.h"
#include "access/core/Permissions.h"
#include "base/Falha.h"
#include "session/core/MenuTree.h"

#include <array>
#include <gtest/gtest.h>

using namespace pqx;

TEST(Papeis, EveryItemThatDoesSomethingHasExactlyOneRole)
{
    for (const MenuItem &m : menuTree()) {
        int n = 0;
        for (const Papel &p : papeis())
            n += int(p.itens.count(m.name));
        const bool semPapel = m.alwaysOn || m.isMenu;
        // A menu with operations of its own (the consultations) is covered like an item.
        if (semPapel && n == 0) continue;
        EXPECT_EQ(n, 1) << m.name.toStdString();
    }
    for (const Papel &p : papeis())
        for (const QString &i : p.itens)
            EXPECT_NE(findMenuItem(i), nullptr) << i.toStdString();
}

TEST(Papeis, GrantsReachTheRolesOfTheirItems)
{
    struct Caso {
        std::initializer_list<std::array<const char *, 3>> linhas;
        QStringList esperado;
    };
    const QString e = papelEntrada();
    const Caso casos[] = {
        {{}, {e}},
        // The module alone switches the menu on, not its items.
        {{{"ORC", "", ""}}, {e}},
        {{{"ORC", "", ""}, {"ORC", "CAD", ""}}, {e, QStringLiteral("PQX_PROGRAMACAO")}},
        // A row grants its module too; an item whose menus no row names is out of reach.
        {{{"ORC", "CAD", ""}}, {e, QStringLiteral("PQX_PROGRAMACAO")}},
        {{{"HLPCONUPS", "", ""}}, {e}},
        {{{"UTL", "", ""}, {"UTLCONS", "", ""}}, {e, QStringLiteral("PQX_PROGRAMACAO")}},
        {{{"REL", "ESP", ""}}, {e, QStringLiteral("PQX_LEITURA")}},
        {{{"CON", "", ""}, {"CON", "USU", ""}}, {e, QStringLiteral("PQX_USUARIOS")}},
    };
    for (const Caso &c : casos) {
        Permissions p;
        for (const auto &l : c.linhas)
            p.addRow(QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2]));
        EXPECT_EQ(papeisDe(p).join(QLatin1Char(',')).toStdString(), c.esperado.join(QLatin1Char(',')).toStdString());
    }
    Permissions tudo;
    tudo.addRow(QStringLiteral("TUDO"), {}, {});
    QStringList todos;
    for (const Papel &p : papeis())
        todos << p.nome;
    EXPECT_EQ(papeisDe(tudo), todos);
}

TEST(Papeis, OnlyTheUsersRoleTouchesTheAccountTables)
{
    for (const Papel &p : papeis())
        for (const Privilegio &x : p.privilegios) {
            const bool conta = x.objeto == QLatin1String("SYSUAF") || x.objeto == QLatin1String("S_CONTA_PEDIDO") ||
                               (x.objeto == QLatin1String("ACESSO") && x.direito != QLatin1String("SELECT"));
            if (conta) {
                EXPECT_EQ(p.nome, QStringLiteral("PQX_USUARIOS")) << x.objeto.toStdString();
            }
        }
}

TEST(Papeis, PrivilegeStatementsRefuseNamesTheServerWouldMisread)
{
    Permissions nada;
    for (const char *nome : {"JOÃO", "1ABC", "A B", "A\"; DROP", "SYSDBA", "PUBLIC", "PQX_LEITURA", "", "ana"}) {
        const QString n = QString::fromUtf8(nome);
        EXPECT_FALSE(motivoNomeInvalidoNoServidor(n).isEmpty()) << nome;
        EXPECT_THROW(comandosDePrivilegios(n, nada), Recusa) << nome;
    }
    const QStringList sql = comandosDePrivilegios(QStringLiteral("MARIA_2"), nada);
    ASSERT_FALSE(sql.isEmpty());
    // Everything held before goes first, so the result is the roles' privileges and nothing else.
    EXPECT_EQ(sql.first(), QStringLiteral("REVOKE ALL ON ALL FROM USER \"MARIA_2\""));
    EXPECT_TRUE(sql.contains(QStringLiteral("GRANT \"PQX_ENTRADA\" TO USER \"MARIA_2\"")));
    for (const QString &s : sql)
        EXPECT_FALSE(s.contains(QLatin1String("INSERT")) || s.contains(QLatin1String("UPDATE")) ||
                     s.contains(QLatin1String("DELETE")))
            << s.toStdString();
}
