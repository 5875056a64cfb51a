#pragma once
// "Cadastro de Limites Financeiros": every stored limit in a grid, edited through the entry bar
// and written back as a whole by "Gravar".
#include "base/Session.h"
#include "values/core/Limits.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pqx
{

class StringGrid;

class TF_Cad_Limite_Financ : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Cad_Limite_Financ(AppContext &ctx, QWidget *parent = nullptr);

    void FormCreate();
    bool Edit1Exit(); // false when the municipality was refused
    void cmb_Financ0Change();
    bool SpeedButton1Click();        // add or change a line; false when a check refused it
    void SortGrid_Lim_FinancClick(); // current line to the entry bar
    void SortGrid_Lim_FinancKeyUp(int key);
    bool BitBtn2Click(); // "Gravar"

    const QList<LinhaLimite> &linhas() const { return m_linhas; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostraGrid();
    void ordena(int col);
    QWidget *campo(CampoLimite c);

    AppContext &m_ctx;
    QList<LinhaLimite> m_linhas;
    int m_ordemCol = -1;
    bool m_ordemAsc = true;

    QLineEdit *m_cmp;
    QLineEdit *m_mun;
    QLineEdit *m_nome;
    QComboBox *m_fonte;
    QComboBox *m_tipo;
    QComboBox *m_faec;
    QLineEdit *m_valor;
    QPushButton *m_inclui;
    StringGrid *m_grid;
    QPushButton *m_cancelar;
    QPushButton *m_gravar;
};

} // namespace pqx
