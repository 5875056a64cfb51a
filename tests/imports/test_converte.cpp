// Conversion of the programming of 200801 to the unified table's codes.
#include "base/Encoding.h"
#include "maintenance/core/ConverteTabUnif.h"
#include "tests/imports/ImportFixture.h"

#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

class ConverteTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The conversion needs competence 200801 and table version '2.00'. Both tests expect it to
        // leave '2.00.A'.
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200801', CTR_TAB = '2.00'"));
        session.Competencia_Atual = QStringLiteral("200801");
    }
    // IPU_VL_O is written as qt * vu, with status '0'. The tests read the value fields after
    // conversion.
    void item(const char *pa, const char *napu, int qt, double vu)
    {
        exec(QStringLiteral("INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, "
                            "IPU_VL_O, IPU_STATUS) VALUES ('200801', '1234567', ?, '1', ?, ?, ?, ?, '0')"),
             {QLatin1String(pa), QLatin1String(napu), qt, vu, qt * vu});
    }
    // Each mapping is valid from 200801 to 999999.
    void depara(const char *from, const char *to)
    {
        exec(QStringLiteral(
                 "INSERT INTO S_DEPARA (ORIGEM, DESTINO, CMP_INI, CMP_FIM) VALUES (?, ?, '200801', '999999')"),
             {QLatin1String(from), QLatin1String(to)});
    }
};

} // namespace

TEST_F(ConverteTest, CodesMergedExcludedAndDismembered)
{
    // The target procedure with total 10. The 10-character DESTINO 0101010010 shows up below as
    // IPU_PA 010101001.
    exec(QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL) VALUES ('200801', '010101001', '0', 10)"));
    // Two origins to one destination: their items merge into one row with quantity 2 + 3 = 5, unit
    // value 10 from PA_TOTAL and value 50.
    depara("0101101", "0101010010");
    depara("0101102", "0101010010");
    depara("0101104", "0202020020");
    depara("0101104", "0202020030");
    item("0101101", "4", 2, 1);
    item("0101102", "3", 3, 1);
    // Without a mapping the item keeps its code and takes status F, logged as EXCLUIDO.
    item("0101103", "4", 1, 1);   // no mapping
    // With two mappings the item keeps its code and takes status G, logged as DESMEMBRADO.
    item("0101104", "4", 1, 1);   // two mappings
    // A nine-character code passes unchanged with its own values, 5 × 2 = 10.
    item("010101005", "4", 5, 2); // converted before

    NullProgress p;
    AppContext c = ctx();
    const ResultadoConversao r = Converte_Tabela_Unificada(c, p);
    ASSERT_TRUE(r.ok) << (r.avisos.isEmpty() ? QString() : r.avisos.last().texto).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select IPU_PA, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_STATUS from S_IPU "
                                  "order by IPU_PA")),
              (QStringList{QStringLiteral("010101001|3|5|10|50|0"), QStringLiteral("010101005|4|5|2|10|0"),
                           QStringLiteral("0101103|4|1|1|1|F"), QStringLiteral("0101104|4|1|1|1|G")}));
    // The version mark goes both to S_CTR and to the session state.
    EXPECT_EQ(scalar(QStringLiteral("select CTR_TAB from S_CTR")), QStringLiteral("2.00.A"));
    EXPECT_EQ(session.Estado_Sistema, QStringLiteral("2.00.A"));
    EXPECT_EQ(
        r.avisos,
        (QList<Aviso>{{MsgKind::Information, QStringLiteral("Processo de conversão Finalizado com Sucesso"), {}}}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    QFile log(programDir.filePath(QStringLiteral("ConvTABUNIF.TXT")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is read with fromAnsi, since it is written in ANSI.
    const QString text = fromAnsi(log.readAll());
    EXPECT_TRUE(text.contains(
        QStringLiteral("Competência: 200801 - RZOL: 1234567 - Proc: 0101101   convertido para Proc: 010101001")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Proc: 0101103   não foi convertido para Tabela Unificada: Procedimento EXCLUIDO")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Proc: 0101104   não foi convertido para Tabela Unificada: Procedimento DESMEMBRADO")));
}

TEST_F(ConverteTest, NothingToConvertOnlyMarksTheDatabase)
{
    NullProgress p;
    AppContext c = ctx();
    // With no items to convert, only the version mark is set, and a single notice is returned.
    const ResultadoConversao r = Converte_Tabela_Unificada(c, p);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(scalar(QStringLiteral("select CTR_TAB from S_CTR")), QStringLiteral("2.00.A"));
    EXPECT_EQ(r.avisos,
              (QList<Aviso>{{MsgKind::Information, QStringLiteral("Não há programação para ser convertida"), {}}}));
}
