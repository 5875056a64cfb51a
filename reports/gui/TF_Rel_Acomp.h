#pragma once
// "Acompanhamento Físico Orçamentário": chooses the establishments and the number of months and
// shows the follow-up report.
#include "base/Session.h"
#include "ui/gui/ReportPreview.h"

#include <QDialog>
#include <functional>

class QSpinBox;

namespace pqx
{

class FiltroEstabelecimentosWidget;

class TF_Rel_Acomp : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Rel_Acomp(AppContext &ctx, QWidget *parent = nullptr);

    // "&Imprimir": false when nothing was produced. The preview is replaceable by tests.
    bool ImprimirClick();
    void setPreview(std::function<void(const report::ReportBuilder &)> preview) { m_preview = std::move(preview); }
    FiltroEstabelecimentosWidget *filtro() const { return m_filtro; }

private:
    AppContext &m_ctx;
    FiltroEstabelecimentosWidget *m_filtro;
    QSpinBox *m_meses;
    std::function<void(const report::ReportBuilder &)> m_preview;
};

} // namespace pqx
