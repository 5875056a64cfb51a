/*
 * Runs the modal browse of a national table. Consulta_Tabela builds a TF_Consulta from the
 * definition of a key, shows it maximized and returns the chosen cell. The grid is filled only at
 * the first show, with its headings in a fixed top row, so each data index is shifted by one. Keys
 * typed on the grid and edits in the box feed one ConsultaSearch. Its text is mirrored into the
 * box, its match moves the current row, and the column last clicked decides which cell chosenValue
 * returns.
 */
#include "session/gui/TF_Consulta.h"
#include "ui/gui/Janela.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/Acao.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

QString Consulta_Tabela(AppContext &ctx, const QString &key, QWidget *parent)
{
    // An unknown key returns an empty text without opening any window.
    const std::optional<ConsultaDef> def = consultaDef(key);
    if (!def) return {};
    TF_Consulta w(ctx, *def, parent);
    Maximiza(w);
    if (w.exec() != QDialog::Accepted) return {};
    return w.chosenValue();
}

TF_Consulta::TF_Consulta(AppContext &ctx, const ConsultaDef &def, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_def(def)
{
    setObjectName(QStringLiteral("TF_Consulta"));
    setWindowTitle(def.caption);

    m_grid = new StringGrid(this);
    m_grid->setObjectName(QStringLiteral("Consulta_StringGrid"));
    m_grid->setRowSelect(true);
    m_grid->setSortOnHeaderClick(true);
    m_grid->installEventFilter(this);

    auto *label = new QLabel(QStringLiteral("Digite um código para pesquisa: "), this);
    label->setObjectName(QStringLiteral("Pesquisa_Label"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("Pesquisa_Edit"));
    m_searchEdit->setMaximumWidth(160);
    label->setBuddy(m_searchEdit);
    m_grid->setAccessibleName(def.caption);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK_BitBtn"));
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel_BitBtn"));
    m_gerar = new QPushButton(QStringLiteral("Gerar arquivo"), this);
    m_gerar->setObjectName(QStringLiteral("Gerar_BitBtn"));
    // No button is a default one, so Return is handled by the grid's event filter and by the box's
    // returnPressed, both of which accept.
    for (QPushButton *b : {m_ok, m_cancel, m_gerar})
        b->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(m_searchEdit);
    bar->addStretch(1);
    bar->addWidget(m_ok);
    bar->addWidget(m_cancel);
    bar->addWidget(m_gerar);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_grid, 1);
    main->addLayout(bar);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Conecta_Acao(m_gerar, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Consulta::Gerar_Arquivo);
    // A click only records the column; the row comes from the grid's current row when the value is
    // read.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int, int col) { m_valueCol = col; });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int col) {
        m_valueCol = col;
        accept();
    });
    // Typing in the box searches as typing on the grid does.
    Conecta_Acao(m_searchEdit, &QLineEdit::textEdited, this, m_ctx.dialogs, [this](const QString &t) {
        m_search.setText(t);
        searchChanged();
    });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &QDialog::accept);
}

void TF_Consulta::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The flag stops a hide and a second show from loading the rows again.
    if (!m_activated) activate();
}

void TF_Consulta::activate()
{
    m_activated = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The headings are written as an ordinary row 0 first, and that row is made fixed only after
    // the data rows are appended beneath it.
    m_grid->setFixedRows(0);
    m_grid->setColCount(m_def.headings.size());
    m_grid->setRowCount(1);
    for (int c = 0; c < m_def.headings.size(); ++c) {
        m_grid->setCell(c, 0, m_def.headings.at(c));
        if (c < m_def.widths.size()) m_grid->setColWidth(c, m_def.widths.at(c));
    }
    QList<QStringList> rows;
    QString failure;
    try {
        // A DbError leaves rows empty; its message is kept and shown only after the wait cursor is
        // restored.
        rows = loadConsultaRows(m_ctx.dm.tx(), m_def.sql, m_def.widths.size());
    } catch (const DbError &e) {
        failure = e.message();
    }
    for (const QStringList &r : rows)
        m_grid->appendRow(r);
    // An empty result still leaves one blank body row under the fixed heading, so a current row
    // can be set at row 1.
    if (rows.isEmpty()) m_grid->setRowCount(2);
    m_grid->setFixedRows(1);
    // Cells are addressed column first, then row: this is column 0 of the first data row.
    m_grid->setCurrent(0, 1);
    m_grid->setFocus();
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) m_ctx.dialogs.error(failure);
}

QString TF_Consulta::chosenValue() const
{
    const int row = m_grid->row();
    // A negative row gives an empty text; otherwise the result is the cell in the column last
    // clicked, which is 0 until a click.
    return row < 0 ? QString() : m_grid->cell(m_valueCol, row);
}

bool TF_Consulta::eventFilter(QObject *watched, QEvent *e)
{
    // Only key presses on the grid are intercepted; everything else gets the dialog's default
    // handling.
    if (watched != m_grid || e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    const auto *k = static_cast<QKeyEvent *>(e);
    switch (k->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Backspace:
        m_search.backspace();
        searchChanged();
        return true;
    default:
        // A single character goes to the search when ConsultaSearch takes it; refused keys, arrows
        // and paging fall through to the grid.
        if (k->text().size() == 1 && m_search.typeDigit(k->text().at(0))) {
            searchChanged();
            return true;
        }
        return QDialog::eventFilter(watched, e);
    }
}

void TF_Consulta::searchChanged()
{
    // The box is updated only when it differs, which keeps its cursor where it was when the user
    // typed there.
    if (m_searchEdit->text() != m_search.text()) m_searchEdit->setText(m_search.text());
    // An empty search leaves the current row where it is.
    if (m_search.text().isEmpty()) return;
    QStringList codes;
    // Codes are read from column 0 of the data rows, so a match at index i is grid row i+1.
    for (int r = 1; r < m_grid->rowCount(); ++r)
        codes << m_grid->cell(0, r);
    const int found = m_search.find(codes);
    if (found < 0) return;
    // The row found becomes the current one, so that Enter takes what the user sees at the top.
    m_grid->setCurrent(std::max(0, m_grid->col()), found + 1);
    m_grid->scrollToRow(found + 1);
}

QList<QStringList> TF_Consulta::gridRows() const
{
    QList<QStringList> rows;
    // Row 0 is included, so the written table starts with the headings.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        rows << m_grid->rowTexts(r);
    return rows;
}

void TF_Consulta::Gerar_Arquivo()
{
    const QString chosen =
        m_ctx.dialogs.saveFile(QStringLiteral("Gerar arquivo"), QStringLiteral("Arquivo texto (*.TXT)|*.TXT"));
    // An empty path means the save dialog was cancelled.
    if (chosen.isEmpty()) return;
    // The chosen name goes through consultaFileName before anything is written.
    const QString path = consultaFileName(chosen);
    const QString header =
        consultaFileHeader(QDateTime::currentDateTime(), m_def.caption, m_ctx.session.Versao_Sistema);
    try {
        writeConsultaFile(path, header, gridRows());
    } catch (const OutputError &e) {
        m_ctx.dialogs.error(e.message());
        return;
    }
    m_ctx.dialogs.info(QStringLiteral("Arquivo texto gerado com sucesso"));
}

} // namespace pqx
