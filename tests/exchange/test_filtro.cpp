/*
 * Tests the establishment filter at two levels. One level is the free functions that map UF
 * letters to codes, refuse filter items by installation type and select establishment codes for an
 * import. The other is the FiltroEstabelecimentos object, which opens a list, lets one choose an
 * item and marks list entries by a searched code. The fixture programs 0000001, 0000002 and
 * 0000004 under the default competence and 0000003 only under 202602, so the opened list and the
 * import selection differ. Refusals arrive as Recusa exceptions, which recusa turns into text so
 * each case compares one message.
 */
#include "exchange/core/FiltroEstabelecimentos.h"
#include "tests/exchange/ExchangeFixture.h"

using namespace pqx;
using pqx::test::ExchangeDb;

namespace
{
class Filtro : public ExchangeDb
{
protected:
    void SetUp() override
    {
        ExchangeDb::SetUp();
        // Three SP establishments (one without programming) and one in RJ.
        estab(QStringLiteral("0000001"), QStringLiteral("355030"), QStringLiteral("0001"), QStringLiteral("0009"));
        // The third argument is the region code and the fourth the district code, as the searches
        // below show: Regiao 0001 finds 0000001 and 0000003, and Distrito 0009 finds 0000001.
        estab(QStringLiteral("0000002"), QStringLiteral("355030"), QStringLiteral("0002"), QStringLiteral("0008"));
        estab(QStringLiteral("0000003"), QStringLiteral("355030"), QStringLiteral("0001"), QStringLiteral("0009"));
        estab(QStringLiteral("0000004"), QStringLiteral("330455"), QStringLiteral("0003"), QStringLiteral("0007"));
        // Only these three get items under the default competence, so they are the three entries
        // the opened list shows.
        for (const char *u : {"0000001", "0000002", "0000004"})
            item(QString::fromLatin1(u), QStringLiteral("030101001"), QStringLiteral("2"));
        // Programming of another competence does not list an establishment.
        estab(QStringLiteral("0000003"), QStringLiteral("355030"), QStringLiteral("0001"), QStringLiteral("0009"),
              QStringLiteral("202602"));
        // Programming only under 202602 keeps 0000003 registered but out of the list for 202603.
        item(QStringLiteral("0000003"), QStringLiteral("030101001"), QStringLiteral("2"), 1, 1.0,
             QStringLiteral("202602"));
        commit();
    }
};
// The refusal's text; empty when nothing was refused.
template <typename F> QString recusa(F &&f)
{
    // Only Recusa is caught, so any other exception still fails the test. A call that returns
    // normally yields an empty string, so empty means accepted.
    try {
        f();
    } catch (const Recusa &e) {
        return e.message();
    }
    return {};
}
} // namespace

TEST(FiltroRegras, UfCodesAndRefusalsByInstallationType)
{
    EXPECT_EQ(Codigo_UF(QStringLiteral("AC")), QStringLiteral("12"));
    EXPECT_EQ(Codigo_UF(QStringLiteral("sp")), QStringLiteral("35"));
    EXPECT_EQ(Codigo_UF(QStringLiteral("TO")), QStringLiteral("17"));
    EXPECT_EQ(Codigo_UF(QStringLiteral("DF")), QStringLiteral("53"));
    EXPECT_EQ(Codigo_UF(QStringLiteral("XY")), QString());

    // Items refused by each installation type, in radio order E R M D C.
    const struct {
        const char *tipo;
        const char *recusados;
    } casos[] = {{"E", ""}, {"R", "E"}, {"M", "ER"}, {"D", "ERM"}, {"C", "ERMD"}, {"", ""}, {"X", ""}};
    const char letras[] = "ERMDC";
    // A letter's position in letras is the ItemFiltro value tried. For type D, items 0 to 2 must
    // be refused and 3 and 4 accepted. Empty and unknown types refuse nothing.
    for (const auto &c : casos)
        for (int i = 0; i < 5; ++i) {
            const bool recusado = QByteArray(c.recusados).contains(letras[i]);
            EXPECT_EQ(!Recusa_Filtro(ItemFiltro(i), QString::fromLatin1(c.tipo)).isEmpty(), recusado)
                << c.tipo << " " << i;
        }
    EXPECT_EQ(Recusa_Filtro(ItemFiltro::Regiao, QStringLiteral("M")),
              QStringLiteral("O Perfil Cadastrado: MUNICÍPIO\n\nnão permite que selecione REGIONAL DE SAÚDE"));
    // A type maps to its own item, and an unknown type falls back to Estado.
    EXPECT_EQ(Filtro_Do_Tipo(QStringLiteral("D")), ItemFiltro::Distrito);
    EXPECT_EQ(Filtro_Do_Tipo(QStringLiteral("?")), ItemFiltro::Estado);
}

TEST_F(Filtro, ListShowsOnlyProgrammedEstablishmentsAndSearchMarksThem)
{
    // Type M: Abre starts on Municipio for competence 202603 and lists three entries, with 0000003
    // left out.
    setTipo("M");
    FiltroEstabelecimentos f(ctx);
    f.Abre();
    EXPECT_EQ(f.competencia(), QStringLiteral("202603"));
    EXPECT_EQ(f.item(), ItemFiltro::Municipio);
    ASSERT_EQ(f.itens().size(), 3);
    EXPECT_EQ(f.itens().at(0).texto(), QStringLiteral("0000001 - ESTAB 0000001"));

    EXPECT_EQ(recusa([&] { f.Escolhe_Item(ItemFiltro::Estado); }),
              QStringLiteral("O Perfil Cadastrado: MUNICÍPIO\n\nnão permite que selecione ESTADO"));
    EXPECT_EQ(f.item(), ItemFiltro::Municipio);
    // Search stays disabled after a refused choice, until an accepted Escolhe_Item below.
    EXPECT_FALSE(f.buscaHabilitada());

    f.Escolhe_Item(ItemFiltro::Municipio);
    EXPECT_EQ(f.definicao().rotulo, QStringLiteral("Código IBGE"));
    EXPECT_EQ(f.definicao().tamanho, 6);
    // 355030 matches both listed SP entries. 0000003 shares the code but is not in the list, so it
    // cannot be marked.
    ASSERT_TRUE(f.Busca(QStringLiteral("355030")));
    EXPECT_EQ(f.Marcados(), (QStringList{QStringLiteral("0000001"), QStringLiteral("0000002")}));

    // A refused code unmarks everything and marks nothing.
    EXPECT_EQ(recusa([&] { f.Busca(QStringLiteral("359999")); }),
              QStringLiteral("Por Favor, Digite um Municipio válido"));
    EXPECT_TRUE(f.Marcados().isEmpty());

    f.Escolhe_Item(ItemFiltro::Distrito);
    // District 0009 belongs to 0000001 and 0000003, but only the listed 0000001 is marked.
    ASSERT_TRUE(f.Busca(QStringLiteral("0009")));
    EXPECT_EQ(f.Marcados(), QStringList{QStringLiteral("0000001")});

    // Marca_Todos returns the state it applied: true marks all three entries, false clears them.
    EXPECT_TRUE(f.Marca_Todos(true));
    EXPECT_EQ(f.Marcados().size(), 3);
    EXPECT_FALSE(f.Marca_Todos(false));
    EXPECT_TRUE(f.Marcados().isEmpty());
}

TEST_F(Filtro, StateSearchAndUnknownUf)
{
    // With no setTipo the default type lets Estado be chosen, and lowercase rj is accepted.
    FiltroEstabelecimentos f(ctx);
    f.Abre();
    f.Escolhe_Item(ItemFiltro::Estado);
    EXPECT_EQ(recusa([&] { f.Busca(QStringLiteral("XY")); }), QStringLiteral("Por Favor, digite uma UF válida"));
    ASSERT_TRUE(f.Busca(QStringLiteral("rj")));
    EXPECT_EQ(f.Marcados(), QStringList{QStringLiteral("0000004")});
    f.Escolhe_Item(ItemFiltro::Estabelecimento);
    ASSERT_TRUE(f.Busca(QStringLiteral("0000003"))); // registered, but no programming: not in the list
    EXPECT_TRUE(f.Marcados().isEmpty());
    // A code longer than any column finds nothing instead of failing.
    ASSERT_TRUE(f.Busca(QString(60, QLatin1Char('9'))));
}

TEST_F(Filtro, EmptyListClearsMarkAll)
{
    execSql(t.tx(), QStringLiteral("delete from S_IPU"));
    commit();
    FiltroEstabelecimentos f(ctx);
    // With S_IPU emptied the list is empty, so Abre leaves no item chosen and Marca_Todos(true)
    // has nothing to mark and returns false.
    f.Abre(false);
    EXPECT_FALSE(f.item().has_value());
    EXPECT_FALSE(f.Marca_Todos(true));
}

TEST_F(Filtro, ImportStyleRequiresCodes)
{
    const struct {
        ItemFiltro item;
        const char *codigo;
        const char *mensagem; // nullptr: accepted
        QStringList codigos;
    } casos[] = {
        {ItemFiltro::Regiao, "", "Por Favor, digite uma Região de Saúde", {}},
        {ItemFiltro::Distrito, "", "Por Favor, digite um Distrito Sanitário", {}},
        {ItemFiltro::Estabelecimento, "", "Por Favor, digite um código RZOL", {}},
        {ItemFiltro::Municipio, "12", "Por Favor, digite um Municipio válido", {}},
        {ItemFiltro::Estado, "ZZ", "Por Favor, digite uma UF válida", {}},
        {ItemFiltro::Regiao, "0001", nullptr, {QStringLiteral("0000001"), QStringLiteral("0000003")}},
        {ItemFiltro::Estado,
         "SP",
         nullptr,
         {QStringLiteral("0000001"), QStringLiteral("0000002"), QStringLiteral("0000003")}},
        {ItemFiltro::Estabelecimento, "7777777", nullptr, {QStringLiteral("7777777")}}, // as typed
    };
    // In import style the codes come from registered establishments rather than the programmed
    // list: Regiao 0001 also yields 0000003, Estado SP yields all three SP codes, and an
    // unregistered RZOL is kept as typed.
    for (const auto &c : casos) {
        const auto seleciona = [&] {
            return Seleciona_Estabelecimentos(t.tx(), c.item, QString::fromLatin1(c.codigo), EstiloFiltro::Importacao);
        };
        if (c.mensagem) {
            EXPECT_EQ(recusa([&] { seleciona(); }), QString::fromUtf8(c.mensagem)) << c.codigo;
        } else {
            QStringList got = seleciona().codigos.values();
            got.sort();
            EXPECT_EQ(got, c.codigos) << c.codigo;
        }
    }
    const Selecao todos = Seleciona_Estabelecimentos(t.tx(), ItemFiltro::Todos, QString(), EstiloFiltro::Importacao);
    EXPECT_TRUE(todos.contem(QStringLiteral("9999999")));
    EXPECT_TRUE(t.dialogs().texts().isEmpty()); // the window or the command line shows refusals
}
