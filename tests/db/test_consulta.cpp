/*
 * Tests the consulta export: the output file name, the header line, the text layout of label and
 * value rows, and the text a field shows in the grid.
 */
#include "db/core/Consulta.h"

#include <gtest/gtest.h>

using namespace pqx;

TEST(ConsultaFile, NameIsCutAtTheFirstDotOfTheFileName)
{
    // Everything from the first dot of the last path part onward becomes ".txt"; dots in folder
    // names stay, and a backslash separates folders too.
    const std::pair<const char *, const char *> cases[] = {
        {"/tmp/lista", "/tmp/lista.txt"},
        {"/tmp/lista.TXT", "/tmp/lista.txt"},
        {"/tmp/lista.2024.TXT", "/tmp/lista.txt"},
        {"/home/ana.maria/saida.v1/lista.doc", "/home/ana.maria/saida.v1/lista.txt"},
        {"C:\\dados.pqx\\lista.TXT", "C:\\dados.pqx\\lista.txt"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(consultaFileName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ConsultaFile, ContentLayout)
{
    const QString header = consultaFileHeader(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), QStringLiteral("Título"),
                                              QStringLiteral("03.00"));
    EXPECT_TRUE(header.startsWith(QStringLiteral("05/03/2026 07:08:09 ")));
    EXPECT_TRUE(header.endsWith(QStringLiteral("Versão: 03.00")));
    // The layout is the header, a blank line, rows of padded label and value, and two blank lines
    // at the end, all with CRLF. The text is in one byte per character, so ó is 0xF3.
    EXPECT_EQ(consultaFileContent(QStringLiteral("H"), {{"Código", "X"}, {"", "1,5"}}),
              QByteArray("H\r\n\r\n C\xF3\x64igo    X   \r\n     1,5   \r\n\r\n\r\n"));
}

TEST(ConsultaFields, TextAsTheGridShowsIt)
{
    EXPECT_EQ(consultaFieldText(QVariant()), QString());
    // Numbers use a decimal comma without thousands marks, and dates are dd/MM/yyyy.
    EXPECT_EQ(consultaFieldText(QVariant(12.5)), QStringLiteral("12,5"));
    EXPECT_EQ(consultaFieldText(QVariant(1234567.25)), QStringLiteral("1234567,25"));
    EXPECT_EQ(consultaFieldText(QVariant(qint64(7))), QStringLiteral("7"));
    EXPECT_EQ(consultaFieldText(QVariant(QDate(2024, 1, 31))), QStringLiteral("31/01/2024"));
}
