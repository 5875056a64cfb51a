// The findings of the check live in a file: pages across the file's index steps, the order of a
// reading, the warnings counted, and copies that stay apart once one of them grows.
#include "maintenance/core/Achados.h"

#include <gtest/gtest.h>

namespace pqx
{
namespace
{

Achado achado(int i)
{
    return {i % 3 ? QStringLiteral("MAC") : QString(),
            QStringLiteral("%1").arg(2000000 + i),
            QStringLiteral("03010100%1").arg(i % 10),
            QStringLiteral("DESCRIÇÃO %1").arg(i),
            QStringLiteral("012-Procedimento Exige CBO Não Cadastrado (%1)").arg(i),
            i % 7 == 0};
}

TEST(ListaAchados, PagesReadingsWarningsAndCopies)
{
    ListaAchados l;
    EXPECT_TRUE(l.isEmpty());
    EXPECT_TRUE(l.pagina(0, 10).isEmpty());
    constexpr int n = 600; // the file's index holds every 256th finding
    for (int i = 0; i < n; ++i)
        l << achado(i);
    EXPECT_EQ(l.size(), n);
    EXPECT_EQ(l.avisos(), (n + 6) / 7);

    for (const auto &[first, count] : {std::pair{250, 20}, {0, 1}, {511, 2}, {590, 50}, {600, 5}}) {
        const QList<Achado> p = l.pagina(first, count);
        ASSERT_EQ(p.size(), std::max(0, std::min(count, n - first))) << first;
        for (qsizetype k = 0; k < p.size(); ++k)
            EXPECT_EQ(p[k], achado(first + int(k))) << first + k;
    }
    int i = 0;
    for (const Achado &a : l)
        EXPECT_EQ(a, achado(i++));
    EXPECT_EQ(i, n);

    ListaAchados copia = l;
    copia << achado(n);
    l << achado(-1);
    EXPECT_EQ(copia.size(), n + 1);
    EXPECT_EQ(copia.at(n), achado(n));
    EXPECT_EQ(l.at(n), achado(-1));
    EXPECT_EQ(copia.at(300), achado(300));
}

} // namespace
} // namespace pqx
