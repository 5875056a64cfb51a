/*
 * Builds the establishment filter's widgets and keeps them in step with FiltroEstabelecimentos.
 * Each handler calls the logic object, shows any Falha through the dialogs, then repaints. pinta
 * copies the logic's list and marks into the check list. pintaItem copies the chosen item, code
 * label, code length and search availability into the radio group, label, code box and button.
 * Check edits go back to the logic, except those pinta makes while m_pintando is set.
 */
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "ui/gui/Acao.h"
#include "exchange/gui/CodigoEdit.h"
#include "base/Falha.h"
#include "ui/core/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pqx
{

FiltroEstabelecimentosWidget::FiltroEstabelecimentosWidget(AppContext &ctx, const Opcoes &opcoes, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_opcoes(opcoes), m_logica(ctx)
{
    setObjectName(QStringLiteral("FiltroEstabelecimentos"));
    auto *group = new QGroupBox(opcoes.titulo, this);
    group->setObjectName(QStringLiteral("Filtro_RadioGroup"));
    m_radio = new QButtonGroup(this);
    // Three choices a row, each as wide as its text: a narrow window never cuts them.
    auto *gl = new QGridLayout(group);
    const QStringList itens = Itens_Filtro_Exportacao();
    // The button id is the item's index, which RadioGroupClick casts to ItemFiltro. Index 4, for
    // example, lands at row 1, column 1.
    for (int i = 0; i < itens.size(); ++i) {
        auto *b = new QRadioButton(itens.at(i), group);
        b->setObjectName(QStringLiteral("Filtro_RadioGroup_%1").arg(i));
        b->setMinimumWidth(b->sizeHint().width());
        m_radio->addButton(b, i);
        gl->addWidget(b, i / 3, i % 3);
    }

    m_rotulo = new QLabel(opcoes.rotuloFixo, this);
    m_rotulo->setObjectName(QStringLiteral("Codigo_Label"));
    m_codigo = new CodigoEdit(this);
    m_rotulo->setBuddy(m_codigo);
    m_procura = new QPushButton(QStringLiteral("Procurar"), this);
    m_procura->setObjectName(QStringLiteral("Procura_Button"));
    m_procura->setToolTip(QStringLiteral("Marca os estabelecimentos do filtro"));
    m_procura->setAutoDefault(false);

    auto *codeRow = new QHBoxLayout;
    auto *codeCol = new QVBoxLayout;
    codeCol->addWidget(m_rotulo);
    codeCol->addWidget(m_codigo);
    codeRow->addLayout(codeCol);
    codeRow->addWidget(m_procura, 0, Qt::AlignBottom);
    codeRow->addStretch();

    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("Estabelecimentos_CheckListBox"));
    m_lista->setMinimumHeight(180);
    m_lista->setAccessibleName(QStringLiteral("Estabelecimentos"));
    m_todos = new QCheckBox(QStringLiteral("Marcar Todos os Estabelecimentos"), this);
    m_todos->setObjectName(QStringLiteral("Marca_Todos_CheckBox"));

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(group);
    l->addLayout(codeRow);
    l->addWidget(m_lista, 1);
    l->addWidget(m_todos);

    Conecta_Acao(m_radio, &QButtonGroup::idClicked, this, m_ctx.dialogs,
                 &FiltroEstabelecimentosWidget::RadioGroupClick);
    Conecta_Acao(m_procura, &QPushButton::clicked, this, m_ctx.dialogs,
                 &FiltroEstabelecimentosWidget::Procura_ButtonClick);
    Conecta_Acao(m_todos, &QCheckBox::clicked, this, m_ctx.dialogs, &FiltroEstabelecimentosWidget::Marca_TodosClick);
    Conecta_Acao(m_lista, &QListWidget::itemChanged, this, m_ctx.dialogs, [this](QListWidgetItem *it) {
        // pinta's own setCheckState calls also emit itemChanged. This flag keeps them from being
        // sent back to the logic as user marks.
        if (m_pintando) return;
        m_logica.Marca(m_lista->row(it), it->checkState() == Qt::Checked);
        emit marcasMudaram();
    });
    // The item state is painted before Abre runs, so the label, code length and button start from
    // the logic's initial state.
    pintaItem();
}

bool FiltroEstabelecimentosWidget::Abre()
{
    m_codigo->clear();
    bool ok = true;
    try {
        m_logica.Abre(m_opcoes.preseleciona);
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        ok = false;
    }
    // Repaints even after a failure, so the widgets show whatever the logic holds.
    pinta();
    pintaItem();
    return ok;
}

bool FiltroEstabelecimentosWidget::Carrega_Lista(const QString &cmp)
{
    bool ok = true;
    try {
        m_logica.Carrega_Lista(cmp);
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        ok = false;
    }
    // A new competence's list starts with the mark-all box cleared.
    m_todos->setChecked(false);
    pinta();
    return ok;
}

void FiltroEstabelecimentosWidget::RadioGroupClick(int item)
{
    m_codigo->clear();
    try {
        // A refused choice leaves the logic's item in place, and pintaItem moves the radio back to
        // it.
        m_logica.Escolhe_Item(static_cast<ItemFiltro>(item));
    } catch (const Recusa &e) {
        m_ctx.dialogs.falha(e);
        pintaItem(); // back to the preset item; the search button keeps its state
        return;
    }
    pintaItem();
    m_codigo->setFocus();
}

void FiltroEstabelecimentosWidget::Procura_ButtonClick()
{
    bool ok = false;
    try {
        // ok stays false when Busca throws, which returns the focus to the code box. marcasMudaram
        // is emitted either way.
        ok = m_logica.Busca(m_codigo->text());
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
    }
    pinta();
    if (!ok) m_codigo->setFocus();
    emit marcasMudaram();
}

void FiltroEstabelecimentosWidget::Marca_TodosClick()
{
    // The box ends up showing what Marca_Todos returns, not the state the click gave it.
    m_todos->setChecked(m_logica.Marca_Todos(m_todos->isChecked()));
    pinta();
    emit marcasMudaram();
}

void FiltroEstabelecimentosWidget::pinta()
{
    m_pintando = true;
    const auto &itens = m_logica.itens();
    // The list is rebuilt only when the count differs. Otherwise each row's text and check are
    // rewritten in place.
    if (m_lista->count() != itens.size()) {
        m_lista->clear();
        for (const EstabelecimentoLista &e : itens) {
            auto *it = new QListWidgetItem(e.texto(), m_lista);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < itens.size(); ++i) {
        QListWidgetItem *it = m_lista->item(i);
        it->setText(itens.at(i).texto());
        it->setCheckState(itens.at(i).marcado ? Qt::Checked : Qt::Unchecked);
    }
    m_pintando = false;
}

void FiltroEstabelecimentosWidget::pintaItem()
{
    const auto item = m_logica.item();
    // With no item chosen, the checked radio is cleared. The group's exclusivity is switched off
    // briefly because an exclusive group will not uncheck its checked button.
    if (item) {
        m_radio->button(static_cast<int>(*item))->setChecked(true);
    } else if (QAbstractButton *b = m_radio->checkedButton()) {
        m_radio->setExclusive(false);
        b->setChecked(false);
        m_radio->setExclusive(true);
    }
    const DefinicaoFiltro d = m_logica.definicao();
    // A fixed label from Opcoes wins. Only when it is empty does the label follow the definition.
    if (m_opcoes.rotuloFixo.isEmpty()) m_rotulo->setText(d.rotulo);
    // Before a filter is chosen the label is empty: the field still has a name.
    m_codigo->setAccessibleName(m_rotulo->text().isEmpty() ? QStringLiteral("Código do filtro") : QString());
    // A definition without a length (0 or less) allows 7 characters.
    m_codigo->setMaxLength(d.tamanho > 0 ? d.tamanho : 7);
    m_procura->setEnabled(m_logica.buscaHabilitada());
}

} // namespace pqx
