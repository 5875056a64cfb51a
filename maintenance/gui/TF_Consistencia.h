#pragma once
#include "base/Session.h"
#include "maintenance/core/Consistencia.h"

#include <QDialog>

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

protected:
    void showEvent(QShowEvent *e) override;

private:
    void mostra();

    AppContext &m_ctx;
    ResultadoConsistencia m_resultado;
    bool m_rodou = false;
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
