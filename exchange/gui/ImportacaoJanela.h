#pragma once
// What the two import windows share: the filter bar, the pages "Arquivo" and "Relação de
// procedimentos Rejeitados" with the button that writes the rejection report, the buttons
// "Selecionar Arquivo", "Importar" and "Cancelar", a status label and a gauge. A subclass names
// its logic through the virtual hooks.
#include "base/Session.h"
#include "exchange/core/Rejeicoes.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pqx
{

class FiltroImportacaoWidget;
class Progress;
class GradeModel;

class ImportacaoJanela : public QDialog
{
    Q_OBJECT
public:
    FiltroImportacaoWidget *filtro() { return m_filtro; }
    QTabWidget *paginas() { return m_paginas; }

    // Handlers, public so that tests drive them as a click would.
    void Selecionar_ArquivoClick();
    bool ImportarClick();
    void Aplica_FiltroClick();
    bool Gera_RejeicoesClick();

protected:
    ImportacaoJanela(AppContext &ctx, const QString &botaoFiltro, QWidget *parent);
    // Builds the grids; called by the subclass's constructor.
    void monta(GradeModel *arquivo, const QString &filtroArquivo);
    void showEvent(QShowEvent *e) override;

    virtual void antesDeAbrir() {}
    virtual bool le(const QString &path, Progress &p) = 0;
    virtual bool filtra(bool mostraMensagem) = 0;
    virtual bool importa(Progress &p) = 0;
    virtual const ListaRejeicoesArquivo &rejeicoes() const = 0;
    virtual QString gravaRejeicoes(const QString &escolhido) = 0;
    virtual QString arquivo() const = 0;
    // Runs the logic's filter; a refusal or a failure is shown and the code box takes the focus.
    bool aplicaFiltro(const std::function<void()> &aplica);

    AppContext &m_ctx;
    FiltroImportacaoWidget *m_filtro;
    QTabWidget *m_paginas;
    QTableView *m_grade;
    QTableView *m_gradeRej;
    GradeModel *m_modelo = nullptr;
    GradeModel *m_modeloRej = nullptr;
    QPushButton *m_gera;
    QPushButton *m_seleciona;
    QPushButton *m_importa;
    QPushButton *m_cancela;
    QLabel *m_status;
    QProgressBar *m_gauge;
    QString m_filtroArquivo;

private:
    void ocupado(bool sim);
    void repinta();
    bool m_aberta = false;
    bool m_ocupado = false;
};

} // namespace pqx
