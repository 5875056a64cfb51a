// The export to the KWT programming file: field scrambling by competence, the control number,
// the 142-character lines, the items and establishments that are exported, the name rules, the
// opening steps, and that a failure leaves no file.
#include "session/core/StatusValues.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/ArquivoKwt.h"
#include "exchange/core/ExportaKwt.h"
#include "values/core/ValuesFile.h"
#include "exchange/core/FiltroEstabelecimentos.h"
#include "tests/maintenance/ConsistFixture.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace pqx::test
{
namespace
{

// Builds keys whose table maps each digit d to 9 − d and rotates P, Q and X, so the tests below
// can work out the scrambled text by hand; the four shifts are what the 201407 scrambling is
// checked against. The optional is dereferenced because this table is a valid one.
ChavesKwt chavesDeTeste()
{
    ChavesKwt k;
    k.deslocamento = {3, 31, 251, 205};
    k.substituicao = *Tabela_Substituicao(QStringLiteral("0123456789PQX"), QStringLiteral("9876543210XPQ"));
    return k;
}

// Builds one basic-care item whose fields join to a known plain text: quantity 12, unit value
// 10.50 and total 126.00, which the value fields hold in cents as 1050 and 12600.
ItemKwt item(const QString &cmp)
{
    ItemKwt i;
    i.cmp = cmp;
    i.uid = QStringLiteral("1234567");
    i.pa = QStringLiteral("030101007");
    i.tpfin = QStringLiteral("2");
    i.napu = QStringLiteral("4");
    i.qtO = 12;
    i.vuO = Money::fromCents(1050);
    i.ttO = Money::fromCents(12600);
    return i;
}

// Each case gives a digit sum and its expected control, the sum modulo 1111 plus 1111. For
// example, 2500 mod 1111 is 278, giving 1389; 1111 and 0 both give 1111; 1110 gives 2221; 7 gives
// 1118.
TEST(KwtFile, ControlNumberIsTheDigitSumModulo1111Plus1111)
{
    const struct {
        int soma;
        const char *controle;
    } casos[] = {{2500, "1389"}, {1111, "1111"}, {0, "1111"}, {1110, "2221"}, {7, "1118"}};
    for (const auto &c : casos) {
        // Writes soma/9 nines, then the remainder digit, then three zeros that add nothing, so the
        // digits sum to exactly soma. For 2500 that is 277 nines and a 7.
        const QString digitos =
            QString(c.soma / 9, QLatin1Char('9')) + QString::number(c.soma % 9) + QStringLiteral("000");
        EXPECT_EQ(QString::number(Numero_Controle(digitos)), QLatin1String(c.controle)) << c.soma;
    }
}

TEST(KwtFile, ItemFieldsAndTheirWidths)
{
    const QStringList campos = Campos_Item_Kwt(item(QStringLiteral("201408")));
    // The fields in order are competence, establishment, procedure, financing and level, then an
    // eight-digit quantity, two fifteen-digit values in cents and zero-filled fields. Their
    // widths, 24+8+15+15+8+15+15+8+30, add up to the 138 digits that come before the four-digit
    // control.
    EXPECT_EQ(campos.join(QString()), QStringLiteral("201408123456703010100724") + QStringLiteral("00000012") +
                                          QStringLiteral("000000000001050") + QStringLiteral("000000000012600") +
                                          QStringLiteral("00000000") + QString(15, QLatin1Char('0')) +
                                          QString(15, QLatin1Char('0')) + QStringLiteral("00000000") +
                                          QString(30, QLatin1Char('0')));
}

// From 201408 every character goes through the table; before, each field is shifted from its own
// first character, so the establishment code starts again with the shift of position 0.
TEST(KwtFile, Scrambling201407ShiftedPerField201408Substituted)
{
    const ChavesKwt k = chavesDeTeste();
    const auto sub = Linha_Item_Kwt(item(QStringLiteral("201408")), k);
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->size(), 142);
    const QString plano = Campos_Item_Kwt(item(QStringLiteral("201408"))).join(QString());
    const QString controle = QString::number(Numero_Controle(plano));
    // With the test table each digit d becomes 9 − d, so the expected line is the plain text
    // followed by its control, with every digit mirrored.
    QByteArray esperado;
    for (QChar c : plano + controle)
        esperado += char('9' - (c.toLatin1() - '0'));
    EXPECT_EQ(*sub, esperado);

    const auto desl = Linha_Item_Kwt(item(QStringLiteral("201407")), k);
    ASSERT_TRUE(desl);
    ASSERT_EQ(desl->size(), 142);
    const QStringList campos = Campos_Item_Kwt(item(QStringLiteral("201407")));
    int pos = 0;
    for (const QString &campo : campos) {
        EXPECT_EQ(fromAnsi(desl->mid(pos, campo.size())), Codifica_Valor(campo, k.deslocamento)) << pos;
        pos += int(campo.size());
    }
    // Position 6 is the first character after the six-digit competence. It is expected as '1' plus
    // 31, the value each field's first character gets, rather than a shift carried on from the
    // line's own position.
    EXPECT_EQ(uchar(desl->at(6)), uchar('1' + 31)); // establishment code, position 0 of its field
    // The control, in the characters from 138 on, is computed on the plain fields and then shifted
    // as a field of its own.
    EXPECT_EQ(fromAnsi(desl->mid(138)),
              Codifica_Valor(QString::number(Numero_Controle(campos.join(QString()))), k.deslocamento));

    // The header's plain text is PQX, the competence and the version, padded with spaces to 142
    // characters. Through the test table, "PQX201408" becomes "XPQ798591" and "03.00" becomes
    // "96.99"; the point and the spaces are absent from the table, so they pass unchanged.
    const QByteArray cab = Linha_Cabecalho_Kwt(QStringLiteral("201408"), QStringLiteral("03.00"), k);
    EXPECT_EQ(cab, QByteArray("XPQ798591") + QByteArray("96.99      ") + QByteArray(122, ' '));
}

TEST(KwtFile, LinesThatCannotHave142DigitsAreRefused)
{
    const ChavesKwt k = chavesDeTeste();
    // Each refused item breaks the 142-digit line in one way: a missing level, a seven-digit
    // procedure code, a nine-digit quantity, a letter in the establishment code, or a negative
    // produced quantity.
    ItemKwt semNivel = item(QStringLiteral("201408"));
    semNivel.napu.clear();
    ItemKwt codigoCurto = item(QStringLiteral("201408"));
    codigoCurto.pa = QStringLiteral("0301010");
    ItemKwt grande = item(QStringLiteral("201408"));
    grande.qtO = 123456789; // nine digits in a field of eight: "X"
    ItemKwt letra = item(QStringLiteral("201408"));
    letra.uid = QStringLiteral("12345A7");
    ItemKwt negativa = item(QStringLiteral("201408"));
    negativa.qtP = -1; // "000000-1"
    for (const ItemKwt &i : {semNivel, codigoCurto, grande, letra, negativa})
        EXPECT_FALSE(Linha_Item_Kwt(i, k));
    // A value loses its sign: the same line as its magnitude, in both scramblings.
    for (const char *c : {"201407", "201408"}) {
        // A negative unit value, by contrast, is accepted and written as its magnitude, so −10.50
        // gives the same line as 10.50 under either competence.
        ItemKwt menos = item(QLatin1String(c));
        menos.vuO = Money::fromCents(-1050);
        EXPECT_EQ(Linha_Item_Kwt(menos, k), Linha_Item_Kwt(item(QLatin1String(c)), k)) << c;
    }
}

TEST(KwtFile, SubstitutionTableMustBeReversible)
{
    // Each pair is expected to be refused: lengths that differ, a repeated source character, a
    // target set unlike the source set, a space, and empty strings. A table that permutes letters
    // including Ç is accepted.
    const struct {
        const char *de, *para;
    } ruins[] = {{"ABC", "AB"}, {"ABA", "BCA"}, {"ABC", "ABD"}, {"A C", "C A"}, {"", ""}};
    for (const auto &r : ruins)
        EXPECT_FALSE(Tabela_Substituicao(QString::fromUtf8(r.de), QString::fromUtf8(r.para))) << r.de << r.para;
    EXPECT_TRUE(Tabela_Substituicao(QStringLiteral("ABCÇ"), QStringLiteral("ÇCBA")));
    // The shipped keys hold a valid table.
    QString why;
    // why is only read when the shipped keys fail to load, so the failure message explains the
    // reason.
    EXPECT_TRUE(Carrega_Chaves_Kwt(&why)) << why.toStdString();
}

TEST(KwtFile, NameFieldTakesOnlyEightLettersOrDigits)
{
    // The check allows at most eight letters or digits, in either case. An empty name passes here;
    // asking for a name is left to Confirma_Nome_Arquivo, which refuses an empty one.
    const struct {
        const char *nome;
        bool ok;
    } casos[] = {{"PQX2026A", true}, {"pqx1", true},    {"PQX20261", true}, {"PQX202612", false},
                 {"PQX-01", false},  {"PQX 01", false}, {"PQX.IMP", false}, {"", true}};
    for (const auto &c : casos)
        EXPECT_EQ(Nome_Arquivo_Digitavel(QString::fromLatin1(c.nome)), c.ok) << c.nome;
}

// Provides three establishments in the competence, where 1000002 holds only an item in error. The
// values writer is replaced by one that creates an empty file and counts its calls, so a test can
// tell whether the export reached that step.
class KwtExport : public ConsistDb
{
protected:
    // Every name chooser from nome() points here, and tests that expect nothing written check that
    // the folder stays empty.
    QTemporaryDir out;
    int gravacoesValores = 0;
    GravaValores valores = [this](AppContext &, const QString &arquivo, const QString &, QStringList &) {
        ++gravacoesValores;
        QFile f(arquivo);
        return f.open(QIODevice::WriteOnly);
    };
    // Returns a chooser that always picks the temporary folder and the given name; with an empty n
    // it returns a choice whose name is empty.
    EscolheNomeArquivo nome(const QString &n = QStringLiteral("PQXTESTE"))
    {
        return [this, n] { return std::optional<EscolhaArquivo>({out.path(), n}); };
    }
    void SetUp() override
    {
        ConsistDb::SetUp();
        ups(QStringLiteral("1000001"));
        ups(QStringLiteral("1000002"));
        ups(QStringLiteral("1000003"));
        // 1000001 gets a clean item of quantity 2, one with status A and one in error; only the
        // first two are expected in its file.
        ipu(QStringLiteral("1000001"), QStringLiteral("030101002"), QStringLiteral("2"), QStringLiteral("4"), 2, 10);
        ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
            QStringLiteral("A"));
        ipu(QStringLiteral("1000001"), QStringLiteral("030101003"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
            QStringLiteral("E"));
        // 1000002's only item is in error, which keeps it off the exportable list.
        ipu(QStringLiteral("1000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
            QStringLiteral("E"));
        ipu(QStringLiteral("1000003"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 3, 10);
        commit();
    }
    // The file read back: each line unscrambled with the shipped table.
    QStringList lidas(const QString &arquivo)
    {
        // Inverts the shipped substitution table so each scrambled character maps back to its
        // plain one; characters outside the table are kept as they are.
        const auto k = Carrega_Chaves_Kwt();
        QHash<QChar, QChar> volta;
        for (auto it = k->substituicao.troca.cbegin(); it != k->substituicao.troca.cend(); ++it)
            volta.insert(it.value(), it.key());
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        // SkipEmptyParts drops the empty piece after the final CRLF, so only real lines are
        // checked for their 142 characters.
        for (const QString &l : fromAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            EXPECT_EQ(l.size(), 142);
            QString p = l;
            for (QChar &c : p)
                c = volta.value(c, c);
            out << p;
        }
        return out;
    }
};

TEST_F(KwtExport, ItemsInErrorStayOutOfTheListAndTheFile)
{
    QStringList lista;
    for (const EstabelecimentoLista &e : Estabelecimentos_Com_Programacao(t.tx(), kCmp, true))
        lista << e.codigo;
    // 1000002 is absent because its only item is in error.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1000001"), QStringLiteral("1000003")}));
    NullProgress p;
    // 1000002 is marked but contributes nothing. The file gets the header and 1000001's two items
    // that are not in error, in procedure-code order.
    const auto r = Exporta_Kwt(ctx, {QStringLiteral("1000001"), QStringLiteral("1000002")}, nome(), p, valores);
    ASSERT_TRUE(r.programacao);
    EXPECT_TRUE(r.valores);
    EXPECT_EQ(r.arquivoValores, QDir(out.path()).filePath(QStringLiteral("Valores_202603.VTP")));
    // The logic shows nothing itself: the ending comes back for the window or the command line.
    // The ending's own text first, then where the files went and how many lines each holds.
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_EQ(r.avisos[0].tipo, MsgKind::Information);
    const QStringList fim = r.avisos[0].texto.split(QLatin1Char('\n'));
    ASSERT_EQ(fim.size(), 3);
    EXPECT_EQ(fim[0], MSG_ARQUIVOS_GERADOS);
    EXPECT_EQ(fim[1], QDir::toNativeSeparators(QDir(out.path()).filePath(QStringLiteral("PQXTESTE.IMP"))) +
                          QStringLiteral(" (3 linhas)"));
    EXPECT_TRUE(fim[2].startsWith(QDir::toNativeSeparators(r.arquivoValores))) << fim[2].toStdString();
    EXPECT_TRUE(t.dialogs().texts().isEmpty());
    const QStringList l = lidas(QDir(out.path()).filePath(QStringLiteral("PQXTESTE.IMP")));
    ASSERT_EQ(l.size(), 3);
    // The unscrambled header is PQX, competence 202603 and version 03.00, padded with 128 spaces
    // to 142 characters.
    EXPECT_EQ(l[0], QStringLiteral("PQX20260303.00") + QString(128, QLatin1Char(' ')));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("20260310000010301010012400000001")));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("20260310000010301010022400000002")));
    // The last four characters are the control of the first 138.
    EXPECT_EQ(l[2].right(4), QString::number(Numero_Controle(l[2].left(138))));
}

TEST_F(KwtExport, NothingIsWrittenWithoutAFileNameOrItems)
{
    // Each case ends before any file is written: a cancelled chooser, an empty name, nothing
    // marked, or only an establishment whose items are all in error.
    const struct {
        const char *caso;
        QStringList marcados;
        EscolheNomeArquivo escolhe;
    } casos[] = {
        {"cancelled", {QStringLiteral("1000001")}, [] { return std::optional<EscolhaArquivo>(); }},
        {"empty name", {QStringLiteral("1000001")}, nome(QString())},
        {"nothing marked", {}, nome()},
        {"only errors", {QStringLiteral("1000002")}, nome()},
    };
    for (const auto &c : casos) {
        t.dialogs().clearEntries();
        NullProgress p;
        const auto r = Exporta_Kwt(ctx, c.marcados, c.escolhe, p, valores);
        EXPECT_FALSE(r.programacao) << c.caso;
        EXPECT_EQ(textos(r.avisos), QStringList{MSG_PQX_NAO_GERADO}) << c.caso;
        EXPECT_TRUE(QDir(out.path()).isEmpty()) << c.caso;
    }
    // None of the four cases reaches the values writer.
    EXPECT_EQ(gravacoesValores, 0);
}

TEST_F(KwtExport, ARefusedLineLeavesNoFileBehind)
{
    // Without a level, 1000003's item cannot make a 142-digit line, so the export must refuse it
    // even though 1000001's lines are fine.
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_NAPU = null where IPU_UID = '1000003'"));
    commit();
    NullProgress p;
    const auto r = Exporta_Kwt(ctx, {QStringLiteral("1000001"), QStringLiteral("1000003")}, nome(), p, valores);
    EXPECT_FALSE(r.programacao);
    const QString arquivo = QDir(out.path()).filePath(QStringLiteral("PQXTESTE.IMP"));
    // The messages name the refused item by establishment and procedure, then the write failure
    // with the file's path, then the final message. The empty folder shows that no partial file is
    // left.
    EXPECT_EQ(textos(r.avisos),
              (QStringList{QStringLiteral("RZOL 1000003\nProced 030101001"),
                           QStringLiteral("Problemas para Gravar Arquivo de PQX: ") + arquivo, MSG_PQX_NAO_GERADO}));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_EQ(gravacoesValores, 0);
}

TEST_F(KwtExport, ValuesFileFailureKeepsTheProgrammingFile)
{
    NullProgress p;
    // This writer creates its file and reports an error. The export is expected to remove that
    // file and show the error under its own message, while the programming file stays.
    const GravaValores falha = [](AppContext &, const QString &arquivo, const QString &, QStringList &erros) {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        erros << QStringLiteral("Valor inválido");
        return false;
    };
    const auto r = Exporta_Kwt(ctx, {QStringLiteral("1000003")}, nome(), p, falha);
    EXPECT_TRUE(r.programacao);
    EXPECT_FALSE(r.valores);
    EXPECT_TRUE(QFile::exists(r.arquivoProgramacao));
    EXPECT_FALSE(QFile::exists(r.arquivoValores));
    EXPECT_EQ(r.avisos.last().texto, QStringLiteral("NÃO FOI POSSÍVEL GERAR O ARQUIVO DE VALORES (VTP).\nEXECUTE A "
                                                    "CONSISTENCIA E VEJA AS MENSAGENS DE ERROS ENCONTRADOS!\n\n"
                                                    "Valor inválido"));
}

TEST_F(KwtExport, OldCompetencesWriteTheValuesFileBesideIt)
{
    // An old competence with a seven-character procedure code and a local value. Here the values
    // file takes the chosen name with .VPA instead of Valores_<competence>.VTP.
    const QString c = QStringLiteral("201107");
    ups(QStringLiteral("1000001"), c);
    ipu(QStringLiteral("1000001"), QStringLiteral("0301010"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
        QStringLiteral("0"), c);
    row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA", {c, QStringLiteral("0301010"), 12.5, 2.0, 10.5});
    commit();
    // The export follows the session's competence, so this makes it work on 201107 instead of the
    // fixture's.
    t.session().Competencia_Atual = c;
    NullProgress p;
    const auto r = Exporta_Kwt(ctx, {QStringLiteral("1000001")}, nome(), p, valores);
    // A seven-character code does not fill its field of nine: the line is refused.
    EXPECT_FALSE(r.programacao);
    EXPECT_EQ(r.arquivoValores, QDir(out.path()).filePath(QStringLiteral("PQXTESTE.VPA")));
    ASSERT_TRUE(r.valores);
    QFile f(r.arquivoValores);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The single line holds the competence, the seven-character code and the three S_VPA values,
    // zero-filled, ending in CRLF.
    EXPECT_EQ(f.readAll(), QByteArray("2011070301010000000000001250000000000000200000000000001050\r\n"));
    EXPECT_EQ(r.avisos.last().texto, MSG_PQX_NAO_GERADO);
}

TEST_F(KwtExport, FileNameConfirmation)
{
    // An empty name gives only an information notice, with no question.
    const ConfirmacaoNome vazio = Confirma_Nome_Arquivo(ctx, out.path(), QString());
    EXPECT_FALSE(vazio.ok);
    EXPECT_EQ(vazio.avisos,
              (QList<Aviso>{{MsgKind::Information, QStringLiteral("Por Favor, digite o nome do arquivo"), {}}}));
    EXPECT_TRUE(Confirma_Nome_Arquivo(ctx, out.path(), QStringLiteral("NOVO")).ok);
    const QString existente = QDir(out.path()).filePath(QStringLiteral("VELHO.IMP"));
    QFile(existente).open(QIODevice::WriteOnly);
    // The queued "no" answers the question about replacing the existing VELHO.IMP; the name is
    // refused without a notice, and the file stays.
    t.dialogs().queueAnswer(false);
    const ConfirmacaoNome recusado = Confirma_Nome_Arquivo(ctx, out.path(), QStringLiteral("VELHO"));
    EXPECT_FALSE(recusado.ok);
    EXPECT_TRUE(recusado.avisos.isEmpty());
    EXPECT_TRUE(QFile::exists(existente));
    t.dialogs().queueAnswer(true);
    EXPECT_TRUE(Confirma_Nome_Arquivo(ctx, out.path(), QStringLiteral("VELHO")).ok);
    EXPECT_TRUE(QFile::exists(existente));      // replaced by the write, not deleted before it
    EXPECT_EQ(t.dialogs().entries().size(), 2); // only the two questions
}

// "Sim" to replacing K.IMP on a full disk used to delete it before a write that then failed.
// On a small file system of its own when the test may mount one, otherwise with the writer made to
// fail as a full disk does.
TEST_F(KwtExport, AFailedWriteKeepsTheFileItWouldReplace)
{
    // SmallDisk mounts a small file system when the test may. Otherwise the fault scope makes
    // every Write step of the output writer report ENOSPC, the errno of a full disk.
    SmallDisk disco;
    std::optional<OutputFaultScope> simulado;
    if (!disco.mounted())
        simulado.emplace(
            [](OutputStep passo, const QString &, qint64) { return passo == OutputStep::Write ? ENOSPC : 0; });
    const QString pasta = disco.dir();
    const QString velho = disco.path(QStringLiteral("K.IMP"));
    const QByteArray antes("arquivo exportado antes\r\n");
    {
        QFile f(velho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antes);
    }
    // Filling the disk after the old file is written leaves no room for its replacement.
    if (disco.mounted()) disco.fill();
    t.dialogs().queueAnswer(true);
    NullProgress p;
    const auto r = Exporta_Kwt(
        ctx, {QStringLiteral("1000001"), QStringLiteral("1000003")},
        [&]() -> std::optional<EscolhaArquivo> {
            if (!Confirma_Nome_Arquivo(ctx, pasta, QStringLiteral("K")).ok) return std::nullopt;
            return EscolhaArquivo{pasta, QStringLiteral("K")};
        },
        p, valores);
    EXPECT_FALSE(r.programacao) << (disco.mounted() ? "tmpfs" : "simulated");
    ASSERT_FALSE(r.avisos.isEmpty());
    EXPECT_TRUE(r.avisos.first().texto.startsWith(QStringLiteral("Problemas para Gravar Arquivo de PQX: ") + velho))
        << r.avisos.first().texto.toStdString();
    QFile f(velho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    // Hidden files are listed too, so a leftover temporary file would show. "cheio" is taken out
    // before the comparison, leaving K.IMP as the only expected file.
    QStringList resto = QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    resto.removeAll(QStringLiteral("cheio"));
    EXPECT_EQ(resto, QStringList{QStringLiteral("K.IMP")}); // no temporary file left
    EXPECT_EQ(gravacoesValores, 0);
}

TEST_F(KwtExport, AFolderThatCannotBeWrittenIsSaidBeforeTheExport)
{
    // Root can write in a read-only folder, so the refusal this test needs could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder";
    const QString existente = QDir(out.path()).filePath(QStringLiteral("VELHO.IMP"));
    QFile(existente).open(QIODevice::WriteOnly);
    // Read and search permission only: the existing file can be listed but the folder cannot be
    // changed.
    QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner);
    t.dialogs().queueAnswer(true);
    const ConfirmacaoNome c = Confirma_Nome_Arquivo(ctx, out.path(), QStringLiteral("VELHO"));
    // Write permission comes back before the checks, so QTemporaryDir can still remove the folder.
    QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(c.ok);
    // The unwritable folder is reported by the name confirmation, naming the existing file, before
    // any export starts.
    EXPECT_EQ(textos(c.avisos), QStringList{QStringLiteral("Não consegui apagar o arquivo ") + existente});
}

TEST_F(KwtExport, OpeningStepsByKitVersionAndFindings)
{
    Session &s = t.session();
    int verificacoes = 0;
    // Builds a consistency check that counts its runs, expects the mode EXP on entry, and leaves
    // the given mode: ERRO acts as a check with findings, EXP as one without.
    auto consistencia = [&](const QString &modoFinal) {
        return [&, modoFinal] {
            ++verificacoes;
            EXPECT_EQ(s.Modo_Consistencia, QStringLiteral("EXP"));
            s.Modo_Consistencia = modoFinal;
            return true;
        };
    };
    QStringList avisos;
    const auto avisar = [&avisos](const QList<Aviso> &novos) {
        for (const Aviso &a : novos)
            avisos << a.texto;
    };
    s.Versao_BDKWT = QStringLiteral("202602 - kit");
    // The session competence is 202603 and the kit says 202602, so the opening stops before any
    // question or check.
    EXPECT_EQ(Abre_Exportacao_Kwt(ctx, consistencia(QStringLiteral("EXP")), avisar), AberturaKwt::KitInvalido);
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    EXPECT_EQ(Aviso_BDKWT_Invalido(s).texto,
              QStringLiteral("BDKWT 202602 - kit Inválido!, Favor Atualizar o BDKWT para a competência 202603"));
    EXPECT_EQ(verificacoes, 0);
    // No kit at all is named as missing, not as an invalid version.
    s.Versao_BDKWT = kBdkwtNaoEncontrado;
    EXPECT_EQ(Aviso_BDKWT_Invalido(s).texto,
              QStringLiteral("BDKWT não encontrado no cadastro! Favor Atualizar o BDKWT para a competência 202603"));

    EXPECT_TRUE(avisos.isEmpty());
    s.Versao_BDKWT = QStringLiteral("202603 - kit");
    // With a matching kit and a check that leaves EXP, the opening is ready and only the
    // preparation notice is shown.
    EXPECT_EQ(Abre_Exportacao_Kwt(ctx, consistencia(QStringLiteral("EXP")), avisar), AberturaKwt::Pronta);
    EXPECT_EQ(avisos, QStringList{QStringLiteral("O sistema irá preparar a base para consistência e exportação")});
    // With findings (mode ERRO) a question is asked. "No" gives Desistiu and leaves the mode at
    // CONS; "yes" gives ProntaComAchados and sets it back to EXP.
    t.dialogs().queueAnswer(false);
    EXPECT_EQ(Abre_Exportacao_Kwt(ctx, consistencia(QStringLiteral("ERRO")), avisar), AberturaKwt::Desistiu);
    EXPECT_EQ(s.Modo_Consistencia, QStringLiteral("CONS"));
    t.dialogs().queueAnswer(true);
    EXPECT_EQ(Abre_Exportacao_Kwt(ctx, consistencia(QStringLiteral("ERRO")), avisar), AberturaKwt::ProntaComAchados);
    EXPECT_EQ(s.Modo_Consistencia, QStringLiteral("EXP"));
    // Which button to press is the window's to say.
    EXPECT_TRUE(t.dialogs().entries().last().isQuestion);
    // The invalid-kit call never ran the check, and each of the other three ran it once.
    EXPECT_EQ(verificacoes, 3);
}

} // namespace
} // namespace pqx::test
