#pragma once
// "Cadastro de Orçamento": the programming editor's window, a view over EditorPQX. It forwards
// the events of its controls to the model and paints what the model holds.
#include "base/Session.h"
#include "programming/core/EditorPQX.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace pqx
{

class StringGrid;

class TF_CAD_FCO : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CAD_FCO(AppContext &ctx, QWidget *parent = nullptr);
    ~TF_CAD_FCO() override;

    EditorPQX &model() { return m_model; }
    StringGrid *grid(int g) const; // G_PAB ... G_NAOCONV
    // The establishment browse; Consulta_Tabela("UPS") unless a test replaces it.
    void setProcuraUps(std::function<QString()> f) { m_model.procuraUps = std::move(f); }

    // Handlers, public so that tests drive the same code as the controls.
    void codigoEnter();
    void Procura_UPS_SpeedButtonClick();
    void Grava_BitBtnClick();
    void Cancela_BitBtnClick();
    void Gerar_ArqClick();
    void Exclui_PQXClick();
    void ProcedimClick();
    void ProducaoClick();
    void TotalGrupoClick();
    void Grupo_ButtonClick();
    void painelClick(Painel p);
    void fonteClick(bool aumenta);
    void abreMenuApuracao(int g, const QPoint &global);
    void paint(); // header, buttons, totals, tab, panel and the current cells from the model

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildUi();
    void bindGrid(GradeTexto &data, StringGrid *view, bool programacao);
    void reloadGrid(GradeTexto &data, StringGrid *view, bool programacao);
    void paintRow(GradeTexto &data, StringGrid *view, int row, bool programacao);
    void guarded(const std::function<void()> &work);
    void readSettings();
    void writeSettings();
    void applyFont();
    void copyWidths(int from);
    int gridIndex(QObject *o) const;
    int linhaAtual() const; // current row of the current tab

    AppContext &m_ctx;
    EditorPQX m_model;
    bool m_syncing = false;
    QLineEdit *m_codigo = nullptr, *m_nome = nullptr, *m_tipo = nullptr, *m_competencia = nullptr, *m_grupo = nullptr;
    QToolButton *m_procura = nullptr;
    QCheckBox *m_possiveis = nullptr;
    QPushButton *m_gravar = nullptr, *m_cancelar = nullptr, *m_sair = nullptr, *m_pqx = nullptr;
    QStackedWidget *m_pilha = nullptr;
    QTabWidget *m_abas = nullptr;
    StringGrid *m_grids[5] = {};
    StringGrid *m_cbo = nullptr, *m_servicos = nullptr, *m_habilitacoes = nullptr;
    QCheckBox *m_exclui[3] = {};
    QLabel *m_totPAB = nullptr, *m_totMAC = nullptr, *m_totFAEC = nullptr, *m_totGeral = nullptr;
    QProgressBar *m_gauge = nullptr;
    class Gauge;
    std::unique_ptr<Gauge> m_gaugeProgress;
};

} // namespace pqx
