/*
 * Runs the update loaders against a test database with the complement and increment tables of the
 * current schema, and a private update folder. The first test loads the data of this release in
 * the order the upgrade loads it. It checks row counts against the line counts of the source CSVs
 * and decodes stored values back to plain text. The other tests cover the annex closing open rows,
 * the zero-byte short form of increments, missing files, damaged files and database failures. The
 * fixture's count and decoded helpers commit after each read, so every check starts without an
 * open transaction.
 */
#include "tests/schema/updates/UpdateFixture.h"

using namespace pqx;

namespace
{

// Expected row count of a data CSV, taken as its number of '\n' characters; gives -1 when the file
// cannot be opened, which no row count can equal.
int dataLines(const char *csv)
{
    QFile f(QStringLiteral(PQXZEL_DATA_DIR "/") + QLatin1String(csv));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(f.readAll().count('\n'));
}

// Ends every line with CRLF, the last one included, so the loaders see only complete lines.
QByteArray lines(const QStringList &l) { return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1(); }

} // namespace

using LoaderTest = test::UpdateTest;

// The data of this release, in the order the upgrade loads it.
TEST_F(LoaderTest, ShippedFilesLoadAndStay)
{
    AppContext c = ctx();
    ship(upd::kComplementoInicial);
    // An empty string means the loader finished without a warning.
    ASSERT_EQ(Carrega_Complemento_Inicial(c, upd::kComplementoInicial), QString());
    // One row per line of the source file, all stored with competences 202501 to 202508.
    EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("WHERE COMP_INI='202501' AND COMP_FIM='202508'")),
              dataLines("complemento_inicial.csv"));
    EXPECT_TRUE(QFile::exists(path(upd::kComplementoInicial))); // shipped files are never consumed
    // The federal column holds the ten-digit code followed by the value padded to three digits:
    // "50" becomes "050".
    EXPECT_EQ(decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0401010031'"),
                      QStringLiteral("COMPLFEDERAL")),
              QStringLiteral("0401010031050")); // "50" in the file

    // These fixed changes need no file; they only have to run without throwing.
    ASSERT_NO_THROW(Insere_Complemento_3_01_A(c));
    ASSERT_NO_THROW(Altera_Complemento_3_02_A(c));
    ASSERT_NO_THROW(Altera_Complemento_3_03_A(c));

    for (int run = 0; run < 2; ++run) { // 3.04.A, then 3.05.A load the same file
        // Desempacota consumes the .tmp package, so it is shipped again for each run. Loading the
        // same file twice still leaves exactly one row per line for 202509.
        ship(upd::kPacoteComplUF + QStringLiteral(".tmp"));
        ASSERT_NO_THROW(Desempacota(c, upd::kPacoteComplUF));
        ASSERT_EQ(Carrega_Complemento_UF(c, upd::kComplementoUF, QStringLiteral("202509")), QString());
        EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("WHERE COMP_INI='202509'")),
                  dataLines("complemento_uf_202509.csv"));
        EXPECT_TRUE(QFile::exists(updateFilePath(upd::kComplementoUF)));
    }
    // A unit column holds the first nine digits of the code, the padded value and the unit:
    // 040101009 + 100 + BA. In the same row the federal column ends in XX instead.
    EXPECT_EQ(
        decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0401010090' AND COMP_INI='202509'"),
                QStringLiteral("COMPLFED_BA")),
        QStringLiteral("040101009100BA"));
    EXPECT_EQ(
        decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0401010090' AND COMP_INI='202509'"),
                QStringLiteral("COMPLFEDERAL")),
        QStringLiteral("040101009100XX"));

    // Unlike the complement files, both increment files are deleted once they are loaded.
    ship(upd::kPacoteIncremento + QStringLiteral(".tmp"));
    ASSERT_NO_THROW(Desempacota(c, upd::kPacoteIncremento));
    ASSERT_EQ(Carrega_Incremento_Estab(c, upd::kIncrementoEstab, QStringLiteral("202511")), QString());
    ASSERT_EQ(Carrega_Proc_Incremento(c, upd::kProcIncremento), QString());
    EXPECT_EQ(count(QStringLiteral("S_ESTAB_INC")), dataLines("incremento_estab_202511.csv"));
    EXPECT_EQ(count(QStringLiteral("S_PROC_ESTAB_INC")), dataLines("proc_incremento_202511.csv"));
    // Code 0201010038, competence 202511 and the padded value 000037.
    EXPECT_EQ(decoded(QStringLiteral("SELECT * FROM S_PROC_ESTAB_INC WHERE CO_PROCEDIMENTO='0201010038'"),
                      QStringLiteral("CKD_PROCEDIMENTO")),
              QStringLiteral("0201010038202511000037"));
    EXPECT_FALSE(QFile::exists(path(upd::kIncrementoEstab)));
    EXPECT_FALSE(QFile::exists(path(upd::kProcIncremento)));

    ship(upd::kPacoteIncremento02 + QStringLiteral(".tmp"));
    ASSERT_NO_THROW(Desempacota(c, upd::kPacoteIncremento02));
    // The second file adds to the first: the table now holds the lines of both files.
    ASSERT_EQ(Carrega_Incremento_Estab(c, upd::kIncrementoEstab02, QStringLiteral("202511")), QString());
    EXPECT_EQ(count(QStringLiteral("S_ESTAB_INC")),
              dataLines("incremento_estab_202511.csv") + dataLines("incremento_estab_202511_02.csv"));

    ASSERT_NO_THROW(Corrige_Incremento_Estab_4_03_D(c));
    // Decodes to IBGE 280290 + establishment 2288969 + 000.
    EXPECT_EQ(
        decoded(QStringLiteral("SELECT * FROM S_ESTAB_INC WHERE CO_RZOL='2288969'"), QStringLiteral("NU_INCREMENTO")),
        QStringLiteral("2802902288969000")); // was 10 in the file

    ship(upd::kPacoteAnexo + QStringLiteral(".tmp"));
    ASSERT_NO_THROW(Desempacota(c, upd::kPacoteAnexo));
    // The annex rows of 202605 stay open, with COMP_FIM 999999.
    ASSERT_EQ(Carrega_Complemento_UF(c, upd::kComplementoAnexo, QStringLiteral("202605")), QString());
    EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("WHERE COMP_FIM='999999'")),
              dataLines("complemento_uf_202605.csv"));

    // The test closes the open increment rows itself at 202604, before the 2026 file is loaded.
    execSql(t.tx(), QStringLiteral("UPDATE S_ESTAB_INC SET COMP_FIM = '202604' WHERE COMP_FIM = '999999'"));
    t.tx().commit();
    ship(upd::kPacoteIncremento2026 + QStringLiteral(".tmp"));
    ASSERT_NO_THROW(Desempacota(c, upd::kPacoteIncremento2026));
    ASSERT_EQ(Carrega_Incremento_Estab(c, upd::kIncrementoEstab2026, QStringLiteral("202605")), QString());
    EXPECT_EQ(count(QStringLiteral("S_ESTAB_INC"), QStringLiteral("WHERE COMP_INI='202605'")),
              dataLines("incremento_estab_202605.csv"));
    // None of the loaders showed a dialog.
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();

    // every stored value of the release decodes
    Query q(t.tx(), QStringLiteral("SELECT CO_IBGE, CO_RZOL, NU_INCREMENTO FROM S_ESTAB_INC WHERE COMP_INI='202605'"));
    q.open();
    // A stored value is either the full sixteen-character form or a ten-character short form
    // without the IBGE code. The short form gets CO_IBGE put in front of it, so characters 6 to 12
    // are always the establishment: "2800302345678020".mid(6, 7) is "2345678".
    int shortOnes = 0;
    while (q.next()) {
        const auto v = Decodifica_Valor(q.str(QStringLiteral("NU_INCREMENTO")));
        ASSERT_TRUE(v.has_value());
        const QString full = v->size() == 10 ? q.str(QStringLiteral("CO_IBGE")) + *v : *v;
        EXPECT_EQ(full.mid(6, 7), q.str(QStringLiteral("CO_RZOL")));
        shortOnes += v->size() == 10;
    }
    q.close();
    EXPECT_GT(shortOnes, 0); // the Sergipe establishments
}

TEST_F(LoaderTest, SecondCompetenceAnnexClosesTheOpenRowsFirst)
{
    // An open row from 202509 that the annex of 202605 must end.
    execSql(
        t.tx(),
        QStringLiteral(
            "INSERT INTO S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI, COMP_FIM) VALUES ('0401010031', '202509', '999999')"));
    t.tx().commit();
    write(upd::kComplementoAnexo, lines({QStringLiteral("0401010031;100;050")}));
    AppContext c = ctx();
    ASSERT_EQ(Carrega_Complemento_UF(c, upd::kComplementoAnexo, QStringLiteral("202605")), QString());
    // The old row now ends at 202604, the month before the annex starts.
    EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("WHERE COMP_INI='202509' AND COMP_FIM='202604'")),
              1);
    // a line with fewer fields loads the missing units empty
    const QString sel = QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE COMP_INI='202605'");
    EXPECT_EQ(decoded(sel, QStringLiteral("COMPLFED_AC")), QStringLiteral("040101003050AC"));
    // TO has no field in the line, so nothing stands between the nine digits and the unit.
    EXPECT_EQ(decoded(sel, QStringLiteral("COMPLFED_TO")), QStringLiteral("040101003TO"));
    // The annex file stays in the update folder after loading.
    EXPECT_TRUE(QFile::exists(path(upd::kComplementoAnexo)));
}

// Only the newest increment file moves a value with a zero byte to the short form.
TEST_F(LoaderTest, ZeroByteRuleBelongsToTheNewestIncrementFile)
{
    // The third line carries no value, and it loads as 000.
    const QByteArray data = lines(
        {QStringLiteral("280030;2345678;20"), QStringLiteral("355030;2077485;5"), QStringLiteral("280030;2345679")});
    // The older file always stores the full form. The 2026 file stores IBGE 280030 values in the
    // short form, while 355030 stays full.
    const struct {
        QString file, start;
        QStringList expected;
    } cases[] = {
        {upd::kIncrementoEstab,
         QStringLiteral("202511"),
         {QStringLiteral("2800302345678020"), QStringLiteral("3550302077485005"), QStringLiteral("2800302345679000")}},
        {upd::kIncrementoEstab2026,
         QStringLiteral("202605"),
         {QStringLiteral("2345678020"), QStringLiteral("3550302077485005"), QStringLiteral("2345679000")}},
    };
    for (const auto &cs : cases) {
        // The table is emptied before each case, so only that file's rows are read.
        execSql(t.tx(), QStringLiteral("DELETE FROM S_ESTAB_INC"));
        t.tx().commit();
        write(cs.file, data);
        AppContext c = ctx();
        ASSERT_EQ(Carrega_Incremento_Estab(c, cs.file, cs.start), QString());
        Query q(t.tx(), QStringLiteral("SELECT NU_INCREMENTO, COMP_INI FROM S_ESTAB_INC ORDER BY CO_RZOL"));
        q.open();
        QStringList got;
        while (q.next()) {
            got << Decodifica_Valor(q.str(QStringLiteral("NU_INCREMENTO"))).value_or(QStringLiteral("?"));
            EXPECT_EQ(q.str(QStringLiteral("COMP_INI")), cs.start);
        }
        q.close();
        t.tx().commit();
        QStringList want = cs.expected;
        std::sort(want.begin(), want.end(),
                  [](const QString &a, const QString &b) { return a.right(10) < b.right(10); });
        // The size check catches duplicates, which the set comparison below would hide.
        EXPECT_EQ(got.size(), 3);
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()), QSet<QString>(want.begin(), want.end()))
            << cs.file.toStdString();
    }
}

TEST_F(LoaderTest, MissingFiles)
{
    AppContext c = ctx();
    // the first complement file may be absent: its step still finishes, with the warning returned
    EXPECT_EQ(Carrega_Complemento_Inicial(c, upd::kComplementoInicial),
              QStringLiteral("Arquivo não encontrado! ") + path(upd::kComplementoInicial));
    // A missing second increment file is returned as a warning, not thrown.
    EXPECT_EQ(Carrega_Incremento_Estab(c, upd::kIncrementoEstab02, QStringLiteral("202511")),
              QStringLiteral("Arquivo não encontrado! ") + path(upd::kIncrementoEstab02));
    // The annex warning names the package the user has to find.
    EXPECT_EQ(Carrega_Complemento_UF(c, upd::kComplementoAnexo, QStringLiteral("202605")),
              QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o "
                             "temp0005lfc_anexo_20260601_dts.tmp"));
    // the unit complement of 202509 may not: a refusal the user can mend
    bool recusa = false;
    // The 202509 unit complement throws instead, and as a Recusa.
    EXPECT_EQ(falhaDe([&] { Carrega_Complemento_UF(c, upd::kComplementoUF, QStringLiteral("202509")); }, &recusa),
              QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o "
                             "temp0002truvtz_2985_27062025_dts.tmp"));
    EXPECT_TRUE(recusa);
    EXPECT_TRUE(texts().isEmpty());
    // Neither missing file wrote a row.
    EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF")), 0);
}

// A cut or damaged file is refused before anything is written, even after many good lines.
TEST_F(LoaderTest, BadFilesChangeNothing)
{
    QStringList good;
    // i % 100 padded to two digits gives ten-digit codes 0401010000 to 0401010099.
    for (int i = 0; i < 450; ++i)
        good << QStringLiteral("04010100%1;100").arg(i % 100, 2, 10, QLatin1Char('0'));
    const QByteArray goodBytes = lines(good);
    const struct {
        const char *what;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"cut in the middle of a line", goodBytes + "04080400", "arquivo incompleto"},
        {"bad code after 450 lines", goodBytes + lines({QStringLiteral("04A1010031;100")}),
         "linha 451: código de procedimento inválido"},
        {"code too long", lines({QStringLiteral("040101003100;100")}), "linha 1: código de procedimento inválido"},
    };
    execSql(
        t.tx(),
        QStringLiteral(
            "INSERT INTO S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI, COMP_FIM) VALUES ('0401010031', '202509', '999999')"));
    t.tx().commit();
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        t.dialogs().clearEntries();
        write(upd::kComplementoInicial, cs.bytes);
        // The same faults in the annex layout, with three value fields per line.
        write(upd::kComplementoAnexo, QByteArray(cs.bytes).replace(";100", ";100;100;100"));
        AppContext c = ctx();
        // Both loaders must refuse the file with the same message.
        const QStringList said{falhaDe([&] { Carrega_Complemento_Inicial(c, upd::kComplementoInicial); }), falhaDe([&] {
                                   Carrega_Complemento_UF(c, upd::kComplementoAnexo, QStringLiteral("202605"));
                               })};
        for (const QString &m : said) {
            EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao gravar o arquivo: "))) << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromUtf8(cs.message))) << m.toStdString();
        }
        // The single row inserted above survives and stays open, so the annex refused its file
        // before closing any row.
        EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF")), 1);
        EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("WHERE COMP_FIM='999999'")), 1);
        // A refused file stays, so the user can replace it.
        EXPECT_TRUE(QFile::exists(path(upd::kComplementoInicial)));
    }
}

// A database failure is shown with its text; the file stays for the next attempt.
TEST_F(LoaderTest, DatabaseFailureIsReportedAndRolledBack)
{
    // Without its table the insert fails inside the database.
    execSql(t.tx(), QStringLiteral("DROP TABLE S_PROC_ESTAB_INC"));
    t.tx().commit();
    write(upd::kProcIncremento, lines({QStringLiteral("0201010038;000037")}));
    AppContext c = ctx();
    const QString said = falhaDe([&] { Carrega_Proc_Incremento(c, upd::kProcIncremento); });
    EXPECT_TRUE(said.startsWith(QStringLiteral("Erro ao gravar o arquivo: "))) << said.toStdString();
    EXPECT_TRUE(texts().isEmpty());
    // The failed load leaves no transaction open.
    EXPECT_FALSE(t.tx().active());
    EXPECT_TRUE(QFile::exists(path(upd::kProcIncremento)));
}

TEST_F(LoaderTest, FixedComplementChanges)
{
    // Rows from 202501 to 202508 that the fixed changes are expected to alter.
    execSql(t.tx(), QStringLiteral("INSERT INTO S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI, COMP_FIM, COMPLFEDERAL) "
                                   "VALUES ('0404010628', '202501', '202508', 'x')"));
    execSql(t.tx(), QStringLiteral("INSERT INTO S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI, COMP_FIM, COMPLFEDERAL) "
                                   "VALUES ('0408040092', '202501', '202508', 'x')"));
    t.tx().commit();
    AppContext c = ctx();
    ASSERT_NO_THROW(Insere_Complemento_3_01_A(c));
    ASSERT_NO_THROW(Altera_Complemento_3_02_A(c));
    ASSERT_NO_THROW(Altera_Complemento_3_03_A(c));
    EXPECT_EQ(
        decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0418020027' AND COMP_FIM='999999'"),
                QStringLiteral("COMPLFEDERAL")),
        QStringLiteral("0418020027100"));
    EXPECT_EQ(decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0404010628'"),
                      QStringLiteral("COMPLFEDERAL")),
              QStringLiteral("0404010628300"));
    EXPECT_EQ(decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0408040220'"),
                      QStringLiteral("COMPLFEDERAL")),
              QStringLiteral("0408040220300"));
    // The 0408040092 row is cut to end at 202501, and a new row starts at 202502 with the value
    // below.
    EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"),
                    QStringLiteral("WHERE PROCEDIMENTO='0408040092' AND COMP_FIM='202501'")),
              1);
    EXPECT_EQ(
        decoded(QStringLiteral("SELECT * FROM S_PORTARIAPNRF WHERE PROCEDIMENTO='0408040092' AND COMP_INI='202502'"),
                QStringLiteral("COMPLFEDERAL")),
        QStringLiteral("04080400920  "));
    // Rows opened at 202502 by the three changes.
    EXPECT_EQ(count(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("WHERE COMP_INI='202502'")), 3 + 21);

    // without its table the change throws the engine's error (its step reports it) and leaves no
    // transaction
    execSql(t.tx(), QStringLiteral("DROP TABLE S_ESTAB_INC"));
    t.tx().commit();
    t.dialogs().clearEntries();
    // This change throws the database's DbError rather than a Falha, and it shows no dialog.
    EXPECT_THROW(Corrige_Incremento_Estab_4_03_D(c), DbError);
    EXPECT_FALSE(t.tx().active());
    EXPECT_TRUE(texts().isEmpty());
}
