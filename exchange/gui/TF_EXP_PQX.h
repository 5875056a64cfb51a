#pragma once
#include "base/Session.h"
#include "exchange/core/ExportaKwt.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QProgressBar;
class QPushButton;

namespace pqx
{

class FiltroEstabelecimentosWidget;

// The export of the working competence to the KWT programming file and the values file.
class TF_EXP_PQX : public QDialog
{
    Q_OBJECT
public:
    TF_EXP_PQX(AppContext &ctx, QWidget *parent = nullptr);

    // Replaceable for tests: the consistency check (true when it finished) and the name dialog.
    std::function<bool()> abreConsistencia;
    EscolheNomeArquivo escolheNome;

    void FormShow(); // the preparation, the check and the list (once)
    void ExportarClick();
    FiltroEstabelecimentosWidget *filtro() const { return m_filtro; }
    const ResultadoExportacaoKwt &resultado() const { return m_resultado; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    AppContext &m_ctx;
    bool m_aberta = false;
    QString m_pasta;
    ResultadoExportacaoKwt m_resultado;
    FiltroEstabelecimentosWidget *m_filtro;
    QCheckBox *m_valores;
    QPushButton *m_exportar;
    QPushButton *m_sair;
    QProgressBar *m_gauge;
};

} // namespace pqx
