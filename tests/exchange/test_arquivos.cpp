// The file layouts on their own: the .PQX line, its reader, the follow-up reader, the names and
// the rejection report.
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/ArquivoPqx.h"
#include "exchange/core/Rejeicoes.h"

#include <gtest/gtest.h>

using namespace pqx;

namespace
{
// A consistent item. 150 x 12.34 is 1851.00, a 10.00 percent increment on that is 185.10, and the
// total is 2036.10.
ItemPqx exemplo()
{
    ItemPqx it;
    it.cmp = QStringLiteral("202603");
    it.uid = QStringLiteral("1234567");
    it.pa = QStringLiteral("030101001");
    it.tpfin = QStringLiteral("2");
    it.napu = QStringLiteral("4");
    it.quantidade = 150;
    it.valorUnitario = Money::fromCents(1234);
    it.valorOrcado = Money::fromCents(185100);
    it.percentualIncr = Money::fromCents(1000);
    it.valorIncr = Money::fromCents(18510);
    it.total = Money::fromCents(203610);
    return it;
}

// An item line of the follow-up file with its control number.
QByteArray itemKwt(const QString &cmp, const QString &uid, const QString &pa, char fin, qint64 qt, qint64 vuCents,
                   const QString &totalO = QStringLiteral("000000000000000"))
{
    // Uses the same 62-character head as the database test's builder, zero-filled to 138
    // characters before the control number is appended.
    QString s = cmp + uid + pa + QLatin1Char(fin) + QLatin1Char('4') +
                QString::number(qt).rightJustified(8, QLatin1Char('0')) +
                QString::number(vuCents).rightJustified(15, QLatin1Char('0')) + totalO;
    s += QString(138 - s.size(), QLatin1Char('0'));
    return (s + QString::number(Numero_Controle(s))).toLatin1();
}

QByteArray cabecalho(const char *versao)
{
    // KWT, competence 202603, the version padded to ten characters, then 123 spaces: 142 bytes in
    // all.
    return QByteArray("KWT202603") + QByteArray(versao).leftJustified(10, ' ') + QByteArray(123, ' ');
}
} // namespace

TEST(ArquivoPqx, LineLayoutOfAnItem)
{
    const QString line = Linha_PQX(exemplo());
    // The record has 24 characters of codes, then quantity (8 digits), unit value (15), budgeted
    // value (15), percentage (5), increment (15) and total (15): 97 in all. The 10.00 percent
    // appears as 01000.
    ASSERT_EQ(line.size(), 97);
    EXPECT_EQ(line.left(24), QStringLiteral("2026031234567030101001") + QStringLiteral("24"));
    EXPECT_EQ(line.mid(24), QStringLiteral("00000150") + QStringLiteral("000000000001234") +
                                QStringLiteral("000000000185100") + QStringLiteral("01000") +
                                QStringLiteral("000000000018510") + QStringLiteral("000000000203610"));

    // A nine-digit quantity is written as "X"; the record is then shorter.
    ItemPqx big = exemplo();
    big.quantidade = 123456789;
    const QString x = Linha_PQX(big);
    // The one-character X replaces eight digits, so the line is 7 characters shorter and the unit
    // value begins right after it, at index 25.
    EXPECT_EQ(x.size(), 90);
    EXPECT_EQ(x.mid(24, 1), QStringLiteral("X"));
    EXPECT_EQ(x.mid(25, 15), QStringLiteral("000000000001234"));

    // Short text fields keep the positions of the numbers; amounts are rounded to cents.
    ItemPqx shortCodes = exemplo();
    shortCodes.pa = QStringLiteral("0301010");
    shortCodes.napu.clear();
    shortCodes.valorUnitario = Money::fromRaw(123450); // 12.345
    const QString s = Linha_PQX(shortCodes);
    EXPECT_EQ(s.size(), 97);
    // The 7-character procedure is padded with two spaces to its 9, and the empty napu becomes a
    // space, so the numbers still start at index 24.
    EXPECT_EQ(s.mid(13, 11), QStringLiteral("0301010  2 "));
    // 12.345 rounds half up to 12.35, written as 1235 cents.
    EXPECT_EQ(s.mid(32, 15), QStringLiteral("000000000001235"));
}

TEST(ArquivoPqx, FileNames)
{
    // The extension after the last dot of the file name is dropped, including a bare trailing dot,
    // while dots in folder names are kept.
    const struct {
        const char *escolhido, *pqx, *rej;
    } casos[] = {
        {"arq", "arq.PQX", "arq.rej"},
        {"arq.txt", "arq.PQX", "arq.rej"},
        {"arq.a.b", "arq.PQX", "arq.rej"},
        {"/tmp/x.y/rel", "/tmp/x.y/rel.PQX", "/tmp/x.y/rel.rej"}, // a dotted folder stays
        {"rel.", "rel.PQX", "rel.rej"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(Nome_Arquivo_PQX(QString::fromLatin1(c.escolhido)), QString::fromLatin1(c.pqx)) << c.escolhido;
        EXPECT_EQ(Nome_Arquivo_Rej(QString::fromLatin1(c.escolhido)), QString::fromLatin1(c.rej)) << c.escolhido;
    }
}

TEST(ArquivoPqx, ReaderStopsAtEmptyLineAndReadsTheWrittenLine)
{
    const QByteArray l = Linha_PQX(exemplo()).toLatin1();
    // Empty lines after the last record are accepted, whether LF or CRLF separates them.
    const LeituraPqx r = Le_Linhas_PQX(l + "\r\n" + l + "\n\r\n\r\n", "a.PQX");
    ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    ASSERT_EQ(r.linhas.size(), 2);
    const LinhaPqx &p = r.linhas.at(1);
    // numero counts lines from 1.
    EXPECT_EQ(p.numero, 2);
    EXPECT_EQ(p.uid, QStringLiteral("1234567"));
    EXPECT_EQ(p.pa, QStringLiteral("030101001"));
    EXPECT_EQ(p.tpfin, QStringLiteral("2"));
    EXPECT_EQ(p.napu, QStringLiteral("4"));
    EXPECT_EQ(p.quantidade, 150);
    EXPECT_EQ(p.valorUnitario, Money::fromCents(1234));
    EXPECT_EQ(p.valorOrcado, Money::fromCents(185100));
    EXPECT_TRUE(Le_Linhas_PQX("", "a.PQX").linhas.isEmpty());
    // Lines after the empty one would be lost: the file is refused naming the blank line.
    const LeituraPqx depois = Le_Linhas_PQX(l + "\r\n" + l + "\r\n\r\n" + l + "\r\n" + l + "\r\n", "a.PQX");
    EXPECT_TRUE(depois.linhas.isEmpty());
    EXPECT_TRUE(depois.erro.contains(QStringLiteral("Linha 3: a linha está vazia e depois dela vêm mais 2 linha(s)")))
        << depois.erro.toStdString();
    // A file that starts with an empty line is refused as well.
    EXPECT_FALSE(Le_Linhas_PQX("\r\n" + l, "a.PQX").erro.isEmpty());
}

TEST(ArquivoPqx, ReaderRefusesTheWholeFileNamingLineAndField)
{
    const QString ok = Linha_PQX(exemplo());
    QString qt = ok;
    // Index 26 lies in the quantity field, which the message gives in 1-based positions 25 to 32.
    qt.replace(26, 1, QLatin1Char('A'));
    QString vu = ok;
    // Index 40 lies in the unit value, positions 33 to 47, and the message quotes the field with
    // its blank.
    vu.replace(40, 1, QLatin1Char(' '));
    ItemPqx big = exemplo();
    big.quantidade = 123456789; // our own "X" overflow moves every later field
    QString otherCmp = ok;
    // The first line sets the file's competence, and a later line with another competence is
    // refused.
    otherCmp.replace(0, 6, QStringLiteral("202604"));
    const struct {
        QString segunda;
        const char *trecho;
    } casos[] = {
        {qt, "Linha 2: a Quantidade Orçada (posições 25 a 32) não é um número"},
        {vu, "Linha 2: Valor Unitário/Médio (posições 33 a 47): \"00000000 001234\" não é um valor válido"},
        {Linha_PQX(big), "Linha 2: a Quantidade Orçada"},
        {ok.left(61), "Linha 2: a linha tem 61 caracteres"},
        {otherCmp, "Linha 2: a competência 202604 difere da competência 202603"},
    };
    for (const auto &c : casos) {
        const LeituraPqx r = Le_Linhas_PQX(
            (ok + QStringLiteral("\r\n") + c.segunda + QStringLiteral("\r\n")).toLatin1(), QStringLiteral("a.PQX"));
        EXPECT_TRUE(r.linhas.isEmpty());
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << r.erro.toStdString();
    }
}

// Every line break a file may carry ends a line: a file whose lines end in CR alone is not one
// long line.
TEST(ArquivoPqx, ReaderEndsLinesAtCrLfLfOrCr)
{
    const QByteArray l = Linha_PQX(exemplo()).toLatin1();
    // Lines ending in CR alone must yield three records, not one.
    for (const QByteArray &fim : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        const LeituraPqx r = Le_Linhas_PQX(l + fim + l + fim + l + fim, "a.PQX");
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.linhas.size(), 3) << fim.toHex().constData();
    }
}

// A line longer than the record, or one with a control character, is no record of the layout.
TEST(ArquivoPqx, ReaderRefusesLongLinesAndControlCharacters)
{
    const QByteArray ok = Linha_PQX(exemplo()).toLatin1();
    QByteArray nul = ok;
    // Index 8 is reported as position 9, because positions in messages count from 1. Likewise, the
    // tab at index 15 is reported as position 16.
    nul[8] = '\0';
    QByteArray tab = ok;
    tab[15] = '\t';
    const struct {
        QByteArray segunda;
        const char *trecho;
    } casos[] = {
        {ok + "0", "Linha 2: a linha tem 98 caracteres; o registro tem 97."},
        {ok + ok, "Linha 2: a linha tem 194 caracteres; o registro tem 97."},
        {nul, "Linha 2: byte nulo na posição 9: não é um arquivo de texto."},
        {"\xEF\xBB\xBF" + ok, "Linha 1: o arquivo começa com a marca de texto UTF-8 (BOM"},
        {tab, "Linha 2: caractere de controle (código 9) na posição 16."},
    };
    for (const auto &c : casos) {
        // The BOM case is passed on its own, since the mark must begin the file; the others follow
        // a valid first line.
        const QByteArray bytes = c.segunda.startsWith("\xEF") ? c.segunda : ok + "\r\n" + c.segunda + "\r\n";
        const LeituraPqx r = Le_Linhas_PQX(bytes, QStringLiteral("a.PQX"));
        EXPECT_TRUE(r.linhas.isEmpty()) << c.trecho;
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << r.erro.toStdString();
    }
}

TEST(ArquivoAcompanhamento, ControlNumber)
{
    // 138 zeros give 1111.
    EXPECT_EQ(Numero_Controle(QString(138, QLatin1Char('0'))), 1111);
    QString s = QString(138, QLatin1Char('0'));
    for (int i = 0; i < 123; ++i) // 123 nines: 1107
        s[i] = QLatin1Char('9');
    s[123] = QLatin1Char('4'); // 1111
    EXPECT_EQ(Numero_Controle(s), 1111);
    s[124] = QLatin1Char('9'); // 1120
    // Going by the values noted, the digits at indexes 123 and 124 add 4 and then 9 to the 1107 of
    // the nines.
    EXPECT_EQ(Numero_Controle(s), 1120);
}

TEST(ArquivoAcompanhamento, HeaderAndVersion)
{
    // Quantity 3 and a unit value of 1050 cents, read back below as qtO and vuO.
    const QByteArray item =
        itemKwt(QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101001"), '2', 3, 1050);
    const struct {
        QByteArray cabecalho;
        const char *erro; // nullptr: accepted
    } casos[] = {
        {cabecalho("01.08"), "versão 01.09 ou mais recente"},
        {cabecalho("01.09"), nullptr},
        {cabecalho("01.10"), nullptr},
        {cabecalho(""), "versão 01.09 ou mais recente"},
        {"XYZ" + cabecalho("01.09").mid(3), "Esse arquivo não foi gerado pelo KWTSUS\n\nFavor verificar"},
    };
    // Versions from 01.09 up are accepted. An older or empty version, or a header that does not
    // start with KWT, is refused.
    for (const auto &c : casos) {
        const LeituraAcompanhamento r = Le_Linhas_Acompanhamento(c.cabecalho + "\r\n" + item + "\r\n", "f.IMP");
        if (c.erro) {
            EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.erro))) << r.erro.toStdString();
        } else {
            ASSERT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
            ASSERT_EQ(r.linhas.size(), 1);
            EXPECT_EQ(r.linhas.first().qtO, 3);
            EXPECT_EQ(r.linhas.first().vuO, Money::fromCents(1050));
        }
    }
    // A header alone, with or without a trailing empty line, is flagged as empty with its own
    // message.
    for (const QByteArray &vazio : {cabecalho("01.09") + "\r\n", cabecalho("01.09") + "\r\n\r\n"}) {
        const LeituraAcompanhamento r = Le_Linhas_Acompanhamento(vazio, "f.IMP");
        EXPECT_TRUE(r.vazio);
        EXPECT_EQ(r.erro, QStringLiteral("ARQUIVO f.IMP VAZIO!!\n\nNADA A IMPORTAR !!"));
    }
    // An item after an empty line is not dropped as if the file were empty.
    const LeituraAcompanhamento cortado = Le_Linhas_Acompanhamento(cabecalho("01.09") + "\r\n\r\n" + item, "f.IMP");
    // An item after a blank line turns the file into an error rather than an empty file.
    EXPECT_FALSE(cortado.vazio);
    EXPECT_TRUE(cortado.erro.contains(QStringLiteral("Linha 2: a linha está vazia e depois dela vêm mais 1 linha(s)")))
        << cortado.erro.toStdString();
}

TEST(ArquivoAcompanhamento, CorruptItemLinesAreRefusedWithTheirLine)
{
    const QByteArray ok =
        itemKwt(QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101001"), '2', 3, 1050);
    QByteArray blank = ok;
    // Index 10 falls in the establishment code, which the message shows as 1234 67.
    blank[10] = ' ';
    QByteArray control = ok;
    // The last character is the control number's last digit, and it is changed to a different
    // digit, with 9 wrapping to 8.
    control[141] = control[141] == '9' ? '8' : char(control[141] + 1);
    const struct {
        QByteArray linha;
        const char *trecho;
    } casos[] = {
        {blank, "Linha:                    3\nCompetencia:              202603\nEstabelecimento:          1234 67\n"},
        {control, "Linha 3: número de controle"},
        {ok.left(141), "Linha 3: a linha tem 141 caracteres"},
        {itemKwt(QStringLiteral("202604"), QStringLiteral("1234567"), QStringLiteral("030101001"), '2', 3, 1050),
         "Linha 3: a competência 202604 difere"},
    };
    for (const auto &c : casos) {
        const LeituraAcompanhamento r =
            Le_Linhas_Acompanhamento(cabecalho("01.09") + "\r\n" + ok + "\r\n" + c.linha + "\r\n", "f.IMP");
        EXPECT_TRUE(r.linhas.isEmpty());
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << r.erro.toStdString();
    }
    // The labelled message names every field as it stands.
    const LeituraAcompanhamento r = Le_Linhas_Acompanhamento(cabecalho("01.09") + "\r\n" + blank + "\r\n", "f.IMP");
    // The labelled message ends with the approved total, the line's last field.
    EXPECT_TRUE(r.erro.endsWith(QStringLiteral("Valor Total Aprovado:     000000000000000\n")));
}

TEST(Rejeicoes, ReportLayout)
{
    ListaRejeicoesArquivo l;
    l.adiciona({QStringLiteral("PAB"), QStringLiteral("202603"), QStringLiteral("1234567"), QStringLiteral("030101001"),
                QStringLiteral("Estabelecimento não Cadastrado")});
    l.adiciona({QStringLiteral("MAC"), QStringLiteral("202603"), QStringLiteral("7654321"), QStringLiteral("030101002"),
                QStringLiteral("Código de Procedimento Inexistente")});
    const QByteArray text =
        Texto_Relatorio_Rejeicoes(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)), QStringLiteral("/tmp/a.PQX"), l);
    // Lines are split on CRLF, so the text's final CRLF yields the empty last entry.
    const QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9); // five heading lines, two rejections, one filler line, the end
    EXPECT_EQ(lines[0], QStringLiteral("05/03/2026 14:07:09              - RELATÓRIO DE PROCEDIMENTOS REJEITADOS -"));
    EXPECT_EQ(lines[1], QStringLiteral(" "));
    EXPECT_EQ(lines[2], QStringLiteral("Importando Arquivo: /tmp/a.PQX"));
    // The column heading is followed by one line per rejection, in the same column order.
    EXPECT_EQ(lines[4], QStringLiteral("Financiamento | Competência  | RZOL    | Procedimento | Mensagem"));
    EXPECT_EQ(lines[5],
              QStringLiteral("    PAB          202603       1234567     030101001     Estabelecimento não Cadastrado"));
    // The filler line before the end is 31 spaces.
    EXPECT_EQ(lines[7], QString(31, QLatin1Char(' ')));
    EXPECT_EQ(lines[8], QString());
}
