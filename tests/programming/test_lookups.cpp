// The browse queries, the percentage checks and the elective procedure list, without windows.
#include "base/OutputFile.h"
#include "values/core/ListaEletivas.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/Localiza.h"
#include "values/core/Percentuais.h"
#include "tests/values/ValuesFixture.h"
#include "values/core/FederalRules.h"

#include <QFile>
#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// Fixture for the look-up tests, built on ValuesDb. It seeds municipality and procedure rows, and
// its busca helper commits after each query so no test inherits an open transaction.
class Lookups : public ValuesDb
{
protected:
    // Seeds five named municipalities, two states and several name shapes (an apostrophe, a state
    // row with code 0000), then four procedures. These are the data every Lookups test checks
    // against.
    void SetUp() override
    {
        ValuesDb::SetUp();
        for (const auto &[uf, mun, nome] :
             {std::tuple{"35", "4850", "SAO CAETANO DO SUL"}, std::tuple{"35", "4850", ""},
              std::tuple{"35", "0950", "CAMPINAS"}, std::tuple{"35", "0000", "SAO PAULO (ESTADO)"},
              std::tuple{"31", "6250", "SAO JOAO DEL REI"}, std::tuple{"35", "1550", "SANTA BARBARA D'OESTE"}}) {
            // The tuple with an empty name is skipped, so code 35/4850 is inserted once, under SAO
            // CAETANO DO SUL.
            if (!*nome) continue;
            // Values go in as bound named parameters, so the apostrophe in D'OESTE is stored as
            // data and never ends up in SQL text.
            execSql(t.tx(), QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values (:A, :B, :C)"),
                    {QString::fromLatin1(uf), QString::fromLatin1(mun), QString::fromLatin1(nome)});
        }
        // The municipality rows are committed on the shared transaction before the procedure rows
        // are added.
        t.tx().commit();
        // The ElectiveProcedures test expects only the first two of these four from competence
        // 202401. The third has "N" in the fourth argument, and the fourth belongs to 202312. The
        // third argument is the second column of the result, "0" or "1".
        proced("202401", "040101001", "0", "S", "03", 0, 100, 50, "CIRURGIA DE CATARATA");
        proced("202401", "040101002", "1", "2", "03", 0, 100, 50, "CIRURGIA DE HERNIA");
        proced("202401", "030101001", "2", "N", "01", 10, 0, 0, "CONSULTA NAO ELETIVA");
        proced("202312", "040101003", "3", "S", "03", 0, 100, 50, "CIRURGIA DE OUTRA COMPETENCIA");
    }
    // Builds the query with Monta_Localiza, runs it with Executa_Localiza on the shared
    // transaction, then commits. Each look-up therefore starts and ends without open work. Rows
    // come back as lists of column texts.
    QList<QStringList> busca(TipoLocaliza tipo, const char *base, bool porCodigo, const QString &texto)
    {
        const QList<QStringList> r =
            Executa_Localiza(t.tx(), tipo, Monta_Localiza(tipo, QString::fromLatin1(base), porCodigo, texto));
        t.tx().commit();
        return r;
    }
    // Collects column c of each row. QStringList::value yields an empty string for a short row
    // instead of failing an index check.
    static QStringList coluna(const QList<QStringList> &rows, int c)
    {
        QStringList out;
        for (const QStringList &r : rows)
            out << r.value(c);
        return out;
    }
};

// Texto_Busca trims, upper-cases and folds accents. Monta_Localiza keeps the user text out of the
// SQL string and passes it only as the FILTRO parameter.
TEST(LookupText, SearchTextIsUpperCaseWithAccentsFolded)
{
    EXPECT_EQ(Texto_Busca(QStringLiteral("  são joão ")), QStringLiteral("SAO JOAO"));
    EXPECT_EQ(Texto_Busca(QStringLiteral("ÇÃÉÍÓÚÑÜ")), QStringLiteral("CAEIOUNU"));
    // '%' and the apostrophe are left untouched because the text is bound, not pasted into SQL.
    EXPECT_EQ(Texto_Busca(QStringLiteral("d'oeste%")), QStringLiteral("D'OESTE%")); // kept: it is a parameter
    // The search text never enters the SQL text; an empty one removes the filter.
    const ConsultaLocaliza c =
        Monta_Localiza(TipoLocaliza::Municipio, QStringLiteral("35"), false, QStringLiteral("X' OR '1'='1"));
    // The quote-laden text must not appear in c.sql; it is expected verbatim in params under
    // FILTRO.
    EXPECT_FALSE(c.sql.contains(QLatin1String("OR '1'")));
    EXPECT_EQ(c.params.value(QStringLiteral("FILTRO")).toString(), QStringLiteral("X' OR '1'='1"));
    EXPECT_TRUE(c.sql.endsWith(QLatin1String(" ORDER BY NOME")));
    // An empty text with porCodigo true adds no FILTRO parameter and orders by PA_ID; the by-name
    // query above orders by NOME.
    const ConsultaLocaliza p = Monta_Localiza(TipoLocaliza::Procedimento, QStringLiteral("202401"), true, {});
    EXPECT_FALSE(p.params.contains(QStringLiteral("FILTRO")));
    EXPECT_TRUE(p.sql.endsWith(QLatin1String(" ORDER BY PA_ID")));
}

// Plain, accented and lower-case forms of "SAO" all give the same two names, because the search
// text is folded before it is bound.
TEST_F(Lookups, MunicipalitiesOfTheUnitFoundWithOrWithoutAccents)
{
    const QStringList esperado{"SAO CAETANO DO SUL", "SAO PAULO"};
    // Column 2 is the name. SANTA BARBARA does not contain SAO, and SAO JOAO DEL REI belongs to
    // unit 31, so neither appears.
    EXPECT_EQ(coluna(busca(TipoLocaliza::Municipio, "35", false, QStringLiteral("SAO")), 2), esperado);
    EXPECT_EQ(coluna(busca(TipoLocaliza::Municipio, "35", false, QStringLiteral("SÃO")), 2), esperado);
    EXPECT_EQ(coluna(busca(TipoLocaliza::Municipio, "35", false, QStringLiteral("são")), 2), esperado);
    // No filter: every municipality of the unit but the state row, by name.
    EXPECT_EQ(coluna(busca(TipoLocaliza::Municipio, "35", false, {}), 2),
              (QStringList{"CAMPINAS", "SANTA BARBARA D'OESTE", "SAO CAETANO DO SUL", "SAO PAULO"}));
    // "CODIGO": filter and order by the municipality code.
    EXPECT_EQ(coluna(busca(TipoLocaliza::Municipio, "35", true, QStringLiteral("50")), 1),
              (QStringList{"0950", "1550", "4850", "5030"}));
    // The apostrophe search returns the whole row as unit, code and name, in that column order.
    EXPECT_EQ(busca(TipoLocaliza::Municipio, "35", false, QStringLiteral("D'OESTE")).value(0),
              (QStringList{"35", "1550", "SANTA BARBARA D'OESTE"}));
    // A 300-character filter is expected to give an empty result, not an error.
    EXPECT_TRUE(busca(TipoLocaliza::Municipio, "35", false, QString(300, QLatin1Char('A'))).isEmpty());
}

// Procedure look-ups see only elective rows of the asked competence. The code search "01001"
// matches 040101001 but not 040101002, whose code ends in 01002.
TEST_F(Lookups, ElectiveProceduresOfTheCompetence)
{
    EXPECT_EQ(
        busca(TipoLocaliza::Procedimento, "202401", false, {}),
        (QList<QStringList>{{"040101001", "0", "CIRURGIA DE CATARATA"}, {"040101002", "1", "CIRURGIA DE HERNIA"}}));
    // "hérnia" folds to HERNIA and finds only the hernia row.
    EXPECT_EQ(coluna(busca(TipoLocaliza::Procedimento, "202401", false, QStringLiteral("hérnia")), 0),
              QStringList{"040101002"});
    EXPECT_EQ(coluna(busca(TipoLocaliza::Procedimento, "202401", true, QStringLiteral("01001")), 0),
              QStringList{"040101001"});
    // Competencia_Localiza is called outside busca, so the test commits the transaction itself
    // afterwards.
    EXPECT_EQ(Competencia_Localiza(t.tx()), QStringLiteral("202603"));
    t.tx().commit();
}

// A look-up inside a ReadScope on a transaction the caller already opened must leave that work
// alone: the insert stays visible and the transaction stays active. When the scope itself opens
// the transaction, it ends it.
TEST_F(Lookups, ALookUpLeavesTheCallersOpenWorkAlone)
{
    // The caller's uncommitted row (and its locks) survive a look-up on the shared transaction.
    execSql(t.tx(), QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('35', '9999', 'NOVA')"));
    {
        // The query runs on the same transaction as the uncommitted insert, so "nova" folds to
        // NOVA and finds that row.
        ReadScope l(t.tx());
        EXPECT_EQ(Executa_Localiza(
                      t.tx(), TipoLocaliza::Municipio,
                      Monta_Localiza(TipoLocaliza::Municipio, QStringLiteral("35"), false, QStringLiteral("nova")))
                      .size(),
                  1);
    }
    // Closing the scope did not commit or end the caller's transaction.
    EXPECT_TRUE(t.tx().active());
    // Rolling back discards NOVA, so the look-up below must find nothing.
    t.tx().rollback();
    {
        // Here no transaction is open when the scope starts.
        ReadScope l(t.tx());
        EXPECT_TRUE(busca(TipoLocaliza::Municipio, "35", false, QStringLiteral("NOVA")).isEmpty());
        EXPECT_EQ(Competencia_Localiza(t.tx()), QStringLiteral("202603"));
    }
    EXPECT_FALSE(t.tx().active()); // a look-up that started the transaction ends it
}

// One case for Verifica_Percentuais: the competence, whether a municipality is required, the field
// texts, and the expected focus field and message.
struct CasoAplicar {
    const char *cmp;
    // When true, an empty municipality is refused with focus Municipio, and the municipality's own
    // limit replaces the general one, so 301 passes in 202401.
    bool pedeMunicipio;
    CamposPerc campos;
    CampoPerc foco; // Nenhum: accepted
    const char *mensagem;
};

// Builds CamposPerc with the municipality first, then sa2, sh2, sp2, sa3, sh3, sp3. The defaults
// are "0" and municipality "355030", so a case lists fields only up to its last non-zero one.
CamposPerc campos(const char *sa2, const char *sh2 = "0", const char *sp2 = "0", const char *sa3 = "0",
                  const char *sh3 = "0", const char *sp3 = "0", const char *mun = "355030")
{
    return {QString::fromUtf8(mun), QString::fromUtf8(sa2), QString::fromUtf8(sh2), QString::fromUtf8(sp2),
            QString::fromUtf8(sa3), QString::fromUtf8(sh3), QString::fromUtf8(sp3)};
}

// Limits depend on the competence. Ambulatory is 100% in 202001 and 300% in 202401, hospital is
// 400% in 202401, professional is 100% in 202309, and there is no upper limit in 201412. Decimals
// use a comma, so "100,01" exceeds 100.
TEST(PercentageDialog, ApplyChecksInOrderByCompetence)
{
    const CasoAplicar casos[] = {
        {"202001", false, campos("100"), CampoPerc::Nenhum, ""},
        {"202001", false, campos("100,01"), CampoPerc::SA2, "Perc. Amb. inválido! Não deve ser superior a 100%!"},
        {"202401", false, campos("300"), CampoPerc::Nenhum, ""},
        {"202401", false, campos("301"), CampoPerc::SA2, "Perc. Amb. inválido! Não deve ser superior a 300%!"},
        {"202401", true, campos("301"), CampoPerc::Nenhum, ""}, // the municipality's own limit allows it
        {"202401", false, campos("0", "400", "400"), CampoPerc::Nenhum, ""},
        {"202401", false, campos("0", "401", "401"), CampoPerc::SH2,
         "Perc. Hosp. inválido! Não deve ser superior a 400%!"},
        {"202309", false, campos("0", "0", "100,0001"), CampoPerc::SP2,
         "Perc. Prof. inválido! Não deve ser superior a 100%!"},
        {"201412", false, campos("150"), CampoPerc::Nenhum, ""}, // no upper limit before 201508
        // A text that is not a number is refused, never read as 0.
        {"202001", false, campos("abc"), CampoPerc::SA2, "Perc. Amb. inválido! "},
        {"202001", false, campos(""), CampoPerc::SA2, "Perc. Amb. inválido! "},
        {"202001", false, campos("-1"), CampoPerc::SA2, "Perc. Amb. inválido! "},
        {"201412", false, campos("1x"), CampoPerc::SA2, "Perc. Amb. Componente 2 inválido! "},
        {"201412", false, campos("0", "0", "0", "x"), CampoPerc::SA3, "Perc. Amb. Componente 3 inválido! "},
        // Order: the ambulatory field II, its III, then hospital, then professional.
        {"202001", false, campos("0", "y", "0", "x"), CampoPerc::SA3, "Perc. Amb. Componente 3 inválido! "},
        {"202001", false, campos("0", "y", "z"), CampoPerc::SH2, "Perc. Hosp. inválido! "},
        {"202001", false, campos("0", "0", "0", "0", "0", "z"), CampoPerc::SP3, "Perc. Prof. Componente 3 inválido! "},
        {"202001", false, campos("0", "20", "10"), CampoPerc::SP2,
         "O Percentual Profissional é inferior ao Hospitalar!"},
        {"201412", false, campos("0", "20", "10"), CampoPerc::SP2,
         "O Percentual Profissional Comp.2 é inferior ao Hospitalar Comp.2 !"},
        {"201412", false, campos("0", "0", "0", "0", "20", "19,9999"), CampoPerc::SP3,
         "O Percentual Profissional Comp.3 é inferior ao Hospitalar Comp.3 !"},
        {"202001", false, campos("0", "0", "0", "0", "20", "19"), CampoPerc::Nenhum, ""}, // III only before 201508
        {"202001", true, campos("0", "0", "0", "0", "0", "0", ""), CampoPerc::Municipio, "Informe um municipio! "},
    };
    // ok must equal foco == Nenhum, so every accepted case also expects an empty message.
    for (const CasoAplicar &c : casos) {
        const ChecagemPerc k = Verifica_Percentuais(QString::fromLatin1(c.cmp), c.pedeMunicipio, c.campos);
        EXPECT_EQ(k.ok, c.foco == CampoPerc::Nenhum) << c.cmp << " " << c.campos.sa2.toStdString();
        EXPECT_EQ(k.foco, c.foco) << c.cmp << " " << c.mensagem;
        EXPECT_EQ(k.mensagem, QString::fromUtf8(c.mensagem)) << c.cmp;
    }
    // Leaving a field of component II.
    EXPECT_EQ(Verifica_Saida_Percentual(QStringLiteral("202501"), CampoPerc::SH2, QStringLiteral("401")).mensagem,
              QStringLiteral("Perc. Hosp. inválido! Não deve ser superior a 400%!"));
    // The same SH2 value 401 is refused for 202501 but accepted for 202412, so the exit check
    // applies the 400% limit by competence.
    EXPECT_TRUE(Verifica_Saida_Percentual(QStringLiteral("202412"), CampoPerc::SH2, QStringLiteral("401")).ok);
    // "1,2,3" does not parse as one number and is refused with the bare field message.
    EXPECT_EQ(Verifica_Saida_Percentual(QStringLiteral("202412"), CampoPerc::SP2, QStringLiteral("1,2,3")).mensagem,
              QStringLiteral("Perc. Prof. inválido! "));
    // Comma decimals become Money with four decimal places in raw: "12,5" gives 125000 and
    // "150,25" gives 1502500. The second argument sets usaLista.
    const PercentuaisFederais p = Percentuais_Do_Pedido(campos("12,5", "100", "150,25"), true);
    EXPECT_EQ(p.sa2, Money::fromRaw(125000));
    EXPECT_EQ(p.sp2, Money::fromRaw(1502500));
    EXPECT_TRUE(p.usaLista);
}

// Verifica_Perc_Lista checks one field (A, H or P) as it is left. Without a procedure, 301 passes
// in 202310. A per-procedure maximum of "000" clears the field (zera) with a "does not accept
// federal" message. A maximum of "150" replaces the general limit, so 160 fails and 150 passes.
TEST(PercentageList, LeavingAPercentageField)
{
    // hospital is the hospital text a professional value is compared with. In the case where P is
    // 10 and hospital is 20, the check fails as "inferior ao Hospitalar". temProc tells whether a
    // procedure is chosen, and maximo is that procedure's own cap when present.
    struct Caso {
        const char *cmp;
        char campo;
        const char *texto, *hospital;
        bool temProc;
        std::optional<QString> maximo;
        bool ok, zera;
        const char *mensagem;
    } casos[] = {
        {"202310", 'A', "301", "0", true, std::nullopt, false, false,
         "Perc. Amb. inválido! Não deve ser superior a 300%!"},
        {"202310", 'A', "301", "0", false, std::nullopt, true, false, ""},
        {"202310", 'A', "301", "0", true, QStringLiteral("000"), true, true,
         "Perc. Amb. inválido! Procedimento não aceita percentual Federal."},
        {"202309", 'A', "500", "0", true, std::nullopt, true, false, ""},
        {"202310", 'H', "300,5", "0", true, std::nullopt, false, false,
         "Perc. Hosp. inválido! Não deve ser superior a 300%!"},
        {"202501", 'H', "10", "0", true, QStringLiteral("000"), true, true,
         "Perc. Hosp. inválido! Procedimento não aceita percentual federal."},
        {"202501", 'P', "160", "0", true, QStringLiteral("150"), false, false,
         "Perc. Prof. inválido! Não deve ser superior a 150%!"},
        {"202501", 'P', "150", "0", true, QStringLiteral("150"), true, false, ""},
        {"202501", 'P', "10", "20", true, std::nullopt, false, false,
         "O Percentual Profissional é inferior ao Hospitalar!"},
        {"202501", 'A', "dez", "0", true, std::nullopt, false, false, "Perc. Amb. inválido! "},
    };
    // Each case checks ok, zera and the message together, keyed by competence, field and text in
    // the failure output.
    for (const Caso &c : casos) {
        const SaidaPercLista r = Verifica_Perc_Lista(QString::fromLatin1(c.cmp), c.campo, QString::fromLatin1(c.texto),
                                                     QString::fromLatin1(c.hospital), c.temProc, c.maximo);
        EXPECT_EQ(r.ok, c.ok) << c.cmp << c.campo << c.texto;
        EXPECT_EQ(r.zera, c.zera) << c.cmp << c.campo << c.texto;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.cmp << c.campo << c.texto;
    }
}

// Loading a missing file gives the header row only. Inclui_Eletiva refuses repeated codes and
// blank rows without touching the list. Grava_Lista_Eletivas writes ';'-separated CRLF lines
// sorted by code, one byte per accented character. Reading the file back restores the same texts.
TEST(ElectiveList, IncludeRefusesARepeatedCodeAndSaveSortsWhatTheBulkApplicationReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rel_proc_elet_incr_fed.txt"));
    // The file does not exist yet, so only the header comes back, with percentage titles because
    // 202401 is at or after 202310.
    QList<LinhaEletiva> l = Carrega_Lista_Eletivas(path, QStringLiteral("202401")); // no file yet
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.at(0), (QStringList{"Procedimento", "Descrição", "% Amb.", "% Hosp.", "% Prof."}));
    EXPECT_EQ(Inclui_Eletiva(l, {"0401010020", "CIRURGIA DE HÉRNIA", "0", "120", "150,5"}), InclusaoEletiva::Incluida);
    EXPECT_EQ(Inclui_Eletiva(l, {"0401010010", "CIRURGIA DE CATARATA", "10", "0", "0"}), InclusaoEletiva::Incluida);
    // This copy lets the test confirm that both refusals below leave the list unchanged.
    const QList<LinhaEletiva> antes = l;
    EXPECT_EQ(Inclui_Eletiva(l, {"0401010020", "OUTRA", "1", "1", "1"}), InclusaoEletiva::JaInformado);
    EXPECT_EQ(Inclui_Eletiva(l, {"", "", "1", "1", "1"}), InclusaoEletiva::NaoPreenchido);
    EXPECT_EQ(l, antes);
    EXPECT_EQ(Mensagem_Inclusao(InclusaoEletiva::JaInformado), QStringLiteral("PROCEDIMENTO JÁ INFORMADO!"));
    // Indices count the header: catarata was added second, so it sits at index 2.
    EXPECT_EQ(Linhas_Do_Codigo(l, QStringLiteral("0401010010")), QList<int>{2});

    // Saving sorts by code, so 0401010010 (catarata) is written before 0401010020 (hernia) even
    // though it was added later.
    Grava_Lista_Eletivas(path, l);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Procedimento;Descri\xe7\xe3o;% Amb.;% Hosp.;% Prof.\r\n"
                                      "0401010010;CIRURGIA DE CATARATA;10;0;0\r\n"
                                      "0401010020;CIRURGIA DE H\xc9RNIA;0;120;150,5\r\n"));
    f.close();
    const QList<LinhaEletiva> lida = Carrega_Lista_Eletivas(path, QStringLiteral("202401"));
    // After reloading, the sorted order holds: hernia is now at index 2, with its accent restored.
    EXPECT_EQ(lida.at(2), (QStringList{"0401010020", "CIRURGIA DE HÉRNIA", "0", "120", "150,5"}));
    // The percentage list is keyed by code. "150,5" becomes raw 1505000, with four decimals.
    const std::optional<ListaPercentuais> pct = Carrega_Lista_Percentuais(path);
    ASSERT_TRUE(pct);
    EXPECT_EQ(pct->value(QStringLiteral("0401010020")).sp, Money::fromRaw(1505000));
    // Before 202310 the list has no percentage titles.
    EXPECT_EQ(Carrega_Lista_Eletivas(path, QStringLiteral("202309")).at(0),
              (QStringList{"Procedimento", "Descrição", "", "", ""}));
    // A path whose folders do not exist throws OutputError; the save does not create directories.
    EXPECT_THROW(Grava_Lista_Eletivas(dir.filePath(QStringLiteral("sem/pasta/lista.txt")), l), OutputError);
}

} // namespace
} // namespace pqx::test
