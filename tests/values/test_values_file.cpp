// The values file: its records, the federal windows, the failures that leave no file, and the
// seal that our own library checks.
#include "../support/TestDb.h"
#include "ValuesSchema.h"
#include "db/core/Query.h"
#include "values/core/ValuesFile.h"
#include "ui/core/Progress.h"

#include "DLLZORH2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Each test gets its own database and output folder. Tests that loop over cases delete the tables
// they fill at the start of each case, because SetUp runs once per test.
class ValuesFileTest : public ::testing::Test
{
protected:
    TestDb db;
    QTemporaryDir out;
    NullProgress progress;

    void SetUp() override { createValuesTables(db.tx()); }

    // Writes the control row and the session's current competence without committing; write()
    // commits before exporting.
    void competencia(const QString &cmp, const QString &tipo = QStringLiteral("M"),
                     const QString &mn = QStringLiteral("355030"))
    {
        setControl(db.tx(), cmp, tipo, mn);
        db.session().Competencia_Atual = cmp;
    }
    QString path() const { return out.filePath(QStringLiteral("Valores.VTP")); }
    // The commit comes first so that the rows added in the open transaction are stored before the
    // writer reads them.
    ResultadoVTP write()
    {
        db.tx().commit();
        AppContext ctx = db.ctx();
        return Grava_Arquivo_Valores(ctx, path(), db.session().Competencia_Atual, progress);
    }
    // Lines without their seal.
    QStringList records()
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.isEmpty()) lines << QString::fromLatin1(l).chopped(1).left(kTamanhoRegistroVTP);
        return lines;
    }
};

TEST_F(ValuesFileTest, OwnAndFaecRecordsSealedLineByLine)
{
    competencia(QStringLiteral("202401"));
    const QString c = QStringLiteral("202401");
    addProced(db.tx(), proced(c, QStringLiteral("030101001"), QStringLiteral("7"), QStringLiteral("N"),
                              QStringLiteral("01"), 10, 0, 0, QStringLiteral("06")));
    addProced(db.tx(), proced(c, QStringLiteral("030101002"), QStringLiteral("5"), QStringLiteral("N"),
                              QStringLiteral("01"), 10, 0, 0, QStringLiteral("04"), QStringLiteral("5")));
    addVpa(db.tx(), vpa(c, QStringLiteral("030101001"), 12.5));
    addVpa(db.tx(), vpa(c, QStringLiteral("030101002"), 1));
    const ResultadoVTP r = write();
    ASSERT_TRUE(r.ok) << r.erros.join(QLatin1Char('\n')).toStdString();
    QStringList recs = records();
    ASSERT_EQ(recs.size(), 3);
    // The first line is the header: 10 characters followed by 46 zeros, 56 in all.
    EXPECT_EQ(recs[0], QStringLiteral("2024010300") + QString(46, QLatin1Char('0')));
    recs.removeFirst();
    // The order of the two procedure lines is not checked, so they are sorted before comparing.
    recs.sort();
    // Traced layout: competence (6), procedure with its digit (10), municipality (6), "02", three
    // 8-digit amounts in cents (12.5 gives 00001250), a 2-character field and 6 more characters,
    // 56 in all.
    EXPECT_EQ(recs[0], QStringLiteral("202401") + "0301010017" + "355030" + "02" + "00001250" + "00000000" +
                           "00000000" + "06" + "      ");
    EXPECT_EQ(recs[0].mid(24, 24), QStringLiteral("000012500000000000000000"));
    EXPECT_EQ(recs[0].mid(48), QStringLiteral("06      "));
    // The second procedure, given an extra argument, fills the last six characters that the first
    // leaves blank.
    EXPECT_EQ(recs[1].mid(48), QStringLiteral("04040005"));

    // Every finished line has its 15-character code, and our library accepts the whole file.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &l : f.readAll().split('\n'))
        if (!l.isEmpty()) {
            // The 56 record characters plus the 15-character seal make 71, and the CR left by
            // splitting on '\n' makes 72.
            EXPECT_EQ(l.size(), 71 + 1) << l.constData(); // CR included
        }
    const unsigned char key[1] = {0};
    EXPECT_EQ(vha(key, 15, QFile::encodeName(path()).constData()), 1);
}

// The same rows are exported once as a state installation and once as a municipal one. Only the
// state run adds a line for the federal complement of municipality 350010.
TEST_F(ValuesFileTest, StateInstallationWritesUnitCodeAndOtherMunicipalities)
{
    struct Case {
        const char *tipo;
        const char *mun;
        int records;
    } cases[] = {{"E", "350000", 3}, {"M", "355030", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipo);
        execSql(db.tx(), QStringLiteral("DELETE FROM S_PROCED"));
        execSql(db.tx(), QStringLiteral("DELETE FROM S_VPA"));
        execSql(db.tx(), QStringLiteral("DELETE FROM S_COMPL_FEDERAL"));
        competencia(QStringLiteral("202401"), QLatin1String(c.tipo));
        addProced(db.tx(), proced(QStringLiteral("202401"), QStringLiteral("040101001"), QStringLiteral("0"),
                                  QStringLiteral("S"), QStringLiteral("03"), 0, 100, 40));
        addVpa(db.tx(), vpa(QStringLiteral("202401"), QStringLiteral("040101001"), 0, 0, 0, 0, 50, 20));
        addComplFederal(db.tx(), QStringLiteral("202401"), QStringLiteral("350010"), QStringLiteral("0401010010"),
                        QStringLiteral("01"), 0, 30, 12);
        const ResultadoVTP r = write();
        ASSERT_TRUE(r.ok) << r.erros.join(QLatin1Char('\n')).toStdString();
        const QStringList recs = records();
        ASSERT_EQ(recs.size(), c.records + 1);
        // Each installation's own municipality, followed by "02", fills the eight characters from
        // position 16.
        EXPECT_EQ(recs[1].mid(16, 8), QLatin1String(c.mun) + QStringLiteral("02"));
        // The second line carries the procedure's 50 and 20 as 00005000 and 00002000 under the
        // installation's own municipality, with "01".
        EXPECT_EQ(recs[2], QStringLiteral("202401") + "0401010010" + QLatin1String(c.mun) + "01" + "00000000" +
                               "00005000" + "00002000" + "04" + "040080");
        if (c.records == 3) {
            // In the state run, the third record uses the complement's municipality 350010 in
            // place of the installation's.
            EXPECT_EQ(recs[3].left(24), QStringLiteral("202401040101001035001001"));
        }
    }
}

// Each case first writes "antigo\r\n" at the target. A refused export must leave those bytes as
// they are and no second file in the folder, hidden files included.
TEST_F(ValuesFileTest, FailuresLeaveNoFileAndNameTheReason)
{
    // With proced given 0, 100 and 40, the second case's 500 and 200 are each over four times 100
    // and 40, and the first case's 1000000.00 needs a ninth digit.
    struct Case {
        const char *name;
        const char *eletiva;
        double saG, shF, spF;
        const char *reason;
    } cases[] = {
        {"own complement of nine digits", "N", 1000000.00, 0, 0, "030101001"},
        {"elective S over four times the reference", "S", 0, 500, 200, "verifique o cadastro de valores federais!"},
        {"federal complement on a non-elective procedure", "N", 0, 10, 4, "execute o cadastro de valores(0301010017)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        execSql(db.tx(), QStringLiteral("DELETE FROM S_PROCED"));
        execSql(db.tx(), QStringLiteral("DELETE FROM S_VPA"));
        competencia(QStringLiteral("202401"));
        addProced(db.tx(), proced(QStringLiteral("202401"), QStringLiteral("030101001"), QStringLiteral("7"),
                                  QLatin1String(c.eletiva), QStringLiteral("03"), 0, 100, 40));
        addVpa(db.tx(), vpa(QStringLiteral("202401"), QStringLiteral("030101001"), c.saG, 0, 0, 0, c.shF, c.spF));
        // A file already at the name stays as it was.
        {
            QFile old(path());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("antigo\r\n");
        }
        const ResultadoVTP r = write();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.erros.join(QLatin1Char('\n')).contains(QLatin1String(c.reason)))
            << r.erros.join(QLatin1Char('\n')).toStdString();
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("antigo\r\n"));
        // QDir::Hidden counts hidden files too, so a leftover temporary file would also break the
        // count of one.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// A record that would not be 56 characters is refused with its real cause, not always as a value
// too high.
TEST_F(ValuesFileTest, RecordOfAnotherWidthNamesItsCause)
{
    struct Case {
        const char *mn, *pa;
        double saG;
        const char *reason;
    } cases[] = {
        {"355030", "030101001", 1000000.00, "Registro com valor acima de 999.999,99 no procedimento 0301010017"},
        {"355030", "030101001", -5, "Registro com valor negativo no procedimento 0301010017"},
        {"", "030101001", 10, "O município do gestor (\"\") não tem 6 dígitos"},
        {"355030", "0301010", 10, "Procedimento 03010107 com 8 caracteres (com o dígito); o registro pede 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        execSql(db.tx(), QStringLiteral("DELETE FROM S_PROCED"));
        execSql(db.tx(), QStringLiteral("DELETE FROM S_VPA"));
        competencia(QStringLiteral("202401"), QStringLiteral("M"), QLatin1String(c.mn));
        addProced(db.tx(), proced(QStringLiteral("202401"), QLatin1String(c.pa), QStringLiteral("7"),
                                  QStringLiteral("N"), QStringLiteral("03"), 0, 100, 40));
        addVpa(db.tx(), vpa(QStringLiteral("202401"), QLatin1String(c.pa), c.saG));
        const ResultadoVTP r = write();
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.erros.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.reason)))
            << r.erros.join(QLatin1Char('\n')).toStdString();
        // No file is written beforehand here, so none may exist after the refusal.
        EXPECT_FALSE(QFile::exists(path()));
    }
}

// With only the control row there is nothing to export, which counts as a failure and leaves no
// file.
TEST_F(ValuesFileTest, NoValuesWritesNothing)
{
    competencia(QStringLiteral("202401"));
    const ResultadoVTP r = write();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ValuesFileTest, ExportChecksKitVersionAndPath)
{
    competencia(QStringLiteral("202401"));
    AppContext ctx = db.ctx();
    using D = ExportacaoValores::Desfecho;
    // The kit label 202312 does not match competence 202401 and gives BdkwtInvalido, and a path of
    // only spaces counts as none. The last two cases reach the writer, which fails on the empty
    // competence or on the missing folder.
    const struct {
        const char *kit, *caminho;
        D desfecho;
        MsgKind kind;
        QString inicio, titulo;
    } casos[] = {
        {"202312 - KIT", "", D::BdkwtInvalido, MsgKind::Warning,
         QStringLiteral("BDKWT 202312 - KIT Inválido!, Favor Atualizar o BDKWT para a competência 202401"),
         QStringLiteral("Informação!")},
        {"202401 - KIT", "  ", D::SemCaminho, MsgKind::Warning, QStringLiteral("O CAMINHO DO ARQUIVO NÃO INFORMADO!"),
         QStringLiteral("ATENÇÃO")},
        // No values in the competence: the writer refuses.
        {"202401 - KIT", "", D::Falhou, MsgKind::Error,
         QStringLiteral("NÃO FOI POSSÍVEL GERAR O ARQUIVO DE VALORES (VTP).\nEXECUTE A CONSISTENCIA"),
         QStringLiteral("ERRO")},
        // A folder that cannot be written is said before the values are looked at, without the
        // advice to run the check.
        {"202401 - KIT", "sem-pasta/V.VTP", D::Falhou, MsgKind::Error,
         QStringLiteral("NÃO FOI POSSÍVEL GERAR O ARQUIVO DE VALORES (VTP).\n\n"), QStringLiteral("ERRO")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.inicio.toStdString());
        db.session().Versao_BDKWT = QLatin1String(c.kit);
        // A value containing '/' is taken under the output folder, so sem-pasta/V.VTP names a
        // folder that does not exist. Any other non-empty value is used as given, and an empty one
        // means path().
        const QString caminho = QByteArray(c.caminho).contains('/')
                                    ? QFileInfo(path()).dir().filePath(QLatin1String(c.caminho))
                                : *c.caminho ? QString::fromLatin1(c.caminho)
                                             : path();
        const ExportacaoValores r = Exporta_Arquivo_Valores(ctx, caminho, progress);
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_FALSE(r.ok());
        // The message is only built here, not shown, which is why the dialog log must still be
        // empty at the end.
        const Aviso m = Mensagem_Exportacao_Valores(db.session(), r);
        EXPECT_EQ(m.tipo, c.kind);
        EXPECT_TRUE(m.texto.startsWith(c.inicio)) << m.texto.toStdString();
        EXPECT_EQ(m.titulo, c.titulo);
        // The advice to run the check appears only for Falhou without gravacao set. When gravacao
        // is set, the message names the folder instead.
        EXPECT_EQ(m.texto.contains(QLatin1String("EXECUTE A CONSISTENCIA")),
                  c.desfecho == D::Falhou && !r.vtp.gravacao);
        if (r.vtp.gravacao) EXPECT_TRUE(m.texto.contains(QLatin1String("sem-pasta"))) << m.texto.toStdString();
    }
    EXPECT_TRUE(db.dialogs().entries().isEmpty());
    // None of the four cases leaves a file at path(), including the case that used it.
    EXPECT_FALSE(QFile::exists(path()));
}

} // namespace
