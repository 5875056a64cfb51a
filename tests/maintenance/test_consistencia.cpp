// The consistency check: the steps of the run, the numbered findings and the statuses they leave,
// the rejections file, and the run as one unit of work.
#include "ConsistFixture.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "ui/core/Progress.h"
#include "values/core/ValuesFile.h"

#include <QFile>
#include <cerrno>
#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// Item statuses as the tests expect them: "E" for an item with an error finding, "0" for a clean
// one, "A" for one with only a warning.
const QString kE = QStringLiteral("E"), k0 = QStringLiteral("0"), kA = QStringLiteral("A");

// With no establishment in the competence, the run marks items without applying any rule, yet
// leaves the "F" row as it was.
TEST_F(ConsistDb, CompetenceWithoutEstablishmentsMarksEveryItemWithoutLookingAtRules)
{
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101002"), QStringLiteral("2"), QStringLiteral("9"));
    ipu(QStringLiteral("1000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
        QStringLiteral("F"));
    commit();
    const ResultadoConsistencia r = run();
    ASSERT_TRUE(r.concluida);
    // General findings have neither a unit nor a procedure, so they begin with two separators.
    EXPECT_EQ(messages(r.programacao),
              (QStringList{QStringLiteral(";;Nao foram encontrados estabelecimentos nesta competencia"),
                           QStringLiteral(";;Por favor, importe o TXT RZOL novamente!")}));
    EXPECT_EQ(status(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2")), kE);
    EXPECT_EQ(status(QStringLiteral("1000001"), QStringLiteral("030101002"), QStringLiteral("2")), kE);
    EXPECT_EQ(status(QStringLiteral("1000002"), QStringLiteral("030101001"), QStringLiteral("2")), QStringLiteral("F"));
}

// Even an item whose procedure would be clean is marked "E" when the competence has no procedures.
TEST_F(ConsistDb, CompetenceWithoutProceduresMarksEveryItem)
{
    ups(QStringLiteral("1000001"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    commit();
    const ResultadoConsistencia r = run();
    EXPECT_EQ(messages(r.programacao),
              (QStringList{QStringLiteral(";;Nao foram encontrados procedimentos nesta competencia"),
                           QStringLiteral(";;Por favor, importe o BDKWT novamente!")}));
    EXPECT_EQ(status(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2")), kE);
}

// Unit 2000002 has two items but is reported once. The items of registered unit 1000001, all left
// "E" by an earlier run, go back to "0".
TEST_F(ConsistDb, UnregisteredEstablishmentIsReportedOnceAndAllItsItemsMarked)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    pa(QStringLiteral("030101002"), QStringLiteral("PRD"));
    for (const char *uid : {"1000001", "2000002"})
        for (const char *code : {"030101001", "030101002"})
            ipu(QString::fromLatin1(uid), QString::fromLatin1(code), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
                QStringLiteral("E")); // an earlier run's mark is reset
    commit();
    const ResultadoConsistencia r = run();
    EXPECT_EQ(messages(r.programacao), QStringList{QStringLiteral("2000002;;006-Estabelecimento não Cadastrado")});
    for (const char *code : {"030101001", "030101002"}) {
        EXPECT_EQ(status(QStringLiteral("2000002"), QString::fromLatin1(code), QStringLiteral("2")), kE);
        EXPECT_EQ(status(QStringLiteral("1000001"), QString::fromLatin1(code), QStringLiteral("2")), k0);
    }
}

// A repeated check writes only the statuses that change: every stale status of an earlier run,
// whatever it was, ends as this run says, and "F"/"G" rows are never touched.
TEST_F(ConsistDb, StatusesOfAnEarlierRunEndAsThisRunSays)
{
    // antes is the stored status before the run, where an empty QVariant stands for a null status;
    // depois is the one expected after it.
    struct Caso {
        const char *uid, *code, *napu; // napu "9": finding 005
        QVariant antes;
        QString depois;
    };
    // Each row traces one stale status to its end: for 1000001/030101005 a null becomes "0", a
    // napu "9" becomes "E", and "F" and "G" stay untouched.
    const std::vector<Caso> casos = {
        // An establishment whose items end with different statuses.
        {"1000001", "030101001", "4", kE, k0},
        {"1000001", "030101002", "9", k0, kE},
        {"1000001", "030101003", "9", kE, kE},
        {"1000001", "030101004", "4", k0, k0},
        {"1000001", "030101005", "4", QVariant(), k0},
        {"1000001", "030101006", "9", QStringLiteral("F"), QStringLiteral("F")},
        // One whose checked items all end clean.
        {"1000002", "030101001", "4", kE, k0},
        {"1000002", "030101002", "4", kA, k0},
        {"1000002", "030101003", "4", QVariant(), k0},
        {"1000002", "030101004", "9", QStringLiteral("G"), QStringLiteral("G")},
        // One whose items already carry this run's statuses.
        {"1000003", "030101001", "9", kE, kE},
        {"1000003", "030101002", "4", k0, k0},
    };
    for (const char *uid : {"1000001", "1000002", "1000003"})
        ups(QString::fromLatin1(uid));
    for (const char *code : {"030101001", "030101002", "030101003", "030101004", "030101005", "030101006"})
        pa(QString::fromLatin1(code), QStringLiteral("PRD"));
    // Written with row() so the status can be stored as null.
    for (const Caso &c : casos)
        row("S_IPU",
            "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR",
            {kCmp, QString::fromLatin1(c.uid), QString::fromLatin1(c.code), QStringLiteral("2"),
             QString::fromLatin1(c.napu), 1, 10.0, 10.0, c.antes, 0.0});
    commit();
    ASSERT_TRUE(run().concluida);
    for (const Caso &c : casos)
        EXPECT_EQ(status(QString::fromLatin1(c.uid), QString::fromLatin1(c.code), QStringLiteral("2")), c.depois)
            << c.uid << " " << c.code;
}

// Aggregates of one establishment, financing and group.
TEST_F(ConsistDb, AggregateRulesPerEstablishmentFinancingAndGroup)
{
    // One item of the case: procedure code, tpfin, napu and quantity.
    struct Linha {
        const char *code, *tpfin, *napu;
        int qt;
    };
    struct Caso {
        const char *uid;
        std::vector<Linha> linhas;
        // Each entry reads "code;message"; an empty list means the unit must have no finding.
        QStringList esperado; // code;message
    };
    const QString m002 = QStringLiteral("002-Mais de um tipo de agregado programado. Grupo 01 todo marcado com ERRO");
    const QString m003 =
        QStringLiteral("003-Programação no Agregado e qtd no Procedimento, tem que apurar por Procedimento");
    const QString m004 = QStringLiteral("004-Pode definir apenas um nível de Apuração, além do Procedimento");
    // In 1000001, two napu levels on aggregates of group 01 mark both items with 002. In 1000003,
    // an aggregate item and a procedure item with quantity give 003 only on 040101001. In 1000004,
    // three napu levels give 004 on the first two items.
    const std::vector<Caso> casos = {
        {"1000001",
         {{"010100000", "1", "2", 0}, {"010101000", "1", "3", 0}},
         {QStringLiteral("010100000;") + m002, QStringLiteral("010101000;") + m002}},
        {"1000002",
         {{"030100000", "3", "2", 0}},
         {QStringLiteral("030100000;001-Estratégico não pode programar no agregado")}},
        {"1000003",
         {{"040100000", "2", "2", 0}, {"040101001", "2", "2", 5}, {"040101002", "2", "4", 5}},
         {QStringLiteral("040101001;") + m003}},
        {"1000004",
         {{"040101001", "2", "2", 1}, {"040101002", "2", "3", 1}, {"040101003", "2", "4", 1}},
         {QStringLiteral("040101001;") + m004, QStringLiteral("040101002;") + m004}},
        // The same levels in two groups are no finding.
        {"1000005", {{"040101001", "2", "2", 1}, {"050101001", "2", "3", 1}}, {}},
    };
    // A procedure shared by several units is inserted once. Its type follows the code's prefix:
    // "01" gives PCA, "03" gives EST, any other prefix gives PRD.
    QSet<QString> codes;
    for (const Caso &c : casos) {
        ups(QString::fromLatin1(c.uid));
        for (const Linha &l : c.linhas) {
            const QString code = QString::fromLatin1(l.code);
            if (!codes.contains(code)) {
                codes.insert(code);
                pa(code, code.startsWith(QLatin1String("01"))   ? QStringLiteral("PCA")
                         : code.startsWith(QLatin1String("03")) ? QStringLiteral("EST")
                                                                : QStringLiteral("PRD"));
            }
            ipu(QString::fromLatin1(c.uid), code, QString::fromLatin1(l.tpfin), QString::fromLatin1(l.napu), l.qt);
        }
    }
    commit();
    const ResultadoConsistencia r = run();
    ASSERT_TRUE(r.concluida);
    for (const Caso &c : casos) {
        QStringList got;
        // Findings of other units are left out, so each case is compared alone and in the order
        // the run reports them.
        for (const Achado &a : r.programacao)
            if (a.unidade == QLatin1String(c.uid)) got << a.procedimento + QLatin1Char(';') + a.mensagem;
        EXPECT_EQ(got, c.esperado) << c.uid;
        for (const Linha &l : c.linhas) {
            // An item must be "E" exactly when one of its unit's expected findings names its code.
            // For 1000003 that is 040101001 only; 040100000 and 040101002 stay "0".
            const bool marcado = std::any_of(c.esperado.begin(), c.esperado.end(), [&](const QString &e) {
                return e.startsWith(QLatin1String(l.code) + QLatin1Char(';'));
            });
            EXPECT_EQ(status(QString::fromLatin1(c.uid), QString::fromLatin1(l.code), QString::fromLatin1(l.tpfin)),
                      marcado ? kE : k0)
                << c.uid << " " << l.code;
        }
    }
}

TEST_F(ConsistDb, NumberedFindingsOfOneItem)
{
    ups(QStringLiteral("1000001"));
    for (const char *code : {"030101098", "030101099", "030101097", "030101096", "030101095"})
        pa(QString::fromLatin1(code), QStringLiteral("PRD"));
    pa(QStringLiteral("020101099"), QStringLiteral("PCA"));
    const QString u = QStringLiteral("1000001");
    // The control item: a registered PRD procedure with napu "4" and the default quantity and
    // value draws no finding and stays "0".
    ipu(u, QStringLiteral("030101098"), QStringLiteral("2"), QStringLiteral("4")); // clean
    ipu(u, QStringLiteral("030101099"), QStringLiteral("2"), QStringLiteral("9"));
    ipu(u, QStringLiteral("099999999"), QStringLiteral("2"), QStringLiteral("4"));
    ipu(u, QStringLiteral("020101099"), QStringLiteral("2"), QStringLiteral("4"));
    // Quantity 1 with a unit value of 0 draws finding 019.
    ipu(u, QStringLiteral("030101097"), QStringLiteral("2"), QStringLiteral("2"), 1, 0);
    // 3 × 10.00 = 30.00 is not the stored total of 31.00, so finding 017 is expected.
    row("S_IPU", "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR",
        {kCmp, u, QStringLiteral("030101096"), QStringLiteral("2"), QStringLiteral("4"), 3, 10.0, 31.0, k0, 0.0});
    // Here 3 × 10.00 = 30.00 matches the total, so only the increment of 5.0 is wrong and finding
    // 016 is expected.
    row("S_IPU", "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS, IPU_PC_INCR",
        {kCmp, u, QStringLiteral("030101095"), QStringLiteral("2"), QStringLiteral("4"), 3, 10.0, 30.0, k0, 5.0});
    commit();
    const ResultadoConsistencia r = run();
    // The findings come in ascending procedure code, not in the order the items were inserted.
    EXPECT_EQ(messages(r.programacao),
              (QStringList{
                  QStringLiteral("1000001;020101099;009-Procedimento PAB não pode ser Orçado na ABA MAC"),
                  QStringLiteral("1000001;030101095;016-Percentual de Incremento inválido"),
                  QStringLiteral("1000001;030101096;017-Valor total do procedimento inválido"),
                  QStringLiteral("1000001;030101097;019-Proced.deve possuir valor unitario para sobra financeira"),
                  QStringLiteral("1000001;030101099;005-Nivel de Apuração Inválido"),
                  QStringLiteral("1000001;099999999;007-Procedimento nao cadastrado na competencia"),
              }));
    EXPECT_EQ(status(u, QStringLiteral("030101098"), QStringLiteral("2")), k0);
    for (const char *code : {"030101099", "099999999", "020101099", "030101097", "030101096", "030101095"})
        EXPECT_EQ(status(u, QString::fromLatin1(code), QStringLiteral("2")), kE) << code;
}

// A consultation beyond the installed capacity (no professional hours: capacity 0) is a warning
// from 201501 and an error before; within capacity it needs a quantity.
TEST_F(ConsistDb, ConsultationCapacityWarningAndErrorByCompetence)
{
    // One unit, procedure and item are written for each competence; each run looks only at the
    // competence set in the session.
    const QString u = QStringLiteral("1000001"), c = QStringLiteral("030101007");
    struct Caso {
        QString cmp;
        int qt;
        QString mensagem, status;
        bool aviso;
    };
    const QList<Caso> casos = {
        {QStringLiteral("201501"), 5,
         QStringLiteral("008-Alerta! Quantidade Orçada (5) está ultrapassando o parâmetro recomendado pela Portaria "
                        "GM/TZ nº 1.101/2002 que é de 4 consultas médicas por hora"),
         kA, true},
        {QStringLiteral("201412"), 5, QStringLiteral("008-Quantidade Orçada (5) Excedeu a Capacidade Instalada (0)"),
         kE, false},
        {QStringLiteral("201502"), 0, QStringLiteral("014-Procedimento de consulta especializada exige qtd. orçada"),
         kE, false},
    };
    // Each competence gets its own unit, procedure and item, so a run sees a single item.
    for (const Caso &k : casos) {
        ups(u, k.cmp);
        pa(c, QStringLiteral("PRD"), k.cmp);
        ipu(u, c, QStringLiteral("2"), QStringLiteral("4"), k.qt, 10, k0, k.cmp);
    }
    commit();
    for (const Caso &k : casos) {
        t.session().Competencia_Atual = k.cmp;
        const ResultadoConsistencia r = run();
        // Exactly one finding for the single item of each competence.
        ASSERT_EQ(r.programacao.size(), 1) << k.cmp.toStdString();
        EXPECT_EQ(r.programacao[0].mensagem, k.mensagem);
        EXPECT_EQ(r.programacao[0].aviso, k.aviso);
        // One item per competence, so the first row is the one that run checked.
        Query q(t.tx(), QStringLiteral("select IPU_STATUS from S_IPU where IPU_CMP = :C"));
        q.bind(QStringLiteral("C"), k.cmp);
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.str(QStringLiteral("IPU_STATUS")), k.status) << k.cmp.toStdString();
        // The query is closed and the read transaction ended before the next competence is run.
        q.close();
        t.tx().commit();
    }
}

// The result is built by hand, so only the writing of the file is tested.
TEST_F(ConsistDb, RejectionsFileLeavesWarningsOutAndListsErrorsAndValues)
{
    ResultadoConsistencia r;
    r.concluida = true;
    // Fields in order: financing, unit, procedure, description, message, and whether it is only a
    // warning.
    r.valores << Achado{QStringLiteral("FAEC"),
                        QStringLiteral("355030"),
                        QStringLiteral("0405050097"),
                        QStringLiteral("CIRURGIA"),
                        QStringLiteral("Valor proprio S.P. NEGATIVO"),
                        false};
    r.programacao << Achado{QStringLiteral("MAC"),      QStringLiteral("1000001"),          QStringLiteral("030101007"),
                            QStringLiteral("CONSULTA"), QStringLiteral("008-Alerta! fora"), true}
                  << Achado{QStringLiteral("PAB"),
                            QStringLiteral("1000002"),
                            QStringLiteral("020101099"),
                            QStringLiteral("VISITA"),
                            QStringLiteral("011-Procedimento Exige Habilitação Não Cadastrada"),
                            false};
    t.session().Versao_BDKWT = QStringLiteral("202603 - versão 1");
    QTemporaryDir dir;
    // The written file keeps the given name but takes the extension .rej.
    const QString written = Grava_Rejeicoes(t.session(), r, dir.filePath(QStringLiteral("saida.txt")));
    ASSERT_EQ(written, dir.filePath(QStringLiteral("saida.rej")));
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("\n\n")); // every line ends in CR LF
    const QStringList lines = fromAnsi(bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(
        lines[0].endsWith(QStringLiteral("              - Consistência da Programação -              Versão: 03.00")));
    // The legend lists each message code starting with 0; 19 such lines are expected.
    int blocos = 0;
    for (const QString &l : lines)
        if (l.startsWith(QLatin1String("Mensagem      : 0"))) ++blocos;
    EXPECT_EQ(blocos, 19);
    EXPECT_TRUE(lines.contains(QStringLiteral("                BDKWT utilizado : 202603 - versão 1")));
    // The description is padded to 62 characters: "CIRURGIA" has 8, plus 54 spaces. "VISITA" below
    // has 6, plus 56.
    const QString desc62 = QStringLiteral("CIRURGIA") + QString(54, QLatin1Char(' '));
    EXPECT_TRUE(lines.contains(QStringLiteral(" 355030   FAEC    0405050097") + desc62 +
                               QStringLiteral("Valor proprio S.P. NEGATIVO")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" PAB      1000002 020101099 VISITA") + QString(56, QLatin1Char(' ')) +
                               QStringLiteral("011-Procedimento Exige Habilitação Não Cadastrada")));
    // The warning finding must not appear anywhere in the file.
    EXPECT_FALSE(bytes.contains("008-Alerta! fora"));
    // The budget heading is preceded by three lines holding a single space.
    const int orc = int(lines.indexOf(QStringLiteral("INCONSISTENCIAS ENCONTRADAS NO ORCAMENTO")));
    ASSERT_GT(orc, 3);
    EXPECT_EQ(lines.mid(orc - 3, 3), QStringList(3, QStringLiteral(" ")));

    // A full disk left a short file announced as written; now the earlier file stays and the
    // failure names the file and the cause.
    {
        // Fails only the write step, with ENOSPC; the other steps report 0. The fault applies only
        // until the end of this block.
        OutputFaultScope cheio(
            [](OutputStep s, const QString &, qint64) { return s == OutputStep::Write ? ENOSPC : 0; });
        try {
            Grava_Rejeicoes(t.session(), r, dir.filePath(QStringLiteral("saida.txt")));
            ADD_FAILURE() << "a full disk wrote the file";
        } catch (const OutputError &e) {
            // The message names the file, then the cause in parentheses.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro na gravação do arquivo: ") + written +
                                               QStringLiteral(" (")))
                << e.message().toStdString();
        }
    }
    QFile again(written);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The earlier file is still there byte for byte.
    EXPECT_EQ(again.readAll(), bytes);
}

// A lock conflict partway through must undo every status the run already wrote.
TEST_F(ConsistDb, DatabaseErrorRollsTheWholeRunBack)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10, kE);
    ipu(QStringLiteral("2000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10, k0);
    commit();
    // Another user holds the row of the clean item, which the run would set back to "0".
    auto other = t.secondConnection();
    execSql(other->tx(), QStringLiteral("update S_IPU set IPU_AUX = '*' where IPU_UID = '1000001'"));
    ResultadoConsistencia r;
    NullProgress p;
    try {
        // Called directly, not through run(), so the exception reaches the test.
        Executa_Consistencia(ctx, p, r);
        ADD_FAILURE() << "the held row did not stop the run";
    } catch (const Falha &e) {
        EXPECT_TRUE(e.message().startsWith(MSG_CONSISTENCIA_PROBLEMAS)) << e.message().toStdString();
        EXPECT_GT(e.message().size(), MSG_CONSISTENCIA_PROBLEMAS.size()); // the engine's text follows
    }
    EXPECT_FALSE(r.concluida);
    // A failed run hands back no findings.
    EXPECT_TRUE(r.programacao.isEmpty());
    // The lock is released before the statuses are read.
    other->tx().rollback();
    // 2000002 is not a registered unit, so the run would have marked its item "E"; it is still
    // "0", so that write was undone too.
    EXPECT_EQ(status(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2")), kE);
    EXPECT_EQ(status(QStringLiteral("2000002"), QStringLiteral("030101001"), QStringLiteral("2")), k0);
}

// An establishment whose increment cannot be read is said, once, and the run goes on; what was said
// stays for the caller to show also when the run then fails.
TEST_F(ConsistDb, IncrementReadFailureIsSaidHoweverTheRunEnds)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10, kE);
    // A qualification row for the unit, so that the run goes on to read the increment table
    // dropped below.
    row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"100000", "3807", "200001", "999999"});
    // Dropping the table makes the increment read fail with a database error.
    execSql(t.tx(), QStringLiteral("drop table S_ESTAB_INC"));
    commit();
    // Exactly one warning, of kind Error, carrying the engine's text after the fixed prefix.
    auto leitura = [](const ResultadoConsistencia &r) {
        return r.avisos.size() == 1 && r.avisos.first().tipo == MsgKind::Error &&
               r.avisos.first().texto.startsWith(QStringLiteral("Erro ao verificar se tem incremento pt 8.516: "));
    };
    NullProgress p;
    ResultadoConsistencia r;
    Executa_Consistencia(ctx, p, r);
    EXPECT_TRUE(r.concluida);
    EXPECT_TRUE(leitura(r)) << r.avisos.size();
    EXPECT_EQ(status(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2")), k0);
    // The run shows nothing itself; showing the warning is left to the caller.
    EXPECT_TRUE(t.dialogs().entries().isEmpty());

    // Every status is set to "E", so the next run must write 1000001's item back to "0" and runs
    // into the lock below.
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_STATUS = 'E'"));
    commit();
    auto other = t.secondConnection();
    execSql(other->tx(), QStringLiteral("update S_IPU set IPU_AUX = '*' where IPU_UID = '1000001'"));
    EXPECT_THROW(Executa_Consistencia(ctx, p, r), Falha);
    other->tx().rollback();
    EXPECT_FALSE(r.concluida);
    // The same result object is reused; after the failed run it holds the one warning, not two.
    EXPECT_TRUE(leitura(r)) << r.avisos.size();
}

// A cancel rolls back statuses that were already written.
TEST_F(ConsistDb, CancelRollsBack)
{
    ups(QStringLiteral("1000001"));
    pa(QStringLiteral("030101001"), QStringLiteral("PRD"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10, kE);
    commit();
    cancelRequested() = true;
    EXPECT_THROW(run(), Cancelado);
    cancelRequested() = false;
    // The status is still the "E" it had before the cancelled run.
    EXPECT_EQ(status(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2")), kE);
}

TEST_F(ConsistDb, OwnValueWithoutReferenceIsAValuesFindingOfTheManager)
{
    // The ambulatory value is 10.00 and the S.P. value is 0. PA_ID "030101001" with PA_DV "7"
    // forms the code 0301010017 seen in the findings.
    row("S_PROCED", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_SA, PA_SH, PA_SP",
        {kCmp, QStringLiteral("030101001"), QStringLiteral("7"), QStringLiteral("CONSULTA"), QStringLiteral("06"),
         QStringLiteral("N"), 10.0, 0.0, 0.0});
    // A manager ambulatory value of -1 and a manager S.P. value of 2.5 with no reference value
    // give the three expected findings.
    row("S_VPA", "VPA_CMP, VPA_PA, VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR",
        {kCmp, QStringLiteral("030101001"), -1.0, 0.0, 2.5});
    commit();
    const ResultadoConsistencia r = run();
    QStringList got;
    // Each finding flattened to "unit;financing;procedure;message".
    for (const Achado &a : r.valores)
        got << a.unidade + QLatin1Char(';') + a.financ + QLatin1Char(';') + a.procedimento + QLatin1Char(';') +
                   a.mensagem;
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("355030;MAC;0301010017;Valor proprio Ambulatorial NEGATIVO"),
                           QStringLiteral("355030;MAC;0301010017;Valor proprio S.P. nao deve ser informado sem valor "
                                          "de referencia WOKLIB"),
                           QStringLiteral("355030;MAC;0301010017;Registro com valor negativo no procedimento "
                                          "0301010017; o arquivo não foi gerado.")}));
}

// The values file's refusal says "execute the consistency check": the check reports each procedure
// the file refuses, in the file's own words, including those no values rule of the check covers.
TEST_F(ConsistDb, EveryProcedureTheValuesFileRefusesIsAFindingInItsWords)
{
    // Each case sets the procedure's eletiva flag and the values of its VPA row so that writing
    // the values file fails with the message given.
    struct Case {
        const char *name;
        const char *eletiva;
        double proprioSA, federalSA, federalSH, federalSP;
        const char *mensagem;
    } cases[] = {
        {"elective 2 after 201707, no value at all", "2", 0, 0, 0, 0,
         "Problemas encontrados no banco de dados, importe o BDKWT e execute o cadastro de valores (0301010017)"},
        {"elective 3 after 201707", "3", 5, 0, 0, 0,
         "Problemas encontrados no banco de dados, importe o BDKWT e execute o cadastro de valores (0301010017)"},
        {"federal part of a non-elective procedure", "N", 0, 3, 0, 0,
         "Problemas encontrados no banco de dados, importe o BDKWT e execute o cadastro de valores(0301010017)"},
        {"own value beyond the record", "N", 1000000, 0, 0, 0,
         "Registro com valor acima de 999.999,99 no procedimento 0301010017; o arquivo não foi gerado."},
        {"elective S beyond four times its reference", "S", 0, 0, 500, 200,
         "Problemas encontrados no banco de dados, verifique o cadastro de valores federais! (0301010017)"},
    };
    // The manager row used for the values file.
    row("S_CTR", "CTR_MVM, CTR_TIPO, CTR_MN", {kCmp, QStringLiteral("M"), QStringLiteral("355030")});
    commit();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts with empty procedure and value tables, so only its own row is checked.
        execSql(t.tx(), QStringLiteral("delete from S_PROCED"));
        execSql(t.tx(), QStringLiteral("delete from S_VPA"));
        row("S_PROCED", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_SA, PA_SH, PA_SP",
            {kCmp, QStringLiteral("030101001"), QStringLiteral("7"), QStringLiteral("PROC"), QStringLiteral("06"),
             QLatin1String(k.eletiva), 10.0, 100.0, 40.0});
        row("S_VPA",
            "VPA_CMP, VPA_PA, VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL,"
            " VPA_SP_FEDERAL",
            {kCmp, QStringLiteral("030101001"), k.proprioSA, 0.0, 0.0, k.federalSA, k.federalSH, k.federalSP});
        commit();

        QTemporaryDir dir;
        NullProgress p;
        // The values file must refuse to be written and report exactly the expected error.
        const ResultadoVTP arquivo = Grava_Arquivo_Valores(ctx, dir.filePath(QStringLiteral("Valores.VTP")), kCmp, p);
        ASSERT_FALSE(arquivo.ok);
        EXPECT_EQ(arquivo.erros, QStringList{QString::fromUtf8(k.mensagem)});

        const ResultadoConsistencia r = run();
        QStringList got;
        for (const Achado &a : r.valores)
            got << a.mensagem;
        // The check's values findings must include the file's message, compared word for word.
        EXPECT_TRUE(got.contains(QString::fromUtf8(k.mensagem))) << got.join(QLatin1Char('\n')).toStdString();
    }
}

// Conclui_Consistencia returns whether the window closes. "EXP" closes only on a finished run with
// no findings, and a finished run with findings turns the mode into "ERRO". A run that did not
// finish leaves the mode as it was, and "CONS" never closes.
TEST_F(ConsistDb, ClosingDecidesTheConsistencyModeAndWhetherTheWindowCloses)
{
    ResultadoConsistencia limpo;
    limpo.concluida = true;
    ResultadoConsistencia achados = limpo;
    achados.programacao << Achado{};
    // A default-built result, standing for a run that did not finish.
    const ResultadoConsistencia parada;
    struct Caso {
        QString modo;
        const ResultadoConsistencia *r;
        bool fecha;
        QString modoDepois;
    };
    const QList<Caso> casos = {
        {QStringLiteral("EXP"), &limpo, true, QStringLiteral("EXP")},
        {QStringLiteral("EXP"), &achados, false, QStringLiteral("ERRO")},
        {QStringLiteral("EXP"), &parada, false, QStringLiteral("EXP")},
        {QStringLiteral("CONS"), &limpo, false, QStringLiteral("CONS")},
        {QStringLiteral("CONS"), &achados, false, QStringLiteral("CONS")},
    };
    for (const Caso &c : casos) {
        t.session().Modo_Consistencia = c.modo;
        EXPECT_EQ(Conclui_Consistencia(t.session(), *c.r), c.fecha) << c.modo.toStdString();
        EXPECT_EQ(t.session().Modo_Consistencia, c.modoDepois);
    }
    // Closing shows no message in any of the cases.
    EXPECT_TRUE(t.dialogs().texts().isEmpty());
}

} // namespace
} // namespace pqx::test
