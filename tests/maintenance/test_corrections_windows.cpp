// The correction and comparison windows driven through their widgets and handlers.
#include "CorrectionsFixture.h"
#include "tests/access/Shot.h"
#include "maintenance/gui/TF_COMP_S_PA.h"
#include "maintenance/gui/TF_Correcoes.h"
#include "maintenance/gui/TF_Exclui_Estab_sem_PQX.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

using namespace pqx;
using pqx::test::CorrectionsDb;

namespace
{
// Searches all descendants of w for a control of type T with the given object name. Throwing
// instead of returning null makes a renamed or retyped control fail the test with its name in the
// message.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("sem o controle ") + name);
    return c;
}
using CorrectionsWindows = CorrectionsDb;
} // namespace

// With no programming rows the window reports that there are none, keeps BitBtn1 disabled and
// unticks cb_todos. With two rows it lists both and deletes only the ticked one.
TEST_F(CorrectionsWindows, UnregisteredListMarkAllAndDelete)
{
    AppContext ctx = t.ctx();
    {
        // The inner scope destroys the first window before the rows are inserted and a second
        // window is built on them.
        TF_Exclui_Estab_sem_PQX w(ctx);
        // Timer1Timer is called directly rather than waiting for a timer; the list is read only
        // after this call.
        w.Timer1Timer();
        EXPECT_EQ(t.dialogs().lastText(),
                  QStringLiteral("NENHUMA FICHA DE PROGRAMAÇÃO SEM O CADASTRO DO ESTABELECIMENTO"));
        EXPECT_FALSE(child<QPushButton>(&w, "BitBtn1")->isEnabled());
        auto *todos = child<QCheckBox>(&w, "cb_todos");
        todos->setChecked(true);
        w.cb_todosClick();
        EXPECT_FALSE(todos->isChecked()); // nothing to mark
    }
    ipu("202603", "2222222", "030101001", "1");
    ipu("202602", "1111111", "030101001", "1");
    TF_Exclui_Estab_sem_PQX w(ctx);
    w.Timer1Timer();
    auto *lista = child<QListWidget>(&w, "UPS_CheckListBox");
    ASSERT_EQ(lista->count(), 2);
    // Item 0 is the 202602 row, although it was inserted second.
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Competencia: 202602 - Código RZOL: 1111111"));
    // With nothing ticked the click returns false and removes nothing.
    EXPECT_FALSE(w.BitBtn1Click()); // nothing checked
    // Ticking item 1, the 202603 row, deletes only that competence's programming; 202602 keeps its
    // single item.
    lista->item(1)->setCheckState(Qt::Checked);
    ASSERT_TRUE(w.BitBtn1Click());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Programação excluida com sucesso"));
    EXPECT_TRUE(items("202603").isEmpty());
    EXPECT_EQ(items("202602").size(), 1);
}

TEST_F(CorrectionsWindows, ComparisonLabelsAndCounts)
{
    // The same procedure is seeded in two competences with the last argument 10 and then 8; this
    // difference is what the two counts of 1 below reflect.
    pa("202602", "010101001", "PRD ", "N", "N", "", 10);
    pa("202603", "010101001", "PRD ", "N", "N", "", 8);
    AppContext ctx = t.ctx();
    TF_COMP_S_PA w(ctx);
    auto *c1 = child<QComboBox>(&w, "ComboBox1");
    auto *c2 = child<QComboBox>(&w, "ComboBox2");
    // Index 0 of each combo is blank, and the competences follow newest first.
    EXPECT_EQ(c1->itemText(0), QString());
    EXPECT_EQ(c1->itemText(1), QStringLiteral("202603")); // newest first
    // SpeedButton1 stays disabled until both combos hold a competence.
    EXPECT_FALSE(child<QPushButton>(&w, "SpeedButton1")->isEnabled());
    c1->setCurrentText(QStringLiteral("202602"));
    EXPECT_FALSE(child<QPushButton>(&w, "SpeedButton1")->isEnabled());
    c2->setCurrentText(QStringLiteral("202603"));
    EXPECT_TRUE(child<QPushButton>(&w, "SpeedButton1")->isEnabled());
    // The labels are rebuilt from the two selected competences.
    EXPECT_EQ(child<QLabel>(&w, "Label_C1SemC2")->text(),
              QStringLiteral("Procedimentos de 202602 que não está em 202603"));
    EXPECT_EQ(child<QLabel>(&w, "Label_MacMenor")->text(),
              QStringLiteral("Procedimentos MAC com Valor MENOR em 202603"));

    // Unticking CheckBox3 clears opcoes().valor, so the report checked at the end has no per-value
    // detail lines.
    child<QCheckBox>(&w, "CheckBox3")->setChecked(false); // values not detailed
    EXPECT_FALSE(w.opcoes().valor);
    ASSERT_TRUE(w.SpeedButton1Click().ok);
    // The final dialog names COMPARA_PA.TXT as the report file.
    EXPECT_TRUE(t.dialogs().lastText().startsWith(QStringLiteral("Fim da comparação. Verifique arquivo ")));
    EXPECT_TRUE(t.dialogs().lastText().endsWith(QStringLiteral("COMPARA_PA.TXT")));
    test::shot(w, QStringLiteral("TF_COMP_S_PA"));
    EXPECT_EQ(child<QLabel>(&w, "Label_MacMenor_N")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLabel>(&w, "Label_Valor_N")->text(), QStringLiteral("1"));
    EXPECT_FALSE(report(QStringLiteral("COMPARA_PA.TXT")).contains(QStringLiteral("       Valor: Em 202602")));
}

// Only an upper-case S in Confirma_Edit runs the routine. Lower-case s, N and empty each give
// exactly one Information dialog, keep OK_BitBtn enabled and leave the item in place.
TEST_F(CorrectionsWindows, MissingProceduresWindowNeedsS)
{
    ipu("202603", "1234567", "030101001", "2");
    AppContext ctx = t.ctx();
    TFExclui_proced_inexistentes w(ctx);
    auto *conf = child<QLineEdit>(&w, "Confirma_Edit");
    EXPECT_EQ(conf->text(), QStringLiteral("N"));
    for (const char *c : {"s", "N", ""}) {
        // Entries are cleared on each pass, so texts() holds only that attempt's dialog.
        t.dialogs().clearEntries();
        conf->setText(QString::fromLatin1(c));
        w.OK_BitBtnClick();
        EXPECT_EQ(t.dialogs().texts(),
                  QStringList{QStringLiteral("É necessário a confirmação antes de executar a rotina!")});
        EXPECT_EQ(t.dialogs().entries().last().kind, MsgKind::Information);
        EXPECT_TRUE(child<QPushButton>(&w, "OK_BitBtn")->isEnabled());
    }
    EXPECT_EQ(items("202603").size(), 1);
    conf->setText(QStringLiteral("S"));
    w.OK_BitBtnClick();
    // After a run, OK_BitBtn is disabled, Status_Label shows FIM and the 202603 item is gone.
    EXPECT_FALSE(child<QPushButton>(&w, "OK_BitBtn")->isEnabled());
    EXPECT_EQ(child<QLabel>(&w, "Status_Label")->text(), QStringLiteral(" FIM "));
    EXPECT_TRUE(items("202603").isEmpty());
}

// The correction windows say where the report lies, or why nothing changed.
TEST_F(CorrectionsWindows, CorrectionWindowsEndWithTheReportOrTheReason)
{
    pa("202603", "030101001", "PRD ");
    pa("202603", "030101002", "PRD ");
    ipu("202603", "1234567", "030101001", "1");         // PAB -> MAC
    ipu("202603", "1234567", "030101002", "2", "3", 0); // level -> 5
    AppContext ctx = t.ctx();
    // The window is taken as an rvalue so that each call can build a temporary. The helper sets
    // the competence and clicks BitBtn1.
    auto executa = [](TF_Correcao_Competencia &&w) {
        child<QComboBox>(&w, "CMP_ComboBox")->setEditText(QStringLiteral("202603"));
        w.BitBtn1Click();
    };
    {
        // Another user holds the item that would move: nothing changes and the window says so.
        auto other = t.secondConnection();
        // The second connection's change is left uncommitted, so the correction's write to that
        // row fails. The only dialog is an Error.
        execSql(other->tx(), QStringLiteral("update S_IPU set IPU_QT_O = 1 where IPU_PA = '030101001'"));
        executa(TF_CORRIGE_TPFIN_NO_IPU(ctx));
        EXPECT_EQ(t.dialogs().texts(),
                  QStringList{QStringLiteral("Problemas ao Ajustar Tipo de Financiamento na Programação")});
        ASSERT_FALSE(t.dialogs().entries().isEmpty());
        EXPECT_EQ(t.dialogs().entries().last().kind, MsgKind::Error);
        // Rolling back the second connection lets the later runs write.
        other->tx().rollback();
    }
    const struct {
        const char *arquivo;
        std::function<void()> corrige;
    } casos[] = {
        {"PAxIPU.TXT", [&] { executa(TF_CORRIGE_TPFIN_NO_IPU(ctx)); }},
        {"PAxNVLZERO.TXT", [&] { executa(TF_CORRIGE_NVZERO_NO_IPU(ctx)); }},
    };
    // Each correction must end with exactly one dialog naming its report file and reports.path();
    // << c.arquivo labels a failure with the case.
    for (const auto &c : casos) {
        t.dialogs().clearEntries();
        c.corrige();
        EXPECT_EQ(t.dialogs().texts(),
                  QStringList{QStringLiteral("IMPORTANTE\n\nVerifique relatório  ") + QLatin1String(c.arquivo) +
                              QStringLiteral("  na pasta\n") + reports.path()})
            << c.arquivo;
    }
    // The final items show both corrections applied by the two runs in the loop.
    EXPECT_EQ(items("202603"),
              (QStringList{QStringLiteral("1234567 030101001 2 4"), QStringLiteral("1234567 030101002 2 5")}));
}
