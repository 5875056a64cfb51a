// The limits, copy and complement windows driven through their widgets and handlers.
#include "tests/access/Shot.h"
#include "tests/support/Tela.h"
#include "tests/values/ValuesFixture.h"
#include "ui/gui/StringGrid.h"
#include "values/gui/TF_CAD_COMPL.h"
#include "values/gui/TF_Cad_Limite_Financ.h"
#include "values/gui/TFrmCopiarVlrFederalPassado.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace pqx;
using pqx::test::ValuesDb;

namespace
{
// Looks up a named child widget and throws std::runtime_error when it is absent. A renamed control
// then fails the test with its name instead of a null dereference.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("sem o controle ") + name);
    return c;
}
using LimitsWindows = ValuesDb;
} // namespace

TEST_F(LimitsWindows, LimitsEntryBarGridAndDelete)
{
    // One stored PAB limit. The grid shows it at row 1, between the title and the empty row.
    execSql(t.tx(), QStringLiteral("insert into S_LF values ('202603', '355030', '01', 7, 'PAB ', '1')"));
    t.tx().commit();
    AppContext ctx = t.ctx();
    TF_Cad_Limite_Financ w(ctx);
    auto *grid = child<StringGrid>(&w, "SortGrid_Lim_Financ");
    ASSERT_EQ(grid->rowCount(), 3); // title, the line, the empty row

    // The line goes to the entry bar; FAEC's list stays off for PAB.
    grid->setCurrent(0, 1);
    // The click handler reads the current cell, so setCurrent (column, row) must come first. Row 1
    // is the stored line.
    w.SortGrid_Lim_FinancClick();
    EXPECT_EQ(child<QLineEdit>(&w, "Edit1")->text(), QStringLiteral("355030"));
    EXPECT_EQ(child<QComboBox>(&w, "cmb_Financ0")->currentIndex(), 0);
    EXPECT_FALSE(child<QComboBox>(&w, "cmb_Financ1")->isEnabled());

    // A new line of another type, typed "10,5".
    child<QComboBox>(&w, "cmb_Financ0")->setCurrentIndex(1);
    child<QLineEdit>(&w, "Edit2")->setText(QStringLiteral("10,5"));
    // Type index 1 makes a new key, so a line is appended. It lands at row 2 with its value
    // completed to "10,50", and the empty row moves to row 3.
    ASSERT_TRUE(w.SpeedButton1Click());
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->cell(LimValor, 2).trimmed(), QStringLiteral("10,50"));
    EXPECT_EQ(grid->cell(LimCompetencia, 3), QString());

    // Delete asks first; "No" keeps the line, "Yes" removes it; the empty row cannot go.
    grid->setCurrent(0, 1);
    // queueAnswer supplies the reply to the next confirmation. With false, both lines remain.
    t.dialogs().queueAnswer(false);
    w.SortGrid_Lim_FinancKeyUp(Qt::Key_Delete);
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Apagar essa linha ?"));
    EXPECT_EQ(w.linhas().size(), 2);
    t.dialogs().queueAnswer(true);
    w.SortGrid_Lim_FinancKeyUp(Qt::Key_Delete);
    EXPECT_EQ(w.linhas().size(), 1);
    // After the deletion row 2 is the empty row. Delete there opens no dialog, which the cleared
    // entries prove.
    grid->setCurrent(0, 2);
    t.dialogs().clearEntries();
    w.SortGrid_Lim_FinancKeyUp(Qt::Key_Delete);
    EXPECT_TRUE(t.dialogs().entries().isEmpty());

    // "Valor (R$)" shows the largest amount whole, in a window that fits the screen.
    w.resize(900, 500);
    // The widths below are only laid out once the window is shown. The value field must hold the
    // widest amount plus 4 pixels.
    w.show();
    auto *valor = child<QLineEdit>(&w, "Edit2");
    valor->setText(QStringLiteral("9.999.999.999.999,99"));
    EXPECT_GE(valor->width(), valor->fontMetrics().horizontalAdvance(valor->text()) + 4);
    test::cabeNaTela(w);
    test::shot(w, QStringLiteral("TF_Cad_Limite_Financ"));
    // The entry bar is emptied before saving. The stored rows come from the grid, where only the
    // appended line is left.
    valor->clear();
    ASSERT_TRUE(w.BitBtn2Click());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Registros Gravados com Sucesso"));
    // Read through another connection, so the single row found is committed. Type index 1 is
    // stored as rubric MAC, and "10,50" as 10.5.
    auto other = t.secondConnection();
    Query q(other->tx(), QStringLiteral("select LF_RUBRICA, LF_VALOR from S_LF"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str(QStringLiteral("LF_RUBRICA")), QStringLiteral("MAC"));
    EXPECT_DOUBLE_EQ(q.dbl(QStringLiteral("LF_VALOR")), 10.5);
    EXPECT_FALSE(q.next());
}

TEST_F(LimitsWindows, CopyWindowAllBoxAndOneRun)
{
    // The copy runs only at competence 201212, so the competence is set before the window is
    // built.
    setCompetencia(QStringLiteral("201212"));
    AppContext ctx = t.ctx();
    TFrmCopiarVlrFederalPassado w(ctx);
    auto *todos = child<QCheckBox>(&w, "CheckBox_todos");
    todos->setChecked(true);
    w.CheckBox_todosClick();
    for (const char *b : {"CheckBox1", "CheckBox5"}) {
        EXPECT_TRUE(child<QCheckBox>(&w, b)->isChecked());
        EXPECT_FALSE(child<QCheckBox>(&w, b)->isEnabled());
    }
    todos->setChecked(false);
    w.CheckBox_todosClick();
    for (const char *b : {"CheckBox1", "CheckBox5"}) {
        EXPECT_FALSE(child<QCheckBox>(&w, b)->isChecked());
        EXPECT_TRUE(child<QCheckBox>(&w, b)->isEnabled());
    }
    // A successful copy reports SUCESSO and disables its own button, so one window copies once.
    EXPECT_TRUE(w.BtnSelecionarClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("OS VALORES FEDERAIS FORAM COPIADOS COM SUCESSO!"));
    EXPECT_EQ(t.dialogs().entries().last().title, QStringLiteral("SUCESSO"));
    EXPECT_FALSE(child<QPushButton>(&w, "BtnSelecionar")->isEnabled());
}

TEST_F(LimitsWindows, ComplementFieldsFollowTheProcedure)
{
    setCompetencia(QStringLiteral("202310"));
    proced("202310", "040101001", "0", "S", "03", 0, 100, 50, "HOSPITALAR");
    proced("202310", "030101001", "2", "2", "01", 10, 0, 0, "AMBULATORIAL");
    proced("202310", "040101002", "1", "N", "03", 0, 100, 50, "NAO ELETIVA");
    AppContext ctx = t.ctx();
    TF_CAD_COMPL w(ctx);
    auto *proc = child<QLineEdit>(&w, "MskProc");
    // This code is refused on exit with PROCEDIMENTO INVÁLIDO!, while 0301010012 below is
    // accepted.
    proc->setText(QStringLiteral("0401010021"));
    EXPECT_FALSE(w.MskProcExit());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("PROCEDIMENTO INVÁLIDO!"));

    proc->setText(QStringLiteral("0301010012"));
    // For the accepted procedure only EdtSA is editable. EdtSH and EdtSP stay disabled.
    ASSERT_TRUE(w.MskProcExit());
    EXPECT_TRUE(child<QLineEdit>(&w, "EdtSA")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&w, "EdtSH")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&w, "EdtSP")->isEnabled());

    child<QLineEdit>(&w, "MskMun")->setText(QStringLiteral("355030"));
    child<QLineEdit>(&w, "EdtSA")->setText(QStringLiteral("5"));
    // The grid shows the municipality as "code-name" with no spaces, unlike the limits grid's
    // "code - name".
    ASSERT_TRUE(w.BtnIncluirClick());
    ASSERT_EQ(w.linhas().size(), 1);
    EXPECT_EQ(w.linhas().at(0).at(CplMunicipio), QStringLiteral("355030-SAO PAULO"));
    // The fields are clear for the next one.
    EXPECT_EQ(child<QLineEdit>(&w, "MskMun")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(&w, "EdtSA")->text(), QStringLiteral("0,00"));

    child<QLineEdit>(&w, "MskMun")->setText(QStringLiteral("355030"));
    proc->setText(QStringLiteral("0301010012"));
    // The same municipality and procedure again is a duplicate. It is refused and nothing is
    // added.
    EXPECT_FALSE(w.BtnIncluirClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("DADOS JÁ INSERIDOS!"));

    test::shot(w, QStringLiteral("TF_CAD_COMPL"));
    // A double click puts the row in the fields for "Alterar"; then the grid is saved.
    w.SortGrid_Lim_FinancDblClick(1);
    EXPECT_TRUE(child<QPushButton>(&w, "BtnAlterar")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, "BtnIncluir")->isEnabled());
    ASSERT_TRUE(w.BtnGravarClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("CONCLUÍDO COM SUCESSO"));
    EXPECT_EQ(t.dialogs().entries().last().title, QStringLiteral("SUCESSO"));

    // Another user holds the saved row: the save is refused and says so.
    w.SortGrid_Lim_FinancDblClick(1);
    auto other = t.secondConnection();
    // The uncommitted update locks the saved 355030 row. BtnGravarClick then returns false with an
    // Error titled ERRO instead of throwing, and the rollback releases the lock.
    execSql(other->tx(), QStringLiteral("update S_COMPL_FEDERAL set FED_SA = 1 where FED_IBGE = '355030'"));
    EXPECT_FALSE(w.BtnGravarClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("ERRO AO GRAVAR"));
    EXPECT_EQ(t.dialogs().entries().last().title, QStringLiteral("ERRO"));
    EXPECT_EQ(t.dialogs().entries().last().kind, MsgKind::Error);
    other->tx().rollback();
}

TEST_F(LimitsWindows, ComplementLookUpsLeaveTheValuesWindowsOpenWorkAlone)
{
    // Opened from the values window, whose competence lock lives in the shared transaction.
    setCompetencia(QStringLiteral("202310"));
    proced("202310", "030101001", "2", "2", "01", 10, 0, 0, "AMBULATORIAL");
    // State 35 plus code 9999 give the municipality 359999 typed below. The row is left
    // uncommitted in the shared transaction.
    execSql(t.tx(), QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('35', '9999', 'PENDENTE')"));
    AppContext ctx = t.ctx();
    TF_CAD_COMPL w(ctx);
    child<QLineEdit>(&w, "MskMun")->setText(QStringLiteral("359999"));
    EXPECT_TRUE(w.MskMunExit()); // the uncommitted row is seen: same transaction
    child<QLineEdit>(&w, "MskProc")->setText(QStringLiteral("0301010012"));
    EXPECT_TRUE(w.MskProcExit());
    // Neither lookup commits nor rolls back: the shared transaction is still active, so whatever
    // it holds survives the complement window.
    EXPECT_TRUE(t.tx().active());
    // Discards the pending CADMUN row.
    t.tx().rollback();
}

// Tab and Shift+Tab walk the entry bar, enter the grid and leave it again; a refused line puts
// the focus on the field its message names.
TEST_F(LimitsWindows, LimitsKeyboardWalkAndMessageFocus)
{
    AppContext ctx = t.ctx();
    TF_Cad_Limite_Financ w(ctx);
    w.show();
    // Focus is tracked only for a shown, active window; otherwise focusWidget would stay null.
    QApplication::setActiveWindow(&w);
    auto *valor = child<QLineEdit>(&w, "Edit2");
    auto *grid = child<StringGrid>(&w, "SortGrid_Lim_Financ");
    // Sends Tab, or Shift+Tab as Backtab, to the focused widget. Returns the name of the widget
    // focused afterwards, or an empty string when none is.
    auto tab = [](bool back) {
        QWidget *f = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(f, &press);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    valor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), valor);
    // Forward order is Edit2, SpeedButton1, grid, BitBtn2, and backward retraces it. One Tab
    // enters the grid and one more leaves it.
    EXPECT_EQ(tab(false), QStringLiteral("SpeedButton1"));
    EXPECT_EQ(tab(false), grid->objectName());
    EXPECT_EQ(tab(false), QStringLiteral("BitBtn2")); // out of the grid: "Gravar"
    EXPECT_EQ(tab(true), grid->objectName());
    EXPECT_EQ(tab(true), QStringLiteral("SpeedButton1"));
    EXPECT_EQ(tab(true), QStringLiteral("Edit2"));

    struct Caso {
        const char *what;
        int tipo;
        const char *mensagem, *foco;
    } casos[] = {
        {"no type", -1, "Entre com um Código de Financiamento", "cmb_Financ0"},
        {"FAEC without rubric", kTipoFaec, "Entre com um Código de Financiamento", "cmb_Financ1"},
        {"no value", 0, "Entre com um Valor", "Edit2"},
    };
    // Each case has a valid competence and municipality, an empty value and focus on the grid. The
    // focus seen afterwards must therefore have been moved by the refusal.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.what);
        child<QLineEdit>(&w, "MaskEdit_Cmp")->setText(QStringLiteral("03/2026"));
        child<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("355030"));
        child<QLineEdit>(&w, "Edit_Nome_Municipio")->setText(QStringLiteral("SAO PAULO"));
        // Index -1 selects no type. kTipoFaec with no rubric chosen sends focus to cmb_Financ1
        // instead.
        child<QComboBox>(&w, "cmb_Financ0")->setCurrentIndex(c.tipo);
        valor->clear();
        grid->setFocus();
        EXPECT_FALSE(w.SpeedButton1Click());
        EXPECT_EQ(t.dialogs().lastText(), QString::fromUtf8(c.mensagem));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.foco));
    }
}
