// The national tables import: the table rules, the re-import, and the roads that must leave the
// database as it was (competence missing, damaged file, cancel).
#include "db/core/BulkWriter.h"
#include "imports/core/KitImport.h"
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"
#include "tests/support/SmallDisk.h"

#include <QFile>
#include <sys/stat.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

class CancelAt : public Progress
{
public:
    explicit CancelAt(QString text) : m_text(std::move(text)) {}
    void setRange(qint64) override {}
    void setValue(qint64) override {}
    void setText(const QString &t) override { m_hit = m_hit || t == m_text; }
    bool cancelled() const override { return m_hit; }

private:
    QString m_text;
    bool m_hit = false;
};

class KitTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        setCompetence(QStringLiteral("202603"));
    }
    void setCompetence(const QString &c)
    {
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = ?"), {c});
        session.Competencia_Atual = c;
    }
    // How an import ended: ok with what it did, or the message of what stopped it ("cancelado").
    struct Fim {
        bool ok = false;
        QString erro;
        ResultadoKit r;
    };
    Fim import(Progress *cancel = nullptr)
    {
        NullProgress a, b;
        AppContext c = ctx();
        Fim f;
        try {
            f.r = Importa_Tabelas_KWT(c, dir(), {a, cancel ? *cancel : b});
            f.ok = true;
        } catch (const Cancelado &) {
            f.erro = QStringLiteral("cancelado");
        } catch (const Falha &e) {
            f.erro = e.message();
        }
        return f;
    }
    // Every table the import writes, as text, to compare before and after.
    QStringList snapshot()
    {
        QStringList all;
        for (const char *q : {"select * from S_PA order by 1, 2", "select * from S_PROCED order by 1, 2",
                              "select * from S_PACBO order by 1, 2, 3", "select * from S_PASRV order by 1, 2, 3, 4",
                              "select * from S_CDN order by 1, 2", "select * from S_PATP order by 1, 2, 3",
                              "select * from S_RUB order by 1", "select * from CADMUN order by 1, 2",
                              "select * from S_DEPARA order by 1, 2", "select * from S_PAHA order by 1, 2, 3, 4",
                              "select * from S_PADET order by 1, 2, 3", "select * from S_PAIN order by 1, 2, 3",
                              "select * from S_PAREGR order by 1, 2, 3", "select * from S_VPA order by 1, 2"})
            all << QLatin1String(q) << rows(QLatin1String(q));
        return all;
    }
};

} // namespace

TEST_F(KitTest, TableRulesOfAFullImport)
{
    Kit().write(dir());
    const Fim fim = import();
    ASSERT_TRUE(fim.ok) << fim.erro.toStdString();
    EXPECT_TRUE(fim.r.recalculo.ok());
    EXPECT_FALSE(fim.r.semProced);
    // the window or the command line says how it ended
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1String(" | ")).toStdString();

    // Competence records only; accents folded; flags, amounts, complexity and financing converted.
    EXPECT_EQ(rows(QStringLiteral("select PA_ID, PA_DV, PA_DC, PA_CNRAC, PA_PRINC, PA_ELETIVA, PA_DOC, PA_TOTAL, "
                                  "PA_CPX, PA_CTF, PA_SP, PA_AUX from S_PA order by PA_ID")),
              (QStringList{QStringLiteral("030101001|5|CONSULTA MEDICA|S|P|S|A|1234.56|NAO|PRD|0|"),
                           QStringLiteral("030101002|3|EXAME|N||N||0|M3|PCF|0|")}));
    // A procedure without kinds of registration is left out; the kit's financing codes stay.
    EXPECT_EQ(
        rows(QStringLiteral("select PA_ID, PA_DC, PA_CTF, PA_IDADEMX, PA_SA, PA_SP, PA_SH, PA_TPREG from S_PROCED")),
        QStringList{QStringLiteral("030101001|CONSULTA MEDICA|06|120|10.5|1|0|01")});
    EXPECT_EQ(count(QStringLiteral("S_PACBO")), 2); // the repeated record once
    EXPECT_EQ(rows(QStringLiteral("select PASRV_CMP, PASRV_SRV from S_PASRV")),
              QStringList{QStringLiteral("202603|121")});
    EXPECT_EQ(rows(QStringLiteral("select CDN_TB, CDN_IT, CDN_DSCR from S_CDN order by 1")),
              (QStringList{QStringLiteral("02|20|PRIVADO"), QStringLiteral("55|1|VERSAO 2026.03")}));
    EXPECT_EQ(session.Versao_BDKWT, QStringLiteral("VERSAO 2026.03"));
    EXPECT_EQ(rows(QStringLiteral("select PATP_CMP, PATP_PA, PATP_TP from S_PATP")),
              QStringList{QStringLiteral("202603|030101001|20")});
    EXPECT_EQ(count(QStringLiteral("S_DEPARA")), 2); // no key: equal rows both stay
    EXPECT_EQ(count(QStringLiteral("S_PADET")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select PAIN_IN from S_PAIN")), QStringLiteral("20")); // the last record wins
    EXPECT_EQ(rows(QStringLiteral("select REG_PA, REG_REGRA from S_PAREGR")),
              QStringList{QStringLiteral("030101001|0002")});
    // The values table was made consistent with the new procedure table.
    EXPECT_EQ(rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA")),
              QStringList{QStringLiteral("030101001|10.5")});
}

TEST_F(KitTest, ReimportKeepsWhatTheKitDoesNotOwnAndDropsWhatItNoLongerHas)
{
    Kit kit;
    kit.write(dir());
    ASSERT_TRUE(import().ok);
    exec(QStringLiteral("UPDATE CADMUN SET PACTO = 'S'"));
    exec(QStringLiteral("INSERT INTO S_CDN (CDN_TB, CDN_IT, CDN_DSCR) VALUES ('06', '999', 'VELHO')"));
    exec(QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV) VALUES ('202602', '030101009', '0')"));
    const QStringList before = snapshot();

    ASSERT_TRUE(import().ok); // the same kit again changes nothing but what was added by hand
    QStringList after = snapshot();
    EXPECT_EQ(count(QStringLiteral("S_CDN"), QStringLiteral("CDN_IT = '999'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select PACTO from CADMUN")), QStringLiteral("S"));
    EXPECT_EQ(count(QStringLiteral("S_PA"), QStringLiteral("PA_CMP = '202602'")), 1);

    // A changed kit: one occupation less, a new description, one service more.
    kit[QStringLiteral("S_PACBO.DBF")].rows.pop_back();
    kit[QStringLiteral("S_PACBO.DBF")].rows.pop_back();
    kit[QStringLiteral("S_PA.DBF")].rows[1][3] = QStringLiteral("EXAME NOVO");
    kit[QStringLiteral("S_PASRV.DBF")].rows.push_back({"202603", "030101002", "135", "002"});
    kit.write(dir());
    ASSERT_TRUE(import().ok);
    EXPECT_EQ(rows(QStringLiteral("select PACBO_CBO from S_PACBO")), QStringList{QStringLiteral("225125")});
    EXPECT_EQ(scalar(QStringLiteral("select PA_DC from S_PA where PA_ID = '030101002'")), QStringLiteral("EXAME NOVO"));
    EXPECT_EQ(count(QStringLiteral("S_PASRV")), 2);
}

// A deleted record is no longer the table's, and a numeric field is read with the decimals it
// declares: these were imported as a live row, and 10.5 and 7 as 1,05 and 0,07.
TEST_F(KitTest, DeletedRecordsAreLeftOutAndNumbersKeepTheirDecimals)
{
    Kit kit;
    auto &pa = kit[QStringLiteral("S_PA.DBF")];
    pa.layout.numeric.insert(QStringLiteral("PA_TOTAL"), 1);
    pa.rows[0][10] = QStringLiteral("10.5");
    pa.rows[1][10] = QStringLiteral("7");
    // The last record of a procedure wins: a deleted one must not.
    QStringList apagado = pa.rows[0];
    apagado[3] = QStringLiteral("APAGADO");
    pa.rows.push_back(apagado);
    apagado[1] = QStringLiteral("030101009");
    pa.rows.push_back(apagado);
    pa.deleted = {3, 4};
    kit[QStringLiteral("S_PACBO.DBF")].deleted = {1};
    kit.write(dir());
    const Fim fim = import();
    ASSERT_TRUE(fim.ok) << fim.erro.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select PA_ID, PA_DC, PA_TOTAL from S_PA order by PA_ID")),
              (QStringList{QStringLiteral("030101001|CONSULTA MEDICA|10.5"), QStringLiteral("030101002|EXAME|7")}));
    EXPECT_EQ(rows(QStringLiteral("select PACBO_CBO from S_PACBO")), QStringList{QStringLiteral("225125")});
}

TEST_F(KitTest, RoadsThatLeaveTheDatabaseAsItWas)
{
    Kit().write(dir());
    ASSERT_TRUE(import().ok);
    const QStringList before = snapshot();

    struct Road {
        const char *name;
        std::function<void(Kit &)> change;
        QString message;
        std::function<void()> after = {}; // on the files written
    };
    const QString path = QDir(dir()).filePath(QStringLiteral("s_pacbo.dbf"));
    const auto arquivo = [&](const char *nome) {
        return QStringLiteral("Arquivo ") + QDir(dir()).filePath(QLatin1String(nome));
    };
    const Road roads[] = {
        {"competence not in the kit", [](Kit &k) { k[QStringLiteral("S_PA.DBF")].rows.resize(0); },
         QStringLiteral("Competencia de trabalho (202603) não localizada no Kit do KWT")},
        {"a field the table lacks",
         [](Kit &k) { k[QStringLiteral("S_RUB.DBF")].layout.fields[1].first = QStringLiteral("RUB_DESC"); },
         QStringLiteral("Arquivo ") + QDir(dir()).filePath(QStringLiteral("s_rub.dbf")) +
             QStringLiteral(": campo RUB_DC não encontrado!")},
        {"a file missing", [](Kit &k) { k.remove(QStringLiteral("S_CDX.DBF")); },
         QStringLiteral("Arquivo ") + QDir(dir()).filePath(QStringLiteral("S_CDX.DBF")) +
             QStringLiteral(" não encontrado!")},
        // Such a total came back as -844674407370955.1; an amount that is not a number as 0.
        {"a total past its column",
         [](Kit &k) {
             k[QStringLiteral("S_PA.DBF")].layout.fields[10].second = 20;
             k[QStringLiteral("S_PA.DBF")].rows[0][10] = QStringLiteral("999999999999999,99");
         },
         QStringLiteral("Arquivo ") + QDir(dir()).filePath(QStringLiteral("s_pa.dbf")) +
             QStringLiteral(", registro 1, campo PA_TOTAL: o valor 999999999999999,99 está fora do limite aceito (de "
                            "-9.999.999.999.999,99 a 9.999.999.999.999,99).")},
        {"an amount that is not a number",
         [](Kit &k) { k[QStringLiteral("S_PROCED.DBF")].rows[0][14] = QStringLiteral("10,5O"); },
         QStringLiteral("Arquivo ") + QDir(dir()).filePath(QStringLiteral("s_proced.dbf")) +
             QStringLiteral(", registro 1, campo PA_SA: \"10,5O\" não é um valor válido. Um valor em texto traz duas "
                            "casas decimais, como 1.234,56.")},
        // Without its value every procedure read 0 and the import succeeded.
        {"the value field missing",
         [](Kit &k) {
             auto &pa = k[QStringLiteral("S_PA.DBF")];
             pa.layout.fields.erase(pa.layout.fields.begin() + 10);
             for (auto &r : pa.rows)
                 r.removeAt(10);
         },
         arquivo("s_pa.dbf") + QStringLiteral(": campo PA_TOTAL não encontrado!")},
        // Read as hundredths these were 1,05 and 0,07.
        {"a text amount of one decimal",
         [](Kit &k) { k[QStringLiteral("S_PA.DBF")].rows[0][10] = QStringLiteral("10,5"); },
         arquivo("s_pa.dbf") + QStringLiteral(", registro 1, campo PA_TOTAL: \"10,5\" não é um valor válido. Um valor "
                                              "em texto traz duas casas decimais, como 1.234,56.")},
        {"a text amount without decimals",
         [](Kit &k) { k[QStringLiteral("S_PAIN.DBF")].rows[1][3] = QStringLiteral("7"); },
         arquivo("s_pain.dbf") + QStringLiteral(", registro 2, campo PAIN_IN: \"7\" não é um valor válido. Um valor "
                                                "em texto traz duas casas decimais, como 1.234,56.")},
        {"a number with more decimals than its field declares",
         [](Kit &k) {
             k[QStringLiteral("S_PROCED.DBF")].layout.numeric.insert(QStringLiteral("PA_SP"), 1);
             k[QStringLiteral("S_PROCED.DBF")].rows[0][13] = QStringLiteral("1.25");
         },
         arquivo("s_proced.dbf") +
             QStringLiteral(", registro 1, campo PA_SP: o valor 1.25 tem mais casas decimais que as 1 do campo.")},
        // Stored as rows with an empty code.
        {"a procedure without its code", [](Kit &k) { k[QStringLiteral("S_PA.DBF")].rows[1][1] = QString(); },
         arquivo("s_pa.dbf") + QStringLiteral(": registro 2 sem PA_ID (campo em branco)!")},
        {"a relation without its habilitation", [](Kit &k) { k[QStringLiteral("S_PAHA.DBF")].rows[0][3] = QString(); },
         arquivo("s_paha.dbf") + QStringLiteral(": registro 1 sem PAHA_HA (campo em branco)!")},
        {"a municipality without its code", [](Kit &k) { k[QStringLiteral("CADMUN.DBF")].rows[0][1] = QString(); },
         arquivo("cadmun.dbf") + QStringLiteral(": registro 1 sem CODMUNIC (campo em branco)!")},
        // Reported "não encontrado!" before.
        {"a folder in place of a table", [](Kit &k) { k.remove(QStringLiteral("S_RUB.DBF")); },
         arquivo("s_rub.dbf") + QStringLiteral(" é uma pasta, não uma tabela dBASE!"),
         [&] { QDir(dir()).mkdir(QStringLiteral("s_rub.dbf")); }},
        {"a FIFO in place of a table", [](Kit &k) { k.remove(QStringLiteral("S_DEPARA.DBF")); },
         arquivo("s_depara.dbf") + QStringLiteral(" é um FIFO (pipe), não uma tabela dBASE!"),
         [&] {
             const QByteArray fifo = QFile::encodeName(QDir(dir()).filePath(QStringLiteral("s_depara.dbf")));
             ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
         }},
        // One of the two was used without a word.
        {"two tables whose names differ only in case", [](Kit &) {},
         arquivo("S_PA.DBF") + QStringLiteral(": a pasta traz mais de um arquivo com esse nome (S_PA.DBF e s_pa.dbf); "
                                              "deixe só um deles."),
         [&] {
             QFile::copy(QDir(dir()).filePath(QStringLiteral("s_pa.dbf")),
                         QDir(dir()).filePath(QStringLiteral("S_PA.DBF")));
         }},
    };
    for (const Road &r : roads) {
        SCOPED_TRACE(r.name);
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        Kit k;
        for (auto &t : k[QStringLiteral("S_PA.DBF")].rows)
            t[3] = QStringLiteral("MUDOU");
        r.change(k);
        k.write(dir());
        if (r.after) r.after();
        EXPECT_EQ(import().erro.toStdString(), r.message.toStdString());
        EXPECT_EQ(snapshot(), before);
    }

    // A truncated copy of the largest file, and a cancel in the middle.
    QDir(dir()).removeRecursively();
    QDir().mkpath(dir());
    Kit k;
    for (auto &t : k[QStringLiteral("S_PA.DBF")].rows)
        t[3] = QStringLiteral("MUDOU");
    k.write(dir());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 10));
    f.close();
    EXPECT_TRUE(import().erro.startsWith(QStringLiteral("Arquivo ") + path + QStringLiteral(" incompleto")));
    EXPECT_EQ(snapshot(), before);

    k.write(dir());
    CancelAt cancel(QStringLiteral("Rubricas"));
    EXPECT_EQ(import(&cancel).erro, QStringLiteral("cancelado"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// A cancel after the tables' commit (a stop signal during the passes) leaves the tables written
// and says which passes were not done, with nothing of theirs written.
TEST_F(KitTest, CancelDuringThePassesKeepsTheTablesAndSaysWhatIsLeft)
{
    exec(QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, IPU_PC_INCR) "
                        "VALUES ('202603', '1234567', '030101001', '2', 1, 1, 5)"));
    Kit().write(dir());
    // The cancel comes as the financing-type pass starts: the increments are never run.
    struct CancelaNoTipo : NullProgress {
        void setText(const QString &t) override
        {
            if (t == QLatin1String("Ajustando Tipo de Financiamento")) cancelRequested() = true;
        }
    } progress;
    const Fim fim = import(&progress);
    cancelRequested() = false;
    ASSERT_TRUE(fim.ok) << fim.erro.toStdString();
    EXPECT_EQ(count(QStringLiteral("S_PA")), 2);
    EXPECT_EQ(fim.r.recalculo.valores.situacao, SituacaoPasso::Feito);
    EXPECT_EQ(fim.r.recalculo.incrementos.situacao, SituacaoPasso::Cancelado);
    EXPECT_FALSE(fim.r.recalculo.ok());
    EXPECT_EQ(fim.r.recalculo.textoPendentes(), QStringLiteral("os incrementos"));
    EXPECT_EQ(scalar(QStringLiteral("select IPU_PC_INCR from S_IPU")), QStringLiteral("5"));
}

// On a full disk the consistency log was left empty and the import still said "Importação
// Concluida!" (and the command exited 0).
TEST_F(KitTest, ALogThatCannotBeWrittenIsNotASuccess)
{
    test::SmallDisk disk;
    PQXZEL_NEED_SMALL_DISK(disk);
    disk.fill();
    qputenv("PQXZEL_REPORT_DIR", disk.dir().toLocal8Bit());
    Kit().write(dir());
    const Fim fim = import();
    ASSERT_TRUE(fim.ok) << fim.erro.toStdString();
    EXPECT_FALSE(fim.r.relatorioGravado);
    const QString log = disk.dir() + QStringLiteral("/PROCEDxVPA.TXT");
    const QString falhas = fim.r.falhasConsistencia.join(QLatin1Char('\n'));
    EXPECT_TRUE(falhas.contains(QStringLiteral("Erro na gravação do arquivo: ") + log)) << falhas.toStdString();
    EXPECT_TRUE(texts(MsgKind::Error).isEmpty()); // the window or the command shows it
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(count(QStringLiteral("S_PROCED")), 1); // the tables themselves are in
}

TEST_F(KitTest, FilesNeededByCompetenceAndOptionalFields)
{
    Kit kit(QStringLiteral("201210"));
    kit.remove(QStringLiteral("S_PAREGR.DBF"));
    auto &pa = kit[QStringLiteral("S_PA.DBF")];
    pa.layout.fields.erase(pa.layout.fields.begin() + 8); // no PA_ELETIVA
    for (auto &r : pa.rows)
        r.removeAt(8);
    kit.write(dir());
    setCompetence(QStringLiteral("201210"));
    ASSERT_TRUE(import().ok);
    EXPECT_EQ(rows(QStringLiteral("select distinct PA_ELETIVA from S_PA")), QStringList{QStringLiteral("N")});

    setCompetence(QStringLiteral("201211"));
    EXPECT_EQ(import().erro, QStringLiteral("Arquivo ") + QDir(dir()).filePath(QStringLiteral("S_PAREGR.DBF")) +
                                 QStringLiteral(" não encontrado!"));
}

// Run by the upgrade, the import finds the tables of an older version: it writes the columns and
// tables they have and leaves the rest (and the increments, whose rules read them) to later steps.
TEST_F(KitTest, OlderTablesGetWhatTheyHave)
{
    for (const char *c : {"PA_CNRAC", "PA_ELETIVA", "PA_DOC", "PA_PRINC", "PA_SECUN"})
        exec(QStringLiteral("ALTER TABLE S_PA DROP ") + QLatin1String(c));
    exec(QStringLiteral("DROP TABLE S_PADET"));
    exec(QStringLiteral("DROP TABLE S_PAREGR"));
    exec(QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O) VALUES "
                        "('202603', '1234567', '030101001', '2', 1, 1)"));
    Kit kit;
    kit.write(dir());
    const Fim fim = import();
    ASSERT_TRUE(fim.ok) << fim.erro.toStdString();
    EXPECT_TRUE(fim.r.recalculo.ok());
    EXPECT_EQ(texts(MsgKind::Error), QStringList{});
    EXPECT_EQ(rows(QStringLiteral("select * from S_PA order by PA_ID")),
              (QStringList{QStringLiteral("202603|030101001|5|1234.56|CONSULTA MEDICA|0001|0|0|NAO|PRD|"),
                           QStringLiteral("202603|030101002|3|0|EXAME|0001|0|0|M3|PCF|")}));
    EXPECT_EQ(count(QStringLiteral("S_PACBO")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select PAIN_IN from S_PAIN")), QStringLiteral("20"));
    EXPECT_EQ(rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA")),
              QStringList{QStringLiteral("030101001|10.5")});
    // The increments waited: the item keeps what it had.
    EXPECT_EQ(rows(QStringLiteral("select IPU_PC_INCR, IPU_TT_O from S_IPU")),
              QStringList{QStringLiteral("<null>|<null>")});

    // A changed row is updated through the columns the table has.
    kit[QStringLiteral("S_PA.DBF")].rows[1][3] = QStringLiteral("EXAME NOVO");
    kit.write(dir());
    ASSERT_TRUE(import().ok);
    EXPECT_EQ(rows(QStringLiteral("select PA_ID, PA_DC from S_PA order by PA_ID")),
              (QStringList{QStringLiteral("030101001|CONSULTA MEDICA"), QStringLiteral("030101002|EXAME NOVO")}));
}

// An UPDATE opens two contexts of its table per row, so a block of 200 would pass the engine's
// limit of 256: the writer makes its blocks smaller instead of failing.
TEST_F(ImportTest, BulkUpdatesOfManyRowsStayWithinTheEnginesContexts)
{
    const auto cols = QStringList{QStringLiteral("CDN_DSCR"), QStringLiteral("CDN_TB"), QStringLiteral("CDN_IT")};
    {
        BulkWriter ins(tx(), QStringLiteral("INSERT INTO S_CDN (CDN_DSCR, CDN_TB, CDN_IT) VALUES (:DSCR, :TB, :IT)"),
                       columnTypes(tx(), QStringLiteral("S_CDN"), cols));
        BulkWriter upd(tx(), QStringLiteral("UPDATE S_CDN SET CDN_DSCR = :DSCR WHERE CDN_TB = :TB AND CDN_IT = :IT"),
                       columnTypes(tx(), QStringLiteral("S_CDN"), cols));
        Row r(3);
        r[1].setText(QByteArray("ZZ"));
        for (int i = 0; i < 450; ++i) {
            r[0].setText(QByteArray("ANTES"));
            r[2].setText(QByteArray::number(i));
            ins.add(r);
        }
        ins.flush();
        for (int i = 0; i < 450; ++i) {
            r[0].setText(QByteArray("DEPOIS"));
            r[2].setText(QByteArray::number(i));
            upd.add(r);
        }
        upd.flush();
        EXPECT_EQ(upd.rows(), 450);
    }
    tx().commit();
    EXPECT_EQ(count(QStringLiteral("S_CDN"), QStringLiteral("CDN_TB = 'ZZ' AND CDN_DSCR = 'DEPOIS'")), 450);
}
