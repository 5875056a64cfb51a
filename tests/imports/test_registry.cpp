// The registry import on a small VMUX export: establishments, attendance, professionals grouped
// by occupation, services, habilitations and municipalities; another competence changes nothing.
#include "imports/core/RegistryImport.h"
#include "tests/imports/DbfWrite.h"
#include "tests/imports/ImportFixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <functional>
#include <sys/stat.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

// A line with each text at its 1-based position.
QByteArray linha(std::initializer_list<std::pair<int, const char *>> campos)
{
    // Builds the line left to right, so each text is placed after the ones before it have been
    // written.
    QByteArray l;
    for (const auto &[pos, txt] : campos) {
        // Pads with blanks up to index pos-1 so the text starts at column pos. For example,
        // {{1,"AB"},{5,"C"}} first gives "AB", then pads to "AB  ", then ends as "AB  C".
        if (l.size() < pos - 1) l.append(QByteArray(pos - 1 - l.size(), ' '));
        // replace overwrites strlen(txt) bytes and grows the array when the text runs past its
        // end. A later pair whose position falls inside earlier text therefore overwrites that
        // text rather than shifting it.
        l.replace(pos - 1, qsizetype(strlen(txt)), txt);
    }
    return l;
}

// Writes a fixed-width registry export into dir() and runs the registry import, keeping in erro
// what stopped it.
class RegistryTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Every test starts at working competence 202603; a control file with another competence
        // is refused (see AnotherCompetenceOrAMissingFileChangesNothing).
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '202603'"));
    }
    // The record length of a file's layout (lvmux021 of version 218 on, lvmux004 of either layout).
    static int largura(const char *name, qsizetype size)
    {
        // Lower-casing lets names written as CVMUX000.txt or PROFTERC.TXT match the lower-case
        // keys of the table.
        const QByteArray n = QByteArray(name).toLower();
        // Only lvmux004 has two record widths, chosen by the unpadded line's length. Lines built
        // by writeRegistry end by column 209 and get 235; estabAntigo lines reach column 445 and
        // get 509.
        if (n == "lvmux004.txt") return size > 235 ? 509 : 235;
        static const QHash<QByteArray, int> w{{"cvmux000.txt", 10}, {"lvmux006.txt", 59}, {"lvmux021.txt", 115},
                                              {"lvmux032.txt", 80}, {"nvmux041.txt", 18}, {"lvmux045.txt", 53},
                                              {"nvmux005.txt", 99}, {"profterc.txt", 51}, {"nvmux073.txt", 33}};
        // A name missing from the table gives 0, and leftJustified(0) leaves the line as it is.
        return w.value(n);
    }
    // Lines padded with blanks to the record of their file.
    void write(const char *name, const QList<QByteArray> &lines, bool heading = true)
    {
        QFile f(file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Records end in CRLF. With heading false the CABECALHO line is left out, as for the
        // control file and the files of the pre-201407 test.
        if (heading) f.write("CABECALHO\r\n");
        for (const QByteArray &l : lines)
            f.write(l.leftJustified(largura(name, l.size()), ' ') + "\r\n");
    }
    // A complete export for cmp: establishments A and B in the same municipality, with one small
    // set of lines in each of the other files.
    void writeRegistry(const char *cmp)
    {
        // The control record holds the competence in positions 1 to 6 and the layout version in 7
        // to 10, the positions the refusal messages below name.
        write("CVMUX000.txt", {QByteArray(cmp) + "2240"}, false);
        const char *a = "UNIDADEA", *b = "UNIDADEB";
        write("lvmux004.txt", {linha({{1, a}, {32, "1234567"}, {53, "J"}, {54, "HOSPITAL A"}, {203, "3550308"}}),
                               linha({{1, b}, {32, "7654321"}, {53, "J"}, {54, "CLINICA B"}, {203, "3550308"}})});
        write("lvmux006.txt", {linha({{1, a}, {32, "02"}, {34, "01"}}), linha({{1, b}, {32, "01"}, {34, "02"}})});
        // The two lines of A for occupation 225125 count as two professionals with 20 + 10 = 30
        // hours and 000 outside, which is the 225125|2|30|0 row expected in S_EMU. B's 40 hours
        // never appear because B is dropped.
        write("lvmux021.txt", {linha({{1, a}, {48, "225125"}, {61, "000"}, {64, " 20"}}),
                               linha({{1, a}, {48, "225125"}, {61, "000"}, {64, " 10"}}),
                               linha({{1, b}, {48, "225125"}, {64, " 40"}})});
        // Only the 121 line, with 1 at column 39, is expected in S_SRV; the 135 line with 0 is
        // not.
        write("lvmux032.txt", {linha({{1, a}, {32, "121"}, {39, "1"}, {64, "001"}}),
                               linha({{1, a}, {32, "135"}, {39, "0"}, {64, "001"}})});
        write("nvmux041.txt", {linha({{1, "121001000001225125"}})});
        write("lvmux045.txt", {linha({{1, a}, {32, "0101"}, {36, "202601"}, {42, "209912"}})});
        // The byte after S is not ASCII; the expected NOME for this municipality is SAO PAULO.
        write("nvmux005.txt",
              {linha({{1, "355030"}, {7, "S\xC3O PAULO"}, {67, "SP"}, {70, "SNSNSS"}, {76, "012006122099"}})});
        // PROFTERC.TXT holds only its heading, so this export names no contracted professionals.
        write("PROFTERC.TXT", {}, true);
    }
    // An establishment line of the layout before 201511.
    static QByteArray estabAntigo(const char *unid, const char *id, const char *nome)
    {
        // These fields end at column 445, past 235, so write pads such a line to the 509-wide
        // record.
        return linha({{1, unid},
                      {32, id},
                      {53, "J"},
                      {62, nome},
                      {182, "RUA UM"},
                      {222, "10"},
                      {272, "01001000"},
                      {379, "04"},
                      {383, "16"},
                      {430, "3"},
                      {439, "3550308"}});
    }
    // Establishments A (1111111) and B (2222222) contract service 121/001 from P (7654321), an
    // establishment with professionals of its own; more service lines may be given.
    static QByteArray servico(const char *unid, const char *terc)
    {
        // Column 67 names the establishment the service is contracted from. An empty text, as for
        // P's own line, leaves it blank.
        return linha({{1, unid}, {32, "121"}, {39, "1"}, {64, "001"}, {67, terc}});
    }
    void writeContracted(const QList<QByteArray> &maisServicos = {})
    {
        write("CVMUX000.txt", {"2026032240"}, false);
        const char *a = "UNIDADEA", *b = "UNIDADEB", *p = "UNIDADEP";
        auto estab = [](const char *u, const char *id) {
            return linha({{1, u}, {32, id}, {53, "J"}, {54, "ESTAB"}, {203, "3550308"}});
        };
        auto atende = [](const char *u) { return linha({{1, u}, {32, "02"}, {34, "01"}}); };
        auto prof = [](const char *u, const char *cbo, const char *out, const char *amb) {
            return linha({{1, u}, {48, cbo}, {61, out}, {64, amb}});
        };
        write("lvmux004.txt", {estab(a, "1111111"), estab(b, "2222222"), estab(p, "7654321")});
        write("lvmux006.txt", {atende(a), atende(b), atende(p)});
        // A has one professional of 225125 with 10 hours and 5 outside. P has two 225125 lines of
        // 20 hours each, and one 223505 line with 0 hours and 30 outside.
        write("lvmux021.txt", {prof(a, "225125", "  5", " 10"), prof(p, "225125", "  0", " 20"),
                               prof(p, "225125", "  0", " 20"), prof(p, "223505", " 30", "  0")});
        // A and B contract 121/001 from P, and P's own line names no provider. Extra lines from a
        // test are appended after these three.
        write("lvmux032.txt",
              QList<QByteArray>{servico(a, "7654321"), servico(b, "7654321"), servico(p, "")} + maisServicos);
        // Service 121/001 lists occupations 225125, 223505 and 322205.
        write("nvmux041.txt", {"121001000001225125", "121001000002223505", "121001000003322205"});
        write("lvmux045.txt", {});
        write("nvmux005.txt", {});
        // A provider line: code at 1, a fixed number at 8, occupation at 23, hours at 33, start
        // date at 36 and end date at 44.
        auto terc = [](const char *id, const char *cbo, const char *amb, const char *ini, const char *fim) {
            return linha(
                {{1, id}, {8, "700000000000001"}, {23, cbo}, {29, "1"}, {30, "000"}, {33, amb}, {36, ini}, {44, fim}});
        };
        // Only the first of these five lines is expected in S_PROFTERC. The others differ by a
        // blank end date, 000 hours, a start after 202603, and provider 5555555, which no service
        // names.
        write("PROFTERC.TXT", {terc("7654321", "225125", "020", "20250101", "20261231"),
                               terc("7654321", "225125", "020", "20250101", ""),
                               terc("7654321", "223505", "000", "20250101", "20261231"),
                               terc("7654321", "322205", "010", "20260401", "20261231"),
                               terc("5555555", "225125", "020", "20250101", "20261231")});
    }
    QString erro; // what stopped the last import
    // Returns false on Cancelado or Falha, with the message left in erro; any other exception goes
    // up to the test.
    bool import()
    {
        NullProgress a, b;
        AppContext c = ctx();
        // Cleared first, so a successful import leaves no message from an earlier call.
        erro.clear();
        try {
            Importa_Registro_RZOL(c, dir(), {a, b});
            return true;
        } catch (const Cancelado &) {
            erro = QStringLiteral("cancelado");
        } catch (const Falha &e) {
            erro = e.message();
        }
        return false;
    }
};

} // namespace

TEST_F(RegistryTest, ImportsTheWorkingCompetence)
{
    writeRegistry("202603");
    ASSERT_TRUE(import()) << erro.toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()); // the window or the command line says how it ended
    // The unit that does not attend the public system and is not qualified is gone; from 201511
    // there is no address and the provider type is "00".
    EXPECT_EQ(rows(QStringLiteral("select UPS_ID, UPS_RZSC, UPS_LOGR, UPS_TP, UPS_NH, UPS_MN from S_UPS")),
              QStringList{QStringLiteral("1234567|HOSPITAL A| |00|00|355030")});
    EXPECT_EQ(rows(QStringLiteral("select EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT from S_EMU")),
              QStringList{QStringLiteral("225125|2|30|0")});
    EXPECT_EQ(rows(QStringLiteral("select SRV_SR, SRV_CSF from S_SRV")), QStringList{QStringLiteral("121|001")});
    // The expected rows keep the first six digits of the establishment code in UPSHA_UPS: 1234567
    // gives 123456.
    EXPECT_EQ(rows(QStringLiteral("select UPSHA_UPS, UPSHA_HA from S_UPSHA")),
              QStringList{QStringLiteral("123456|0101")});
    EXPECT_EQ(rows(QStringLiteral("select NOME, PACTO, INI_PACTO, FIM_PACTO from CADMUN where CODMUNIC = '5030'")),
              QStringList{QStringLiteral("SAO PAULO|S|200601|209912")});
    EXPECT_EQ(count(QStringLiteral("NVMUX041")), 1);
}

TEST_F(RegistryTest, AnotherCompetenceOrAMissingFileChangesNothing)
{
    // The control file says 202602 while S_CTR says 202603, so the whole export is refused and
    // none of it is written.
    writeRegistry("202602");
    EXPECT_FALSE(import());
    EXPECT_EQ(erro, QStringLiteral("A competência do arquivo txt do RZOL é diferente do PQX-Zel.!\n"
                                   "                  Importação cancelada!"));
    EXPECT_EQ(count(QStringLiteral("S_UPS")), 0);
    EXPECT_EQ(count(QStringLiteral("CADMUN"), QStringLiteral("CODMUNIC = '5030'")), 0);

    // The 202602 files are still in place, yet the missing file is what gets reported, so the file
    // check runs before the competence comparison.
    QFile::remove(file(QStringLiteral("PROFTERC.TXT")));
    EXPECT_FALSE(import());
    EXPECT_EQ(erro,
              QStringLiteral("Arquivo ") + file(QStringLiteral("PROFTERC.TXT")) + QStringLiteral(" não encontrado!"));
}

// An establishment file without any establishment, or cut in the middle of a line, is refused
// with its name and changes nothing.
TEST_F(RegistryTest, DamagedEstablishmentFileChangesNothing)
{
    writeRegistry("202603");
    // A good first import gives the stored rows that each refusal below must leave untouched.
    ASSERT_TRUE(import());
    const QString ups = rows(QStringLiteral("select UPS_ID, UPS_RZSC from S_UPS")).join(QLatin1Char(';'));
    const QString ha = rows(QStringLiteral("select UPSHA_UPS, UPSHA_HA from S_UPSHA")).join(QLatin1Char(';'));
    // A non-empty ha means the comparisons below show the habilitations stayed, not only that both
    // sides were empty.
    ASSERT_FALSE(ha.isEmpty());
    // Padded to 235 by hand, because the cases write raw bytes instead of going through write.
    const QByteArray a = linha({{1, "UNIDADEA"}, {32, "1234567"}, {53, "J"}, {54, "HOSPITAL NOVO"}, {203, "3550308"}})
                             .leftJustified(235);
    const struct {
        QByteArray bytes;
        QString trecho;
    } casos[] = {
        {"", QStringLiteral(" não traz nenhum estabelecimento.")},
        {"CABECALHO\r\n", QStringLiteral(" não traz nenhum estabelecimento.")},
        {"CABECALHO\r\n" + a + "\r\n" + a.left(60),
         QStringLiteral(" recusado; nada foi lido dele.\n\nLinha 3: a linha termina sem a quebra de linha")},
    };
    const QString nome = file(QStringLiteral("lvmux004.txt"));
    // Each case replaces only lvmux004.txt; the other files from the first import stay as they
    // were.
    for (const auto &c : casos) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(import());
        EXPECT_TRUE(erro.contains(QStringLiteral("Arquivo ") + nome + c.trecho)) << erro.toStdString();
        EXPECT_EQ(rows(QStringLiteral("select UPS_ID, UPS_RZSC from S_UPS")).join(QLatin1Char(';')), ups);
        EXPECT_EQ(rows(QStringLiteral("select UPSHA_UPS, UPSHA_HA from S_UPSHA")).join(QLatin1Char(';')), ha);
    }
}

// Files whose lines end in CR alone are read line by line; an establishment stored for the
// competence keeps its habilitations although this export does not carry it.
TEST_F(RegistryTest, CrLinesAndHabilitationsOfStoredEstablishments)
{
    // A stored establishment of the competence whose unit UNIDADEC has no line in lvmux004.
    exec(
        QStringLiteral("insert into S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID) values ('202603', '3333333', 'UNIDADEC')"));
    writeRegistry("202603");
    write("lvmux045.txt", {linha({{1, "UNIDADEA"}, {32, "0101"}, {36, "202601"}, {42, "209912"}}),
                           linha({{1, "UNIDADEC"}, {32, "0202"}, {36, "202601"}, {42, "209912"}})});
    // Every file, with either case of extension, gets its CRLF endings turned into a lone CR
    // before the import.
    for (const QString &n : QDir(dir()).entryList({QStringLiteral("*.txt"), QStringLiteral("*.TXT")}, QDir::Files)) {
        QFile f(file(n));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll().replace("\r\n", "\r");
        f.resize(0);
        f.write(b);
    }
    ASSERT_TRUE(import()) << erro.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select UPS_ID, UPS_RZSC from S_UPS where UPS_ID = '1234567'")),
              QStringList{QStringLiteral("1234567|HOSPITAL A")});
    // 333333 shows that the stored 3333333 got the habilitation 0202 from lvmux045 even though
    // this export does not carry it.
    EXPECT_EQ(rows(QStringLiteral("select UPSHA_UPS, UPSHA_HA from S_UPSHA order by UPSHA_UPS")),
              QStringList({QStringLiteral("123456|0101"), QStringLiteral("333333|0202")}));
    EXPECT_EQ(rows(QStringLiteral("select EMU_CBO, EMU_QT_PR, EMU_QT_HR from S_EMU")),
              QStringList{QStringLiteral("225125|2|30")});
}

// Before 201407 the professionals of contracted providers come from lvmuxkwt1.dbf: records of one
// provider and occupation add up, providers no establishment contracts are left out, and a
// provider's numbers reach the contracting establishment only when both are at least 1.
TEST_F(RegistryTest, ContractedProvidersFromTheDbaseTableBefore201407)
{
    // 201306 is before 201407, so contracted professionals come from lvmuxkwt1.dbf; no
    // PROFTERC.TXT is written.
    exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '201306'"));
    // Competence 201306 with layout version 0218. These files are written without the heading
    // line.
    write("CVMUX000.txt", {"2013060218"}, false);
    const char *a = "UNIDADEA";
    write("lvmux004.txt", {estabAntigo(a, "1234567", "HOSPITAL A")}, false);
    write("lvmux006.txt", {linha({{1, a}, {32, "02"}, {34, "01"}})}, false);
    write("lvmux021.txt", {linha({{1, a}, {48, "225125"}, {61, " 10"}, {64, " 20"}})}, false);
    // Service 121 is contracted from 12345678000199 and service 135 from 99999999000199, both
    // named at column 67.
    write("lvmux032.txt",
          {linha({{1, a}, {32, "121"}, {39, "1"}, {64, "001"}, {67, "12345678000199"}}),
           linha({{1, a}, {32, "135"}, {39, "1"}, {64, "002"}, {67, "99999999000199"}})},
          false);
    write("nvmux041.txt", {"121001000001225125", "121001000002223505", "135002000001225125"}, false);
    write("lvmux045.txt", {}, false);
    write("nvmux005.txt", {}, false);
    // Field names with their widths. QT_PROF and QT_HORAS are the numbers added up per provider
    // and occupation.
    const DbfLayout kwt{{{"CO_UNIDADE", 7},
                         {"CO_SEQ", 3},
                         {"CO_CBO", 6},
                         {"NU_CNPJ", 14},
                         {"NO_PREST", 60},
                         {"QT_PROF", 4},
                         {"QT_HORAS", 4}}};
    {
        // The braces end w's lifetime before the import opens the file.
        DbfWriter w(file(QStringLiteral("lvmuxkwt1.dbf")), kwt);
        // The literal is split after \xDA because a hex escape takes every hex digit that follows
        // it, and D and E are hex digits.
        w.add(std::vector<QByteArray>{"", "", "225125", "12345678000199",
                                      "SA\xDA"
                                      "DE TERC",
                                      "1", "20"});
        // Same provider and occupation as the line before: 1 + 2 = 3 professionals and 20 + 10 =
        // 30 hours. The expected NOME_PREST is SAUDE TERC, not this line's name.
        w.add(std::vector<QByteArray>{"", "", "225125", "12345678000199", "SAUDE TERC LTDA", "2", "10"});
        w.add(std::vector<QByteArray>{"", "", "223505", "12345678000199", "SAUDE TERC", "1", "0"});
        // No service names 55555555000155, so it is left out of LVMUXKWT1.
        w.add(std::vector<QByteArray>{"", "", "225125", "55555555000155", "NAO CONTRATADO", "5", "40"});
        // Kept in LVMUXKWT1 but, with 0 professionals, it adds nothing to the establishment
        // contracting service 135.
        w.add(std::vector<QByteArray>{"", "", "225125", "99999999000199", "SEM PROFISSIONAL", "0", "40"});
    }
    // Two empty tables with the same layout, written next to lvmuxkwt1.dbf.
    DbfWriter(file(QStringLiteral("lvmuxkwt2.dbf")), kwt).finish();
    DbfWriter(file(QStringLiteral("lvmuxkwt3.dbf")), kwt).finish();

    ASSERT_TRUE(import()) << erro.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select CNPJ_PREST, COD_CBO, NOME_PREST, QTD_PROF, QTD_HORAS from LVMUXKWT1 "
                                  "order by CNPJ_PREST, COD_CBO")),
              (QStringList{QStringLiteral("12345678000199|223505|SAUDE TERC|1|0"),
                           QStringLiteral("12345678000199|225125|SAUDE TERC|3|30"),
                           QStringLiteral("99999999000199|225125|SEM PROFISSIONAL|0|40")}));
    // Own 1 professional, 20 + 10 hours; the provider of service 121 adds 3 with 30 hours.
    EXPECT_EQ(rows(QStringLiteral("select EMU_UID, EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT from S_EMU")),
              QStringList{QStringLiteral("1234567|225125|4|50|10")});
    // The layout before 201511 carries the address, the provider type and the level.
    EXPECT_EQ(rows(QStringLiteral("select UPS_LOGR, UPS_NUM, UPS_CEP, UPS_TP, UPS_NH, UPS_MN from S_UPS")),
              QStringList{QStringLiteral("RUA UM|10|01001000|20|03|355030")});
    // PROFTERC.TXT plays no part before 201407, so S_PROFTERC stays empty.
    EXPECT_EQ(count(QStringLiteral("S_PROFTERC")), 0);
}

// The contracted provider's own professionals of each occupation of the contracted service are
// added to every establishment that contracts it (to its own ones, or as a new row); occupations
// the provider has no number and hours for add nothing. A second import gives the same rows.
TEST_F(RegistryTest, AggregatesTheProfessionalsOfContractedProviders)
{
    writeContracted();
    const QString emu = QStringLiteral("select EMU_UID, EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT from S_EMU "
                                       "order by EMU_UID, EMU_CBO");
    // For 1111111, its own 1 professional with 10 hours and 5 outside plus P's 2 with 20 + 20
    // hours gives 3|50|5. 2222222 has none of its own and gets 2|40|0. P's 223505 has 0 hours and
    // reaches no contractor.
    const QStringList esperado{QStringLiteral("1111111|225125|3|50|5"), QStringLiteral("2222222|225125|2|40|0"),
                               QStringLiteral("7654321|223505|1|0|30"), QStringLiteral("7654321|225125|2|40|0")};
    ASSERT_TRUE(import()) << erro.toStdString();
    EXPECT_EQ(rows(emu), esperado);
    // Only the line of a contracted provider within the competence, with outpatient hours.
    EXPECT_EQ(rows(QStringLiteral("select COD_RZOL, COD_CBO, CG_AMB, DT_FIMATIV from S_PROFTERC")),
              QStringList{QStringLiteral("7654321|225125|20|20261231")});

    // A second import over the stored rows must not add P's numbers twice, and S_SRV keeps its
    // three lines.
    ASSERT_TRUE(import());
    EXPECT_EQ(rows(emu), esperado);
    EXPECT_EQ(count(QStringLiteral("S_SRV")), 3);
}

// Rows the competence already holds for establishments the files do not name take part too: a
// provider's stored professionals are added to its contractor, and a stored contract adds the
// provider's professionals to that establishment.
TEST_F(RegistryTest, StoredRowsOfOtherEstablishmentsTakePartInTheAggregation)
{
    // A stored provider 9999999 with occupation 322205, which service 121/001 lists. The extra
    // service line below makes A contract it, which gives 1111111|322205|1|30|0.
    exec(QStringLiteral("insert into S_EMU (EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT) "
                        "values ('9999999', '202603', '322205', 1, 30, 0)"));
    // A stored contract between 8888888 and P, for an establishment the files do not name. It gets
    // P's 225125 numbers, 2|40|0.
    exec(QStringLiteral("insert into S_SRV (SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, SRV_TERC) "
                        "values ('8888888', '202603', '121', '001', '7654321')"));
    writeContracted({servico("UNIDADEA", "9999999")});
    ASSERT_TRUE(import()) << erro.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select EMU_UID, EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT from S_EMU "
                                  "order by EMU_UID, EMU_CBO")),
              (QStringList{QStringLiteral("1111111|225125|3|50|5"), QStringLiteral("1111111|322205|1|30|0"),
                           QStringLiteral("2222222|225125|2|40|0"), QStringLiteral("7654321|223505|1|0|30"),
                           QStringLiteral("7654321|225125|2|40|0"), QStringLiteral("8888888|225125|2|40|0"),
                           QStringLiteral("9999999|322205|1|30|0")}));
}

// Every registry file is read whole or refused: a damaged one is named with its line, and the
// database stays as it was (the import is one transaction). Before each case the stored rows
// differ from what the good files would write, so a write left behind shows.
TEST_F(RegistryTest, DamagedFilesAreRefusedNamingFileAndLine)
{
    writeRegistry("202603");
    ASSERT_TRUE(import()) << erro.toStdString();
    // Stored rows are changed or removed so that any row a refused import wrote would differ from
    // antes.
    exec(QStringLiteral("UPDATE S_UPS SET UPS_RZSC = 'ANTES'"));
    exec(QStringLiteral("UPDATE CADMUN SET NOME = 'ANTES'"));
    exec(QStringLiteral("DELETE FROM S_EMU"));
    exec(QStringLiteral("DELETE FROM S_SRV"));
    exec(QStringLiteral("DELETE FROM S_UPSHA"));
    exec(QStringLiteral("DELETE FROM NVMUX041"));
    auto snapshot = [&] {
        QStringList all;
        for (const char *q : {"select * from S_UPS order by UPS_CMP, UPS_ID", "select * from S_EMU",
                              "select * from S_SRV", "select * from S_UPSHA", "select * from CADMUN order by 1, 2",
                              "select * from NVMUX041", "select * from S_PROFTERC"})
            all << rows(QLatin1String(q));
        return all;
    };
    const QStringList antes = snapshot();

    const char *a = "UNIDADEA";
    // Pads l to width w and adds CRLF, with the same widths largura gives.
    auto rec = [](const QByteArray &l, int w) { return l.leftJustified(w) + "\r\n"; };
    const QByteArray cab = "CABECALHO\r\n";
    const QByteArray prof = rec(linha({{1, a}, {48, "225125"}, {61, "000"}, {64, " 20"}}), 115);
    const QByteArray srv = rec(linha({{1, a}, {32, "121"}, {39, "1"}, {64, "001"}}), 80);
    const QByteArray hab = rec(linha({{1, a}, {32, "0101"}, {36, "202601"}, {42, "209912"}}), 53);
    const QByteArray mun =
        rec(linha({{1, "355030"}, {7, "SAO PAULO"}, {67, "SP"}, {70, "SNSNSS"}, {76, "012006122099"}}), 99);
    const QByteArray est = rec(linha({{1, a}, {32, "1234567"}, {53, "J"}, {54, "HOSPITAL A"}, {203, "3550308"}}), 235);
    // The inner lambda copies nome and bytes because it runs later in the loop, after the
    // temporaries built for each case are gone.
    auto grava = [&](const char *nome, const QByteArray &bytes) {
        return [this, nome, bytes] {
            QFile f(file(QLatin1String(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
    };
    const struct {
        const char *dano, *arquivo;
        std::function<void()> estraga;
        int linha; // 0: the file as a whole
        QString motivo;
    } casos[] = {
        {"cut in the middle of a line", "lvmux021.txt", grava("lvmux021.txt", cab + prof + prof.left(70)), 3,
         QStringLiteral("a linha termina sem a quebra de linha: o arquivo foi cortado no meio dela.")},
        {"a short line", "lvmux032.txt", grava("lvmux032.txt", cab + srv.left(40) + "\r\n" + srv), 2,
         QStringLiteral("a linha tem 40 caracteres, e o registro deste arquivo tem 80: a linha está incompleta.")},
        {"two records run together", "lvmux045.txt", grava("lvmux045.txt", cab + hab.chopped(2) + hab), 2,
         QStringLiteral("a linha tem 106 caracteres, e o registro deste arquivo tem 53: há dados além do registro.")},
        {"municipalities cut", "nvmux005.txt", grava("nvmux005.txt", cab + mun + mun.left(50)), 3,
         QStringLiteral("a linha termina sem a quebra de linha: o arquivo foi cortado no meio dela.")},
        {"a blank establishment code", "lvmux004.txt",
         grava("lvmux004.txt", cab + est + rec(linha({{1, "UNIDADEB"}, {53, "J"}}), 235)), 3,
         QStringLiteral("falta o código do estabelecimento (posições 32 a 38 em branco).")},
        {"an X line", "lvmux004.txt", grava("lvmux004.txt", cab + est + "X\r\n"), 3,
         QStringLiteral("a linha tem 1 caracteres, e o registro deste arquivo tem 235: a linha está incompleta.")},
        {"a blank line before others", "lvmux004.txt", grava("lvmux004.txt", cab + "\r\n" + est), 2,
         QStringLiteral("a linha está vazia e depois dela vêm mais 1 linha(s) com dados. O arquivo termina na primeira "
                        "linha vazia, e o que vem depois dela se perderia: o arquivo foi cortado ou emendado.")},
        {"a blank unit", "lvmux006.txt", grava("lvmux006.txt", cab + rec(linha({{32, "02"}, {34, "01"}}), 59)), 2,
         QStringLiteral("falta o identificador da unidade (posições 1 a 31 em branco).")},
        {"an occupation missing", "nvmux041.txt", grava("nvmux041.txt", cab + "121001000001      \r\n"), 2,
         QStringLiteral("falta a ocupação (CBO) (posições 13 a 18 em branco).")},
        {"contracted providers cut", "PROFTERC.TXT", grava("PROFTERC.TXT", cab + "7654321"), 2,
         QStringLiteral("a linha termina sem a quebra de linha: o arquivo foi cortado no meio dela.")},
        // Read as version 0 these chose the oldest layout and took the headings for data.
        {"version 0", "CVMUX000.txt", grava("CVMUX000.txt", "2026030000\r\n"), 1,
         QStringLiteral("a versão do leiaute (posições 7 a 10) é \"0000\", que não é uma versão válida.")},
        {"a version that is no number", "CVMUX000.txt", grava("CVMUX000.txt", "202603ABCD\r\n"), 1,
         QStringLiteral("a versão do leiaute (posições 7 a 10) é \"ABCD\", que não é uma versão válida.")},
        {"an empty control file", "CVMUX000.txt", grava("CVMUX000.txt", ""), 0,
         QStringLiteral("o arquivo está vazio: falta a linha com a competência e a versão.")},
        {"a FIFO in place of a file", "lvmux006.txt",
         [this] {
             // Removed first, because mkfifo fails when the name already exists.
             QFile::remove(file(QStringLiteral("lvmux006.txt")));
             ASSERT_EQ(mkfifo(QFile::encodeName(file(QStringLiteral("lvmux006.txt"))).constData(), 0600), 0);
         },
         0, QStringLiteral("é um FIFO (pipe), não um arquivo comum.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dano);
        // A fresh folder for each case, so no damaged file or FIFO from the previous case is still
        // there when writeRegistry writes the good set.
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        writeRegistry("202603");
        c.estraga();
        EXPECT_FALSE(import());
        // The expected text is built by TextRefused itself, so each case fixes only the file, line
        // and reason, not the wording around them.
        EXPECT_EQ(erro.toStdString(),
                  TextRefused(file(QLatin1String(c.arquivo)), c.linha, c.motivo).message().toStdString());
        // The import is one transaction, so every refusal must leave all seven tables exactly as
        // antes.
        EXPECT_EQ(snapshot(), antes);
    }

    // A folder in a file's place, and two names that differ only in case (either could be the
    // export meant).
    QDir(dir()).removeRecursively();
    QDir().mkpath(dir());
    writeRegistry("202603");
    QFile::remove(file(QStringLiteral("nvmux041.txt")));
    // A folder takes the name of a file the import reads.
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("nvmux041.txt")));
    EXPECT_FALSE(import());
    // Unlike the line refusals, this message starts with the path and has no "Arquivo " before it.
    EXPECT_TRUE(erro.startsWith(file(QStringLiteral("nvmux041.txt")) + QStringLiteral(" é uma pasta, não um arquivo.")))
        << erro.toStdString();
    EXPECT_EQ(snapshot(), antes);

    QDir(dir()).removeRecursively();
    QDir().mkpath(dir());
    writeRegistry("202603");
    // Both spellings now sit side by side. The message is expected under the name LVMUX032.txt and
    // must then list both files found.
    QFile::copy(file(QStringLiteral("lvmux032.txt")), file(QStringLiteral("LVMUX032.TXT")));
    EXPECT_FALSE(import());
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Arquivo ") + file(QStringLiteral("LVMUX032.txt")) +
                                QStringLiteral(": a pasta traz mais de um arquivo com esse nome (")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("LVMUX032.TXT")) && erro.contains(QStringLiteral("lvmux032.txt")));
    EXPECT_EQ(snapshot(), antes);
}
