#pragma once
// The common browse dialog ("SELECIONAR POR:" code or name, "PROCURAR:", navigator, result grid)
// and its two uses: elective procedures of a competence and municipalities of a federal unit.
#include "base/Session.h"
#include "programming/core/Localiza.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pqx
{

class StringGrid;

class TFrmLocalizaPadrao : public QDialog
{
    Q_OBJECT
public:
    // base: the competence (procedures) or the federal unit (municipalities).
    TFrmLocalizaPadrao(AppContext &ctx, TipoLocaliza tipo, const QString &base, QWidget *parent = nullptr);

    void Atualiza(); // rebuilds the query from the choice and the search text and fills the grid
    // The fields of the current row (PA_ID, PA_DV, PA_DC or CODUF, CODMUNIC, NOME); empty when none.
    QStringList escolha() const;
    void Selecionar(); // "&Selecionar": accepted when a row is current

    StringGrid *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    TipoLocaliza m_tipo;
    QString m_base;
    QRadioButton *m_codigo, *m_nome;
    QLineEdit *m_procurar;
    StringGrid *m_grid;
};

// "Localiza Procedimento" over the elective procedures of the competence (empty: CTR_MVM of the
// control record): PA_ID, PA_DV, PA_DC; nullopt when closed.
std::optional<QStringList> Localiza_Procedimento(AppContext &ctx, QWidget *parent, QString cmp = {});
// "Localiza Municipio" over the municipalities of a federal unit: CODUF, CODMUNIC, NOME.
std::optional<QStringList> Localiza_Municipio(AppContext &ctx, const QString &uf, QWidget *parent);

} // namespace pqx
