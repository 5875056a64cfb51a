// Financial limits: the entry bar's checks, add-or-change by key, and the save that replaces the
// stored limits as a whole or not at all.
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "tests/values/ValuesFixture.h"
#include "values/core/Limits.h"

using namespace pqx;
using pqx::test::ValuesDb;

namespace
{

// Fixture for the limits tests: it adds two things to ValuesDb. One is a reader of S_LF that uses
// a second connection. The other is a builder of entry-bar inputs.
class Limits : public ValuesDb
{
protected:
    // Reads S_LF through a second connection, so only rows committed by another transaction are
    // seen. Rows are ordered by competence, municipality and rubric, so comparisons do not depend
    // on insertion order.
    QStringList stored()
    {
        auto other = t.secondConnection();
        Query q(other->tx(), QStringLiteral("select * from S_LF order by LF_CMP, LF_MN, LF_RUBRICA"));
        QStringList rows;
        q.open();
        // Each row becomes "LF_CMP|LF_MN|LF_FONTE|LF_RUBRICA|LF_TPFIN|value". The rubric is read
        // raw, which keeps the trailing blank of values such as 'MAC ' (str returns "MAC"). The
        // double value goes through Money, so 5 reads as "5,00".
        while (q.next())
            rows << QStringList{q.str(QStringLiteral("LF_CMP")),
                                q.str(QStringLiteral("LF_MN")),
                                q.str(QStringLiteral("LF_FONTE")),
                                q.rawStr(QStringLiteral("LF_RUBRICA")),
                                q.str(QStringLiteral("LF_TPFIN")),
                                Money::fromDouble(q.dbl(QStringLiteral("LF_VALOR"))).format()}
                        .join(QLatin1Char('|'));
        return rows;
    }
    // Builds an entry-bar input fixed on municipality 355030 / SAO PAULO. Cases that need another
    // municipality overwrite e.municipio after the call.
    static EntradaLimite entrada(const QString &cmp, int tipo, const QString &valor, const QString &faec = {})
    {
        EntradaLimite e;
        e.competencia = cmp;
        e.municipio = QStringLiteral("355030");
        e.nome = QStringLiteral("SAO PAULO");
        e.tipo = tipo;
        e.faec = faec;
        e.valor = valor;
        return e;
    }
};

} // namespace

// Each refused row is valid up to the one field it breaks. Together the rows pin the check order:
// competence, municipality, type, FAEC rubric, then value. "03/999 " fails the year check just as
// 1999 does. The last two rows are accepted: year 2000 passes, and so does the month "3 " with a
// blank.
TEST_F(Limits, EntryChecksInOrder)
{
    struct Case {
        const char *cmp;
        int tipo;
        const char *faec, *valor, *mun;
        const char *message; // "" when accepted
        CampoLimite foco;
    };
    const Case cases[] = {
        {"  /    ", 0, "", "10", "355030", "Entre com uma Competência", CampoLimite::Competencia},
        {"13/2026", 0, "", "10", "355030", "Mes da Competência tem que estar entre 01 e 12", CampoLimite::Competencia},
        {"00/2026", 0, "", "10", "355030", "Mes da Competência tem que estar entre 01 e 12", CampoLimite::Competencia},
        {"03/1999", 0, "", "10", "355030", "Ano inválido. Digite um ANO válido (acima de 2000) e com 4 algarismos",
         CampoLimite::Competencia},
        {"03/999 ", 0, "", "10", "355030", "Ano inválido. Digite um ANO válido (acima de 2000) e com 4 algarismos",
         CampoLimite::Competencia},
        {"03/2026", 0, "", "10", "", "Entre com um Município", CampoLimite::Municipio},
        {"03/2026", -1, "", "10", "355030", "Entre com um Código de Financiamento", CampoLimite::Tipo},
        {"03/2026", kTipoFaec, "", "10", "355030", "Entre com um Código de Financiamento", CampoLimite::Faec},
        {"03/2026", 1, "", "", "355030", "Entre com um Valor", CampoLimite::Valor},
        // Stored as 0,00, as -5,00 and wrapped to -5.670.419.503.621,18 before the amount type.
        {"03/2026", 1, "", "abc", "355030", "Valor: \"abc\" não é um valor válido.", CampoLimite::Valor},
        {"03/2026", 1, "", "-5", "355030",
         "Valor: o valor -5 está fora do limite aceito (de 0,00 a 9.999.999.999.999,99).", CampoLimite::Valor},
        {"03/2026", 1, "", "12345678901234567,89", "355030",
         "Valor: o valor 12345678901234567,89 está fora do limite aceito (de 0,00 a 9.999.999.999.999,99).",
         CampoLimite::Valor},
        {"01/2000", 0, "", "10", "355030", "", CampoLimite::Nenhum},
        {"3 /2026", 0, "", "10", "355030", "", CampoLimite::Nenhum},
    };
    // A fresh empty list per case ties r.ok to exactly one appended line. A refused entry must
    // leave the list empty.
    for (const Case &c : cases) {
        QList<LinhaLimite> linhas;
        EntradaLimite e =
            entrada(QString::fromLatin1(c.cmp), c.tipo, QString::fromLatin1(c.valor), QString::fromLatin1(c.faec));
        e.municipio = QString::fromLatin1(c.mun);
        const ResultadoLimite r = Inclui_Linha_Limite(linhas, e);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.message)) << c.cmp;
        EXPECT_EQ(r.foco, c.foco) << c.cmp;
        EXPECT_EQ(linhas.size(), r.ok ? 1 : 0) << c.cmp;
    }
}

// Completa_Valor_Limite pads to two decimals, adds thousand dots and right-justifies to 20
// characters, so "1234567,8" becomes "1.234.567,80". Tecla_Valor_Limite judges a keystroke against
// the current text. A '.' becomes ','. A second comma, a third decimal or a letter gives a null
// char. A digit after one decimal passes.
TEST_F(Limits, ValueCompletionAndTyping)
{
    EXPECT_EQ(Completa_Valor_Limite(QStringLiteral("10")), QStringLiteral("10,00").rightJustified(20));
    EXPECT_EQ(Completa_Valor_Limite(QStringLiteral("10,5")), QStringLiteral("10,50").rightJustified(20));
    EXPECT_EQ(Completa_Valor_Limite(QStringLiteral("10,")), QStringLiteral("10,00").rightJustified(20));
    EXPECT_EQ(Completa_Valor_Limite(QStringLiteral("1234567,8")), QStringLiteral("1.234.567,80").rightJustified(20));
    EXPECT_EQ(Tecla_Valor_Limite(QStringLiteral("10"), QLatin1Char('.')), QLatin1Char(','));
    EXPECT_TRUE(Tecla_Valor_Limite(QStringLiteral("10,5"), QLatin1Char(',')).isNull());
    EXPECT_TRUE(Tecla_Valor_Limite(QStringLiteral("10,55"), QLatin1Char('1')).isNull());
    EXPECT_TRUE(Tecla_Valor_Limite(QStringLiteral("10"), QLatin1Char('a')).isNull());
    EXPECT_EQ(Tecla_Valor_Limite(QStringLiteral("10,5"), QLatin1Char('1')), QLatin1Char('1'));
}

TEST_F(Limits, SameKeyChangesTheLineAndSavedGridReplacesEverything)
{
    // Two committed rows with different competences and municipalities. The second holds rubric
    // 'OUTR' with type '3', which the grid shows as "OUTROS - Demais FAECs".
    execSql(t.tx(), QStringLiteral("insert into S_LF values ('202512', '310620', '01', 5, 'MAC ', '2')"));
    execSql(t.tx(), QStringLiteral("insert into S_LF values ('202603', '355030', '01', 7, 'OUTR', '3')"));
    t.tx().commit();
    // Loaded lines show the competence as MM/YYYY, the municipality as "code - name" and the value
    // as "7,00". Index 1 is the 03/2026 row.
    QList<LinhaLimite> linhas = Carrega_Limites(t.tx());
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas.at(1), (LinhaLimite{QStringLiteral("03/2026"), QStringLiteral("355030 - SAO PAULO"), FONTE_FEDERAL,
                                         QStringLiteral("OUTROS - Demais FAECs"), QStringLiteral("7,00")}));

    // The FAEC list item " OUTROS..." names the loaded "OUTROS..." line: its value changes.
    ResultadoLimite r =
        Inclui_Linha_Limite(linhas, entrada(QStringLiteral("03/2026"), kTipoFaec, QStringLiteral("8,5"), FAEC_OUTROS));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.linha, 1);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas.at(1).at(LimValor).trimmed(), QStringLiteral("8,50"));
    // Type 0 without a rubric is a different key, so it is appended at index 2.
    r = Inclui_Linha_Limite(linhas, entrada(QStringLiteral("03/2026"), 0, QStringLiteral("10")));
    EXPECT_EQ(r.linha, 2);
    // Two lines of one key (as a loaded grid may hold) are stored once, with the later value.
    linhas << LinhaLimite{QStringLiteral("03/2026"), QStringLiteral("355030 - SAO PAULO"), FONTE_FEDERAL,
                          QStringLiteral("PAB - PISO DA ATENCAO BASICA"), QStringLiteral("11,00")};
    AppContext ctx = t.ctx();
    // The whole table is replaced. The 202512 row stays only because it is still in the list. The
    // expected LF_TPFIN values show type 3 for the FAEC line and 1 for PAB.
    Grava_Limites(ctx, linhas);
    EXPECT_TRUE(t.dialogs().texts().isEmpty()); // the window or the command line says it
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("202512|310620|01|MAC |2|5,00"),
                                     QStringLiteral("202603|355030|01|OUTR|3|8,50"),
                                     QStringLiteral("202603|355030|01|PAB |1|11,00")}));

    // An empty list deletes every stored limit.
    Grava_Limites(ctx, {});
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Limits, FailedSaveKeepsTheStoredLimits)
{
    execSql(t.tx(), QStringLiteral("insert into S_LF values ('202603', '355030', '01', 7, 'PAB ', '1')"));
    t.tx().commit();
    // Another user holds the row: the delete meets the lock half-way through the save.
    auto other = t.secondConnection();
    // This uncommitted update holds a lock on every S_LF row until the rollback below.
    execSql(other->tx(), QStringLiteral("update S_LF set LF_VALOR = 9"));
    QList<LinhaLimite> linhas = Carrega_Limites(t.tx());
    t.tx().commit();
    linhas[0][LimValor] = QStringLiteral("1,00");
    AppContext ctx = t.ctx();
    // The save throws LockConflictError instead of reporting through a dialog. Afterwards the row
    // still holds 7,00, not the edited 1,00, so the partial delete was undone with the rest.
    EXPECT_THROW(Grava_Limites(ctx, linhas), LockConflictError);
    other->tx().rollback();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("202603|355030|01|PAB |1|7,00")});
}

TEST_F(Limits, FaecListAndRubricNames)
{
    for (const char *s :
         {"insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_RUB, PA_CTF) values ('202603','0401010','1','0401','EST ')",
          "insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_RUB, PA_CTF) values ('202603','0401011','1','0401','REA ')",
          "insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_RUB, PA_CTF) values ('202603','0701010','1','0701','EST ')",
          "insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_RUB, PA_CTF) values ('202603','0301010','1','0301','PRD ')",
          "insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_RUB, PA_CTF) values ('202603','0301011','1','SARA','EST ')"})
        execSql(t.tx(), QString::fromLatin1(s));
    // Rubric 0701 has no name, so both the FAEC list and the loaded line show "0701 - Não
    // Encontrado".
    execSql(t.tx(), QStringLiteral("insert into S_LF values ('202603', '355030', '01', 7, '0701', '3')"));
    t.tx().commit();
    // FAEC_OUTROS comes first, then the rubrics with their names. Rubrics 0301 and SARA from the
    // S_PA rows are not listed.
    EXPECT_EQ(Lista_FAEC(t.tx()), (QStringList{FAEC_OUTROS, QStringLiteral("0401 - CIRURGIAS ELETIVAS"),
                                               QStringLiteral("0701 - Não Encontrado")}));
    EXPECT_EQ(Carrega_Limites(t.tx()).at(0).at(LimFinanciamento), QStringLiteral("0701 - Não Encontrado"));
    // A line back into the entry bar selects FAEC with the line's rubric.
    const EntradaLimite e = Linha_Para_Entrada(Carrega_Limites(t.tx()).at(0));
    EXPECT_EQ(e.tipo, kTipoFaec);
    EXPECT_EQ(e.faec, QStringLiteral("0701 - Não Encontrado"));
    EXPECT_EQ(e.municipio, QStringLiteral("355030"));
    EXPECT_EQ(e.nome, QStringLiteral("SAO PAULO"));
}
