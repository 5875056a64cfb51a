/*
 * Builds the import filter. It has one row of radio items, a code box with an apply button, and
 * three financing check boxes that all start checked. Callers read the chosen state through item,
 * codigo and financiamentos. RadioGroupClick adapts the code box to the chosen item, and an apply
 * click goes to aplicar.
 */
#include "exchange/gui/FiltroImportacaoWidget.h"
#include "exchange/gui/CodigoEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pqx
{

FiltroImportacaoWidget::FiltroImportacaoWidget(const QString &botao, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FiltroImportacao"));
    auto *group = new QGroupBox(QStringLiteral("  Filtro Para Importação  "), this);
    group->setObjectName(QStringLiteral("Filtro_RadioGroup"));
    m_radio = new QButtonGroup(this);
    auto *gl = new QHBoxLayout(group);
    const QStringList itens = Itens_Filtro_Importacao();
    for (int i = 0; i < itens.size(); ++i) {
        auto *b = new QRadioButton(itens.at(i), group);
        b->setObjectName(QStringLiteral("Filtro_RadioGroup_%1").arg(i));
        b->setMinimumWidth(b->sizeHint().width()); // never cut by a narrow window
        m_radio->addButton(b, i);
        gl->addWidget(b);
    }
    m_rotulo = new QLabel(QStringLiteral("Código"), this);
    m_rotulo->setObjectName(QStringLiteral("Codigo_Label"));
    m_codigo = new CodigoEdit(this);
    m_rotulo->setBuddy(m_codigo);
    m_aplica = new QPushButton(botao, this);
    m_aplica->setObjectName(QStringLiteral("Aplica_Filtro_Button"));
    m_aplica->setAutoDefault(false);
    // With no caption the button shows an icon. The tooltip also becomes its accessible name, so
    // the button still has a name.
    if (botao.isEmpty()) {
        m_aplica->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        m_aplica->setToolTip(QStringLiteral("Aplicar Filtro"));
        m_aplica->setAccessibleName(m_aplica->toolTip());
    }

    auto *fin = new QLabel(QStringLiteral("Selecione um ou mais Tipos de Financiamento"), this);
    m_pab = new QCheckBox(QStringLiteral("PAB"), this);
    m_pab->setObjectName(QStringLiteral("PAB_CheckBox"));
    m_mac = new QCheckBox(QStringLiteral("MAC"), this);
    m_mac->setObjectName(QStringLiteral("MAC_CheckBox"));
    m_faec = new QCheckBox(QStringLiteral("FAEC"), this);
    m_faec->setObjectName(QStringLiteral("FAEC_CheckBox"));
    marcaFinanciamentos();

    auto *codeCol = new QVBoxLayout;
    codeCol->addWidget(m_rotulo);
    codeCol->addWidget(m_codigo);
    auto *row = new QHBoxLayout;
    row->addLayout(codeCol);
    row->addWidget(m_aplica, 0, Qt::AlignBottom);
    row->addSpacing(24);
    auto *finCol = new QVBoxLayout;
    finCol->addWidget(fin);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_pab);
    checks->addWidget(m_mac);
    checks->addWidget(m_faec);
    checks->addStretch();
    finCol->addLayout(checks);
    row->addLayout(finCol);
    row->addStretch();
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(group);
    l->addLayout(row);

    connect(m_radio, &QButtonGroup::idClicked, this, &FiltroImportacaoWidget::RadioGroupClick);
    connect(m_aplica, &QPushButton::clicked, this, &FiltroImportacaoWidget::aplicar);
}

std::optional<ItemFiltro> FiltroImportacaoWidget::item() const
{
    const int id = m_radio->checkedId();
    // checkedId is -1 while no radio is checked, which gives nullopt. Otherwise the button id is
    // the item's index.
    if (id < 0) return std::nullopt;
    return ItemFiltro(id);
}

QString FiltroImportacaoWidget::codigo() const { return m_codigo->text(); }

QSet<QString> FiltroImportacaoWidget::financiamentos() const
{
    QSet<QString> out;
    // The set holds the captions of the checked boxes; with none checked it is empty.
    if (m_pab->isChecked()) out.insert(QStringLiteral("PAB"));
    if (m_mac->isChecked()) out.insert(QStringLiteral("MAC"));
    if (m_faec->isChecked()) out.insert(QStringLiteral("FAEC"));
    return out;
}

void FiltroImportacaoWidget::marcaFinanciamentos()
{
    for (QCheckBox *c : {m_pab, m_mac, m_faec})
        c->setChecked(true);
}

void FiltroImportacaoWidget::RadioGroupClick(int item)
{
    m_codigo->clear();
    const DefinicaoFiltro d = Definicao_Filtro(ItemFiltro(item));
    m_rotulo->setText(d.rotulo);
    const bool todos = ItemFiltro(item) == ItemFiltro::Todos;
    m_codigo->setEnabled(!todos);
    if (!todos) {
        m_codigo->setMaxLength(d.tamanho);
        m_codigo->setFocus();
    }
    m_aplica->setEnabled(true);
}

} // namespace pqx
