// Comparison of the procedure tables of two competences: the merge walk's counters and the
// report's blocks and summary.
#include "CorrectionsFixture.h"
#include "maintenance/core/CompareTables.h"
#include "ui/core/Progress.h"

using namespace pqx;
using pqx::test::CorrectionsDb;

namespace
{

// Adds the procedure rows of two competences, 202602 and 202603, on top of the corrections
// fixture.
class CompareTables : public CorrectionsDb
{
protected:
    void SetUp() override
    {
        CorrectionsDb::SetUp();
        // 202602 -> 202603: one procedure of each kind of change.
        pa("202602", "010101001", "PCA ", "N", "N", "", 10, "SAME");
        pa("202603", "010101001", "PCA ", "N", "N", "", 10, "SAME");
        pa("202602", "010101002", "PCA ", "N", "N", "", 10, "PCA TO PCF");
        pa("202603", "010101002", "PCF ", "N", "N", "", 10, "PCA TO PCF");
        pa("202602", "020101001", "PRD ", "N", "N", "", 10, "MAC CHEAPER");
        pa("202603", "020101001", "PRD ", "N", "N", "", 8, "MAC CHEAPER");
        pa("202602", "020101002", "PCA ", "N", "N", "", 10, "PAB CHEAPER");
        pa("202603", "020101002", "PCA ", "N", "N", "", 8, "PAB CHEAPER");
        // The only row whose description, "PRD "/"EST " column, and last two fields all change, so
        // it alone feeds the description, subfinancing, complexity and financing-type counters.
        pa("202602", "020101003", "PRD ", "N", "N", "", 10, "OLD NAME", "0001", "MC");
        pa("202603", "020101003", "EST ", "N", "N", "", 10, "NEW NAME", "0002", "AC");
        // Present only in 202602, while the two 0901 codes are present only in 202603.
        pa("202602", "030101001", "PRD ", "N", "N", "", 5, "ONLY IN FEB");
        pa("202603", "090101001", "PRD ", "N", "N", "", 7, "ADDED AFTER THE LAST");
        pa("202603", "090101002", "PRD ", "N", "N", "", 7, "ADDED AFTER THE LAST 2");
    }
    // Builds a new context and a progress sink that reports nothing for each call, so the tests
    // can compare twice with different options.
    ResultadoComparacao compare(const char *c1, const char *c2, const OpcoesComparacao &op = {})
    {
        AppContext ctx = t.ctx();
        NullProgress p;
        return Compara_Tabelas(ctx, QString::fromLatin1(c1), QString::fromLatin1(c2), op, p);
    }
    // Report lines without the date and time in front.
    QStringList lines()
    {
        QStringList out;
        // The report's lines end in CR LF, so it is split on that pair.
        for (const QString &l : report(QStringLiteral("COMPARA_PA.TXT")).split(QStringLiteral("\r\n")))
            out << (l.size() > 22 && l.mid(19, 3) == QLatin1String(" - ") ? l.mid(22) : l);
        return out;
    }
};

} // namespace

TEST_F(CompareTables, CountsEachKindOfChange)
{
    // Counts traced from the rows: 6 and 7 procedures, 3 changed (020101001, 020101002,
    // 020101003), 1 only in 202602, 2 only in 202603, and 2 value changes, only one of them on a
    // "PRD " row and so cheaper under MAC.
    const ResultadoComparacao r = compare("202602", "202603");
    ASSERT_TRUE(r.ok);
    const ContagemComparacao &n = r.n;
    EXPECT_EQ(n.totalC1, 6);
    EXPECT_EQ(n.totalC2, 7);
    EXPECT_EQ(n.alterados, 3);
    EXPECT_EQ(n.c1SemC2, 1);
    EXPECT_EQ(n.c2SemC1, 2);
    EXPECT_EQ(n.valor, 2);
    EXPECT_EQ(n.macMenor, 1);
    EXPECT_EQ(n.descricao, 1);
    EXPECT_EQ(n.rubrica, 1);
    EXPECT_EQ(n.complexidade, 1);
    EXPECT_EQ(n.tipo, 1);
    EXPECT_EQ(r.arquivo, reports.filePath(QStringLiteral("COMPARA_PA.TXT")));
    EXPECT_TRUE(t.dialogs().texts().isEmpty()); // the window or the command line says how it ended

    const QStringList l = lines();
    // Finds the block's first line, then requires the following lines to match in order. Only the
    // first occurrence of that line is tried.
    const auto has = [&](const QStringList &block) {
        const qsizetype i = l.indexOf(block.first());
        return i >= 0 && l.mid(i, block.size()) == block;
    };
    EXPECT_TRUE(has({QStringLiteral("Comparação entre Tabela de Procedimentos das competencias 202602 e 202603"),
                     QStringLiteral(" ")}));
    // Only the procedure counted as MAC gets the "cheaper" note; the equal drop on the "PCA " row
    // below gets none.
    EXPECT_TRUE(
        has({QStringLiteral("Procedimento: 020101001 (MAC CHEAPER)"), QStringLiteral("       Valor: Em 202602: 10,00"),
             QStringLiteral("              Em 202603: 8,00 PROCEDIMENTO MAC COM VALOR MENOR"), QStringLiteral(" ")}));
    EXPECT_TRUE(
        has({QStringLiteral("Procedimento: 020101002 (PAB CHEAPER)"), QStringLiteral("       Valor: Em 202602: 10,00"),
             QStringLiteral("              Em 202603: 8,00"), QStringLiteral(" ")}));
    EXPECT_TRUE(
        has({QStringLiteral("Procedimento: 020101003 (OLD NAME)"), QStringLiteral("   Descrição: Em 202602: OLD NAME"),
             QStringLiteral("              Em 202603: NEW NAME"), QStringLiteral("      Financ: Em 202602: MAC"),
             QStringLiteral("              Em 202603: FAEC"), QStringLiteral("   SubFinanc: Em 202602: 0001"),
             QStringLiteral("              Em 202603: 0002"), QStringLiteral("    Complex.: Em 202602: MC"),
             QStringLiteral("              Em 202603: AC"), QStringLiteral(" ")}));
    // A procedure missing from 202603 lists its 202602 fields with no description in parentheses,
    // then the not-found line.
    EXPECT_TRUE(
        has({QStringLiteral("Procedimento: 030101001"), QStringLiteral("       Valor: Em 202602: 5,00"),
             QStringLiteral("   Descrição: Em 202602: ONLY IN FEB"), QStringLiteral("      Financ: Em 202602: MAC"),
             QStringLiteral("   SubFinanc: Em 202602: 0001"), QStringLiteral("    Complex.: Em 202602: MC"),
             QStringLiteral("NÃO ENCONTRADO EM 202603"), QStringLiteral(" ")}));
    EXPECT_TRUE(has({QStringLiteral("Procedimento: 090101002"), QStringLiteral("       Valor: Em 202603: 7,00")}));
    EXPECT_FALSE(l.contains(QStringLiteral("Procedimento: 010101002 (PCA TO PCF)")));
    EXPECT_TRUE(has({QStringLiteral("RESUMO"), QStringLiteral("Total de Procedimentos da Competência 202602  : 6"),
                     QStringLiteral("Total de Procedimentos da Competência 202603  : 7"),
                     QStringLiteral("Total de Procedimentos Alterados              : 3"),
                     QStringLiteral("Procedimentos de 202602 que não está em 202603: 1"),
                     QStringLiteral("Procedimentos de 202603 que não está em 202602: 2"),
                     QStringLiteral("Procedimentos com mudança de Valor            : 2"),
                     QStringLiteral("Procedimentos MAC com Valor MENOR em 202603   : 1"),
                     QStringLiteral("Procedimentos com mudança de Descrição        : 1"),
                     QStringLiteral("Procedimentos com mudança de SubTipoFinanc    : 1"),
                     QStringLiteral("Procedimentos com mudança de Complexidade     : 1"),
                     QStringLiteral("Procedimentos com mudança de Tipo Financ.     : 1"), QStringLiteral(" "),
                     QStringLiteral(" "),
                     QStringLiteral("Os Procedimentos MAC listados abaixo estão com valor Unitário MENOR em 202603"),
                     QStringLiteral(" "), QStringLiteral("020101001 - MAC CHEAPER"),
                     QStringLiteral("             De: 10,00 em 202602   Para: 8,00 em 202603"), QStringLiteral(" ")}));
    // On any failure, prints the whole report to help find the difference.
    if (HasFailure()) ADD_FAILURE() << l.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CompareTables, ItselfAndNoOptions)
{
    // The same competence on both sides must give no change of any kind.
    ResultadoComparacao r = compare("202603", "202603");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.n.alterados + r.n.c1SemC2 + r.n.c2SemC1 + r.n.valor, 0);

    OpcoesComparacao none;
    // Turns off every listing, to show that the options decide what is written and not what is
    // counted.
    none.c1SemC2 = none.c2SemC1 = none.valor = none.macMenor = none.descricao = none.rubrica = none.complexidade =
        none.tipo = false;
    r = compare("202602", "202603", none);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.n.alterados, 3); // counted all the same
    const QStringList l = lines();
    EXPECT_EQ(l.filter(QStringLiteral("Procedimento: ")).size(), 0);
    EXPECT_EQ(l.filter(QStringLiteral("Os Procedimentos MAC")).size(), 0);
    EXPECT_EQ(l.indexOf(QStringLiteral("RESUMO")), 7); // four header lines, the title, two blanks
}

TEST_F(CompareTables, CompetenceWithoutProceduresOrCancelledWritesNoReport)
{
    // Returns the refusal's message, or an empty string when the comparison is not refused;
    // exceptions of other types propagate.
    const auto recusa = [&](const char *c1, const char *c2) {
        try {
            compare(c1, c2);
        } catch (const Recusa &e) {
            return e.message();
        }
        return QString();
    };
    // An empty competence is refused whether it is the first or the second one.
    EXPECT_EQ(recusa("202602", "209912"), QStringLiteral("Não há procedimentos cadastrados na competencia 209912"));
    EXPECT_EQ(recusa("209911", "202602"), QStringLiteral("Não há procedimentos cadastrados na competencia 209911"));
    // The flag is set before the call and cleared after it, so later tests do not see a pending
    // cancel.
    cancelRequested() = true;
    EXPECT_THROW(compare("202602", "202603"), Cancelado);
    cancelRequested() = false;
    // Neither refusals nor a cancel leave a report file or a message.
    EXPECT_TRUE(report(QStringLiteral("COMPARA_PA.TXT")).isEmpty());
    EXPECT_TRUE(t.dialogs().texts().isEmpty());
}
