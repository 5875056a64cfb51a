/*
 * Drives FiltroEstabelecimentosWidget by clicking its named child controls. It checks that the
 * window shows the filter logic's refusals as dialogs, puts the radio back on the allowed item,
 * and mirrors searches and mark-all into the check list.
 */
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "tests/access/Shot.h"
#include "tests/exchange/ExchangeFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace pqx;
using pqx::test::ExchangeDb;

namespace
{
template <typename T> T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    // A missing control throws with its object name, so the test fails naming it instead of
    // dereferencing null.
    if (!c) throw std::runtime_error("sem o controle " + name.toStdString());
    return c;
}
} // namespace

TEST_F(ExchangeDb, FilterWidgetRefusesByTypeAndMarksTheList)
{
    // Type R: the window opens on Regiao with Procura disabled until a radio is clicked.
    setTipo("R");
    estab(QStringLiteral("0000001"), QStringLiteral("355030"), QStringLiteral("0001"));
    estab(QStringLiteral("0000002"), QStringLiteral("355030"), QStringLiteral("0002"));
    item(QStringLiteral("0000001"), QStringLiteral("030101001"), QStringLiteral("1"));
    item(QStringLiteral("0000002"), QStringLiteral("030101001"), QStringLiteral("1"));
    commit();

    FiltroEstabelecimentosWidget w(ctx, {});
    ASSERT_TRUE(w.Abre());
    w.resize(640, 360);
    w.show();
    auto *regiao = child<QRadioButton>(&w, QStringLiteral("Filtro_RadioGroup_1"));
    auto *procura = child<QPushButton>(&w, QStringLiteral("Procura_Button"));
    auto *lista = child<QListWidget>(&w, QStringLiteral("Estabelecimentos_CheckListBox"));
    EXPECT_TRUE(regiao->isChecked());
    EXPECT_FALSE(procura->isEnabled());
    ASSERT_EQ(lista->count(), 2);

    // Estado is refused for type R: the dialog carries the refusal and the radio returns to
    // Regiao.
    child<QRadioButton>(&w, QStringLiteral("Filtro_RadioGroup_0"))->click();
    EXPECT_EQ(t.dialogs().lastText(),
              QStringLiteral("O Perfil Cadastrado: REGIONAL DE SAÚDE\n\nnão permite que selecione ESTADO"));
    EXPECT_TRUE(regiao->isChecked());
    EXPECT_FALSE(procura->isEnabled());

    // Clicking the already checked Regiao still counts as a choice, which enables Procura and sets
    // a four-character code box.
    regiao->click();
    EXPECT_TRUE(procura->isEnabled());
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("Codigo_Label"))->text(), QStringLiteral("Cód. Região de Saúde"));
    auto *code = child<QLineEdit>(&w, QStringLiteral("Codigo_LabeledEdit"));
    EXPECT_EQ(code->maxLength(), 4);
    code->setText(QStringLiteral("0002"));
    // Region 0002 matches only 0000002, the second entry.
    procura->click();
    EXPECT_EQ(lista->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(lista->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(w.Marcados(), QStringList{QStringLiteral("0000002")});

    lista->item(0)->setCheckState(Qt::Checked); // a click on the list reaches the logic
    EXPECT_EQ(w.Marcados().size(), 2);
    child<QCheckBox>(&w, QStringLiteral("Marca_Todos_CheckBox"))->click(); // checked: marks all
    child<QCheckBox>(&w, QStringLiteral("Marca_Todos_CheckBox"))->click(); // cleared: unmarks all
    EXPECT_TRUE(w.Marcados().isEmpty());
    test::shot(w, QStringLiteral("FiltroEstabelecimentos"));
}
