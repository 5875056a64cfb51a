#pragma once
// The browse window of a national table: the user picks a row and the caller gets one cell.
#include "base/Session.h"
#include "db/core/Consulta.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pqx
{

class StringGrid;

// Shows the browse of key (see consultaDef) modally; returns the text of the current cell of the
// chosen row (the column last clicked, else the first), or "" when cancelled or the key is unknown.
QString Consulta_Tabela(AppContext &ctx, const QString &key, QWidget *parent = nullptr);

class TF_Consulta : public QDialog
{
    Q_OBJECT
public:
    TF_Consulta(AppContext &ctx, const ConsultaDef &def, QWidget *parent = nullptr);

    // Fills the grid from the SQL (run once, at the first show).
    void activate();
    // The value the caller gets when the window ended with OK.
    QString chosenValue() const;

    StringGrid *grid() const { return m_grid; }
    const ConsultaSearch &search() const { return m_search; }

    // Handler of "Gerar arquivo", public so that tests drive the same code as the button.
    void Gerar_Arquivo();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    AppContext &m_ctx;
    ConsultaDef m_def;
    StringGrid *m_grid;
    QLineEdit *m_searchEdit;
    QPushButton *m_ok, *m_cancel, *m_gerar;
    ConsultaSearch m_search;
    bool m_activated = false;
    int m_valueCol = 0;

    void searchChanged();
    QList<QStringList> gridRows() const;
};

} // namespace pqx
