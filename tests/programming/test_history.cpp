// The history of the programming: what each operation leaves, reading it back (filter, CSV, text),
// its clearing, and its passage through a backup and restore.
#include "EditorFixture.h"
#include "db/core/UnitOfWork.h"
#include "maintenance/core/BackupRestore.h"
#include "maintenance/core/Corrections.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/ConsultaHistorico.h"
#include "programming/core/SubstituicaoFatia.h"
#include "ui/core/Progress.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Each test starts with the session user set to MARIA, so every entry written through the context
// records that name unless a test switches the user or overwrites the origin's usuario, as the
// filter test does for ANA and JOAO.
class History : public EditorDb
{
protected:
    void SetUp() override
    {
        EditorDb::SetUp();
        t.session().LM_USERNAME = QStringLiteral("MARIA");
    }
    // Opens a read scope and returns the entries that match the filter, or every entry when the
    // filter is empty. The cases take front() as the newest entry, so they rely on the
    // newest-first order.
    std::vector<EntradaHistorico> entradas(const FiltroHistorico &f = {})
    {
        ReadScope r(t.tx());
        return Le_Historico(t.tx(), f);
    }
    // The items of an entry as "estab/code/fin qtAnt→qtNova vuAnt→vuNovo vlAnt→vlNovo detail".
    QStringList itens(qint64 id, const FiltroHistorico &f = {})
    {
        ReadScope r(t.tx());
        QStringList out;
        // Only columns 0 to 8 and column 15 are used. An empty old or new value leaves a gap: a
        // deletion reads "2→ 100,00→ 200,00→" and an insertion reads "→4 →5,00 →20,00".
        for (const ItemHistorico &it : Itens_Historico(t.tx(), id, f)) {
            const QStringList c = Colunas_Item_Historico(it);
            // The tenth placeholder needs a second arg() call because the multi-string overload of
            // QString::arg takes at most nine. trimmed() drops the trailing space left when the
            // detail column is empty.
            out << QStringLiteral("%1/%2/%3 %4→%5 %6→%7 %8→%9 %10")
                       .arg(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8])
                       .arg(c[15])
                       .trimmed();
        }
        return out;
    }
};

// Each operation through the programming store leaves one entry, with the old and new values of
// what it changed (and nothing of what it left alone).
TEST_F(History, EachOperationLeavesOneEntryWithItsOldAndNewValues)
{
    // Each case has a trace name, the action to run, the operation and establishment the new entry
    // must show (an empty establishment means none), and its items in the order they are read
    // back.
    struct Case {
        const char *nome;
        std::function<void()> faz;
        OperacaoHistorico op;
        const char *estab;
        QStringList itens;
    };
    // The cases run one after another on the same database and each is committed. Each case
    // therefore sees the rows the earlier cases left, and the check is against the count before it
    // rather than an absolute count.
    const std::vector<Case> casos{
        {"correction: procedures no longer in the table",
         [&] {
             NullProgress p;
             const ResultadoCorrecao r = Exclui_Procedimentos_Inexistentes(ctx, p);
             ASSERT_EQ(r.alterados, 1);
         },
         OperacaoHistorico::Correcao,
         "",
         {QStringLiteral("1234567/0101010/1 3→ 1,00→ 3,00→")}},
        {"editor save",
         [&] {
             EditorPQX ed(ctx);
             load(ed);
             ed.grade(G_PAB).altera(1).quantidade = Quantidade::de(20);
             // Queues a yes for the question the save raises, so the save goes ahead without a
             // real dialog.
             t.dialogs().queueAnswer(true);
             ed.Grava();
         },
         OperacaoHistorico::GravacaoEditor,
         kEstab,
         // The stored 8,00 goes to the table's 10,00 as the quantity changes.
         {QStringLiteral("1234567/030101001/1 10→20 8,00→10,00 80,00→200,00")}},
        {"editor deletion",
         [&] {
             EditorPQX ed(ctx);
             load(ed);
             t.dialogs().queueAnswer(true);
             ASSERT_TRUE(ed.Exclui_Programacao(false, false, true));
         },
         OperacaoHistorico::Exclusao,
         kEstab,
         {QStringLiteral("1234567/050101001/3 2→ 100,00→ 200,00→")}},
        {"import of a slice",
         [&] {
             UnitOfWork uow(t.tx());
             ArmazemProgramacao a(t.tx());
             // The origin given to the store is what the entry reports. Here that is the import
             // operation, competence 202603 and no establishment, which is why the case expects an
             // empty establishment.
             a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::ImportacaoPqx, QStringLiteral("202603")));
             ItemProgramacao novo;
             novo.uid = QString::fromLatin1(kEstab);
             novo.pa = QStringLiteral("030101002");
             novo.tpfin = QStringLiteral("1");
             novo.status = QStringLiteral("0");
             novo.quantidade = 4;
             novo.valorUnitario = Money::fromUnits(5);
             novo.valorOrcado = Money::fromUnits(20);
             novo.napu = QStringLiteral("4");
             // The PAB item comes back as it was: left alone, so not recorded.
             std::vector<ItemProgramacao> itens = a.le(Fatia{QStringLiteral("202603"), {}, {QStringLiteral("1")}});
             itens.push_back(novo);
             // The replacement covers establishment kEstab and type 1. The items read back from
             // that slice are passed in unchanged, together with the new 030101002 item, so that
             // item is the only recorded item and its old values are empty.
             a.substituicao(Fatia{QStringLiteral("202603"), {QString::fromLatin1(kEstab)}, {QStringLiteral("1")}})
                 ->aplica(itens);
             uow.commit();
         },
         OperacaoHistorico::ImportacaoPqx,
         "",
         {QStringLiteral("1234567/030101002/1 →4 →5,00 →20,00")}},
        {"import into an empty slice (its items read back from the rows written)",
         [&] {
             UnitOfWork uow(t.tx());
             ArmazemProgramacao a(t.tx());
             a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::ImportacaoPqx, QStringLiteral("202603")));
             // A row of the same type written before in the same transaction: not of this write.
             a.alteraTipo(QStringLiteral("202603"),
                          {QString::fromLatin1(kEstab), QStringLiteral("030101002"), QStringLiteral("1")},
                          QStringLiteral("2"));
             ItemProgramacao novo;
             novo.uid = QStringLiteral("7654321");
             novo.pa = QStringLiteral("030101001");
             novo.tpfin = QStringLiteral("2");
             novo.status = QStringLiteral("0");
             novo.quantidade = 3;
             novo.valorUnitario = Money::fromUnits(10);
             novo.valorOrcado = Money::fromUnits(30);
             novo.napu = QStringLiteral("4");
             // The replaced slice is establishment 7654321 with type 2. The expected entry still
             // holds two items: the earlier type change of 1234567/030101002, with equal values
             // and a detail, and the new item with empty old values.
             a.substituicao(Fatia{QStringLiteral("202603"), {novo.uid}, {QStringLiteral("2")}})->aplica({novo});
             uow.commit();
         },
         OperacaoHistorico::ImportacaoPqx,
         "",
         {QStringLiteral("1234567/030101002/2 4→4 5,00→5,00 20,00→20,00 financiamento: de 1 para 2"),
          QStringLiteral("7654321/030101001/2 →3 →10,00 →30,00")}},
    };
    for (const Case &c : casos) {
        SCOPED_TRACE(c.nome);
        // Taking the count first lets each case assert that exactly one entry was added.
        const size_t antes = entradas().size();
        c.faz();
        const std::vector<EntradaHistorico> e = entradas();
        ASSERT_EQ(e.size(), antes + 1);
        const EntradaHistorico &nova = e.front();
        EXPECT_EQ(nova.operacao, c.op);
        EXPECT_EQ(nova.usuario, QStringLiteral("MARIA"));
        EXPECT_EQ(nova.cmp, QStringLiteral("202603"));
        EXPECT_EQ(nova.estab, QString::fromLatin1(c.estab));
        // Only what changed: the editor's save also rewrites the other grids' increments.
        const QStringList lidos = itens(nova.id);
        // The entry's stored item count must equal the number of items read back for it.
        EXPECT_EQ(nova.itens, lidos.size());
        EXPECT_EQ(lidos.join(QLatin1Char('|')), c.itens.join(QLatin1Char('|')));
        // Committing after each case makes the next case start from the state this one left.
        t.tx().commit();
    }
}

// The first block never commits its UnitOfWork, so the deletion is undone when the scope ends and
// no entry may remain.
TEST_F(History, WorkRolledBackLeavesNoHistory)
{
    {
        UnitOfWork uow(t.tx());
        ArmazemProgramacao a(t.tx());
        a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, QStringLiteral("202603")));
        a.exclui(QStringLiteral("202603"),
                 {QString::fromLatin1(kEstab), QStringLiteral("030101001"), QStringLiteral("1")});
    }
    EXPECT_TRUE(entradas().empty());
    // A write that changes nothing leaves no entry either.
    {
        UnitOfWork uow(t.tx());
        ArmazemProgramacao a(t.tx());
        a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, QStringLiteral("202603")));
        // Code 999 matches no row of the slice, so the committed write changes nothing.
        a.exclui(QStringLiteral("202603"), {QString::fromLatin1(kEstab), QStringLiteral("999"), QStringLiteral("1")});
        uow.commit();
    }
    EXPECT_TRUE(entradas().empty());
}

TEST_F(History, FilterCsvAndText)
{
    // Writes one entry with one item of establishment 7654321 and type 2, going from quantity 1
    // (unit 2, total 2) to quantity 3 (unit 2, total 6). The user is set after Origem_Usuario,
    // replacing the session's MARIA.
    const auto registra = [&](OperacaoHistorico op, const char *usuario, const char *estab, const char *pa) {
        UnitOfWork uow(t.tx());
        OrigemHistorico o = Origem_Usuario(ctx, op, QStringLiteral("202603"), QString::fromLatin1(estab));
        o.usuario = QString::fromLatin1(usuario);
        RegistroHistorico h(t.tx(), o);
        h.programacao(QStringLiteral("7654321"), QString::fromLatin1(pa), QStringLiteral("2"),
                      ValoresItemHistorico{1, Money::fromUnits(2), Money::fromUnits(2)},
                      ValoresItemHistorico{3, Money::fromUnits(2), Money::fromUnits(6)});
        h.conclui();
        uow.commit();
    };
    registra(OperacaoHistorico::GravacaoEditor, "ANA", "7654321", "0301010010");
    // This entry has no establishment, but its item has establishment 7654321. That is why the
    // establishment filter below still returns it.
    registra(OperacaoHistorico::ImportacaoPqx, "JOAO", "", "0401010010");
    {
        // Values have no establishment: SA/SH/SP old and new.
        UnitOfWork uow(t.tx());
        RegistroHistorico h(t.tx(),
                            Origem_Usuario(ctx, OperacaoHistorico::ValoresProcedimento, QStringLiteral("202603")));
        // Both lists have four slots. The first slot goes from 1 to 3, the third stays at 2, and
        // the second is nullopt on both sides. The CSV line below shows this as
        // "1,00;3,00;;;2,00;2,00".
        h.valores({}, QStringLiteral("0301010010"), {Money::fromUnits(1), std::nullopt, Money::fromUnits(2), {}},
                  {Money::fromUnits(3), std::nullopt, Money::fromUnits(2), {}});
        h.conclui();
        uow.commit();
    }

    struct Case {
        const char *nome;
        FiltroHistorico f;
        QList<OperacaoHistorico> ops; // newest first
    };
    // Each filter sets one field only, so each case tests one criterion on its own.
    FiltroHistorico porEstab, porProc, porUsuario, porOp, hoje, ontem, outraCmp;
    porEstab.estab = QStringLiteral("7654321");
    porProc.proc = QStringLiteral("0301010010");
    // The lower-case "joao" matches the entry stored as JOAO.
    porUsuario.usuario = QStringLiteral("joao");
    porOp.operacao = OperacaoHistorico::ImportacaoPqx;
    hoje.desde = hoje.ate = QDate::currentDate();
    // With only an upper bound set to yesterday, no entry written today is returned.
    ontem.ate = QDate::currentDate().addDays(-1);
    outraCmp.cmp = QStringLiteral("202604");
    using O = OperacaoHistorico;
    const std::vector<Case> casos{
        {"none", {}, {O::ValoresProcedimento, O::ImportacaoPqx, O::GravacaoEditor}},
        {"establishment (the entry's or an item's)", porEstab, {O::ImportacaoPqx, O::GravacaoEditor}},
        {"procedure", porProc, {O::ValoresProcedimento, O::GravacaoEditor}},
        {"user, any case", porUsuario, {O::ImportacaoPqx}},
        {"operation", porOp, {O::ImportacaoPqx}},
        {"today, both ends inclusive", hoje, {O::ValoresProcedimento, O::ImportacaoPqx, O::GravacaoEditor}},
        {"up to yesterday", ontem, {}},
        {"another competence", outraCmp, {}},
    };
    for (const Case &c : casos) {
        SCOPED_TRACE(c.nome);
        QList<O> ops;
        for (const EntradaHistorico &e : entradas(c.f))
            ops << e.operacao;
        EXPECT_EQ(ops, c.ops);
    }

    // CSV: a heading, then one line per item with its entry's columns, in Windows-1252.
    const QString csv = t.folder() + QStringLiteral("/historico.csv");
    // The procedure filter matches the values entry and ANA's entry, one item each, so two lines
    // are written after the heading.
    EXPECT_EQ(Exporta_Historico_Csv(t.tx(), porProc, csv), 2);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // Heading plus two lines, with a trailing newline, splits into four parts.
    ASSERT_EQ(linhas.size(), 4); // the last one empty
    EXPECT_TRUE(linhas[0].startsWith("Data;Usu\xe1rio;Opera\xe7\xe3o;Compet\xeancia;Estabelecimento;Itens;"));
    EXPECT_TRUE(
        linhas[1].contains(";MARIA;Valores dos procedimentos;202603;;1;;;0301010010;;;;;;;;1,00;3,00;;;2,00;2,00;"))
        << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].contains(
        ";ANA;Grava\xe7\xe3o no editor;202603;7654321;1;;7654321;0301010010;2;1;3;2,00;2,00;2,00;6,00;"))
        << linhas[2].toStdString();

    // The command line's text: one line per entry, its items indented.
    const QStringList texto = Historico_Texto(t.tx(), porOp);
    ASSERT_EQ(texto.size(), 2);
    EXPECT_TRUE(texto[0].endsWith(QStringLiteral("| JOAO | Importação de arquivo PQX | 202603 | 1 itens")));
    EXPECT_EQ(texto[1], QStringLiteral("    7654321 0401010010 2: Qtd.: 1 → 3; Valor unitário: 2,00 → 2,00; "
                                       "Total: 2,00 → 6,00"));
}

TEST_F(History, OnlyTheUsersAdministratorClearsAndTheClearingIsRecorded)
{
    // The ACESSO rows give MESTRE and MARIA different grants. The test relies on MESTRE's row
    // allowing the clearing and MARIA's not.
    createRealTables(t.tx(), {QStringLiteral("SYSUAF"), QStringLiteral("ACESSO")});
    row("ACESSO", "USERNAME, MODULO, ROTINA, FUNCAO", {"MESTRE", "TUDO", "-", "-"});
    row("ACESSO", "USERNAME, MODULO, ROTINA, FUNCAO", {"MARIA", "ORC", "CAD", "-"});
    commit();
    {
        UnitOfWork uow(t.tx());
        ArmazemProgramacao a(t.tx());
        a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, QStringLiteral("202603")));
        a.exclui(QStringLiteral("202603"),
                 {QString::fromLatin1(kEstab), QStringLiteral("0101010"), QStringLiteral("1")});
        uow.commit();
    }
    const QDate amanha = QDate::currentDate().addDays(1);
    // MARIA's attempt throws Recusa and removes nothing: the one correction entry is still there.
    EXPECT_THROW(Limpa_Historico(ctx, amanha), Recusa);
    ASSERT_EQ(entradas().size(), 1u);

    t.session().LM_USERNAME = QStringLiteral("MESTRE");
    // Nothing before yesterday: only the clearing's own entry is added.
    EXPECT_EQ(Limpa_Historico(ctx, QDate::currentDate().addDays(-1)).entradas, 0);
    ASSERT_EQ(entradas().size(), 2u);
    // With tomorrow as the cutoff, both earlier entries go. That is the correction, with its one
    // item, and the first clearing, with none. The result is 2 entries and 1 item, and the new
    // clearing's own entry is the only one left.
    const ResultadoLimpeza r = Limpa_Historico(ctx, amanha);
    EXPECT_EQ(r.entradas, 2);
    EXPECT_EQ(r.itens, 1);
    const std::vector<EntradaHistorico> e = entradas();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.front().operacao, OperacaoHistorico::Limpeza);
    EXPECT_EQ(e.front().usuario, QStringLiteral("MESTRE"));
    // The note gives the cutoff in dd/MM/yyyy format with the entry and item counts.
    EXPECT_EQ(e.front().obs, QStringLiteral("Entradas anteriores a %1 removidas: 2 (1 itens)")
                                 .arg(amanha.toString(QStringLiteral("dd/MM/yyyy"))));
}

// The history is part of the database: a backup restored by our restore and by gbak holds it, and
// the numbering goes on after the restored entries.
TEST_F(History, SurvivesBackupAndRestore)
{
    // Deletes one row of the kEstab slice under a correction origin and commits, leaving one
    // history entry.
    const auto corrige = [&](const char *pa) {
        UnitOfWork uow(t.tx());
        ArmazemProgramacao a(t.tx());
        a.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, QStringLiteral("202603")));
        a.exclui(QStringLiteral("202603"), {QString::fromLatin1(kEstab), QString::fromLatin1(pa), QStringLiteral("1")});
        uow.commit();
    };
    corrige("0101010");
    const qint64 id = entradas().front().id;
    const DbCredentials cred = t.dm().db().credentials();
    const QString backup = t.folder() + QStringLiteral("/historico.GDK");
    // At this point the backup holds exactly one entry.
    backupDatabase(t.dbFile(), backup, cred, {});
    corrige("030101001"); // after the backup: gone with the restore
    // The callback ignores the progress messages.
    restoreApplicationDatabase(t.dm(), backup, [](const QString &) {});
    ASSERT_TRUE(t.dm().db().isOpen());
    std::vector<EntradaHistorico> e = entradas();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.front().id, id);
    EXPECT_EQ(itens(id), QStringList{QStringLiteral("1234567/0101010/1 3→ 1,00→ 3,00→")});
    // The restore brought back the 030101001 row, so the same deletion changes something again and
    // writes a new entry.
    corrige("030101001");
    e = entradas();
    ASSERT_EQ(e.size(), 2u);
    // The new entry's id is above the restored one, so the numbering did not restart.
    EXPECT_GT(e.front().id, id);

    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    // Without gbak on the path the rest is skipped. The checks on the application's own restore
    // have already run by then.
    if (gbak.isEmpty()) GTEST_SKIP() << "gbak not installed";
    const QString copia = t.folder() + QStringLiteral("/COPIA.FDB");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "-c" makes gbak create a new database file at copia from the backup, logging in as the
    // backup's user.
    p.start(gbak, {QStringLiteral("-c"), QStringLiteral("-user"), cred.user, backup, copia});
    // Allows gbak up to 120 seconds to finish.
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    // The copy is opened as a separate database with its own transaction, so it is read apart from
    // the one the fixture holds.
    Database outra;
    outra.setName(copia);
    outra.setCredentials(cred);
    outra.open();
    Transaction tr(outra);
    ReadScope r(tr);
    const std::vector<EntradaHistorico> lidas = Le_Historico(tr, {});
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(Itens_Historico(tr, lidas.front().id).size(), 1u);
}

} // namespace
