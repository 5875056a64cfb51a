#pragma once
// "Seleção de procedimentos Eletivas para aplicação de % Incr.Financeiro": the list of elective
// procedures with their own percentages kept in "rel_proc_elet_incr_fed.txt".
#include "base/Session.h"
#include "values/core/ListaEletivas.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pqx
{

class StringGrid;

class TF_Sel_Proc_Eletivas : public QDialog
{
    Q_OBJECT
public:
    // arquivo: the list file (default: beside the program).
    TF_Sel_Proc_Eletivas(AppContext &ctx, QWidget *parent = nullptr, const QString &arquivo = {});

    // The procedure browse (PA_ID, PA_DV, PA_DC); replaceable by tests.
    std::function<std::optional<QStringList>()> escolheProcedimento;

    bool MskProcExit();
    bool PercentualExit(QLineEdit *campo);
    void IncluirClick();
    void ExcluirClick();
    bool SalvarClick();
    void GridDblClick(int row); // grid row (1 = first data row)

    const QList<LinhaEletiva> &linhas() const { return m_linhas; }
    QString codigo() const; // the ten digits of the procedure field

private:
    void mostraGrid(int atual);
    void mostraLinha(int row);
    bool saindoParaCancelar() const;

    AppContext &m_ctx;
    QString m_cmp, m_arquivo;
    QList<LinhaEletiva> m_linhas;
    std::optional<QString> m_maximo; // the procedure's maximum federal percentage, when known
    QLineEdit *m_proc, *m_sa, *m_sh, *m_sp;
    QLabel *m_desc;
    QPushButton *m_btnProc, *m_incluir, *m_excluir, *m_salvar, *m_cancelar;
    StringGrid *m_grid;
};

} // namespace pqx
