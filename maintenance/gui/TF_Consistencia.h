#pragma once
#include "base/Session.h"
#include "maintenance/core/Consistencia.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace pqx
{

class StringGrid;

// The consistency check window: runs the check once when shown, lists the findings of the values
// table and of the programming, and writes the rejections file.
class TF_Consistencia : public QDialog
{
    Q_OBJECT
public:
    TF_Consistencia(AppContext &ctx, QWidget *parent = nullptr);

    void Timer1Timer();  // the run (once)
    void BitBtn3Click(); // rejections file
    const ResultadoConsistencia &resultado() const { return m_resultado; }
    // Rows a grid shows at a time; the buttons beside it turn the pages.
    static constexpr int kLinhasPorPagina = 1000;
    void mostraPagina(int grade, qint64 pagina); // 0 values, 1 programming

protected:
    void showEvent(QShowEvent *e) override;

private:
    // A grid showing one page of a list of findings.
    struct Paginas {
        StringGrid *grade = nullptr;
        const ListaAchados *lista = nullptr;
        qint64 pagina = 0;
        QLabel *rotulo = nullptr;
        QPushButton *anterior = nullptr, *proxima = nullptr;
    };
    QHBoxLayout *paginador(Paginas &p, const QString &nome);

    AppContext &m_ctx;
    ResultadoConsistencia m_resultado;
    bool m_rodou = false;
    Paginas m_paginas[2];
    StringGrid *m_valores;
    StringGrid *m_programacao;
    QProgressBar *m_gauge;
    QLabel *m_status;
    QPushButton *m_arquivo;
    QPushButton *m_sair;
};

// Shows the window modally (the export opens it in mode "EXP").
void Mostra_Consistencia(AppContext &ctx, QWidget *parent);

} // namespace pqx
