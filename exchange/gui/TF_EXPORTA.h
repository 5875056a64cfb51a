#pragma once
// "Exportação da PQX": writes the programming of the marked establishments to a .PQX file.
#include "base/Session.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace pqx
{

class FiltroEstabelecimentosWidget;

class TF_EXPORTA : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EXPORTA(AppContext &ctx, QWidget *parent = nullptr);

    FiltroEstabelecimentosWidget *filtro() { return m_filtro; }
    bool Exporta_BitBtnClick(); // true when the file was written

private:
    AppContext &m_ctx;
    FiltroEstabelecimentosWidget *m_filtro;
    QPushButton *m_exporta;
    QPushButton *m_sair;
    QProgressBar *m_gauge;
};

} // namespace pqx
