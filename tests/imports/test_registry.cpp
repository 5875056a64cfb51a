// The registry import on a small VMUX export: establishments, attendance, professionals grouped
// by occupation, services, habilitations and municipalities; another competence changes nothing.
#include "imports/core/RegistryImport.h"
#include "tests/imports/ImportFixture.h"

#include <QFile>

using namespace pqx;
using namespace pqx::test;

namespace
{

// A line with each text at its 1-based position.
QByteArray linha(std::initializer_list<std::pair<int, const char *>> campos)
{
    QByteArray l;
    for (const auto &[pos, txt] : campos) {
        if (l.size() < pos - 1) l.append(QByteArray(pos - 1 - l.size(), ' '));
        l.replace(pos - 1, qsizetype(strlen(txt)), txt);
    }
    return l;
}

class RegistryTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '202603'"));
    }
    void write(const char *name, const QList<QByteArray> &lines, bool heading = true)
    {
        QFile f(file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (heading) f.write("CABECALHO\r\n");
        for (const QByteArray &l : lines)
            f.write(l + "\r\n");
    }
    void writeRegistry(const char *cmp)
    {
        write("CVMUX000.txt", {QByteArray(cmp) + "2240"}, false);
        const char *a = "UNIDADEA", *b = "UNIDADEB";
        write("lvmux004.txt", {linha({{1, a}, {32, "1234567"}, {53, "J"}, {54, "HOSPITAL A"}, {203, "3550308"}}),
                               linha({{1, b}, {32, "7654321"}, {53, "J"}, {54, "CLINICA B"}, {203, "3550308"}})});
        write("lvmux006.txt", {linha({{1, a}, {32, "02"}, {34, "01"}}), linha({{1, b}, {32, "01"}, {34, "02"}})});
        write("lvmux021.txt", {linha({{1, a}, {48, "225125"}, {61, "000"}, {64, " 20"}}),
                               linha({{1, a}, {48, "225125"}, {61, "000"}, {64, " 10"}}),
                               linha({{1, b}, {48, "225125"}, {64, " 40"}})});
        write("lvmux032.txt", {linha({{1, a}, {32, "121"}, {39, "1"}, {64, "001"}}),
                               linha({{1, a}, {32, "135"}, {39, "0"}, {64, "001"}})});
        write("nvmux041.txt", {linha({{1, "121001000001225125"}})});
        write("lvmux045.txt", {linha({{1, a}, {32, "0101"}, {36, "202601"}, {42, "209912"}})});
        write("nvmux005.txt",
              {linha({{1, "355030"}, {7, "S\xC3O PAULO"}, {67, "SP"}, {70, "SNSNSS"}, {76, "012006122099"}})});
        write("PROFTERC.TXT", {}, true);
    }
    bool import()
    {
        NullProgress a, b;
        AppContext c = ctx();
        return Importa_Registro_RZOL(c, dir(), {a, b});
    }
};

} // namespace

TEST_F(RegistryTest, ImportsTheWorkingCompetence)
{
    writeRegistry("202603");
    ASSERT_TRUE(import()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Importação Concluida!"));
    // The unit that does not attend the public system and is not qualified is gone; from 201511
    // there is no address and the provider type is "00".
    EXPECT_EQ(rows(QStringLiteral("select UPS_ID, UPS_RZSC, UPS_LOGR, UPS_TP, UPS_NH, UPS_MN from S_UPS")),
              QStringList{QStringLiteral("1234567|HOSPITAL A| |00|00|355030")});
    EXPECT_EQ(rows(QStringLiteral("select EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT from S_EMU")),
              QStringList{QStringLiteral("225125|2|30|0")});
    EXPECT_EQ(rows(QStringLiteral("select SRV_SR, SRV_CSF from S_SRV")), QStringList{QStringLiteral("121|001")});
    EXPECT_EQ(rows(QStringLiteral("select UPSHA_UPS, UPSHA_HA from S_UPSHA")),
              QStringList{QStringLiteral("123456|0101")});
    EXPECT_EQ(rows(QStringLiteral("select NOME, PACTO, INI_PACTO, FIM_PACTO from CADMUN where CODMUNIC = '5030'")),
              QStringList{QStringLiteral("SAO PAULO|S|200601|209912")});
    EXPECT_EQ(count(QStringLiteral("NVMUX041")), 1);
}

TEST_F(RegistryTest, AnotherCompetenceOrAMissingFileChangesNothing)
{
    writeRegistry("202602");
    EXPECT_FALSE(import());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A competência do arquivo txt do RZOL é diferente do PQX-Zel.!\n"
                                         "                  Importação cancelada!")});
    EXPECT_EQ(count(QStringLiteral("S_UPS")), 0);
    EXPECT_EQ(count(QStringLiteral("CADMUN"), QStringLiteral("CODMUNIC = '5030'")), 0);

    QFile::remove(file(QStringLiteral("PROFTERC.TXT")));
    dialogs.clearEntries();
    EXPECT_FALSE(import());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Arquivo ") + file(QStringLiteral("PROFTERC.TXT")) +
                                           QStringLiteral(" não encontrado!")});
}
