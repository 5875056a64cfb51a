// Consistency of the local values against the national table: which rows are inserted, raised,
// lowered, deleted or only reported, by financing and competence.
#include "base/Encoding.h"
#include "values/core/ConsisteValores.h"
#include "tests/imports/ImportFixture.h"

#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

class ConsisteTest : public ImportTest
{
protected:
    // Only PA_SA varies, with PA_SP 1 and PA_SH 0. The expected totals below equal sa.
    void proced(const QString &cmp, const QString &id, const QString &ctf, double sa)
    {
        exec(QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_CTF, PA_SA, PA_SP, PA_SH, PA_TPREG) "
                            "values (?, ?, '0', ?, ?, 1, 0, '01')"),
             {cmp, id, ctf, sa});
    }
    // A local row with zero SP and SA, so only VPA_TOTAL takes part.
    void local(const QString &cmp, const QString &id, double total)
    {
        exec(QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA) values (?, ?, ?, 0, 0)"),
             {cmp, id, total});
    }
    // Returns the total as text, for example "10" or "12,5" as the cases compare it.
    QString total(const QString &cmp, const QString &id)
    {
        return scalar(QStringLiteral("select VPA_TOTAL from S_VPA where VPA_CMP = ? and VPA_PA = ?"), {cmp, id});
    }
};

} // namespace

TEST_F(ConsisteTest, RulesByFinancingAndCompetence)
{
    // local is the VPA_TOTAL before the check, ref the table amount, after the expected total as
    // text, and warned whether "ATENÇÃO GESTOR" appears in the lines.
    struct Case {
        const char *cmp, *ctf;
        double local, ref;
        const char *after;
        bool warned;
    };
    // Read a row as: competence 201510, financing 02, local 12 against 10 leaves 12 and warns,
    // while the same values at 201509 follow the table down to 10.
    const Case cases[] = {
        {"201509", "02", 12, 10, "10", false}, // strategic follows the table up to 201509
        {"201510", "02", 12, 10, "12", true},  // later it is kept and reported
        {"201510", "04", 8, 10, "10", false},  // raised when below
        {"201208", "06", 8, 10, "10", false},  // MAC raised in any competence
        {"202001", "05", 12, 10, "12", true},  // MAC reduction reported
        {"202001", "01", 1, 10, "1", false},   // basic care never touched
        {"202001", "01", 20, 10, "20", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cmp) + " " + c.ctf + " " + std::to_string(c.local));
        // Both tables are emptied for every case, so no case sees the rows of another.
        exec(QStringLiteral("delete from S_PROCED"));
        exec(QStringLiteral("delete from S_VPA"));
        proced(QLatin1String(c.cmp), QStringLiteral("030101001"), QLatin1String(c.ctf), c.ref);
        local(QLatin1String(c.cmp), QStringLiteral("030101001"), c.local);
        AppContext cx = ctx();
        const ConsistenciaValores r = Consiste_Valores_Tabela(cx, QLatin1String(c.cmp), QStringLiteral("S_PROCED"));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(total(QLatin1String(c.cmp), QStringLiteral("030101001")), QLatin1String(c.after));
        EXPECT_EQ(r.linhas.join(QLatin1Char('\n')).contains(QStringLiteral("ATENÇÃO GESTOR")), c.warned);
    }
}

TEST_F(ConsisteTest, InsertsMissingRowsLogsAndPointsToTheReport)
{
    session.Competencia_Atual = QStringLiteral("202001");
    proced(QStringLiteral("202001"), QStringLiteral("030101001"), QStringLiteral("06"), 12.5);
    proced(QStringLiteral("202001"), QStringLiteral("030101002"), QStringLiteral("06"), 10);
    // Its id ends in 000, unlike the two ids that are checked.
    proced(QStringLiteral("202001"), QStringLiteral("030100000"), QStringLiteral("06"), 10); // an aggregate: ignored
    local(QStringLiteral("202001"), QStringLiteral("030101002"), 8);
    AppContext c = ctx();
    ConsistenciaValores r = Consiste_Valores_Tabela(c, QStringLiteral("202001"), QStringLiteral("S_PROCED"));
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.relatorioGravado);
    // Two changes: the insertion of 030101001 at 12,5 and the raise of 030101002 from 8 to 10.
    EXPECT_EQ(r.mudancas, 2);
    EXPECT_EQ(r.linhas.mid(0, 2),
              (QStringList{QStringLiteral("Inclusão na VPA: Competência: 202001 - Proc: 030101001 - Valor Total: 12,5"),
                           QStringLiteral("Alteração na VPA: Competência: 202001 - Proc: 030101002 - Valor Total: De: "
                                          "8 para: 10")}));
    // The closing line is the text followed by 88 dashes.
    EXPECT_EQ(r.linhas.at(2), QStringLiteral("FIM DE CONSISTENCIA ") + QString(88, QLatin1Char('-')));
    EXPECT_EQ(count(QStringLiteral("S_VPA")), 2);
    // The inserted row gets 0 in VPA_SA_GESTOR.
    EXPECT_EQ(scalar(QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = '030101001'")),
              QStringLiteral("0"));
    // The notice has two spaces on each side of the file name, followed by the program folder.
    EXPECT_EQ(Aviso_Relatorio_Consistencia(r),
              QStringLiteral("IMPORTANTE\n\nVerifique relatório  PROCEDxVPA.TXT  na pasta\n") + programDir.path());
    // The check returns its messages and opens no dialog.
    EXPECT_TRUE(dialogs.entries().isEmpty());
    QFile log(programDir.filePath(QStringLiteral("PROCEDxVPA.TXT")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is compared after encoding the expected text with toAnsi, because the file holds
    // ANSI bytes.
    EXPECT_TRUE(
        log.readAll().contains(toAnsi(QStringLiteral("Inclusão na VPA: Competência: 202001 - Proc: 030101001"))));
}

TEST_F(ConsisteTest, OldTableUsesItsOwnCodesAndNothingChangedSaysLittle)
{
    // An S_PA row at 200801 whose financing code is 'PRD'. Its total equals the local 10, so
    // nothing changes.
    exec(QStringLiteral("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_SA, PA_SP, PA_CTF) "
                        "values ('200801', '030101001', '0', 10, 4, 6, 'PRD')"));
    local(QStringLiteral("200801"), QStringLiteral("030101001"), 10);
    AppContext c = ctx();
    const ConsistenciaValores r = Consiste_Valores_Tabela(c, QStringLiteral("200801"), QStringLiteral("S_PA"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.mudancas, 0);
    EXPECT_EQ(r.arquivo, QStringLiteral("PAxVPA.TXT"));
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

// consist-values reports the check as the menu item does: the closing message, then where the log
// lies once the programming was re-priced; the log's lines on standard output.
TEST_F(ConsisteTest, CommandLineSaysItIsDoneAndWhereTheLogLies)
{
    exec(QStringLiteral("update S_CTR set CTR_MVM = '202001'"));
    proced(QStringLiteral("202001"), QStringLiteral("030101001"), QStringLiteral("06"), 12.5);
    // The command runs in another process, which only sees committed rows.
    tx().commit();
    const CliRun r = cli({QStringLiteral("consist-values")});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    // Both messages go to standard error. The notice about the log must come after the closing
    // message.
    const qsizetype concluida = r.err.indexOf(QStringLiteral("Informação: Consistencia concluída com sucesso"));
    const qsizetype aviso = r.err.indexOf(QStringLiteral("Informação: IMPORTANTE\n\nVerifique relatório  "
                                                         "PROCEDxVPA.TXT  na pasta\n") +
                                          programDir.path());
    EXPECT_GE(concluida, 0) << r.err.toStdString();
    EXPECT_GT(aviso, concluida) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Inclusão na VPA: Competência: 202001 - Proc: 030101001")))
        << r.out.toStdString();
}
