// The editor's companions: deletion of the stored programming, totals by group, average values
// and the procedure consultation.
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "EditorFixture.h"
#include "programming/core/Consultas.h"
#include "tests/support/RealSchema.h"

#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

using Companions = EditorDb;

// The second flag of Exclui_Programacao selects MAC: with only it set, the confirmation names
// nothing but "Procedimentos MAC" and only the MAC grid is emptied.
TEST_F(Companions, DeletingOnlyMacLeavesPabAndFaec)
{
    EditorPQX ed(ctx);
    load(ed);
    // The scripted answer must be queued before the call that asks the question; it confirms the
    // deletion.
    t.dialogs().queueAnswer(true);
    ed.Exclui_Programacao(false, true, false);
    EXPECT_EQ(t.dialogs().entries().first().text,
              QStringLiteral("ESSA OPÇÃO IRÁ EXCLUIR, DEFINITIVAMENTE, DA PROGRAMAÇÃO:\n\nProcedimentos MAC\n\n\n"
                             "Você tem certeza que é isso mesmo que quer?"));
    // Only the leading row and the empty entry row remain once the MAC item is removed.
    EXPECT_EQ(ed.grade(G_MAC).rowCount(), 2);
    EXPECT_EQ(ed.grade(G_PAB).cell(C_CODIGO, 1), QStringLiteral("030101001"));
    EXPECT_EQ(ed.totalMAC, Money());
    // The commit makes the deletion visible to stored(); the MAC item 040101001 is gone while the
    // PAB and FAEC items and the non-converted 0101010 stay.
    t.tx().commit();
    EXPECT_EQ(stored(), (QStringList{"0101010/1/3/1/4/F", "030101001/1/10/8/4/0", "050101001/3/2/100/4/E"}));
}

TEST_F(Companions, DeletingAllThreeInPossibleModeUnmarksRowsAndEmptiesTheRejections)
{
    EditorPQX ed(ctx);
    // Possible mode lists eligible procedures and fills the rejection grid, which must hold more
    // than its empty two rows for the final check to mean anything.
    load(ed, true);
    ASSERT_GT(ed.rejeicoes.rowCount(), 2);
    // With no group selected the call only warns, asks nothing and deletes nothing, so no answer
    // is queued.
    ed.Exclui_Programacao(false, false, false);
    EXPECT_EQ(ed.avisos(),
              QList<Aviso>{informa(QStringLiteral("Campos RZOL e COMPETENCIA tem que estar preenchido\n\ne "
                                                  "pelo menos um tipo de financiamento selecionado"))});
    t.dialogs().queueAnswer(true);
    ed.Exclui_Programacao(true, true, true);
    const GradeProgramacao &pab = ed.grade(G_PAB);
    // In possible mode the deleted item stays listed as a possible procedure, unmarked and without
    // quantity, still showing its unit value.
    EXPECT_EQ(pab.cell(C_MARCA, 4), QStringLiteral(" "));
    EXPECT_EQ(pab.cell(C_FISICO, 4), QString());
    EXPECT_EQ(pab.cell(C_CODIGO, 4).trimmed(), QStringLiteral("030101001"));
    EXPECT_EQ(pab.cell(C_UNITARIO, 4), QStringLiteral("8,00"));
    // FAEC rows lose their code, description and unit value too.
    const GradeProgramacao &faec = ed.grade(G_FAEC);
    // Row 0 is skipped; every FAEC row from 1 on must have its first seven cells blank.
    ASSERT_GT(faec.rowCount(), 2);
    for (int r = 1; r < faec.rowCount(); ++r)
        EXPECT_EQ(faec.rowTexts(r).mid(0, 7), QStringList({" ", "", "", "", "", "", ""})) << r;
    // Two rows is the emptied state of the rejection grid.
    EXPECT_EQ(ed.rejeicoes.rowCount(), 2);
    EXPECT_EQ(ed.totalGeral, Money());
    t.tx().commit();
    // Deleting all three groups also removes the stored non-converted item.
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Companions, TotalsByGroupCountOnlyProgrammedItems)
{
    // Fixture items are cleared so only the four items below are totalled.
    execSql(t.tx(), QStringLiteral("delete from S_IPU"));
    item("040101001", "2", 5, 20.0, 0, "0");
    // Status "A" is not counted, so group 04 holds only 040101001 (5 x 20,00 = 100,00).
    item("040101002", "2", 1, 9.0, 0, "A"); // a warning status is left out
    item("030101001", "1", 10, 10.0, 0, "0");
    item("030101002", "3", 2, 50.0, 0, "0");
    // The totals read IPU_TT_O, so it is set equal to the stored value for each item.
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_TT_O = IPU_VL_O"));
    commit();
    const QStringList l =
        Totaliza_Grupos(ctx, QStringLiteral("202603"), QString::fromLatin1(kEstab), QStringLiteral("CLINICA TESTE"),
                        QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    EXPECT_EQ(l.at(0), QStringLiteral("13/12/2026 10:00:00              - Totalização por Grupo -              Versão: "
                                      "03.00"));
    EXPECT_EQ(l.at(4), QStringLiteral("Unidade: 1234567 - CLINICA TESTE"));
    ASSERT_EQ(l.size(), 12);
    // Each group line has four quantity/value pairs, PAB, MAC, FAEC and overall, with widths 8 and
    // 15.
    auto cols = [](std::initializer_list<std::pair<const char *, const char *>> c) {
        QString s;
        for (auto [q, v] : c)
            s += QString::fromLatin1(q).rightJustified(8) + QString::fromLatin1(v).rightJustified(15);
        return s;
    };
    // Group 03 gets PAB 030101001 (10 units, 100,00) and FAEC 030101002 (2 units, 100,00), so its
    // overall pair is 12 and 200,00.
    EXPECT_EQ(l.at(8), "03    " + cols({{"10", "100,00"}, {"0", "0,00"}, {"2", "100,00"}, {"12", "200,00"}}));
    EXPECT_EQ(l.at(9), "04    " + cols({{"0", "0,00"}, {"5", "100,00"}, {"0", "0,00"}, {"5", "100,00"}}));
    // The totals add the group lines: 10+5+2 = 17 units and 300,00.
    EXPECT_EQ(l.at(11), "TOTAIS" + cols({{"10", "100,00"}, {"5", "100,00"}, {"2", "100,00"}, {"17", "300,00"}}));

    // With no items the report ends in a single message line instead of the group table.
    execSql(t.tx(), QStringLiteral("delete from S_IPU"));
    commit();
    EXPECT_EQ(Totaliza_Grupos(ctx, QStringLiteral("202603"), QString::fromLatin1(kEstab), QString()).last(),
              QStringLiteral(" ######  ESTABELECIMENTO SEM PROGRAMAÇÃO PARA ESTA COMPETENCIA  ###### "));
}

// Everything from the first dot of the last path part is replaced by ".TXT", and dots in
// directories are ignored. A name already ending in ".txt" in any letter case is kept as chosen.
TEST_F(Companions, TextFileNamesCutAtTheFirstDotOfTheFileName)
{
    const struct {
        const char *chosen, *written;
    } cases[] = {{"/tmp/resumo.dados", "/tmp/resumo.TXT"},
                 {"/tmp/resumo", "/tmp/resumo.TXT"},
                 {"/tmp/a.b/resumo", "/tmp/a.b/resumo.TXT"},
                 {"/tmp/TO.txt", "/tmp/TO.txt"},
                 {"/tmp/resumo.dados.Txt", "/tmp/resumo.dados.Txt"}};
    for (const auto &c : cases)
        EXPECT_EQ(Nome_Arquivo_TXT(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.written));
    QTemporaryDir dir;
    // Accented text is written without error.
    EXPECT_NO_THROW(writeTextFile(dir.filePath(QStringLiteral("x.TXT")), {QStringLiteral("Competência")}));
    // A missing directory makes writeTextFile throw OutputError rather than fail silently.
    EXPECT_THROW(writeTextFile(dir.filePath(QStringLiteral("nada/x.TXT")), {QStringLiteral("x")}), OutputError);
}

TEST_F(Companions, AverageValuesAcrossCompetences)
{
    // S_PRD is created here because only this test needs it.
    test::createRealTables(t.tx(), {QStringLiteral("S_PRD")});
    const char *cols =
        "PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN, PRD_QT_O, PRD_VU_O, PRD_VL_O, PRD_QT_P, PRD_VU_P, PRD_VL_P,"
        " PRD_QT_A, PRD_VU_A, PRD_VL_A";
    row("S_PRD", cols, {"202601", kEstab, "030101001", "1", 100, 2.5, 250.0, 0, 0.0, 0.0, 10, 1.0, 10.0});
    row("S_PRD", cols, {"202602", kEstab, "030101001", "1", 300, 0.5, 150.0, 0, 0.0, 0.0, 0, 0.0, 0.0});
    // A row for another procedure must not enter the averages of 030101001.
    row("S_PRD", cols, {"202602", kEstab, "030101002", "1", 7, 1.0, 7.0, 0, 0.0, 0.0, 0, 0.0, 0.0});
    commit();
    const QStringList l = Valor_Medio(ctx, QString::fromLatin1(kEstab), QStringLiteral("CLINICA TESTE"),
                                      QStringLiteral("030101001 - PROC PAB UM"));
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l.at(2), QStringLiteral("Procedimento/Agregado: 030101001 - PROC PAB UM"));
    EXPECT_EQ(l.at(6), QStringLiteral("202601") + QStringLiteral("100").rightJustified(8) +
                           QStringLiteral("2,50").rightJustified(10) + QStringLiteral("250,00").rightJustified(15) +
                           QStringLiteral("0").rightJustified(8) + QStringLiteral("0,00").rightJustified(10) +
                           QStringLiteral("0,00").rightJustified(15) + QStringLiteral("10").rightJustified(8) +
                           QStringLiteral("1,00").rightJustified(10) + QStringLiteral("10,00").rightJustified(15));
    // The totals average by weight, not by mean: 400 units for 400,00 gives 1,00, not the 1,50
    // mean of 2,50 and 0,50.
    EXPECT_EQ(l.at(9), QStringLiteral("TOTAIS") + QStringLiteral("400").rightJustified(8) +
                           QStringLiteral("1,00").rightJustified(10) + QStringLiteral("400,00").rightJustified(15) +
                           QStringLiteral("0").rightJustified(8) + QStringLiteral("0,00").rightJustified(10) +
                           QStringLiteral("0,00").rightJustified(15) + QStringLiteral("10").rightJustified(8) +
                           QStringLiteral("1,00").rightJustified(10) + QStringLiteral("10,00").rightJustified(15));
    // A code with no production rows ends the listing with the message line.
    EXPECT_EQ(Valor_Medio(ctx, QString::fromLatin1(kEstab), QString(), QStringLiteral("0401010010 - X")).last(),
              QStringLiteral(" ######  NÃO HÁ REGISTRO DE PRODUÇÃO DESTE PROCEDIMENTO  ###### "));
}

TEST_F(Companions, ProcedureConsultationShowsTheHierarchyAndItsValues)
{
    // The sub-type description is stored with a trailing blank, which the memo drops.
    row("S_RUB", "RUB_ID, RUB_DC", {"0601", "RUBRICA SEIS "});
    row("S_CDN", "CDN_TB, CDN_IT, CDN_DSCR", {"45", "1", "ATENCAO BASICA"});
    row("S_CDN", "CDN_TB, CDN_IT, CDN_DSCR", {"46", "02", "FAEC ESTRATEGICO"});
    execSql(t.tx(), QStringLiteral("update S_PA set PA_RUB = '0601' where PA_ID = '050101001'"));
    // The group, sub-group and form rows let the memo climb from the procedure through each level
    // above it.
    proc("050000000", "GRUPO 05", "    ");
    proc("050100000", "SUB 0501", "    ");
    proc("050101000", "FORMA 050101", "    ");
    // A CBO linked for 202603 fills the cbos list, which pairs the code with its description.
    row("S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {"202603", "050101001", "225125"});
    commit();

    ConsultaProcedimento c = Consulta_Procedimento(ctx, QStringLiteral("202603"), QStringLiteral("050101001"));
    EXPECT_EQ(c.memo, (QStringList{" Codigo:050101001-0 PROC FAEC UM", "  ", " Nv.Org:050101000-0 FORMA 050101",
                                   " Subgr.:050100000-0 SUB 0501", "  Grupo:050000000-0 GRUPO 05", "  ",
                                   " Competencia:03/2026 Valor de Referencia: 100,00 Vigente: 100,00",
                                   " Complex.: ATENCAO BASICA     Financ.: FAEC ESTRATEGICO", "  ",
                                   " Sub-Tipo de Financ.: 0601 RUBRICA SEIS"}));
    EXPECT_EQ(c.cbos, QStringList{"225125 - MEDICO CLINICO"});

    // A group shows only its own line; a procedure without local value says so.
    c = Consulta_Procedimento(ctx, QStringLiteral("202603"), QStringLiteral("030000000"));
    // A group code shows only its own line, between blank lines.
    EXPECT_EQ(c.memo.mid(0, 3), (QStringList{"  ", "  Grupo:030000000-0 GRUPO 03", "  "}));
    // Without a local value row the memo says "-Nao se Aplica-" in place of a current value.
    execSql(t.tx(), QStringLiteral("delete from S_VPA where VPA_PA = '030101001'"));
    commit();
    c = Consulta_Procedimento(ctx, QStringLiteral("202603"), QStringLiteral("030101001"));
    EXPECT_TRUE(c.memo.at(6).endsWith(QStringLiteral("Vigente: -Nao se Aplica-"))) << c.memo.at(6).toStdString();
    // An unknown code yields an empty memo rather than an error.
    EXPECT_TRUE(Consulta_Procedimento(ctx, QStringLiteral("202603"), QStringLiteral("999999999")).memo.isEmpty());
}

} // namespace
} // namespace pqx::test

namespace pqx::test
{
namespace
{

TEST_F(EditorDb, EstablishmentConsultationHidesTheAddressFrom201511)
{
    test::createRealTables(t.tx(), {QStringLiteral("CADMUN")});
    // The municipality is found by joining CODUF and CODMUNIC, so UPS_MN '355030' matches "SAO
    // PAULO".
    row("CADMUN", "CODUF, CODMUNIC, NOME", {"35", "5030", "SAO PAULO"});
    execSql(t.tx(), QStringLiteral("update S_UPS set UPS_MN = '355030', UPS_LOGR = 'RUA UM', UPS_RZSC = 'RAZAO'"));
    commit();
    for (const char *cmp : {"201510", "202603"}) {
        // The session's current competence decides how much is shown: before 201511 there are ten
        // data pairs, from 201511 on only two.
        t.session().Competencia_Atual = QString::fromLatin1(cmp);
        const ConsultaUps c = Consulta_UPS(ctx, QString::fromLatin1(kEstab));
        ASSERT_TRUE(c.encontrado);
        EXPECT_EQ(c.razaoSocial, QStringLiteral("RAZAO"));
        EXPECT_EQ(c.dados.at(1), (QPair<QString, QString>{"Nome do Município", "SAO PAULO"}));
        EXPECT_EQ(c.dados.size(), QString::fromLatin1(cmp) < QLatin1String("201511") ? 10 : 2) << cmp;
    }
    // This call runs with 202603, the last competence set in the loop.
    const ConsultaUps c = Consulta_UPS(ctx, QString::fromLatin1(kEstab));
    EXPECT_EQ(c.habilitacoes.at(1), (QStringList{"2701", "HABILITACAO 2701", "200001", "999999"}));
    // The habilitation grid ends with a row of four empty strings.
    EXPECT_EQ(c.habilitacoes.last(), QStringList(4)); // the empty row at the end
    EXPECT_EQ(c.cbo.at(1).mid(0, 4), (QStringList{"225125", "MEDICO CLINICO", "2", "40"}));
    // An establishment that does not exist gives encontrado false.
    EXPECT_FALSE(Consulta_UPS(ctx, QStringLiteral("7654321")).encontrado);
}

} // namespace
} // namespace pqx::test
