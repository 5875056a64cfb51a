#pragma once
// "Comparativo Limite Financeiro x Programação": chooses competence and municipality and shows
// the report in the preview.
#include "base/Session.h"
#include "ui/gui/ReportPreview.h"

#include <QDialog>
#include <functional>

class QComboBox;

namespace pqx
{

class TF_REL_LimFin : public QDialog
{
    Q_OBJECT
public:
    explicit TF_REL_LimFin(AppContext &ctx, QWidget *parent = nullptr);

    void ComboBox1Change(); // a competence chosen: the municipalities of its limits
    // "Imprimir": false when refused. The preview is replaceable by tests.
    bool ImprimirClick();
    void setPreview(std::function<void(const report::ReportBuilder &)> preview);

private:
    AppContext &m_ctx;
    QComboBox *m_cmp;
    QComboBox *m_mun;
    std::function<void(const report::ReportBuilder &)> m_preview;
};

} // namespace pqx
