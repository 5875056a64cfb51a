// Export and import of the .PQX file against a database.
#include "db/core/DbError.h"
#include "exchange/core/ExportaPqx.h"
#include "exchange/core/ImportacaoPqx.h"
#include "tests/exchange/ExchangeFixture.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QFileInfo>

using namespace pqx;
using pqx::test::ExchangeDb;
using pqx::test::textos;

namespace
{

const QString kCmp = QStringLiteral("202603");
const QString kProc1 = QStringLiteral("030101001");
const QString kProc2 = QStringLiteral("030101002");

// Copies each row by index up to tamanho(), which also counts the empty row that ends the list, so
// expected lists include it.
QList<RejeicaoArquivo> todas(const ListaRejeicoesArquivo &l)
{
    QList<RejeicaoArquivo> out;
    for (qsizetype i = 0; i < l.tamanho(); ++i)
        out << l.linha(i);
    return out;
}

// Provides two establishments in municipality 355030 and two procedures of the competence. dialogo
// counts each time the export asks for a file name and returns whatever the test dialogs hand
// back.
class Pqx : public ExchangeDb
{
protected:
    NullProgress progress;
    int perguntas = 0; // times the export asked for the file name
    std::function<QString()> dialogo = [this] {
        ++perguntas;
        return t.dialogs().saveFile({}, {});
    };
    void SetUp() override
    {
        ExchangeDb::SetUp();
        for (const char *e : {"1234567", "7654321"})
            estab(QString::fromLatin1(e), QStringLiteral("355030"));
        procedure(kProc1);
        procedure(kProc2);
        commit();
    }
    QStringList stored()
    {
        return rows(
            QStringLiteral("select IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, "
                           "IPU_STATUS from S_IPU order by IPU_UID, IPU_PA, IPU_TPFIN"));
    }
    // A .PQX file of the given items.
    QString file(const QList<ItemPqx> &items, const QString &name = QStringLiteral("in.PQX"))
    {
        QByteArray b;
        for (const ItemPqx &it : items)
            b += Linha_PQX(it).toLatin1() + "\r\n";
        write(path(name), b);
        return path(name);
    }
    // The level is always 4, and the budgeted value is unit times quantity, in cents: for example,
    // quantity 10 at 250 cents gives 2.50 and 25.00.
    static ItemPqx it(const QString &uid, const QString &pa, const char *fin, qint64 qt, qint64 vuCents,
                      const QString &cmp = kCmp)
    {
        ItemPqx i;
        i.cmp = cmp;
        i.uid = uid;
        i.pa = pa;
        i.tpfin = QString::fromLatin1(fin);
        i.napu = QStringLiteral("4");
        i.quantidade = qt;
        i.valorUnitario = Money::fromCents(vuCents);
        i.valorOrcado = Money::fromCents(vuCents * qt);
        return i;
    }
    ImportacaoPqx lido(const QString &f)
    {
        ImportacaoPqx imp(ctx);
        imp.Le_Arquivo(f, progress);
        return imp;
    }
    // The message of the failure that reading f throws; empty when it reads.
    QString recusa(const QString &f)
    {
        ImportacaoPqx imp(ctx);
        try {
            imp.Le_Arquivo(f, progress);
        } catch (const Falha &e) {
            // A refused file leaves no lines read.
            EXPECT_TRUE(imp.quantidadeLinhas() == 0);
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(Pqx, ExportWritesMarkedEstablishmentsInCodeOrder)
{
    item(QStringLiteral("7654321"), kProc2, QStringLiteral("1"), 2, 3.5);
    item(QStringLiteral("7654321"), kProc1, QStringLiteral("2"), 1, 10.0);
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("3"), 5, 1.0);
    // The items are out of code order, and one belongs to another competence, which the export
    // must leave out.
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"), 5, 1.0, QStringLiteral("202602")); // other cmp
    commit();
    t.dialogs().queueFile(path(QStringLiteral("saida.txt")));
    // 7654321 is marked first, yet the file comes out in establishment-code order.
    const auto r = Exporta_PQX(ctx, kCmp, {QStringLiteral("7654321"), QStringLiteral("1234567")}, progress, dialogo);
    ASSERT_TRUE(r.gerado);
    // The extension of the chosen name becomes .PQX.
    EXPECT_EQ(r.arquivo, path(QStringLiteral("saida.PQX")));
    EXPECT_EQ(textos(r.avisos), QStringList{MSG_PQX_GERADO + QLatin1Char('\n') + QDir::toNativeSeparators(r.arquivo) +
                                            QStringLiteral(" (3 linhas)")});
    const QList<QByteArray> lines = read(r.arquivo).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("202603123456703010100134"));
    EXPECT_TRUE(lines[1].startsWith("202603765432103010100124"));
    EXPECT_TRUE(lines[2].startsWith("202603765432103010100214"));
    // Quantity 2 at 3.50 gives the 7.00 budgeted value, shown in cents as 350 and 700.
    EXPECT_EQ(lines[2],
              "2026037654321030101002140000000200000000000035000000000000070000000000000000000000000000000000700\r");
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(Pqx, ExportThatWritesNothingLeavesNoFile)
{
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"));
    commit();
    // Nothing marked.
    auto r = Exporta_PQX(ctx, kCmp, {}, progress, dialogo);
    EXPECT_FALSE(r.gerado);
    EXPECT_EQ(textos(r.avisos),
              (QStringList{QStringLiteral("Nenhum Estabelecimento Selecionado"), MSG_PQX_NAO_GERADO}));
    // No programming for the marked establishment: the dialog is not even shown.
    r = Exporta_PQX(ctx, kCmp, {QStringLiteral("7654321")}, progress, dialogo);
    EXPECT_FALSE(r.gerado);
    EXPECT_EQ(textos(r.avisos), QStringList{MSG_PQX_NAO_GERADO});
    EXPECT_TRUE(t.dialogs().texts().isEmpty());
    EXPECT_EQ(perguntas, 0);
    // The dialog cancelled.
    EXPECT_FALSE(Exporta_PQX(ctx, kCmp, {QStringLiteral("1234567")}, progress, dialogo).gerado);
    // A folder that does not exist: the system's message, and no file.
    const QString bad = path(QStringLiteral("nao/existe/x"));
    // This overload takes the base path directly instead of asking the dialog.
    r = Exporta_PQX(ctx, kCmp, {QStringLiteral("1234567")}, progress, bad);
    EXPECT_FALSE(r.gerado);
    EXPECT_EQ(r.avisos.size(), 2);
    EXPECT_EQ(r.avisos.first().tipo, MsgKind::Error);
    EXPECT_EQ(r.avisos.last().texto, MSG_PQX_NAO_GERADO);
    EXPECT_FALSE(QFileInfo::exists(bad + QStringLiteral(".PQX")));
    // A cancel while writing leaves the file that was there.
    write(path(QStringLiteral("old.PQX")), "antigo");
    // cancelRequested is a shared flag, so it is reset right after the call to keep later exports
    // from being cancelled.
    cancelRequested() = true;
    const bool gerado =
        Exporta_PQX(ctx, kCmp, {QStringLiteral("1234567")}, progress, path(QStringLiteral("old"))).gerado;
    cancelRequested() = false;
    EXPECT_FALSE(gerado);
    // The cancelled write leaves the old file's content untouched.
    EXPECT_EQ(read(path(QStringLiteral("old.PQX"))), "antigo");
}

// An item whose number does not fit its field, or is negative, is refused by name and no file is
// written: the file would carry "X" or lose the sign, and its own import would refuse it.
TEST_F(Pqx, ExportRefusesAnItemItsFieldsCannotHold)
{
    const struct {
        qint64 qt;
        double vu;
        const char *motivo;
    } casos[] = {
        {-5, 1.0, "a Quantidade Orçada (-5) é negativa"},
        {123456789, 1.0, "a Quantidade Orçada (123456789) tem mais de 8 dígitos"},
        {1, -2.0, "o Valor Unitário/Médio (-2,00) é negativo"},
        {1, 1e13, "o Valor Unitário/Médio (10.000.000.000.000,00) tem mais de 15 dígitos"},
    };
    for (const auto &c : casos) {
        // The table is emptied each round, so only the case's own item is exported.
        execSql(t.tx(), QStringLiteral("delete from S_IPU"));
        item(QStringLiteral("1234567"), kProc1, QStringLiteral("2"), c.qt, c.vu);
        commit();
        const auto r = Exporta_PQX(ctx, kCmp, {QStringLiteral("1234567")}, progress, path(QStringLiteral("ruim")));
        EXPECT_FALSE(r.gerado);
        EXPECT_EQ(textos(r.avisos),
                  (QStringList{QStringLiteral("Item não exportado: estabelecimento 1234567, procedimento 030101001, "
                                              "financiamento 2: ") +
                                   QString::fromUtf8(c.motivo) + QLatin1Char('.'),
                               MSG_PQX_NAO_GERADO}));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ruim.PQX"))));
    }
}

TEST_F(Pqx, RoundTripGivesTheSameProgramming)
{
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"), 150, 12.34);
    item(QStringLiteral("1234567"), kProc2, QStringLiteral("2"), 3, 0.5);
    item(QStringLiteral("7654321"), kProc1, QStringLiteral("3"), 7, 100.0);
    commit();
    // Level 5 on one establishment checks that the level survives the round trip.
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_NAPU = '5' where IPU_UID = '7654321'"));
    commit();
    const QStringList before = stored();
    const auto r = Exporta_PQX(ctx, kCmp, {QStringLiteral("1234567"), QStringLiteral("7654321")}, progress,
                               path(QStringLiteral("rt")));
    ASSERT_TRUE(r.gerado);
    // Zeroing the values before the import means the final equality can hold only if the import
    // writes them back.
    execSql(t.tx(), QStringLiteral("update S_IPU set IPU_QT_O = 0, IPU_VU_O = 0, IPU_VL_O = 0"));
    commit();
    t.dialogs().clearEntries();

    ImportacaoPqx imp = lido(r.arquivo);
    EXPECT_EQ(imp.rejeicoes().quantidade(), 0);
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")});
    const ResultadoImportacaoPqx r2 = imp.Importa(progress);
    EXPECT_EQ(r2.gravadas, 3);
    EXPECT_TRUE(r2.recalculo.ok());
    EXPECT_TRUE(t.dialogs().texts().isEmpty()) << t.dialogs().texts().join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(stored(), before);
    // The increments were recomputed: the total is at least the programmed value.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from S_IPU where IPU_TT_O is null or IPU_TT_O < IPU_VL_O")),
              QStringList{QStringLiteral("0")});
}

TEST_F(Pqx, RowChecksRecordTheirRejectionsInOrder)
{
    const QString f = file({
        it(QStringLiteral("1234567"), kProc1, "1", 1, 100),                      // passes
        it(QStringLiteral("9999999"), QStringLiteral("099999999"), "4", 1, 100), // unregistered: one rejection only
        it(QStringLiteral("1234567"), QStringLiteral("099999999"), "1", 1, 100), // unknown procedure
        it(QStringLiteral("7654321"), kProc2, "4", 1, 100),                      // financing code 4
    });
    ImportacaoPqx imp = lido(f);
    ASSERT_EQ(imp.quantidadeLinhas(), 4);
    // The financing-code row reads ERRO in column 4, as its rejection's financing does. Column 9
    // reads ERRO on each rejected row and stays empty on the passing one.
    EXPECT_EQ(Celula_Importacao(imp.linha(3), 4), QStringLiteral("ERRO"));
    EXPECT_EQ(Celula_Importacao(imp.linha(0), 9), QString());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(Celula_Importacao(imp.linha(i), 9), QStringLiteral("ERRO"));
    // The unregistered establishment yields one rejection although its procedure is unknown too.
    // The list ends with an empty row.
    const QList<RejeicaoArquivo> expected = {
        {QStringLiteral("ERRO"), kCmp, QStringLiteral("9999999"), QStringLiteral("099999999"),
         QStringLiteral("Estabelecimento não Cadastrado")},
        {QStringLiteral("PAB"), kCmp, QStringLiteral("1234567"), QStringLiteral("099999999"),
         QStringLiteral("Código de Procedimento Inexistente")},
        {QStringLiteral("ERRO"), kCmp, QStringLiteral("7654321"), kProc2,
         QStringLiteral("Tipo de Financiamento Inválido")},
        {},
    };
    EXPECT_EQ(todas(imp.rejeicoes()), expected);

    // The financing error is never chosen, even by "Todos".
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")});
    imp.Aplica_Filtro();
    // Rows 0 and 2 are chosen; the unregistered establishment and the financing error are not.
    EXPECT_EQ(imp.selecionadas(), 2);
    EXPECT_FALSE(imp.linha(1).selecionada);
    EXPECT_FALSE(imp.linha(3).selecionada);

    const QString rej = imp.Grava_Rejeicoes(path(QStringLiteral("rel.txt")));
    EXPECT_EQ(rej, path(QStringLiteral("rel.rej")));
    // The report holds five heading lines, the three rejections and the empty row, each ending in
    // CRLF.
    EXPECT_EQ(read(rej).count("\r\n"), 5 + 4);
}

// A state's file: its establishments are checked a part at a time and the report of many
// rejections is written in blocks; the rejections still come in the file's order, none lost.
TEST_F(Pqx, ManyRejectionsAllReachTheReportInTheFilesOrder)
{
    constexpr int kLinhas = 30000, kEstabs = 6000; // more establishments than one part, lines interleaved
    // Gives 6000 distinct codes, none registered; line i and line i+6000 share an establishment,
    // so each establishment's lines are spread across the file.
    const auto uid = [](int i) { return QString::number(8000000 + i % kEstabs); };
    QList<ItemPqx> items;
    for (int i = 0; i < kLinhas; ++i)
        items << it(uid(i), kProc1, i % 2 ? "1" : "2", 1 + i, 100);
    ImportacaoPqx imp = lido(file(items));
    ASSERT_EQ(imp.quantidadeLinhas(), kLinhas);
    EXPECT_EQ(imp.rejeicoes().quantidade(), kLinhas);
    // Every line is rejected, and tamanho also counts the closing empty row.
    EXPECT_EQ(imp.rejeicoes().tamanho(), kLinhas + 1);
    const LinhaImportacao ultima = imp.linha(kLinhas - 1);
    EXPECT_EQ(ultima.uid, uid(kLinhas - 1));
    EXPECT_EQ(ultima.quantidade, kLinhas);
    EXPECT_EQ(ultima.financiamento, QStringLiteral("PAB"));
    EXPECT_TRUE(ultima.erro);
    // Indexes on both sides of 5000 and 6000 check that rejection i still belongs to line i.
    for (int i : {0, 1, 4999, 5000, 6000, kLinhas - 2}) {
        EXPECT_EQ(imp.rejeicoes().linha(i).rzol, uid(i)) << i;
        EXPECT_EQ(imp.rejeicoes().linha(i).financiamento, i % 2 ? QStringLiteral("PAB") : QStringLiteral("MAC"));
    }

    const QString rej = imp.Grava_Rejeicoes(path(QStringLiteral("todas")));
    const QList<QByteArray> linhas = read(rej).split('\n');
    // For example, 5 + 30000 + 1 + 1 gives 30007 pieces.
    ASSERT_EQ(linhas.size(), 5 + kLinhas + 1 + 1); // heading, rejections, the empty row, after the last end
    EXPECT_EQ(linhas[5 + kLinhas - 1], "    PAB          202603       " + uid(kLinhas - 1).toLatin1() +
                                           "     030101001     Estabelecimento n\xe3o Cadastrado\r");
    EXPECT_EQ(linhas.last(), QByteArray());
}

TEST_F(Pqx, CompatibilityRejectionsComeFromTheProgrammingRules)
{
    // The procedure asks for a service the establishment lacks.
    execSql(t.tx(),
            QStringLiteral("insert into S_PASRV (PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF) values "
                           "(:C, :P, '131', '001')"),
            {kCmp, kProc2});
    commit();
    ImportacaoPqx imp = lido(file({it(QStringLiteral("1234567"), kProc2, "2", 1, 100)}));
    ASSERT_GE(imp.rejeicoes().quantidade(), 1);
    EXPECT_EQ(imp.rejeicoes().linha(0).mensagem,
              QStringLiteral("Procedimento Exige Serviço/Classificação Não Cadastrado"));
    EXPECT_TRUE(imp.linha(0).erro);
}

TEST_F(Pqx, OtherCompetenceMarksEveryRowAndImportsThemAsErrors)
{
    // Procedures exist for 202604, so the file is not refused for an empty procedure table and
    // only the competence differs.
    procedure(kProc1, QStringLiteral("202604"));
    commit();
    ImportacaoPqx imp = lido(file({it(QStringLiteral("1234567"), kProc1, "1", 1, 100, QStringLiteral("202604")),
                                   it(QStringLiteral("7654321"), kProc1, "1", 1, 100, QStringLiteral("202604"))}));
    // One rejection stands for the whole file, carrying only the competence and the message.
    EXPECT_EQ(todas(imp.rejeicoes()), (QList<RejeicaoArquivo>{{QString(), QStringLiteral("202604"), QString(),
                                                               QString(), MSG_COMPETENCIA_DIFERENTE}}));
    imp.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("1234567"), {QStringLiteral("PAB")});
    // The chosen row is still written, with status E.
    EXPECT_EQ(imp.Importa(progress).gravadas, 1);
    EXPECT_EQ(rows(QStringLiteral("select IPU_CMP, IPU_UID, IPU_STATUS from S_IPU")),
              QStringList{QStringLiteral("202604|1234567|E")});
}

TEST_F(Pqx, FileLevelRefusals)
{
    // A file holding only a line end counts as empty.
    write(path(QStringLiteral("vazio.PQX")), "\r\n");
    EXPECT_EQ(recusa(path(QStringLiteral("vazio.PQX"))), QStringLiteral("ARQUIVO ") +
                                                             path(QStringLiteral("vazio.PQX")) +
                                                             QStringLiteral(" VAZIO!!\n\nNADA A IMPORTAR !!"));
    EXPECT_EQ(recusa(file({it(QStringLiteral("1234567"), kProc1, "1", 1, 1, QStringLiteral("209912"))})),
              QStringLiteral("Tabela de Procedimentos VAZIA para a competência 209912\n\n"
                             "Execute a importação das Tabelas Nacionais do KWT"));
    // A missing file and a folder: the message names them and says which it is.
    EXPECT_TRUE(recusa(path(QStringLiteral("nao-existe.PQX")))
                    .startsWith(QStringLiteral("O arquivo ") + path(QStringLiteral("nao-existe.PQX")) +
                                QStringLiteral(" não foi encontrado.")));
    const QString pasta = QFileInfo(path(QStringLiteral("x"))).absolutePath();
    EXPECT_TRUE(recusa(pasta).startsWith(pasta + QStringLiteral(" é uma pasta, não um arquivo.")));
    EXPECT_TRUE(t.dialogs().texts().isEmpty()); // the window or the command line shows them
    ImportacaoPqx none = lido(file({it(QStringLiteral("1234567"), kProc1, "1", 1, 1)}));
    // With no filter item, the import refuses to start.
    none.Define_Filtro(std::nullopt, {}, {QStringLiteral("PAB")});
    try {
        none.Importa(progress);
        ADD_FAILURE() << "imported with no filter item";
    } catch (const Recusa &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Precisa selecionar uma das opções de filtro"));
    }
    // A refused code stops the import even when an earlier filter had chosen rows.
    none.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB")});
    none.Aplica_Filtro();
    ASSERT_EQ(none.selecionadas(), 1);
    // The earlier filter's row is still selected, but the invalid municipality stops the import.
    none.Define_Filtro(ItemFiltro::Municipio, QStringLiteral("999999"), {QStringLiteral("PAB")});
    try {
        none.Importa(progress);
        ADD_FAILURE() << "imported the rows of an earlier filter";
    } catch (const Recusa &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Por Favor, digite um Municipio válido"));
    }
    // The selection stays at one row and nothing reached S_IPU.
    EXPECT_EQ(none.selecionadas(), 1);
    EXPECT_TRUE(rows(QStringLiteral("select IPU_UID from S_IPU")).isEmpty());
    // An establishment absent from the file chooses no row.
    none.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("7654321"), {QStringLiteral("PAB")});
    try {
        none.Importa(progress);
        ADD_FAILURE() << "imported with no row chosen";
    } catch (const Recusa &e) {
        EXPECT_EQ(e.message(), MSG_NADA_A_IMPORTAR);
    }
    EXPECT_TRUE(t.dialogs().texts().isEmpty());
}

TEST_F(Pqx, ImportReplacesOnlyTheCheckedFinancingOfTheChosenEstablishments)
{
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"), 1, 1.0); // PAB: replaced
    item(QStringLiteral("1234567"), kProc2, QStringLiteral("2"), 2, 1.0); // MAC: kept
    item(QStringLiteral("7654321"), kProc1, QStringLiteral("1"), 3, 1.0); // other establishment: kept
    commit();
    ImportacaoPqx imp = lido(
        file({it(QStringLiteral("1234567"), kProc2, "1", 9, 100), it(QStringLiteral("1234567"), kProc1, "2", 8, 100),
              it(QStringLiteral("7654321"), kProc2, "1", 7, 100)}));
    // Only 1234567's PAB slice (financing 1) is replaced; the file's MAC line and 7654321's line
    // are left out.
    imp.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("1234567"), {QStringLiteral("PAB")});
    EXPECT_GT(imp.Importa(progress).gravadas, 0);
    // 1234567's PAB item is now the file's kProc2 at quantity 9, while its MAC item and 7654321's
    // item keep their stored values.
    EXPECT_EQ(rows(QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_QT_O from S_IPU order by 1, 2, 3")),
              (QStringList{QStringLiteral("1234567|030101002|1|9"), QStringLiteral("1234567|030101002|2|2"),
                           QStringLiteral("7654321|030101001|1|3")}));
}

TEST_F(Pqx, FailingInsertLeavesTheStoredRows)
{
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"), 4, 1.0);
    commit();
    const QStringList before = stored();
    // Two lines with the same key: the second insert fails.
    ImportacaoPqx imp = lido(
        file({it(QStringLiteral("1234567"), kProc2, "1", 1, 100), it(QStringLiteral("1234567"), kProc2, "1", 2, 100)}));
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB")});
    try {
        imp.Importa(progress);
        ADD_FAILURE() << "a repeated key was imported";
    } catch (const FalhaImportacao &e) {
        // The line, then the engine's cause in Portuguese, then its own text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("CMPT 202603 RZOL 1234567 PROC 030101002 NVL 4\n\n"
                                                          "Registro repetido: já existe um registro com a mesma "
                                                          "chave")))
            << e.message().toStdString();
    }
    // The failed import rolls back, leaving the row stored before it.
    EXPECT_EQ(stored(), before);
}

TEST_F(Pqx, LockedProgrammingIsNotImported)
{
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"), 4, 1.0);
    commit();
    ImportacaoPqx imp = lido(file({it(QStringLiteral("1234567"), kProc2, "1", 1, 100)}));
    // The second connection's uncommitted update holds the stored rows the import would replace.
    auto other = t.secondConnection();
    execSql(other->tx(), QStringLiteral("update S_IPU set IPU_QT_O = 5"));
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB")});
    EXPECT_THROW(imp.Importa(progress), LockConflictError);
    other->tx().rollback();
    // After the conflict and the other rollback, the single original row remains.
    EXPECT_EQ(stored().size(), 1);
}

// Two imports of the same establishment at once: the second to write met the first's rows and
// said "Registro repetido" of a line the file does not repeat.
TEST_F(Pqx, ImportMeetingAnotherImportsRowsSaysSo)
{
    ImportacaoPqx imp = lido(file({it(QStringLiteral("1234567"), kProc2, "1", 1, 100)}));
    auto other = t.secondConnection();
    // The other connection inserts, uncommitted, the same key the file brings.
    execSql(other->tx(),
            QStringLiteral("insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, "
                           "IPU_STATUS) values (:C, '1234567', :P, '1', '4', 3, '0')"),
            {kCmp, kProc2});
    imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB")});
    try {
        imp.Importa(progress);
        ADD_FAILURE() << "imported over another import's rows";
    } catch (const FalhaImportacao &e) {
        EXPECT_EQ(e.message(), MSG_IMPORTACAO_SIMULTANEA);
    }
    other->tx().rollback();
    // After its rollback neither its row nor the import's is stored.
    EXPECT_TRUE(stored().isEmpty());
}

// The passes after an import rewrote every item of the competence: an import of one
// establishment's items took a minute on a state's competence. They reach the imported
// establishments only; another's item keeps even a value the local table would change.
TEST_F(Pqx, ThePassesAfterAnImportReachItsEstablishmentsOnly)
{
    // A local value of 7 for kProc2 takes the place of the file's unit value.
    execSql(t.tx(), QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL) values (:C, :P, 7)"),
            {kCmp, kProc2});
    item(QStringLiteral("7654321"), kProc2, QStringLiteral("1"), 2, 1.0); // another establishment, stale value
    commit();
    ImportacaoPqx imp = lido(file({it(QStringLiteral("1234567"), kProc2, "1", 3, 100)}));
    imp.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("1234567"), {QStringLiteral("PAB")});
    const ResultadoImportacaoPqx r = imp.Importa(progress);
    EXPECT_TRUE(r.recalculo.ok());
    // 1234567 takes 7 instead of the file's 1.00, giving 3 × 7 = 21. 7654321 keeps its unit value
    // 1 and total 2.
    EXPECT_EQ(rows(QStringLiteral("select IPU_UID, IPU_TPFIN, IPU_VU_O, IPU_VL_O from S_IPU order by 1, 2")),
              (QStringList{QStringLiteral("1234567|1|7|21"), QStringLiteral("7654321|1|1|2")}));
}

// With the editor open on one establishment, an import of another was refused as if the whole
// competence were being changed.
TEST_F(Pqx, AnImportLocksOnlyTheEstablishmentsItImports)
{
    item(QStringLiteral("1234567"), kProc1, QStringLiteral("1"), 4, 1.0);
    item(QStringLiteral("7654321"), kProc1, QStringLiteral("1"), 4, 1.0);
    commit();
    auto editor = t.secondConnection();
    // The editor's uncommitted update holds only 7654321's rows.
    execSql(editor->tx(), QStringLiteral("update S_IPU set IPU_QT_O = 5 where IPU_UID = '7654321'"));
    ImportacaoPqx imp = lido(file({it(QStringLiteral("1234567"), kProc2, "1", 1, 100)}));
    imp.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("1234567"), {QStringLiteral("PAB")});
    // The import of 1234567 goes ahead despite the open editor.
    EXPECT_EQ(imp.Importa(progress).gravadas, 1);
    ImportacaoPqx outro = lido(file({it(QStringLiteral("7654321"), kProc2, "1", 1, 100)}, QStringLiteral("b.PQX")));
    outro.Define_Filtro(ItemFiltro::Estabelecimento, QStringLiteral("7654321"), {QStringLiteral("PAB")});
    EXPECT_THROW(outro.Importa(progress), LockConflictError);
    editor->tx().rollback();
    // 1234567's PAB item is now the file's kProc2, and 7654321's item is untouched.
    EXPECT_EQ(rows(QStringLiteral("select IPU_UID, IPU_PA from S_IPU order by 1")),
              (QStringList{QStringLiteral("1234567|030101002"), QStringLiteral("7654321|030101001")}));
}

// Stored items the file brings unchanged are left alone and changed ones updated in place; the
// outcome must be that of deleting the replaced items and inserting the file's, values and
// increments recomputed after.
TEST_F(Pqx, ImportOverStoredItemsEndsAsImportIntoAnEmptySlice)
{
    const QString u1 = QStringLiteral("1234567"), u2 = QStringLiteral("7654321"), u3 = QStringLiteral("1111111");
    const QString kProc3 = QStringLiteral("030101003"), grupo = QStringLiteral("0301");
    procedure(kProc3);
    estab(u3, QStringLiteral("355030"));
    // An increment of kProc1 for a habilitation u1 holds, and a local value for kProc2.
    execSql(t.tx(), QStringLiteral("insert into S_UPSHA values ('123456', '2501', '202601', '202612')"));
    execSql(t.tx(), QStringLiteral("insert into S_PAIN (PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN) values ('202603', "
                                   "'030101001', '2501', 50)"));
    execSql(t.tx(), QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL) values ('202603', '030101002', 2)"));
    commit();
    const QString f = file({
        it(u1, kProc1, "1", 10, 250),
        it(u1, kProc2, "1", 3, 100),
        it(u1, kProc2, "2", 4, 200),
        it(u1, grupo, "1", 1, 0),
        it(u2, kProc1, "2", 2, 500),
        it(u2, kProc2, "1", 5, 200),
        it(u2, kProc3, "1", 6, 100),
        it(u3, kProc1, "1", 1, 100),
    });
    const auto stored = [&] {
        execSql(t.tx(), QStringLiteral("delete from S_IPU"));
        item(u1, kProc1, QStringLiteral("1"), 10, 2.5);                       // as the file has it
        item(u1, kProc2, QStringLiteral("1"), 9, 1.0);                        // another quantity
        item(u1, kProc2, QStringLiteral("2"), 4, 2.0);                        // produced values besides
        item(u1, grupo, QStringLiteral("1"), 1, 0.0);                         // a group with increment columns
        item(u2, kProc2, QStringLiteral("1"), 5, 2.0);                        // a stale increment
        item(u2, kProc3, QStringLiteral("1"), 6, 1.0);                        // as the file has it, no increment
        item(u2, kProc3, QStringLiteral("2"), 1, 1.0);                        // not in the file: deleted
        item(u1, kProc3, QStringLiteral("3"), 1, 1.0);                        // FAEC, not replaced
        item(QStringLiteral("5555555"), kProc1, QStringLiteral("1"), 1, 1.0); // not in the file
        item(u3, kProc2, QStringLiteral("1"), 1, 1.0);                        // its establishment keeps none: deleted
        item(u3, kProc2, QStringLiteral("3"), 1, 1.0);                        // FAEC, not replaced
        // Adds produced values on the MAC kProc2 items and an increment on 7654321's kProc2 item.
        execSql(t.tx(), QStringLiteral("update S_IPU set IPU_QT_P = 3, IPU_VL_P = 6 where IPU_PA = '030101002' and "
                                       "IPU_TPFIN = '2'"));
        execSql(t.tx(), QStringLiteral("update S_IPU set IPU_PC_INCR = 12, IPU_VL_INCR = 1.2 where IPU_UID = "
                                       "'7654321' and IPU_PA = '030101002'"));
        commit();
    };
    const auto importa = [&] {
        ImportacaoPqx imp = lido(f);
        imp.Define_Filtro(ItemFiltro::Todos, {}, {QStringLiteral("PAB"), QStringLiteral("MAC")});
        ASSERT_TRUE(imp.Importa(progress).recalculo.ok());
    };
    const QString todas = QStringLiteral("select * from S_IPU order by IPU_UID, IPU_PA, IPU_TPFIN");

    // In the reference run, the slice the import replaces, financings 1 and 2 of the file's three
    // establishments, is deleted first, so the import writes into an empty slice.
    stored();
    execSql(t.tx(), QStringLiteral("delete from S_IPU where IPU_UID in ('1234567', '7654321', '1111111') and "
                                   "IPU_TPFIN in ('1', '2')"));
    commit();
    importa();
    const QStringList esperado = rows(todas);
    // The count is the file's 8 items plus 3 kept: the FAEC items of 1234567 and 1111111, and
    // 5555555's item.
    ASSERT_EQ(esperado.size(), 11) << esperado.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(esperado[0], QStringLiteral("202603|1111111|030101001|1|4|1|1|1||||||||0|0|0|1"));
    EXPECT_TRUE(esperado[1].startsWith(QStringLiteral("202603|1111111|030101002|3|")));  // FAEC stays
    EXPECT_EQ(esperado[2], QStringLiteral("202603|1234567|0301|1|4|1|0|0||||||||E|||")); // no increment columns
    // 10 × 2.50 gives 25.00; the 50 increment gives 12.50, for a total of 37.50.
    EXPECT_EQ(esperado[3], QStringLiteral("202603|1234567|030101001|1|4|10|2.5|25||||||||0|50|12.5|37.5"));
    // The local value 2 replaces the file's 1.00, giving 3 × 2 = 6 with no increment.
    EXPECT_EQ(esperado[4], QStringLiteral("202603|1234567|030101002|1|4|3|2|6||||||||0|0|0|6")); // local value

    // The same start with the stored items left in place must end as the reference, and a repeat
    // import changes nothing.
    stored();
    importa();
    EXPECT_EQ(rows(todas), esperado);
    importa(); // the same file again
    EXPECT_EQ(rows(todas), esperado);
}
