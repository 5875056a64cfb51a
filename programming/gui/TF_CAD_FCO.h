#pragma once
// "Cadastro de Orçamento": the programming editor's window, a view over EditorPQX. It forwards
// the events of its controls to the model and paints what the model holds; what is only display
// (font size, column widths, the side panel shown, the text of the cell being typed) is its own.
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
class QUndoStack;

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
    enum class Painel { PQX, CBO, Servico, Habilit };
    void painelClick(Painel p); // a side-panel button toggles its panel; "PQX" brings the tabs back
    void fonteClick(bool aumenta);
    // "Desfazer" / "Refazer" (Ctrl+Z, Ctrl+Y): every change since the establishment was opened.
    // Undo with a row being typed first gives the row back what it held.
    void desfazer();
    void refazer();
    QUndoStack *pilhaDesfazer() const { return m_desfazer; }
    // Ctrl+F: the find field; Enter there goes to the next row found.
    void abreLocaliza(const QString &inicio = {});
    bool localiza(bool seguinte);
    int tamanhoFonte() const { return m_tamanhoFonte; }
    const QList<int> &larguras() const { return m_larguras; } // columns of the programming grids
    int aba() const;                                          // current tab, G_PAB ... G_NAOCONV
    void abreMenuApuracao(int g, const QPoint &global);
    void paint(); // header, buttons, totals, tab, panel and the current cells from the model

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildUi();
    void bindGrid(GradeTexto &data, StringGrid *view);
    void bindGrid(int g);
    void reloadGrid(GradeTexto &data, StringGrid *view);
    void reloadGrid(int g);
    void paintRow(int g, int row);
    void teclaCaractere(int g, QChar key);
    void teclaBackspace(int g);
    void fechaEdicao() { m_edicao = Edicao(); }
    bool escNaGrade(int g); // Esc on a grid leaves the cell being typed first
    void registraAlteracao();
    void aplicaEstado(const EstadoGrades &e, int aba, int linha);
    void aposCarregar();
    class Comando;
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
    int m_tamanhoFonte = 10;
    QList<int> m_larguras;
    Painel m_painel = Painel::PQX;
    // The cell whose in-place editor is open and the text typed into it.
    struct Edicao {
        int g = -1, col = -1, row = -1;
        QString texto;
        bool em(int gg, int c, int r) const { return g == gg && col == c && row == r; }
    } m_edicao;
    QLineEdit *m_codigo = nullptr, *m_nome = nullptr, *m_tipo = nullptr, *m_competencia = nullptr, *m_grupo = nullptr;
    QToolButton *m_procura = nullptr;
    QCheckBox *m_possiveis = nullptr;
    QPushButton *m_gravar = nullptr, *m_cancelar = nullptr, *m_sair = nullptr, *m_pqx = nullptr;
    QStackedWidget *m_pilha = nullptr;
    QTabWidget *m_abas = nullptr;
    StringGrid *m_grids[5] = {};
    StringGrid *m_cbo = nullptr, *m_servicos = nullptr, *m_habilitacoes = nullptr;
    QCheckBox *m_exclui[3] = {};
    QUndoStack *m_desfazer = nullptr;
    QPushButton *m_btDesfazer = nullptr, *m_btRefazer = nullptr;
    QLineEdit *m_localiza = nullptr;
    QLabel *m_localizaMsg = nullptr;
    QLabel *m_dica = nullptr; // how to enter a code, and the keys
    QLabel *m_totPAB = nullptr, *m_totMAC = nullptr, *m_totFAEC = nullptr, *m_totGeral = nullptr;
    QProgressBar *m_gauge = nullptr;
    class Gauge;
    std::unique_ptr<Gauge> m_gaugeProgress;
};

} // namespace pqx
