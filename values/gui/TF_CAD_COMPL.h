#pragma once
// "Gerenciar Complemento Federal": the federal complement of the municipalities of the
// installation's federal unit in the current competence, edited in a grid and saved as a whole.
#include "base/Session.h"
#include "values/core/Complement.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pqx
{

class StringGrid;

// Opens the window from the values window's "Outros Municipíos"; one instance at a time.
void Abre_Complemento_Federal(AppContext &ctx, QWidget *parent);

// What the percentage dialog returns.
struct PedidoPercentual {
    QString municipio;
    PercentuaisFederais percentuais;
};

class TF_CAD_COMPL : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CAD_COMPL(AppContext &ctx, QWidget *parent = nullptr);

    // Look-ups and the percentage dialog; replaceable by tests. Empty / nullopt: cancelled.
    std::function<QString()> escolheMunicipio;
    std::function<QString()> escolheProcedimento;
    std::function<std::optional<PedidoPercentual>()> pedePercentual;

    void FormShow();
    bool MskMunExit();
    bool MskProcExit();
    bool EdtValorExit(QLineEdit *campo);
    void SortGrid_Lim_FinancDblClick(int row); // grid row (1 = first data row)
    bool BtnIncluirClick();
    bool BtnAlterarClick();
    void BtnNovoClick();
    void BtnExcluirClick();
    bool BtnGravarClick();
    void Aplica_Perc_Federal_BitBtnClick();

    const QList<LinhaCompl> &linhas() const { return m_linhas; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostraGrid();
    void mostraEntrada(const EntradaCompl &e);
    void mostraProcedimento();
    EntradaCompl entrada() const;
    void foco(CampoCompl c);
    bool saindoPara() const; // the focus went to "Cancelar" or "Saida"

    AppContext &m_ctx;
    ContextoCompl m_c;
    QList<LinhaCompl> m_linhas;
    ProcedimentoCompl m_proc;
    int m_linhaAtual = -1;   // index in m_linhas of the row being changed
    bool m_carregado = true; // the stored complement was read

    QLabel *m_cmp;
    QLineEdit *m_mun, *m_nomeMun, *m_proced, *m_descProc;
    QLineEdit *m_refSA, *m_refSH, *m_refSP;
    QLineEdit *m_sa, *m_sh, *m_sp, *m_totHosp;
    QPushButton *m_btnMun, *m_btnProc;
    StringGrid *m_grid;
    QPushButton *m_incluir, *m_alterar, *m_novo, *m_excluir, *m_gravar, *m_cancela, *m_saida, *m_aplica;
};

} // namespace pqx
