// The programming editor's model: loading, display, entry, marking and saving.
#include "EditorFixture.h"
#include "programming/core/RulesCache.h"

namespace pqx::test
{
namespace
{

using Editor = EditorDb;

TEST_F(Editor, NormalModeShowsCurrentValuesStoredIncrementsAndSplitsNotConverted)
{
    EditorPQX ed(ctx);
    load(ed);
    ASSERT_TRUE(ed.carregado());
    EXPECT_EQ(ed.nomeFantasia, QStringLiteral("CLINICA TESTE"));

    // PAB: the table value moved from 8,00 to 10,00; the display follows it.
    const GradeProgramacao &pab = ed.grade(G_PAB);
    ASSERT_EQ(pab.rowCount(), 3);
    EXPECT_EQ(pab.rowTexts(1), (QStringList{"*", "030101001", QString(14, ' ') + "PROC PAB UM", "10", "10,00", "100,00",
                                            "Procedim", "0,00", "0,00", "100,00"}));
    EXPECT_EQ(pab.cor(1), QStringLiteral("Azul"));
    EXPECT_EQ(pab.cell(C_CODIGO, 2), QString()); // the entry row

    // MAC at 0 % while the establishment now earns 30 %: shown, but priced with the stored 0 %.
    const GradeProgramacao &mac = ed.grade(G_MAC);
    EXPECT_EQ(mac.cell(C_PERC, 1), QStringLiteral("30,00"));
    EXPECT_EQ(mac.cell(C_VLINCR, 1), QStringLiteral("0,00"));
    EXPECT_EQ(mac.cell(C_TOTAL, 1), QStringLiteral("100,00"));

    // FAEC with an error status: red, not counted.
    EXPECT_EQ(ed.grade(G_FAEC).cell(C_MARCA, 1), QStringLiteral("ERRO"));
    EXPECT_EQ(ed.grade(G_FAEC).cor(1), QStringLiteral("Verm"));

    // The excluded item is only on the not-converted tab and out of the totals.
    const GradeTexto &nc = ed.naoConvertidos;
    EXPECT_EQ(nc.cell(1, 1), QStringLiteral("0101010"));
    EXPECT_EQ(nc.cell(3, 1), QStringLiteral("Procedimento EXCLUIDO"));
    EXPECT_EQ(pab.findRow(QStringLiteral("0101010")), -1);
    EXPECT_EQ(ed.totalPAB, Money::fromCents(10000));
    EXPECT_EQ(ed.totalMAC, Money::fromCents(10000));
    EXPECT_EQ(ed.totalFAEC, Money());
    EXPECT_EQ(ed.totalGeral, Money::fromCents(20000));

    // Side grids and the habilitation read for the rules.
    EXPECT_EQ(ed.cbo.rowTexts(1), (QStringList{"225125", "MEDICO CLINICO", "2", "40"}));
    EXPECT_EQ(ed.habilitacoes.rowTexts(1), (QStringList{"2701", "HABILITACAO 2701", "200001", "999999"}));
}

TEST_F(Editor, UnregisteredEstablishmentIsRefusedAndTheWindowCloses)
{
    execSql(t.tx(), QStringLiteral("update S_UPS set UPS_CMP = '202602'"));
    commit();
    EditorPQX ed(ctx);
    load(ed);
    EXPECT_EQ(ed.avisos(), QList<Aviso>{informa(QStringLiteral("Estabelecimento não Cadastrado"))});
    EXPECT_TRUE(t.dialogs().entries().isEmpty()); // the caller shows it
    EXPECT_TRUE(ed.fechar);
    EXPECT_TRUE(ed.codigo.isEmpty());
}

// An establishment increment that cannot be read is said and the establishment still opens,
// without that increment.
TEST_F(Editor, IncrementReadFailureIsSaidAndTheEstablishmentOpens)
{
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"123456", "3807", "200001", "999999"});
    execSql(t.tx(), QStringLiteral("drop table S_ESTAB_INC"));
    commit();
    EditorPQX ed(ctx);
    load(ed);
    const QList<Aviso> avisos = ed.avisos();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos.first().tipo, MsgKind::Error);
    EXPECT_TRUE(avisos.first().texto.startsWith(QStringLiteral("Erro ao verificar se tem incremento pt 8.516: ")));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    EXPECT_TRUE(ed.carregado());
    EXPECT_EQ(ed.grade(G_MAC).cell(C_CODIGO, 1), QStringLiteral("040101001"));
}

TEST_F(Editor, PossibleModeListsEligibleProceduresUnderTheirAggregatesAndMergesStoredItems)
{
    item("030101003", "1", 4, 7.0, 0, "0"); // programmed earlier, no longer eligible
    commit();
    EditorPQX ed(ctx);
    load(ed, true);
    const GradeProgramacao &pab = ed.grade(G_PAB);
    QStringList codes;
    for (int r = 1; r < pab.rowCount(); ++r)
        codes << pab.cell(C_CODIGO, r);
    EXPECT_EQ(codes, (QStringList{"030000000", "    030100000", "        030101000", QString(14, ' ') + "030101001",
                                  QString(14, ' ') + "030101002", ""}));
    // The stored item keeps its stored unit value when merged.
    EXPECT_EQ(pab.cell(C_MARCA, 4), QStringLiteral("*"));
    EXPECT_EQ(pab.cell(C_UNITARIO, 4), QStringLiteral("8,00"));
    EXPECT_EQ(pab.cell(C_ORCADO, 4), QStringLiteral("80,00"));
    EXPECT_EQ(pab.cell(C_MARCA, 5), QStringLiteral(" "));
    EXPECT_EQ(pab.cell(C_UNITARIO, 5), QStringLiteral("5,00"));
    // The ineligible one is gone from the grid and listed among the rejections.
    const GradeTexto &rej = ed.rejeicoes;
    EXPECT_EQ(rej.rowTexts(1),
              (QStringList{"PAB", "030101003", "PROC PAB EXIGE HAB", "Procedimento Exige Habilitação Não Cadastrada"}));
    // MAC lists no aggregate of another group above its procedure.
    EXPECT_EQ(ed.grade(G_MAC).cell(C_CODIGO, 1).trimmed(), QStringLiteral("040101001"));
    EXPECT_EQ(ed.grade(G_MAC).cell(C_PERC, 1), QStringLiteral("30,00"));
}

TEST_F(Editor, TypedSubGroupListsEligibleMembersAndMarksThemWithItsLevel)
{
    EditorPQX ed(ctx);
    load(ed);
    ed.teclaSolta(G_PAB, TeclaSolta::Insert);
    ASSERT_TRUE(ed.edicao(G_PAB));
    ASSERT_EQ(ed.row(G_PAB), 2);

    type(ed, G_PAB, QStringLiteral("12345678")); // 8 digits: ignored
    EXPECT_TRUE(ed.avisos().isEmpty());
    EXPECT_EQ(ed.grade(G_PAB).rowCount(), 3);

    t.dialogs().clearEntries();
    ed.teclaSolta(G_PAB, TeclaSolta::Insert);
    type(ed, G_PAB, QStringLiteral("030100000"));
    const GradeProgramacao &pab = ed.grade(G_PAB);
    // Sorted: the sub-group, the stored member, the new eligible member; the ineligible one rejected.
    EXPECT_EQ(pab.cell(C_CODIGO, 1), QStringLiteral("030100000"));
    EXPECT_EQ(pab.cell(C_CODIGO, 2), QStringLiteral("030101001"));
    EXPECT_EQ(pab.cell(C_CODIGO, 3), QStringLiteral("030101002"));
    EXPECT_EQ(pab.findRow(QStringLiteral("030101003")), -1);
    EXPECT_EQ(ed.rejeicoes.cell(1, 1), QStringLiteral("030101003"));
    EXPECT_EQ(ed.row(G_PAB), 1);
    EXPECT_EQ(ed.col(G_PAB), int(C_FISICO));

    type(ed, G_PAB, QStringLiteral("100"));
    EXPECT_EQ(ed.col(G_PAB), int(C_UNITARIO));
    type(ed, G_PAB, QStringLiteral("12.50")); // "." becomes ","
    EXPECT_EQ(pab.rowTexts(1).mid(0, 7),
              (QStringList{"*", "030100000", "SUBGRUPO 0301", "100", "12,50", "1.250,00", "Sub-Grupo"}));
    EXPECT_EQ(pab.cell(C_APURACAO, 2), QStringLiteral("Procedim")); // has its own quantity 10
    EXPECT_EQ(pab.cell(C_FISICO, 3), QStringLiteral("0"));
    EXPECT_EQ(pab.cell(C_APURACAO, 3), QStringLiteral("Sub-Grupo"));
    EXPECT_EQ(pab.cell(C_MARCA, 3), QStringLiteral("*"));
    EXPECT_EQ(ed.totalPAB, Money::fromCents(135000));

    t.dialogs().queueAnswer(true);
    ed.Grava();
    EXPECT_TRUE(ed.fechar);
    EXPECT_EQ(stored(), (QStringList{"030100000/1/100/12.5/2/0", "030101001/1/10/10/4/0", "030101002/1/0/5/2/0",
                                     "040101001/2/5/20/4/0", "050101001/3/2/100/4/E"}));
}

// An item whose value is beyond any plausible budget (R$ 50.000.000,00 in a month) is accepted
// only after a question, whose plain Enter is "Não"; "Não" gives the row back what it held and
// leaves the cursor on its quantity.
TEST_F(Editor, ImplausibleValuesAreAskedBeforeTheyAreAccepted)
{
    {
        // An aggregate's average value.
        EditorPQX ed(ctx);
        load(ed);
        const GradeProgramacao &pab = ed.grade(G_PAB);
        ed.teclaSolta(G_PAB, TeclaSolta::Insert);
        type(ed, G_PAB, QStringLiteral("030100000"));
        const int sub = pab.findRow(QStringLiteral("030100000"));
        ASSERT_GT(sub, 0);
        type(ed, G_PAB, QStringLiteral("1000"));
        ASSERT_EQ(ed.col(G_PAB), int(C_UNITARIO));
        t.dialogs().clearEntries();
        t.dialogs().queueAnswer(false);
        type(ed, G_PAB, QStringLiteral("60000,00")); // 60.000.000,00
        EXPECT_EQ(t.dialogs().texts(),
                  QStringList{QStringLiteral("O valor orçado do item 030100000 (R$ 60.000.000,00) passa de R$ "
                                             "50.000.000,00 no mês.\n\nConfirma a quantidade e o valor?")});
        EXPECT_FALSE(t.dialogs().entries().at(0).defaultYes);
        EXPECT_TRUE(ed.avisos().isEmpty());
        EXPECT_FALSE(pab.linha(sub).marcada());
        EXPECT_FALSE(pab.linha(sub).quantidade.temValor()); // the quantity went with the value
        EXPECT_EQ(ed.col(G_PAB), int(C_FISICO));
        EXPECT_EQ(ed.totalPAB, Money::fromCents(10000));
        t.dm().rollbackOpenWork();
    }
    EditorPQX ed(ctx);
    load(ed);
    const GradeProgramacao &pab = ed.grade(G_PAB);
    ed.teclaSolta(G_PAB, TeclaSolta::Insert);
    type(ed, G_PAB, QStringLiteral("030101002")); // 5,00 each
    ASSERT_EQ(ed.col(G_PAB), int(C_FISICO));
    const int r = ed.row(G_PAB);
    t.dialogs().clearEntries();
    t.dialogs().queueAnswer(false);
    type(ed, G_PAB, QStringLiteral("99999999"));
    EXPECT_EQ(t.dialogs().texts(),
              QStringList{QStringLiteral("O valor orçado do item 030101002 (R$ 499.999.995,00) passa de R$ "
                                         "50.000.000,00 no mês.\n\nConfirma a quantidade e o valor?")});
    EXPECT_TRUE(ed.avisos().isEmpty());
    EXPECT_FALSE(pab.linha(r).marcada());
    EXPECT_EQ(pab.cell(C_FISICO, r), QString());
    EXPECT_EQ(ed.col(G_PAB), int(C_FISICO));
    EXPECT_EQ(ed.row(G_PAB), r);
    t.dialogs().queueAnswer(true);
    type(ed, G_PAB, QStringLiteral("99999999"));
    EXPECT_TRUE(pab.linha(r).programada());

    // A plausible value is not asked about.
    t.dialogs().clearEntries();
    type(ed, G_PAB, QStringLiteral("1000000"));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    EXPECT_TRUE(ed.avisos().isEmpty());
    EXPECT_EQ(pab.cell(C_TOTAL, r), QStringLiteral("5.000.000,00"));
}

// A message and the question it leads to in the same event keep their order: the consultation's
// capacity alert is shown before the question about an implausible value, not after it.
TEST_F(Editor, MessageBeforeAQuestionIsShownFirst)
{
    proc("030101007", "CONSULTA MEDICA", "PCA", 10.0);
    commit();
    EditorPQX ed(ctx);
    load(ed);
    ed.teclaSolta(G_PAB, TeclaSolta::Insert);
    type(ed, G_PAB, QStringLiteral("030101007"));
    ASSERT_EQ(ed.col(G_PAB), int(C_FISICO)) << t.dialogs().texts().join('|').toStdString();
    t.dialogs().clearEntries();
    t.dialogs().queueAnswer(true);
    type(ed, G_PAB, QStringLiteral("9999999")); // 99.999.990,00, and beyond the installed capacity
    const QList<ScriptedDialogs::Entry> &e = t.dialogs().entries();
    ASSERT_EQ(e.size(), 2) << t.dialogs().texts().join('|').toStdString();
    EXPECT_FALSE(e.at(0).isQuestion);
    EXPECT_EQ(e.at(0).kind, MsgKind::Information);
    EXPECT_TRUE(e.at(0).text.startsWith(QStringLiteral("Alerta, Esta programação está ultrapassando")));
    EXPECT_TRUE(e.at(1).isQuestion);
    EXPECT_TRUE(e.at(1).text.startsWith(QStringLiteral("O valor orçado do item 030101007")));
    EXPECT_TRUE(ed.avisos().isEmpty()); // nothing left to show twice
    EXPECT_TRUE(ed.grade(G_PAB).linha(ed.grade(G_PAB).findRow(QStringLiteral("030101007"))).programada());
}

TEST_F(Editor, TypedCodesRefusedWithTheirMessages)
{
    EditorPQX ed(ctx);
    load(ed);
    struct Case {
        int grade;
        QString code, message;
    } cases[] = {
        {G_PAB, "030101001",
         "Este Procedimento já faz parte da programação\n\nou para este Grupo já tem outro "
         "Agregado Programado"},
        {G_PAB, "999999999", "ERRO - Código do Procedimento não encontrado na tabela"},
        {G_PAB, "040101001", "Procedimento não pertence ao PAB"},
        {G_FAEC, "030100000", "Programação FAEC não pode ser feita por agregado"},
        {G_PAB, "030101003", "Procedimento não pode ser programado\n\nVerifique o motivo na aba de rejeições"},
    };
    for (const Case &c : cases) {
        ed.teclaSolta(c.grade, TeclaSolta::Insert);
        type(ed, c.grade, c.code);
        EXPECT_EQ(ed.avisos(), QList<Aviso>{informa(c.message)}) << c.code.toStdString();
        EXPECT_TRUE(ed.edicao(c.grade));
        EXPECT_EQ(ed.col(c.grade), int(C_CODIGO));
    }
}

TEST_F(Editor, DeleteThenSaveRemovesTheStoredItem)
{
    EditorPQX ed(ctx);
    load(ed);
    ed.selecionaCelula(G_MAC, C_CODIGO, 1);
    t.dialogs().queueAnswer(true);
    ed.teclaSolta(G_MAC, TeclaSolta::Delete);
    EXPECT_EQ(t.dialogs().entries().first().text,
              QStringLiteral("Confirma exclusão do procedimento 040101001\n\nPROC MAC UM ?"));
    EXPECT_EQ(ed.totalMAC, Money());
    t.dialogs().queueAnswer(true);
    ed.Grava();
    const QStringList s = stored();
    EXPECT_EQ(s, (QStringList{"030101001/1/10/10/4/0", "050101001/3/2/100/4/E"}));
}

// Produced and approved come from the follow-up import: a save rewrites what the grids hold and
// leaves them on every item it keeps, changed or not.
TEST_F(Editor, SaveKeepsTheFollowUpColumnsOfTheItemsItKeeps)
{
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_QT_P = 3, IPU_VL_A = 6 where IPU_UID = '1234567'"));
    commit();
    EditorPQX ed(ctx);
    load(ed);
    ed.grade(G_PAB).altera(1).quantidade = Quantidade::de(20);
    t.dialogs().queueAnswer(true);
    ed.Grava();
    EXPECT_TRUE(stored().contains(QStringLiteral("030101001/1/20/10/4/0"))) << stored().join('|').toStdString();
    Query q(t.tx(), QStringLiteral("select count(*) as N from S_IPU where IPU_UID = '1234567' and "
                                   "(IPU_QT_P is distinct from 3 or IPU_VL_A is distinct from 6)"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.integer(QStringLiteral("N")), 0);
}

TEST_F(Editor, MacRowRefusedByTheDatabaseIsReportedAndPabStillCommits)
{
    execSql(t.tx(), QStringLiteral("alter table S_IPU add constraint CK_QT check (IPU_QT_O < 1000)"));
    commit();
    EditorPQX ed(ctx);
    load(ed);
    ed.grade(G_PAB).altera(1).quantidade = Quantidade::de(20);
    ed.grade(G_MAC).altera(1).quantidade = Quantidade::de(5000);
    t.dialogs().queueAnswer(true);
    ed.Grava();
    const QList<Aviso> avisos = ed.avisos();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos.first().tipo, MsgKind::Error);
    EXPECT_TRUE(avisos.first().texto.startsWith(QStringLiteral("Erro ao alterar orçamento MAC ")))
        << avisos.first().texto.toStdString();
    const QStringList s = stored();
    EXPECT_TRUE(s.contains(QStringLiteral("030101001/1/20/10/4/0")));
    EXPECT_TRUE(s.contains(QStringLiteral("040101001/2/5/20/4/0"))); // the stored MAC row is kept
}

TEST_F(Editor, PabRowThatCannotBeReadFailsTheWholeSave)
{
    EditorPQX ed(ctx);
    load(ed);
    ed.grade(G_PAB).altera(1).quantidade = Quantidade::apagada();
    ed.grade(G_MAC).altera(1).quantidade = Quantidade::de(7);
    t.dialogs().queueAnswer(true);
    ed.Grava();
    EXPECT_EQ(ed.avisos(), QList<Aviso>{erro(QStringLiteral("Problemas ao Gravar a Programação Orçamentária"))});
    EXPECT_TRUE(stored().contains(QStringLiteral("040101001/2/5/20/4/0")));
    EXPECT_TRUE(ed.fechar);
}

TEST_F(Editor, UnmarkingAFormWithNoKeepsItsMembers)
{
    EditorPQX ed(ctx);
    load(ed);
    GradeProgramacao &pab = ed.grade(G_PAB);
    Linha_Programacao forma;
    forma.marca = Marca::Programada;
    forma.codigo = QStringLiteral("030101000");
    forma.descricao = QStringLiteral("FORMA 030101");
    forma.quantidade = Quantidade::de(50);
    forma.unitario = Money::fromCents(200);
    forma.orcado = forma.total = Money::fromCents(10000);
    forma.apuracao = QStringLiteral("3");
    forma.percentual = forma.valorIncremento = Money();
    pab.insertRow(1, forma);
    ed.selecionaCelula(G_PAB, C_MARCA, 1);
    t.dialogs().queueAnswer(false);
    ed.duploClique(G_PAB);
    EXPECT_EQ(t.dialogs().entries().first().text, QStringLiteral("Vc quer desmarcar os procedimentos?"));
    EXPECT_EQ(pab.rowTexts(1), (QStringList{" ", "030101000", "FORMA 030101", "", "2,00", "", "", "0,00", "", ""}));
    EXPECT_EQ(pab.cor(1), QStringLiteral("Cinza"));
    EXPECT_EQ(pab.cell(C_MARCA, 2), QStringLiteral("*"));
}

TEST_F(Editor, QuantityChangeRecomputesTheRowAndBackspaceOnEmptyUnmarks)
{
    EditorPQX ed(ctx);
    load(ed);
    ed.selecionaCelula(G_MAC, C_FISICO, 1);
    ASSERT_TRUE(ed.edicao(G_MAC));
    ed.defineTextoEdicao(G_MAC, C_FISICO, 1, QStringLiteral("7"));
    const GradeProgramacao &mac = ed.grade(G_MAC);
    EXPECT_EQ(mac.cell(C_FISICO, 1), QStringLiteral("7"));
    EXPECT_EQ(mac.cell(C_ORCADO, 1), QStringLiteral("140,00"));
    EXPECT_EQ(mac.cell(C_VLINCR, 1), QStringLiteral("42,00")); // with the 30 % shown
    EXPECT_EQ(ed.totalMAC, Money::fromCents(18200));
    // Backspace acts on the row, then the in-place editor drops its character.
    ed.backspace(G_MAC);
    ed.defineTextoEdicao(G_MAC, C_FISICO, 1, QString());
    EXPECT_EQ(mac.cell(C_FISICO, 1), QString());
    EXPECT_EQ(mac.cell(C_MARCA, 1), QStringLiteral("*"));
    ed.backspace(G_MAC);
    EXPECT_EQ(mac.cell(C_MARCA, 1), QStringLiteral(" "));
    EXPECT_EQ(mac.cor(1), QStringLiteral("Cinza"));
    EXPECT_EQ(ed.totalMAC, Money());

    // Quantity x unit value past what the total column holds wrapped to a false total.
    ed.defineTextoEdicao(G_MAC, C_UNITARIO, 1, QStringLiteral("9.999.999.999.999,99"));
    ed.defineTextoEdicao(G_MAC, C_FISICO, 1, QStringLiteral("99999999"));
    EXPECT_EQ(ed.avisos(), QList<Aviso>{erro(QStringLiteral(
                               "Valor Total (quantidade x valor unitário) passa do limite de 9.999.999.999.999,99."))});
    EXPECT_EQ(mac.cell(C_TOTAL, 1), QString());
}

TEST_F(Editor, SecondUserGetsTheLockMessagesAndAnEmptyWindow)
{
    EditorPQX first(ctx);
    load(first);
    ASSERT_TRUE(first.carregado());

    auto other = t.secondConnection();
    ScriptedDialogs dialogs;
    Session session = t.session();
    AppContext ctx2{*other, dialogs, session};
    EditorPQX second(ctx2);
    bool searched = false;
    second.procuraUps = [&] {
        searched = true;
        return QString();
    };
    load(second);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts().at(0), QStringLiteral("A Programação desse estabelecimento está sendo alterada por outro "
                                                    "usuário!\n\n               Enquanto isso a ficha orçamentária "
                                                    "ficará BLOQUEADA.(1)"));
    EXPECT_EQ(dialogs.texts().at(1), QStringLiteral("Por favor, clique em OK e selecione outro estabelecimento"));
    EXPECT_TRUE(searched);
    EXPECT_TRUE(second.avisos().isEmpty()); // shown before the browse opened
    EXPECT_FALSE(second.fechar);
    EXPECT_TRUE(second.codigo.isEmpty());
    EXPECT_FALSE(second.carregado());
    EXPECT_EQ(second.grade(G_PAB).rowCount(), 2);

    // Without a browse (the command line) nothing is asked: the messages wait for the caller.
    dialogs.clearEntries();
    second.procuraUps = nullptr;
    load(second);
    EXPECT_TRUE(dialogs.entries().isEmpty());
    const QList<Aviso> avisos = second.avisos();
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_EQ(avisos.at(0).tipo, MsgKind::Warning);
    EXPECT_EQ(avisos.at(1), informa(QStringLiteral("Por favor, clique em OK e selecione outro estabelecimento")));
    other->rollbackOpenWork();
}

// The tables of a competence stay in memory between openings while the database's change marker
// stands; a write by another station (its own attachment) moves it and the next opening reads again.
TEST_F(Editor, RulesKeptBetweenOpeningsUntilAnotherStationWrites)
{
    execSql(t.tx(), QStringLiteral("create sequence G_TABELAS_REF"));
    commit();
    auto opening = [&](quint64 &reads) {
        const quint64 before = RulesCache::tableReads();
        EditorPQX ed(ctx);
        load(ed);
        reads = RulesCache::tableReads() - before;
        t.dm().rollbackOpenWork(); // the window closes
        // What the rules now answer (a new cache takes over the tables the editor's kept).
        return RulesCache(ctx)
            .Valor_Local_Procedimento(QStringLiteral("202603"), QStringLiteral("030101001"), QStringLiteral("TOTAL"))
            .cents();
    };
    quint64 reads = 0;
    EXPECT_EQ(opening(reads), 1000);
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(opening(reads), 1000);
    EXPECT_EQ(reads, 0u) << "nothing was written: the second opening must not read the tables again";

    // Another station (another process: this one's own count does not move) changes the local
    // value as every writer of those tables does: the marker bumped inside its transaction and
    // again after its commit.
    auto other = t.secondConnection();
    auto bump = [&] {
        Query(other->tx(), QStringLiteral("select gen_id(G_TABELAS_REF, 1) from RDB$DATABASE")).first();
    };
    auto write = [&](double v) {
        Query q(other->tx(), QStringLiteral("update S_VPA set VPA_TOTAL = :V where VPA_PA = '030101001'"));
        q.bind(QStringLiteral("V"), v);
        q.exec();
        bump();
    };
    const quint64 generation = RulesCache::generation();
    write(12);
    other->tx().commit();
    bump();
    other->tx().commit();
    EXPECT_EQ(opening(reads), 1200);
    EXPECT_GT(reads, 0u);

    // Read between the writer's first bump and its commit: the old value, and the second bump
    // makes the next opening read again.
    write(13);
    EXPECT_EQ(opening(reads), 1200);
    other->tx().commit();
    EXPECT_EQ(opening(reads), 1200) << "committed, not yet bumped again";
    bump();
    other->tx().commit();
    EXPECT_EQ(opening(reads), 1300);
    EXPECT_GT(reads, 0u);
    EXPECT_EQ(RulesCache::generation(), generation);
}

// A database without the marker keeps nothing: every opening reads the tables.
TEST_F(Editor, RulesReadAgainWithoutTheMarker)
{
    quint64 reads = 0;
    for (int i = 0; i < 2; ++i) {
        const quint64 before = RulesCache::tableReads();
        EditorPQX ed(ctx);
        load(ed);
        reads = RulesCache::tableReads() - before;
        t.dm().rollbackOpenWork();
    }
    EXPECT_GT(reads, 0u);
}

TEST_F(Editor, ListingOfNormalMode)
{
    EditorPQX ed(ctx);
    load(ed);
    // A 70-character description is cut to 57 and the quantity follows without extra blanks.
    ed.grade(G_MAC).altera(1).descricao = QString(70, 'D');
    const QStringList l = Linhas_Arquivo_Possiveis(ed, QStringLiteral("13/12/2026 10:00:00"));
    EXPECT_EQ(l.at(0), QStringLiteral("13/12/2026 10:00:00      - Procedimentos Possiveis/Programados -              "
                                      "Versão: 03.00"));
    EXPECT_EQ(l.at(2), QStringLiteral("Competencia    : 03/2026"));
    EXPECT_EQ(l.at(3), QStringLiteral("Estabelecimento: 1234567 - CLINICA TESTE"));
    EXPECT_EQ(l.at(5), QStringLiteral("Status |Financ |Procedim |Descrição") + QString(52, ' ') +
                           QStringLiteral("|Fisico |Medio/Unit |Orçamentario | Apuração |"));
    EXPECT_EQ(l.at(7), QStringLiteral(" Progr. PAB     030101001   PROC PAB UM") + QString(5 + 46, ' ') +
                           QStringLiteral("    10       10,00        100,00   Procedim"));
    EXPECT_EQ(l.at(9), QStringLiteral(" Progr. MAC     040101001   ") + QString(57, 'D') + QString(5, ' ') +
                           QStringLiteral("     5       20,00        100,00   Procedim"));
    EXPECT_EQ(l.at(11), QStringLiteral("        FAEC    050101001   PROC FAEC UM") + QString(5 + 45, ' ') +
                            QStringLiteral("     2      100,00        200,00   Procedim"));
    // No rejection section in normal mode; the not-converted list ends with two blank lines.
    EXPECT_EQ(l.at(12), QStringLiteral(" "));
    EXPECT_EQ(l.at(13), QStringLiteral("Relacao dos procedimentos NAO CONVERTIDOS para a tabela Unificada"));
    EXPECT_TRUE(l.at(16).startsWith(QStringLiteral(" PAB     0101010   ERRO - ")));
    EXPECT_EQ(l.size(), 20);
    EXPECT_EQ(l.at(17).trimmed(), QString());
    EXPECT_EQ(l.at(18).trimmed(), QString());
}

TEST_F(Editor, ListingSaysWhatIsMissing)
{
    execSql(t.tx(), QStringLiteral("delete from S_IPU"));
    commit();
    EditorPQX ed(ctx);
    load(ed);
    const QStringList l = Linhas_Arquivo_Possiveis(ed, QStringLiteral("x"));
    EXPECT_EQ(l.mid(6), (QStringList{" ", " NAO CONSTAM PROCEDIMENTOS PAB", " ", " ", " NAO CONSTAM PROCEDIMENTOS MAC",
                                     " ", " ", " NAO CONSTAM PROCEDIMENTOS FAEC", " ", " ",
                                     " TODOS OS PROCEDIMENTOS FORAM CONVERTIDOS PARA A TABELA UNIFICADA", " ", " "}));
}

} // namespace
} // namespace pqx::test
