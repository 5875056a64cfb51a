// The values windows driven through their handlers: search, editing a cell, the save's refusal,
// percentages, the worksheet; the export and import windows of the values file.
#include "../support/TestDb.h"
#include "../support/Tela.h"
#include "ValuesSchema.h"
#include "db/core/Query.h"
#include "ui/gui/StringGrid.h"
#include "values/gui/TF_cad_val.h"
#include "values/gui/TFrmValoresArquivo.h"

#include "tests/support/Keys.h"

#include "DLLZORH2.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace pqx;
using namespace pqx::test;

namespace
{

const QString C = QStringLiteral("202401");

class ValuesWindows : public ::testing::Test
{
protected:
    TestDb db;
    QTemporaryDir dir;
    void SetUp() override
    {
        createValuesTables(db.tx());
        setControl(db.tx(), C, QStringLiteral("E"), QStringLiteral("355030"));
        Session &s = db.session();
        s.Competencia_Atual = C;
        s.Competencia_Corte_Compl = QStringLiteral("201207");
        s.Versao_BDKWT = QStringLiteral("202401 - KIT");
        s.Tipo_Gestao = QStringLiteral("E");
        execSql(db.tx(), QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV) VALUES ('202401', '010101001', '1')"));
        addProced(db.tx(), proced(C, QStringLiteral("010101001"), QStringLiteral("1"), QStringLiteral("N"),
                                  QStringLiteral("01"), 10, 0, 0));
        addProced(db.tx(), proced(C, QStringLiteral("040101002"), QStringLiteral("1"), QStringLiteral("S"),
                                  QStringLiteral("03"), 0, 100, 40));
        addVpa(db.tx(), vpa(C, QStringLiteral("010101001"), 2.5));
        db.tx().commit();
    }
    void shot(QWidget &w, const char *name)
    {
        if (qEnvironmentVariableIsSet("PQXZEL_SHOTS"))
            w.grab().save(qEnvironmentVariable("PQXZEL_SHOTS") + QLatin1Char('/') + QLatin1String(name));
    }
};

TEST_F(ValuesWindows, EditPercentagesSaveAndWorksheet)
{
    AppContext ctx = db.ctx();
    TF_cad_val w(ctx);
    w.resize(1300, 500);
    w.FormShow();
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Cadastra Valores Vigentes    -          (BDPQX: ")));
    w.show();
    ASSERT_TRUE(w.Procura_BitBtnClick());
    // The legends the search fills wrap: the window still fits the screen.
    QApplication::processEvents();
    test::cabeNaTela(w);
    StringGrid *g = w.grid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->cell(7, 1), QStringLiteral("2,50"));
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("BtnFederal"))->isEnabled());
    // Federal cells of the elective row are editable; own SH only with a reference SH; the code never.
    EXPECT_TRUE(g->item(1, 12)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(0, 8)->flags() & Qt::ItemIsEditable); // own SH without a reference SH
    EXPECT_FALSE(g->item(0, 0)->flags() & Qt::ItemIsEditable);

    // Typing reaches the model and keeps the hospital total.
    g->setCell(12, 2, QStringLiteral("450,00"));
    g->setCell(13, 2, QStringLiteral("10,00"));
    EXPECT_EQ(g->cell(14, 2), QStringLiteral("460,00"));
    EXPECT_FALSE(w.Grava_BitBtnClick());
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("Valor Federal Inválido para o Procedimento 040101002-1"));
    EXPECT_EQ(g->row(), 2);

    // Percentages through the dialog of the window.
    PercentuaisFederais p;
    p.sh2 = Money::fromCents(5000), p.sp2 = Money::fromCents(5000);
    w.pedePercentuais = [p] { return std::optional<PercentuaisFederais>(p); };
    db.dialogs().queueAnswer(true);
    w.Aplica_Perc_Federal_BitBtnClick();
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("Percentuais aplicados!"));
    EXPECT_EQ(g->cell(12, 2), QStringLiteral("50,00"));
    EXPECT_EQ(g->cell(14, 2), QStringLiteral("70,00"));
    shot(w, "TF_cad_val.png");

    db.dialogs().queueFile(dir.filePath(QStringLiteral("planilha.txt")));
    w.Excel_BitBtnClick();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("planilha.xls"))));

    ASSERT_TRUE(w.Grava_BitBtnClick());
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("Valores gravados!"));
    EXPECT_EQ(g->rowCount(), 1);
    Query q(db.tx(), QStringLiteral("select VPA_SH_FEDERAL from S_VPA where VPA_PA = '040101002'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.money(QStringLiteral("VPA_SH_FEDERAL")).format(), QStringLiteral("50,00"));
    q.close();
    db.tx().commit();
}

// "12.50" typed in an amount cell became 1250: the cell's validator dropped the "." before the
// handler that turns it into "," could see it.
TEST_F(ValuesWindows, DotTypedInAnAmountCellIsTheDecimalMark)
{
    AppContext ctx = db.ctx();
    TF_cad_val w(ctx);
    w.resize(1300, 500);
    w.show();
    w.FormShow();
    ASSERT_TRUE(w.Procura_BitBtnClick());
    StringGrid *g = w.grid();
    QTableWidgetItem *own = g->item(0, 7); // own SA of 010101001
    ASSERT_TRUE(own && (own->flags() & Qt::ItemIsEditable));
    g->setCurrentItem(own);
    g->editItem(own);
    auto *e = g->findChild<QLineEdit *>(QStringLiteral("Valor_Editor"));
    ASSERT_TRUE(e);
    e->clear();
    typeText(e, QStringLiteral("12.50"));
    EXPECT_EQ(e->text(), QStringLiteral("12,50"));
    EXPECT_EQ(g->cell(7, 1), QStringLiteral("2,50")); // the value before, until Return
    key(e, Qt::Key_Return);
    // The item delegate commits on Return through a queued call, after the editor has seen the
    // key: the cell changes once the event loop runs, as it always does for a user.
    QCoreApplication::processEvents();
    EXPECT_EQ(g->cell(7, 1), QStringLiteral("12,50"));
    ASSERT_TRUE(w.Grava_BitBtnClick()) << db.dialogs().lastText().toStdString();
    Query q(db.tx(), QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = '010101001'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.money(QStringLiteral("VPA_SA_GESTOR")).format(), QStringLiteral("12,50"));
    q.close();
    db.tx().commit();

    // A value still being typed when "Gravar" comes by its shortcut (the focus stays in the cell)
    // is saved too.
    ASSERT_TRUE(w.Procura_BitBtnClick());
    own = g->item(0, 7);
    g->setCurrentItem(own);
    g->editItem(own);
    e = g->findChild<QLineEdit *>(QStringLiteral("Valor_Editor"));
    ASSERT_TRUE(e);
    e->clear();
    typeText(e, QStringLiteral("33,10"));
    ASSERT_TRUE(w.Grava_BitBtnClick()) << db.dialogs().lastText().toStdString();
    Query q2(db.tx(), QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = '010101001'"));
    ASSERT_TRUE(q2.first());
    EXPECT_EQ(q2.money(QStringLiteral("VPA_SA_GESTOR")).format(), QStringLiteral("33,10"));
    q2.close();
    db.tx().commit();
}

TEST_F(ValuesWindows, ExportThenImportThroughTheWindows)
{
    AppContext ctx = db.ctx();
    const QString path = dir.filePath(QStringLiteral("Valores_202401.VTP"));
    {
        TFrmExportarValores w(ctx);
        shot(w, "TFrmExportarValores.png");
        db.dialogs().queueFile(path);
        w.btnSaveArqClick();
        EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("edtCaminho"))->text(), path);
        ASSERT_TRUE(w.BtnSelecionarClick());
        EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("ARQUVIO DE VALORES(VTP) GERADO COM SUCESSO!"));
    }
    const unsigned char key[1] = {0};
    EXPECT_EQ(vha(key, 15, QFile::encodeName(path).constData()), 1);

    execSql(db.tx(), QStringLiteral("update S_VPA set VPA_SA_GESTOR = 9"));
    db.tx().commit();
    TFrmImportarValores w(ctx);
    w.escolheArquivo(path);
    StringGrid *g = w.grid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->rowTexts(0), (QStringList{QStringLiteral("Importar?"), QStringLiteral("Gestor"),
                                           QStringLiteral("Nome"), QStringLiteral("Já existe?")}));
    EXPECT_EQ(g->rowTexts(1), (QStringList{QStringLiteral("SIM"), QStringLiteral("350000"),
                                           QStringLiteral("Estadual São Paulo"), QStringLiteral("SIM")}));
    w.Gestor_StringGridDblClick(1);
    EXPECT_EQ(g->cell(0, 1), QStringLiteral("NÃO"));
    w.Gestor_StringGridDblClick(1);
    shot(w, "TFrmImportarValores.png");
    ASSERT_TRUE(w.BtnSelecionarClick());
    EXPECT_EQ(db.dialogs().lastText(), QStringLiteral("O ARQUVIO DE VALORES(VTP) FOI IMPORTADO COM SUCESSO!"));
    Query q(db.tx(), QStringLiteral("select VPA_SA_GESTOR from S_VPA where VPA_PA = '010101001'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.money(QStringLiteral("VPA_SA_GESTOR")).format(), QStringLiteral("2,50"));
    q.close();
    db.tx().commit();
}

TEST_F(ValuesWindows, OldValuesImportOnlyBefore201208)
{
    AppContext ctx = db.ctx();
    TF_cad_val w(ctx);
    w.Imp_VPA_BitBtnClick();
    EXPECT_EQ(db.dialogs().lastText(),
              QStringLiteral("ATENÇÃO : Funcionalidade não permitida para a competencia Ago/2012 em diante!"));
}

// The search says why the grid cannot be edited: another user holds the competence.
// The search no longer locks the competence: with another station's values window open on it,
// this one opens it too (the save locks only the procedures it changes).
TEST_F(ValuesWindows, SearchOfACompetenceAnotherStationHasOpenGoesThrough)
{
    AppContext ctx = db.ctx();
    TF_cad_val w(ctx);
    const QString cmp = w.findChild<QComboBox *>(QStringLiteral("CMP_ComboBox"))->currentData().toString();
    auto other = db.secondConnection();
    ScriptedDialogs d2;
    Session s2 = db.session();
    AppContext ctx2{*other, d2, s2};
    ValoresVigentes v2(ctx2);
    ASSERT_EQ(v2.procura(cmp), ValoresVigentes::Resultado::Ok);
    db.dialogs().clearEntries();
    EXPECT_TRUE(w.Procura_BitBtnClick());
    for (const ScriptedDialogs::Entry &e : db.dialogs().entries())
        EXPECT_NE(e.kind, MsgKind::Error) << e.text.toStdString();
    v2.desfaz();
}

// "Igualar" asks first; once done, the window says how to keep or drop the change.
TEST_F(ValuesWindows, EqualisingAsksThenSaysHowToKeepIt)
{
    AppContext ctx = db.ctx();
    TF_cad_val w(ctx);
    ASSERT_TRUE(w.Procura_BitBtnClick());
    const QString pergunta =
        QStringLiteral("Essa opção irá colocar o valor vigente igual ao valor de referencia do TZ. CONFIRMA?");
    const QString depois =
        QStringLiteral("Clique no botão GRAVAR para efetivar as alterações ou no botão SAIDA para desconsidera-las");
    for (const bool sim : {false, true}) {
        db.dialogs().clearEntries();
        db.dialogs().queueAnswer(sim);
        w.BitBtn_IGUALARClick();
        const QStringList esperado = sim ? QStringList{pergunta, depois} : QStringList{pergunta};
        EXPECT_EQ(db.dialogs().texts(), esperado) << sim;
    }
    w.CMP_ComboBoxEnter(); // drops the change and the lock
}

} // namespace

// Among thousands of rows a procedure is found by code or words (Ctrl+F), digits typed on the
// grid go to the code, amounts carry their thousands marks, Enter in the find field runs no
// button, and the worksheet says where it went.
TEST_F(ValuesWindows, FindTypeToJumpAmountsAndWorksheetEnding)
{
    Proced consulta = proced(C, QStringLiteral("030101003"), QStringLiteral("1"), QStringLiteral("N"),
                             QStringLiteral("01"), 6665.4, 0, 0);
    consulta.dc = QStringLiteral("CONSULTA MÉDICA EM ATENÇÃO ESPECIALIZADA");
    addProced(db.tx(), consulta);
    db.tx().commit();
    AppContext ctx = db.ctx();
    TF_cad_val w(ctx);
    w.resize(1300, 500);
    w.show();
    ASSERT_TRUE(w.Procura_BitBtnClick());
    StringGrid *g = w.grid();
    ASSERT_EQ(g->rowCount(), 4);
    int linha = -1;
    for (int r = 1; r < g->rowCount(); ++r)
        if (g->cell(0, r).startsWith(QStringLiteral("030101003"))) linha = r;
    ASSERT_GT(linha, 0);
    EXPECT_EQ(g->cell(3, linha), QStringLiteral("6.665,40"));

    auto *localiza = w.findChild<QLineEdit *>(QStringLiteral("Localizar_Edit"));
    ASSERT_TRUE(localiza);
    struct Caso {
        const char *texto, *codigo;
    } casos[] = {
        {"0301", "030101003"}, {"03.01.01", "030101003"}, {"medica especializada", "030101003"}, {"0401", "040101002"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        g->setCurrent(0, 1);
        localiza->setText(QString::fromUtf8(c.texto));
        ASSERT_TRUE(w.localiza(false));
        EXPECT_TRUE(g->cell(0, g->row()).startsWith(QLatin1String(c.codigo)));
    }
    localiza->setText(QStringLiteral("nada disso"));
    EXPECT_FALSE(w.localiza(false));

    // Enter in the find field exports nothing and saves nothing.
    db.dialogs().clearEntries();
    localiza->setFocus();
    key(localiza, Qt::Key_Return);
    EXPECT_TRUE(db.dialogs().entries().isEmpty());

    // Digits typed on the code column go to that code.
    g->setFocus();
    g->setCurrent(0, 1);
    typeText(g, QStringLiteral("0401"));
    EXPECT_TRUE(g->cell(0, g->row()).startsWith(QStringLiteral("040101002")));

    db.dialogs().queueFile(dir.filePath(QStringLiteral("planilha")));
    w.Excel_BitBtnClick();
    const QString xls = QDir::toNativeSeparators(dir.filePath(QStringLiteral("planilha.xls")));
    EXPECT_TRUE(db.dialogs().lastText().contains(xls)) << db.dialogs().lastText().toStdString();
}
