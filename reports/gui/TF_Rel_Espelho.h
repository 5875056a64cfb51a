#pragma once
// "Espelho da PQX": chooses the competence and the establishments and shows the mirror report
// or writes the mirror text file.
#include "base/Session.h"
#include "ui/gui/ReportPreview.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;

namespace pqx
{

class FiltroEstabelecimentosWidget;

class TF_Rel_Espelho : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Rel_Espelho(AppContext &ctx, QWidget *parent = nullptr);

    void ComboBox1Change(); // a competence chosen: its establishments
    void GeraTextoClick();  // either check box sets every mark to "Marcar Todos"
    // "&Imprimir": false when nothing was produced. The preview is replaceable by tests.
    bool ImprimirClick();
    void setPreview(std::function<void(const report::ReportBuilder &)> preview) { m_preview = std::move(preview); }
    FiltroEstabelecimentosWidget *filtro() const { return m_filtro; }

private:
    AppContext &m_ctx;
    QComboBox *m_cmp;
    FiltroEstabelecimentosWidget *m_filtro;
    QCheckBox *m_texto;
    std::function<void(const report::ReportBuilder &)> m_preview;
};

} // namespace pqx
