// The month's panel: the state of each step from small databases, the amounts of each financing
// type against the limits, its text as `status` prints it.
#include "reports/core/PainelMes.h"
#include "db/core/Catalog.h"
#include "session/core/Etapas.h"
#include "tests/reports/ReportsFixture.h"

#include <QDateTime>
#include <functional>

using namespace pqx;
using pqx::test::ReportsDb;

namespace
{
// Competence that every helper and case writes to; the heading checks expect the panel to show it
// as 03/2026.
const QString kCmp = QStringLiteral("202603");
} // namespace

// Re-exports the fixture helpers as public, so the parameter lambdas, which only get a Painel&,
// can call item, proc, sql and t.
class Painel : public ReportsDb
{
public:
    using ReportsDb::item;
    using ReportsDb::proc;
    using ReportsDb::sql;
    using ReportsDb::t;

    void SetUp() override
    {
        ReportsDb::SetUp();
        // The step records, the history and the procedure details are written to these tables, and
        // each one is created only when the fixture database lacks it. The commit closes the
        // transaction before any test writes.
        for (const char *tabela : {"S_PADET", "S_HIST", "S_ETAPA"})
            if (!tableExists(t.tx(), QString::fromLatin1(tabela)))
                test::createRealTables(t.tx(), {QString::fromLatin1(tabela)});
        t.tx().commit();
    }

    PainelMes painel()
    {
        // Each call reads through a context copied from the fixture, so it sees whatever was
        // committed up to then.
        AppContext ctx = t.ctx();
        return Le_Painel_Mes(ctx);
    }
    void registra(Etapa e, qint64 n, const QString &resumo)
    {
        // Records step e for the competence as MESTRE, with count n and a summary. The panel
        // builds the step's situation from both: in WholeMonthDone, n=2 and "MES.IMP" show as "2
        // itens em MES.IMP".
        Registra_Etapa(t.tx(), kCmp, e, QStringLiteral("MESTRE"), n, resumo);
        t.tx().commit();
    }
    // A history entry of the competence, minutes from now.
    void historico(int operacao, int minutos)
    {
        // The date is now plus the given minutes. A positive value places the entry after any step
        // recorded earlier in the same test. HIS_ID comes from the generator.
        sql("insert into S_HIST (HIS_ID, HIS_DATA, HIS_OPERACAO, HIS_CMP) values (next value for S_HIST_GEN, :P1, "
            ":P2, :P3)",
            {QDateTime::currentDateTime().addSecs(minutos * 60), operacao, kCmp});
        t.tx().commit();
    }
    // Everything a month needs before the consistency check.
    void mesPronto()
    {
        // A procedure together with its S_PADET detail completes the kit step, and the S_VPA row
        // fills the values step.
        proc(kCmp, QStringLiteral("030101001"), QStringLiteral("CONSULTA"));
        sql("insert into S_PADET (DET_CMP, DET_PA, DET_COD) values (:P1, '030101001', '001')", {kCmp});
        sql("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL) values (:P1, '0301010', 10)", {kCmp});
        // Three establishments, with items on only two of them, which the programming step reports
        // as "2 de 3 estabelecimentos com programação (1 sem)".
        estab(kCmp, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
        estab(kCmp, QStringLiteral("2222222"), QStringLiteral("POSTO B"));
        estab(kCmp, QStringLiteral("3333333"), QStringLiteral("POSTO C"));
        item({kCmp, QStringLiteral("1111111"), QStringLiteral("030101001")});
        item({kCmp, QStringLiteral("2222222"), QStringLiteral("030101001")});
        t.tx().commit();
    }
};

namespace
{
using E = EstadoPasso;
// Short names, so that each case's eight expected states fit on one line.
constexpr E F = E::Feito, P = E::Pendente, I = E::Informativo;
struct Caso {
    const char *nome;
    // Runs on the fixture before the panel is read; an empty lambda leaves the fixture's database
    // as it is.
    std::function<void(Painel &)> prepara;
    // Competencia, Kit, Cadastro, Valores, Programacao, Consistencia, Kwt, Pqx
    std::vector<E> estados;
    std::vector<std::pair<const char *, const char *>> situacoes; // step, part of its text
};
// gtest prints a parameter through this in listings and failures; printing only nome keeps the
// std::function out of the output.
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }
} // namespace

class PainelEstados : public Painel, public ::testing::WithParamInterface<Caso>
{
};

TEST_P(PainelEstados, StateOfEachStepFollowsTheDatabase)
{
    const Caso &c = GetParam();
    c.prepara(*this);
    const PainelMes p = painel();
    // The count check is fatal and comes first, so the index loop below never reads past the end
    // of p.passos.
    ASSERT_EQ(p.passos.size(), qsizetype(c.estados.size()));
    for (size_t i = 0; i < c.estados.size(); ++i)
        EXPECT_EQ(p.passos[qsizetype(i)].estado, c.estados[i]) << p.passos[qsizetype(i)].nome.toStdString();
    for (const auto &[nome, texto] : c.situacoes) {
        // Looks each expected step up by name rather than position. The fatal check stops the test
        // before cend() is dereferenced when the name is absent.
        const auto it = std::find_if(p.passos.cbegin(), p.passos.cend(),
                                     [&](const PassoPainel &s) { return s.nome == QLatin1String(nome); });
        ASSERT_NE(it, p.passos.cend()) << nome;
        // A substring check, so each case pins only the part of the text it is about.
        EXPECT_TRUE(it->situacao.contains(QString::fromUtf8(texto))) << nome << ": " << it->situacao.toStdString();
    }
    // A due step says what to do and which window does it.
    for (const PassoPainel &s : p.passos) {
        // item is required on every step, whether done, pending or informative; acao is required
        // only on pending ones.
        EXPECT_FALSE(s.item.isEmpty());
        if (s.estado == E::Pendente) {
            EXPECT_FALSE(s.acao.isEmpty()) << s.nome.toStdString();
        }
    }
}

// Each case holds a database setup, the eight expected states in the order given in Caso, and text
// fragments for chosen steps. Pqx is Informativo in every case.
INSTANTIATE_TEST_SUITE_P(
    Casos, PainelEstados,
    ::testing::Values(Caso{"NothingImported",
                           [](Painel &) {},
                           {F, P, P, P, P, P, P, I},
                           {{"Passo_Kit", "não importadas"},
                            {"Passo_Cadastro", "não importado"},
                            {"Passo_Programacao", "0 de 0 estabelecimentos"},
                            {"Passo_Consistencia", "não executada"},
                            {"Passo_Kwt", "não exportada"},
                            {"Passo_Pqx", "nenhuma"}}},
                      Caso{"NoManagerProfile",
                           [](Painel &p) {
                               // Clearing both S_CTR columns turns the competence step pending as
                               // well; every other step stays pending.
                               p.sql("update S_CTR set CTR_TIPO = null, CTR_MN = null");
                               p.t.tx().commit();
                           },
                           {P, P, P, P, P, P, P, I},
                           {{"Passo_Competencia", "gestor não cadastrado"}}},
                      Caso{"ProceduresWithoutDetails",
                           [](Painel &p) {
                               // A procedure with no S_PADET row keeps the kit pending, and the
                               // kit's text counts the procedures it found.
                               p.proc(kCmp, QStringLiteral("030101001"), QStringLiteral("CONSULTA"));
                               p.t.tx().commit();
                           },
                           {F, P, P, P, P, P, P, I},
                           {{"Passo_Kit", "1 procedimentos, sem os detalhes"}}},
                      Caso{"WholeMonthDone",
                           [](Painel &p) {
                               p.mesPronto();
                               // A consistency record with count 0 completes that step, and an
                               // export record of 2 items completes Kwt.
                               p.registra(Etapa::Consistencia, 0, QStringLiteral("sem achados"));
                               p.registra(Etapa::ExportaKwt, 2, QStringLiteral("MES.IMP"));
                               p.historico(8, 5); // a recalculation pass is no change of the user's
                           },
                           {F, F, F, F, F, F, F, I},
                           {{"Passo_Programacao", "2 de 3 estabelecimentos com programação (1 sem)"},
                            {"Passo_Consistencia", "sem achados"},
                            {"Passo_Kwt", "2 itens em MES.IMP"}}},
                      Caso{"ConsistencyWithRejections",
                           [](Painel &p) {
                               p.mesPronto();
                               // A count of 3 with rejections keeps consistency pending. With no
                               // export recorded, Kwt is pending too.
                               p.registra(Etapa::Consistencia, 3,
                                          QStringLiteral("0 na tabela de valores, 3 rejeições, 1 advertências"));
                           },
                           {F, F, F, F, F, P, P, I},
                           {{"Passo_Consistencia", "3 rejeições"}}},
                      Caso{"ChangedAfterTheCheckAndTheExport",
                           [](Painel &p) {
                               p.mesPronto();
                               p.registra(Etapa::Consistencia, 0, QStringLiteral("sem achados"));
                               p.registra(Etapa::ExportaKwt, 2, QStringLiteral("MES.IMP"));
                               // Unlike operation 8 in WholeMonthDone, operation 1 five minutes
                               // ahead counts as a change after both records. Consistency and Kwt
                               // therefore fall back to pending with "alterada depois".
                               p.historico(1, 5);
                           },
                           {F, F, F, F, F, P, P, I},
                           {{"Passo_Consistencia", "alterada depois"}, {"Passo_Kwt", "alterada depois"}}},
                      Caso{"PqxImportAfterAnExport",
                           [](Painel &p) {
                               // With both records present, the situation shows the import with
                               // its 7 items and its file. The other steps stay as they are with
                               // nothing imported.
                               p.registra(Etapa::ExportaPqx, 10, QStringLiteral("A.PQX"));
                               p.registra(Etapa::ImportaPqx, 7, QStringLiteral("B.PQX"));
                           },
                           {F, P, P, P, P, P, P, I},
                           {{"Passo_Pqx", "importados 7 itens de B.PQX"}}}),
    [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

TEST_F(Painel, ARecordedRunGivesItsDateAndTheImportTheOtherWindow)
{
    // One second of margin before the run, so the date recorded by the run compares as not
    // earlier.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    registra(Etapa::ImportaPqx, 7, QStringLiteral("B.PQX"));
    const PainelMes p = painel();
    // The last of the eight steps is Pqx, and its item names the window the import runs from.
    const PassoPainel &pqx = p.passos.last();
    EXPECT_EQ(pqx.item, QStringLiteral("ORCIMP"));
    EXPECT_GE(pqx.data, antes);
    // A second run replaces the record.
    registra(Etapa::ImportaPqx, 9, QStringLiteral("C.PQX"));
    // After the second run the text shows only 9 and C.PQX, so nothing of the first record is left
    // in it.
    EXPECT_EQ(painel().passos.last().situacao, QStringLiteral("importados 9 itens de C.PQX"));
}

TEST_F(Painel, ProgrammedAmountsAgainstTheMunicipalityLimits)
{
    estab(kCmp, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
    estab(kCmp, QStringLiteral("9999999"), QStringLiteral("OUTRO"), QStringLiteral("350950"));
    proc(kCmp, QStringLiteral("030101001"), QStringLiteral("CONSULTA"));
    proc(kCmp, QStringLiteral("030101002"), QStringLiteral("OUTRA"));
    // Adds an item of the given financing type and value, with an increment of 1000 and status "0"
    // unless a status is passed.
    const auto it = [&](const char *uid, const char *pa, const char *tpfin, double vl, const char *status = "0") {
        Item i{kCmp, QString::fromLatin1(uid), QString::fromLatin1(pa), QString::fromLatin1(tpfin)};
        i.vl = vl;
        i.incr = 1000; // the increment is not programmed money of the limit
        i.status = QString::fromLatin1(status);
        item(i);
    };
    // The PAB items (type 1) add up to 1500.25 + 0.50 = 1500.75, the 150075 cents checked below.
    it("1111111", "030101001", "1", 1500.25);
    it("1111111", "030101002", "1", 0.50);
    it("1111111", "030101001", "2", 2000000.10);
    it("1111111", "030101002", "2", 99, "E"); // in error: left out
    it("9999999", "030101001", "2", 5000);    // another municipality
    it("1111111", "030101001", "3", 10);      // FAEC without a limit
    // Limits are stored with a padded description such as "PAB ", yet the panel's sigla is checked
    // as "PAB".
    limite(kCmp, QStringLiteral("355030"), QStringLiteral("1"), 2000, QStringLiteral("PAB "));
    limite(kCmp, QStringLiteral("355030"), QStringLiteral("2"), 1500000, QStringLiteral("MAC "));
    // A limit for another municipality and one for another competence; neither may change the
    // limits of 355030 in 202603.
    limite(kCmp, QStringLiteral("350950"), QStringLiteral("2"), 7, QStringLiteral("MAC "));
    limite(QStringLiteral("202602"), QStringLiteral("355030"), QStringLiteral("1"), 7, QStringLiteral("PAB "));
    t.tx().commit();

    const PainelMes p = painel();
    // Only this municipality's items count, so 9999999's 5000 in 350950 stays out of MAC.
    EXPECT_EQ(p.municipio, QStringLiteral("355030 - SAO PAULO"));
    ASSERT_EQ(p.financiamentos.size(), 3);
    // One entry for each financing type that has items, in type order 1, 2, 3. FAEC is included
    // although it has no limit.
    const FinanciamentoPainel &pab = p.financiamentos[0], &mac = p.financiamentos[1], &faec = p.financiamentos[2];
    EXPECT_EQ(pab.sigla, QStringLiteral("PAB"));
    EXPECT_EQ(pab.programado, Money::fromCents(150075));
    EXPECT_EQ(pab.limite, Money::fromCents(200000));
    EXPECT_FALSE(pab.acimaDoLimite());
    EXPECT_EQ(mac.programado, Money::fromCents(200000010));
    // 2000000.10 against a limit of 1500000 is over by 500000.10, which is the figure in the text
    // line below.
    EXPECT_TRUE(mac.acimaDoLimite());
    EXPECT_EQ(faec.programado, Money::fromCents(1000));
    EXPECT_FALSE(faec.limite.has_value());

    const QStringList texto = Texto_Painel(p);
    // One heading line, one line per step and one per financing type.
    ASSERT_EQ(texto.size(), 1 + 8 + 3);
    EXPECT_EQ(texto[0], QStringLiteral("Competência 03/2026 - Município 355030 - SAO PAULO"));
    // Index 9 is the first line after the heading and the eight steps.
    EXPECT_EQ(texto[9], QStringLiteral("PAB: programado 1.500,75, limite 2.000,00"));
    EXPECT_EQ(texto[10], QStringLiteral("MAC: programado 2.000.000,10, limite 1.500.000,00, acima do limite em "
                                        "500.000,10"));
    EXPECT_EQ(texto[11], QStringLiteral("FAEC: programado 10,00, sem limite financeiro cadastrado"));
    // Index 2 is the kit step: two procedures with no S_PADET rows give "2 procedimentos, sem os
    // detalhes".
    EXPECT_TRUE(texto[2].startsWith(QStringLiteral("Tabelas nacionais (kit): pendente - 2 procedimentos, sem os "
                                                   "detalhes. Importe")));
}

TEST_F(Painel, AStateManagerHasTheWholeState)
{
    // Turns the control row into type 'E' with code 350000, while the three establishments sit in
    // different municipalities.
    sql("update S_CTR set CTR_TIPO = 'E', CTR_MN = '350000'");
    estab(kCmp, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
    estab(kCmp, QStringLiteral("9999999"), QStringLiteral("OUTRO"), QStringLiteral("350950"));
    estab(kCmp, QStringLiteral("8888888"), QStringLiteral("OUTRO ESTADO"), QStringLiteral("330455"));
    for (const char *uid : {"1111111", "9999999", "8888888"}) {
        Item i{kCmp, QString::fromLatin1(uid), QStringLiteral("030101001"), QStringLiteral("2")};
        i.vl = 100;
        item(i);
    }
    t.tx().commit();
    // Index 1 is MAC (type 2). The expected 200,00 is two of the three items of 100.
    EXPECT_EQ(painel().financiamentos[1].programado, Money::fromCents(20000));
}
