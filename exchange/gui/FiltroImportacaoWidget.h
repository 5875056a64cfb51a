#pragma once
// The filter bar of the file imports: the radio group "  Filtro Para Importação  " (Estado, Reg.
// Saúde, Município, Distr. Sanit., RZOL, Todos), the code box (upper case, yellow while it has the
// focus), the apply button and the financing check boxes PAB, MAC and FAEC. It holds no rule: the
// import logic reads item(), codigo() and financiamentos().
//
// Object names: Filtro_RadioGroup (items Filtro_RadioGroup_0..5), Codigo_LabeledEdit, Codigo_Label,
// Aplica_Filtro_Button, PAB_CheckBox, MAC_CheckBox, FAEC_CheckBox.
#include "exchange/core/FiltroEstabelecimentos.h"

#include <QSet>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pqx
{

class FiltroImportacaoWidget : public QWidget
{
    Q_OBJECT
public:
    // botao: caption of the apply button ("Aplicar Filtro"; empty: an icon only).
    explicit FiltroImportacaoWidget(const QString &botao, QWidget *parent = nullptr);

    std::optional<ItemFiltro> item() const;
    QString codigo() const;
    QSet<QString> financiamentos() const;
    void marcaFinanciamentos(); // all three checked

    void RadioGroupClick(int item);
    QPushButton *botaoAplicar() const { return m_aplica; }
    QLineEdit *edit() const { return m_codigo; }

signals:
    void aplicar();

private:
    QButtonGroup *m_radio;
    QLabel *m_rotulo;
    QLineEdit *m_codigo;
    QPushButton *m_aplica;
    QCheckBox *m_pab, *m_mac, *m_faec;
};

} // namespace pqx
