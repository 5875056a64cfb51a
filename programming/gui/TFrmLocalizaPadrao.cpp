/*
 * A browse dialog that lists procedures of a competence or municipalities of a federal unit and
 * returns the fields of the row picked. The constructor builds the widgets and connects them. Each
 * edit of the search text, and each change of the code/name choice, runs Atualiza, which builds
 * the query through Monta_Localiza, reads it inside a read scope and refills the grid below its
 * fixed title row. Selecionar and escolha share the grid's current row. Localiza_Procedimento and
 * Localiza_Municipio open the dialog modally and return escolha only when it was accepted.
 */
#include "programming/gui/TFrmLocalizaPadrao.h"
#include "ui/gui/Acao.h"
#include "db/core/UnitOfWork.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// Runs f on the data module's transaction while a ReadScope is held, and returns what f returns;
// the scope ends when f returns or throws.
template <typename F> auto leitura(AppContext &ctx, F &&f)
{
    ReadScope l(ctx.dm.tx());
    return f(ctx.dm.tx());
}
} // namespace

TFrmLocalizaPadrao::TFrmLocalizaPadrao(AppContext &ctx, TipoLocaliza tipo, const QString &base, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_tipo(tipo), m_base(base)
{
    // The definition for the type supplies the caption and the column titles.
    const LocalizaDef &d = Localiza_Def(tipo);
    setObjectName(tipo == TipoLocaliza::Procedimento ? QStringLiteral("TFrmLocalizaProcedimento")
                                                     : QStringLiteral("TFrmLocalizaMunicipio"));
    setWindowTitle(d.caption);

    auto *selecionarPor = new QGroupBox(QStringLiteral("SELECIONAR POR:"), this);
    m_codigo = new QRadioButton(QStringLiteral("CODIGO"), selecionarPor);
    m_codigo->setObjectName(QStringLiteral("Codigo_RadioButton"));
    m_nome = new QRadioButton(QStringLiteral("NOME"), selecionarPor);
    m_nome->setObjectName(QStringLiteral("Nome_RadioButton"));
    m_nome->setChecked(true);
    auto *rl = new QHBoxLayout(selecionarPor);
    rl->addWidget(m_codigo);
    rl->addWidget(m_nome);

    auto *procurarBox = new QGroupBox(QStringLiteral("PROCURAR:"), this);
    m_procurar = new QLineEdit(procurarBox);
    m_procurar->setObjectName(QStringLiteral("Procurar_Edit"));
    m_procurar->setMaxLength(100);
    auto *pl = new QHBoxLayout(procurarBox);
    pl->addWidget(m_procurar);

    m_grid = new StringGrid(this);
    m_grid->setObjectName(QStringLiteral("Localiza_Grid"));
    // Row 0 holds the titles and stays fixed, so data rows start at 1 in this file.
    m_grid->setColCount(int(d.titulos.size()));
    m_grid->setRowCount(1);
    for (int c = 0; c < d.titulos.size(); ++c)
        m_grid->setCell(c, 0, d.titulos.at(c));
    m_grid->setFixedRows(1);
    m_grid->setRowSelect(true);
    if (tipo == TipoLocaliza::Procedimento) {
        m_grid->setColWidth(0, 110);
        m_grid->setColWidth(1, 40);
        m_grid->setColWidth(2, 460);
    } else {
        m_grid->setColWidth(0, 50);
        m_grid->setColWidth(1, 90);
        m_grid->setColWidth(2, 400);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);

    // The record navigator: first, previous, next, last.
    auto *nav = new QHBoxLayout;
    // passo -2 and 2 stand for first and last; -1 and 1 are relative steps.
    const struct {
        const char *nome, *texto;
        int passo;
    } botoes[] = {
        {"Primeiro_Btn", "|◀", -2}, {"Anterior_Btn", "◀", -1}, {"Proximo_Btn", "▶", 1}, {"Ultimo_Btn", "▶|", 2}};
    for (const auto &b : botoes) {
        auto *t = new QToolButton(this);
        t->setObjectName(QString::fromLatin1(b.nome));
        t->setText(QString::fromUtf8(b.texto));
        const int passo = b.passo;
        connect(t, &QToolButton::clicked, this, [this, passo] {
            const int ultimo = m_grid->rowCount() - 1;
            // Only the title row is present, so there is nothing to move to.
            if (ultimo < 1) return;
            // A current row on the title row counts as row 1. For example, with 4 data rows
            // (ultimo 4) and row 3 current, "▶" gives clamp(4, 1, 4) = 4, and a second press stays
            // on 4.
            int r = m_grid->row() < 1 ? 1 : m_grid->row();
            r = passo == -2 ? 1 : passo == 2 ? ultimo : std::clamp(r + passo, 1, ultimo);
            m_grid->setCurrent(0, r);
        });
        nav->addWidget(t);
    }
    nav->addStretch(1);

    auto *selecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    selecionar->setObjectName(QStringLiteral("Selecionar_BitBtn"));
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar_BitBtn"));
    // With autoDefault off, Enter does not press either button; eventFilter handles Enter instead.
    for (QPushButton *b : {selecionar, fechar})
        b->setAutoDefault(false);
    Conecta_Acao(selecionar, &QPushButton::clicked, this, m_ctx.dialogs, &TFrmLocalizaPadrao::Selecionar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { Selecionar(); });

    auto *topo = new QHBoxLayout;
    topo->addWidget(selecionarPor);
    topo->addWidget(procurarBox, 1);
    auto *fim = new QHBoxLayout;
    fim->addStretch(1);
    fim->addWidget(selecionar);
    fim->addWidget(fechar);
    auto *root = new QVBoxLayout(this);
    root->addLayout(topo);
    root->addLayout(nav);
    root->addWidget(m_grid, 1);
    root->addLayout(fim);
    resize(680, 480);

    // The search field is upper case; every change rebuilds the query.
    connect(m_procurar, &QLineEdit::textEdited, this, [this](const QString &t) {
        // The text is replaced only when it has lower-case letters, and the cursor is put back
        // where it was. setText emits textChanged, so Atualiza runs again with the upper-case
        // text.
        if (t != t.toUpper()) {
            const int pos = m_procurar->cursorPosition();
            m_procurar->setText(t.toUpper());
            m_procurar->setCursorPosition(pos);
        }
    });
    Conecta_Acao(m_procurar, &QLineEdit::textChanged, this, m_ctx.dialogs, &TFrmLocalizaPadrao::Atualiza);
    // The two radio buttons are exclusive, so m_codigo toggles on every change of the choice; one
    // connection covers both.
    Conecta_Acao(m_codigo, &QRadioButton::toggled, this, m_ctx.dialogs, &TFrmLocalizaPadrao::Atualiza);
    for (QWidget *w : {static_cast<QWidget *>(m_codigo), static_cast<QWidget *>(m_nome),
                       static_cast<QWidget *>(m_procurar), static_cast<QWidget *>(m_grid)})
        w->installEventFilter(this);
    // The first fill uses the empty search text, before the user types anything.
    Atualiza();
    m_procurar->setFocus();
}

// When the read throws DbError, the error is shown and linhas stays empty, so the grid is left
// with only its title row.
void TFrmLocalizaPadrao::Atualiza()
{
    const ConsultaLocaliza c = Monta_Localiza(m_tipo, m_base, m_codigo->isChecked(), m_procurar->text());
    QList<QStringList> linhas;
    try {
        linhas = leitura(m_ctx, [&](Transaction &tr) { return Executa_Localiza(tr, m_tipo, c); });
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
    }
    // Repainting is held off while every cell is written, and turned back on at the end.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(int(linhas.size()) + 1);
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas.at(r).size(); ++c)
            m_grid->setCell(c, r + 1, linhas.at(r).at(c));
    // The first data row becomes current, so Enter or "&Selecionar" picks it without moving first.
    if (!linhas.isEmpty()) m_grid->setCurrent(0, 1);
    m_grid->setUpdatesEnabled(true);
}

QStringList TFrmLocalizaPadrao::escolha() const
{
    const int r = m_grid->row();
    // The title row, or no current row, gives an empty list.
    if (r < 1 || r >= m_grid->rowCount()) return {};
    return m_grid->rowTexts(r);
}

void TFrmLocalizaPadrao::Selecionar()
{
    // Without a data row the dialog stays open.
    if (!escolha().isEmpty()) accept();
}

bool TFrmLocalizaPadrao::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        // Enter on the grid selects the row. On the other watched widgets it moves focus to the
        // next one. In both cases the key is consumed.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == m_grid)
                Selecionar();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QStringList> Localiza_Procedimento(AppContext &ctx, QWidget *parent, QString cmp)
{
    // An empty competence is read from the database first. A DbError there shows the message and
    // returns nullopt without opening the dialog.
    if (cmp.isEmpty()) try {
            cmp = leitura(ctx, [](Transaction &tr) { return Competencia_Localiza(tr); });
        } catch (const DbError &e) {
            ctx.dialogs.error(e.message());
            return std::nullopt;
        }
    TFrmLocalizaPadrao d(ctx, TipoLocaliza::Procedimento, cmp, parent);
    // escolha is read after exec returns, while the dialog object still exists.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.escolha();
}

std::optional<QStringList> Localiza_Municipio(AppContext &ctx, const QString &uf, QWidget *parent)
{
    TFrmLocalizaPadrao d(ctx, TipoLocaliza::Municipio, uf, parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.escolha();
}

} // namespace pqx
