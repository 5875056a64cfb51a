// The import of a values file from another installation: what is stored for the installation
// itself and for other municipalities, where the reading stops, and all-or-nothing storing.
#include "../support/TestDb.h"
#include "ValuesSchema.h"
#include "db/core/Query.h"
#include "ui/core/Progress.h"
#include "values/core/ImportaValores.h"

#include "DLLZORH2.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace pqx;
using namespace pqx::test;

namespace
{

const QString M = QStringLiteral("355030");

QString rec(const char *k, const char *p9, const char *u, const char *t, const char *sa, const char *sh, const char *sp)
{
    // 56 characters, then a stand-in for the seal the import ignores
    return QLatin1String(k) + QLatin1String(p9) + QLatin1Char('1') + QLatin1String(u) + QLatin1String(t) +
           QLatin1String(sa) + QLatin1String(sh) + QLatin1String(sp) + QStringLiteral("06      ") +
           QStringLiteral("ABCDEFGHIJKLMNO");
}

class ValuesImport : public ::testing::Test
{
protected:
    TestDb db;
    QTemporaryDir dir;
    NullProgress progress;
    QStringList log;
    void SetUp() override
    {
        createValuesTables(db.tx());
        setControl(db.tx(), QStringLiteral("201509"), QStringLiteral("M"), M);
        for (const char *cmp : {"201508", "201509"}) {
            addProced(db.tx(), proced(QLatin1String(cmp), QStringLiteral("030101001"), QStringLiteral("1"),
                                      QStringLiteral("N"), QStringLiteral("01"), 2, 0, 1));
            addProced(db.tx(),
                      proced(QLatin1String(cmp), QStringLiteral("040101002"), QStringLiteral("1"), QStringLiteral("S"),
                             QStringLiteral("03"), 0, 100, 40, QStringLiteral("04"), QStringLiteral("0005")));
        }
        addVpa(db.tx(), vpa(QStringLiteral("201509"), QStringLiteral("099999999"), 7)); // not in the file
        db.tx().commit();
    }
    // Lines of full length are sealed as an export seals them (their last 15 characters stand for
    // the seal); any other file is written as given.
    QString file(const QStringList &lines, const QString &name = QStringLiteral("Valores_201509.VTP"))
    {
        const QString path = dir.filePath(name);
        const bool sela = std::all_of(lines.begin(), lines.end(), [](const QString &l) { return l.size() == 71; });
        QStringList texto;
        for (const QString &l : lines)
            texto << (sela ? l.left(56) : l);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((texto.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        f.close();
        static const unsigned char key[1] = {0};
        if (sela) EXPECT_EQ(cha(key, 15, QFile::encodeName(path).constData()), 1);
        return path;
    }
    bool import(const QString &path, const QStringList &marked = {})
    {
        AppContext ctx = db.ctx();
        const EstadoValores e = Le_Estado_Valores(ctx);
        QList<GestorArquivo> g = Apresenta_gestores_Arquivo(ctx, path, e, true, log, progress).gestores;
        if (!marked.isEmpty())
            for (GestorArquivo &x : g)
                x.importar = marked.contains(x.codigo);
        const ResultadoImportacaoValores r = ImportaValores(ctx, path, e, g, log, progress);
        avisos.clear();
        for (const Aviso &a : r.avisos)
            avisos << a.texto;
        // The window or the command line shows them; only the seal's question is asked on the way.
        for (const ScriptedDialogs::Entry &x : db.dialogs().entries())
            EXPECT_TRUE(x.isQuestion) << x.text.toStdString();
        db.dialogs().clearEntries();
        return r.importado;
    }
    QStringList avisos; // the texts of the last import's notices
    QStringList rows(const QString &sql)
    {
        QStringList out;
        Query q(db.tx(), sql);
        q.open();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.fieldCount(); ++i)
                r << q.value(i).toString().trimmed();
            out << r.join(QLatin1Char('|'));
        }
        q.close();
        db.tx().commit();
        return out;
    }
};

const QString kHeader =
    QStringLiteral("2015090300") + QString(46, QLatin1Char('0')) + QStringLiteral("SEALSEALSEALSEA");

TEST_F(ValuesImport, OwnRecordsOfTheInstallationReplaceTheCompetence)
{
    const QString path = file({kHeader, rec("201508", "030101001", "355030", "02", "00001000", "00000500", "00000300"),
                               rec("201509", "030101001", "355030", "02", "00001000", "00000500", "00000300"),
                               rec("201509", "040101002", "355030", "01", "00000000", "00005000", "00000000")});
    ASSERT_TRUE(import(path));
    // 201508 keeps only the ambulatory part; the row not in the file is gone.
    EXPECT_EQ(
        rows(QStringLiteral("select VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR, "
                            "VPA_SH_FEDERAL, VPA_SP_FEDERAL from S_VPA order by VPA_CMP, VPA_PA")),
        (QStringList{QStringLiteral("201508|030101001|12|10|0|0|0|0"), QStringLiteral("201509|030101001|12|10|5|3|0|0"),
                     QStringLiteral("201509|040101002|0|0|0|0|50|0")}));
}

// An amount that is not a number (the "X" of one that did not fit its field) or does not fit the
// column it goes to was stored as 0 or broke the import midway; now the file is refused whole.
TEST_F(ValuesImport, AnAmountThatIsNotANumberOrDoesNotFitRefusesTheFile)
{
    const struct {
        const char *u, *t, *sh, *sp;
        QString motivo;
    } cases[] = {
        {"355030", "01", "00005000", "0000X000",
         QStringLiteral("Linha 3, Valor SP (posições 41 a 48): \"0000X000\" não é um valor válido.")},
        {"350010", "01", "01000000", "00000000", // another manager's complement: NUMERIC(6,2)
         QStringLiteral("Linha 3, Valor SH: o valor 10.000,00 está fora do limite aceito (de -9.999,99 a 9.999,99).")},
    };
    for (const auto &c : cases) {
        const QString path =
            file({kHeader, rec("201509", "030101001", "355030", "02", "00001000", "00000500", "00000300"),
                  rec("201509", "040101002", c.u, c.t, "00000000", c.sh, c.sp)});
        EXPECT_FALSE(import(path));
        EXPECT_TRUE(avisos.contains(
            QStringLiteral("Arquivo %1 não pode ser importado. Nada foi gravado.\n\n").arg(path) + c.motivo))
            << avisos.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(rows(QStringLiteral("select VPA_CMP, VPA_PA from S_VPA")),
                  QStringList{QStringLiteral("201509|099999999")});
        EXPECT_EQ(rows(QStringLiteral("select FED_IBGE from S_COMPL_FEDERAL")), QStringList{});
    }
}

TEST_F(ValuesImport, OtherMunicipalitiesKeepOnlyElectiveProcedures)
{
    const QString path =
        file({kHeader, rec("201509", "040101002", "350010", "01", "00000000", "00005000", "00002000"),
              rec("201509", "040101002", "350010", "02", "00000000", "00000100", "00000200"),
              rec("201509", "030101001", "350010", "02", "00001000", "00000000", "00000000"), QString(), QString()});
    db.dialogs().queueAnswer(true); // blank lines cannot be sealed: imported all the same
    ASSERT_TRUE(import(path));
    EXPECT_EQ(rows(QStringLiteral("select FED_IBGE, FED_PROC, FED_TIPO_VALOR, FED_SH, FED_SP, FED_FINANC, FED_RUBRICA "
                                  "from S_COMPL_FEDERAL order by FED_IBGE, FED_TIPO_VALOR")),
              (QStringList{QStringLiteral("350010|0401010021|01|50|20|04|040066"),
                           QStringLiteral("350010|0401010021|02|1|2|04|040005")}));
    // The installation was not in the file: its rows stay.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from S_VPA")), QStringList{QStringLiteral("1")});
}

// A value changed after the file was sealed was stored silently; now the lines are named and the
// file is imported only when the user says so (the answer that stands is No).
TEST_F(ValuesImport, ABrokenSealIsNamedAndImportedOnlyWhenConfirmed)
{
    const QString path = file({kHeader, rec("201509", "030101001", "355030", "02", "00001000", "00000500", "00000300"),
                               rec("201509", "040101002", "355030", "01", "00000000", "00005000", "00000000")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("00001000");
    ASSERT_GT(at, 0);
    bytes[at + 4] = '9'; // one digit of line 2: 10,00 becomes 90,00
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(Linhas_Selo_Invalido(path), QList<qint64>{2});

    AppContext ctx = db.ctx();
    const EstadoValores e = Le_Estado_Valores(ctx);
    const QList<GestorArquivo> g = Apresenta_gestores_Arquivo(ctx, path, e, true, log, progress).gestores;
    const QString selo = QStringLiteral("O selo do arquivo ") + path +
                         QStringLiteral(" não confere na linha 2: o arquivo foi alterado depois de selado.");
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma);
        db.dialogs().clearEntries();
        db.dialogs().queueAnswer(confirma);
        const ResultadoImportacaoValores r = ImportaValores(ctx, path, e, g, log, progress);
        ASSERT_EQ(db.dialogs().entries().size(), 1);
        EXPECT_TRUE(db.dialogs().entries().first().isQuestion);
        EXPECT_FALSE(db.dialogs().entries().first().defaultYes); // Enter answers No
        EXPECT_TRUE(db.dialogs().entries().first().text.startsWith(selo)) << db.dialogs().lastText().toStdString();
        EXPECT_EQ(r.importado, confirma);
        const QStringList vpa =
            rows(QStringLiteral("select VPA_PA, VPA_SA_GESTOR from S_VPA where VPA_PA = '030101001'"));
        if (!confirma) {
            EXPECT_TRUE(vpa.isEmpty()) << vpa.join(QLatin1Char(' ')).toStdString();
            continue;
        }
        EXPECT_EQ(vpa, QStringList{QStringLiteral("030101001|90")});
        EXPECT_EQ(r.seloInvalido, selo);
        EXPECT_TRUE(msg::fimImportacaoValores(r).contains(selo));
    }
}

// Every kind of damage refuses the file naming it and the line, before anything is stored; a FIFO
// is refused before it is opened, since opening it would block.
TEST_F(ValuesImport, DamagedFilesAreRefusedWhole)
{
    const QByteArray ok = rec("201509", "030101001", "355030", "02", "00001000", "00000000", "00000000").toLatin1();
    const QByteArray head = kHeader.toLatin1() + "\r\n" + ok + "\r\n";
    QByteArray nul = ok;
    nul[30] = '\0';
    const struct {
        const char *dano;
        QByteArray bytes;
        QString trecho;
    } cases[] = {
        {"blank line, then lines", head + "\r\n" + ok + "\r\n",
         QStringLiteral("Linha 3: a linha está vazia e depois dela vêm mais 1 linha(s)")},
        {"line of blanks, then lines", head + "    \r\n" + ok + "\r\n" + ok + "\r\n",
         QStringLiteral("Linha 3: a linha está vazia e depois dela vêm mais 2 linha(s)")},
        {"over-long line", head + ok + ok + "\r\n",
         QStringLiteral("Linha 3: a linha tem 142 caracteres; o registro tem 71.")},
        {"no line end at all", QByteArray(300000, '0'), QStringLiteral("Linha 1: a linha tem mais de")},
        {"byte-order mark", "\xEF\xBB\xBF" + head,
         QStringLiteral("Linha 1: o arquivo começa com a marca de texto UTF-8")},
        {"NUL byte", head + nul + "\r\n", QStringLiteral("Linha 3: byte nulo na posição 31")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dano);
        const QString path = dir.filePath(QStringLiteral("dano.VTP"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(import(path));
        EXPECT_TRUE(avisos.join(QLatin1Char('|'))
                        .contains(QStringLiteral("Arquivo %1 recusado; nada foi lido dele.\n\n").arg(path) + c.trecho))
            << avisos.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(rows(QStringLiteral("select VPA_CMP, VPA_PA from S_VPA")),
                  QStringList{QStringLiteral("201509|099999999")});
    }
    const QString fifo = dir.filePath(QStringLiteral("fila.VTP"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(import(fifo));
    EXPECT_TRUE(
        avisos.join(QLatin1Char('|')).contains(fifo + QStringLiteral(" recusado; nada foi lido dele.\n\né um FIFO")))
        << avisos.join(QLatin1String(" | ")).toStdString();
}

TEST_F(ValuesImport, FailuresChangeNothing)
{
    const QString good =
        file({kHeader, rec("201509", "030101001", "355030", "02", "00001000", "00000000", "00000000")});
    // Another user holds the local values: the deletion fails and the import rolls back whole.
    {
        auto other = db.secondConnection();
        execSql(other->tx(), QStringLiteral("update S_VPA set VPA_TOTAL = 8"));
        EXPECT_FALSE(import(good));
        EXPECT_EQ(avisos.last(), QStringLiteral("NÃO FOI POSSÍVEL IMPORTAR O ARQUIVO"));
        other->tx().rollback();
    }
    EXPECT_EQ(rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA")), QStringList{QStringLiteral("099999999|7")});

    // A header of another competence.
    const QString other = file({QStringLiteral("2015080300") + QString(46, QLatin1Char('0')),
                                rec("201508", "030101001", "355030", "02", "00001000", "00000000", "00000000")},
                               QStringLiteral("outro.VTP"));
    EXPECT_FALSE(import(other));
    EXPECT_TRUE(
        avisos.contains(QStringLiteral("Competencia do arquivo (201508) é invalida!\n\nImportação Cancelada!")));
    EXPECT_EQ(rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA")), QStringList{QStringLiteral("099999999|7")});

    // A file cut in the middle of its last line.
    const QString cut = file({kHeader, rec("201509", "030101001", "355030", "02", "00001000", "00000000", "00000000"),
                              rec("201509", "040101002", "355030", "02", "00001000", "00000000", "00000000").left(40)},
                             QStringLiteral("cortado.VTP"));
    EXPECT_FALSE(import(cut));
    EXPECT_TRUE(avisos.contains(
        QStringLiteral("Arquivo ") + cut +
        QStringLiteral(": a linha 3 tem 40 caracteres; as linhas do arquivo de valores têm 71 (56 sem o lacre). O "
                       "arquivo está incompleto ou danificado.\n\nImportação Cancelada!")))
        << avisos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA")), QStringList{QStringLiteral("099999999|7")});

    // A folder given for the file.
    EXPECT_FALSE(import(dir.path()));
    EXPECT_TRUE(avisos.first().startsWith(dir.path() + QStringLiteral(" é uma pasta, não um arquivo.")))
        << avisos.join(QLatin1Char('|')).toStdString();

    // No manager marked.
    EXPECT_FALSE(import(good, {QStringLiteral("999999")}));
    EXPECT_TRUE(avisos.contains(QStringLiteral("Escolha um gestor para a inclusão!")));
}

// A value whose item fits but whose total with the item's increment does not was committed, and
// only the increments pass after it refused: the file is now refused before anything is stored.
TEST_F(ValuesImport, AnIncrementTheProgrammingCannotCarryRefusesTheFile)
{
    execSql(db.tx(), QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                                    "IPU_VU_O, IPU_VL_O, IPU_STATUS) VALUES ('201509', '1234567', '030101001', '1', "
                                    "'4', 99999999, 7, 699999993, '0')"));
    addVpa(db.tx(), vpa(QStringLiteral("201509"), QStringLiteral("030101001"), 5)); // 7 with the reference
    execSql(db.tx(), QStringLiteral("INSERT INTO S_PAIN (PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN) VALUES ('201509', "
                                    "'030101001', '2701', 30)"));
    execSql(db.tx(), QStringLiteral("INSERT INTO S_UPSHA (UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM) VALUES "
                                    "('123456', '2701', '200001', '999999')"));
    db.tx().commit();
    const QStringList vpaAntes = rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA order by VPA_PA"));
    const QStringList ipuAntes = rows(QStringLiteral("select IPU_VU_O, IPU_VL_O, IPU_PC_INCR, IPU_TT_O from S_IPU"));
    // 95.000,00 of own value: the budget fits, 30% more does not.
    const QString path =
        file({kHeader, rec("201509", "030101001", "355030", "02", "09500000", "00000000", "00000000")});
    EXPECT_FALSE(import(path));
    const QString a = avisos.join(QLatin1Char('|'));
    EXPECT_TRUE(a.contains(QStringLiteral("Arquivo %1 não pode ser importado.").arg(path)) &&
                a.contains(QStringLiteral("procedimento 030101001 do estabelecimento 1234567 com o incremento de "
                                          "30,00%")))
        << a.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select VPA_PA, VPA_TOTAL from S_VPA order by VPA_PA")), vpaAntes);
    EXPECT_EQ(rows(QStringLiteral("select IPU_VU_O, IPU_VL_O, IPU_PC_INCR, IPU_TT_O from S_IPU")), ipuAntes);
}

} // namespace
