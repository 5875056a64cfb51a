#pragma once
// "Cadastra Valores Vigentes!": the local values of the procedures of a competence.
#include "base/Session.h"
#include "values/core/ValoresVigentes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;

namespace pqx
{

class StringGrid;

class TF_cad_val : public QDialog
{
    Q_OBJECT
public:
    explicit TF_cad_val(AppContext &ctx, QWidget *parent = nullptr);
    ~TF_cad_val() override;

    void FormCreate();
    void FormShow();
    void CMP_ComboBoxEnter();
    bool Procura_BitBtnClick();
    bool Grava_BitBtnClick();
    void BtnFecharClick();
    void Imp_VPA_BitBtnClick();
    void BitBtn_consisteClick();
    void BitBtn_IGUALARClick();
    void CheckBox1Click();
    void Copia_valores_locais_de_comp_anterior_BitBtnClick();
    void BtnFederalClick();
    void Aplica_Perc_Federal_BitBtnClick();
    void Excel_BitBtnClick();

    ValoresVigentes &valores() { return m_val; }

    // The dialogs the buttons ask through; tests answer them without a modal window.
    std::function<std::optional<PercentuaisFederais>()> pedePercentuais;
    std::function<QString(const QStringList &competencias)> escolheCompetencia;
    std::function<QString()> escolhePastaVpa;
    StringGrid *grid() const { return m_grid; }

    // The find field's text from the current line (or the one after it) on.
    bool localiza(bool proxima);

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostraGrade();
    void pintaLinha(int row);
    void estadoPesquisa();
    void estadoEdicao();
    bool federalBloqueado(); // the competence windows of the elective rules
    void cellEdited(int tableRow, int col);

    AppContext &m_ctx;
    ValoresVigentes m_val;
    bool m_filling = false;

    QComboBox *m_cmp;
    QPushButton *m_procura, *m_impVpa, *m_consiste, *m_igualar, *m_copia, *m_federal, *m_aplica;
    QPushButton *m_grava, *m_fechar, *m_excel;
    QCheckBox *m_pab, *m_mac, *m_faec;
    QGroupBox *m_panelIgualar, *m_panelCopia, *m_panelFederal;
    QLabel *m_status, *m_legEletiva, *m_legFaec, *m_legMac, *m_aguardePerc;
    QProgressBar *m_gauge;
    StringGrid *m_grid;
    QLineEdit *m_localiza;
    QString m_codigo; // digits typed on the grid
    QElapsedTimer m_digitado;
};

} // namespace pqx
