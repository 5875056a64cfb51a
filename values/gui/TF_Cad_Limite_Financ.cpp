/*
 * Shows every stored financial limit in a grid and edits it through a bar of fields above it. The
 * lines live in m_linhas, loaded by FormCreate; SpeedButton1Click adds or changes a line from the
 * bar, a grid click copies a line back into the bar, Delete removes one, and a header click sorts.
 * Each change rebuilds the grid from m_linhas through mostraGrid. Nothing reaches the database
 * until BitBtn2Click writes the whole list at once.
 */
#include "values/gui/TF_Cad_Limite_Financ.h"
#include "ui/gui/Acao.h"
#include "ui/gui/Larguras.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"
#include "session/core/Municipio.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace pqx
{

TF_Cad_Limite_Financ::TF_Cad_Limite_Financ(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Cad_Limite_Financ"));
    setWindowTitle(QStringLiteral("Cadastro de Limites Financeiros"));
    resize(1080, 520);

    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    m_cmp = named(new QLineEdit(this), "MaskEdit_Cmp");
    // Month and year, the "MM/YYYY" text that ordena splits when sorting by competência.
    m_cmp->setInputMask(QStringLiteral("99/9999;_"));
    m_cmp->setFixedWidth(70);
    m_mun = named(new QLineEdit(this), "Edit1");
    m_mun->setMaxLength(6);
    m_mun->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_mun));
    m_mun->setFixedWidth(70);
    m_nome = named(new QLineEdit(this), "Edit_Nome_Municipio");
    m_nome->setReadOnly(true);
    m_nome->setMinimumWidth(180);
    m_fonte = named(new QComboBox(this), "cmb_Recurso");
    m_fonte->addItem(FONTE_FEDERAL);
    m_tipo = named(new QComboBox(this), "cmb_Financ0");
    // No type is preselected, so the FAEC rubric combo starts disabled.
    m_tipo->addItems(Tipos_Financiamento_Limite());
    m_tipo->setCurrentIndex(-1);
    m_faec = named(new QComboBox(this), "cmb_Financ1");
    m_faec->setEnabled(false);
    m_faec->setMinimumWidth(220);
    m_valor = named(new QLineEdit(this), "Edit2");
    m_valor->setAlignment(Qt::AlignRight);
    // Wide enough for the largest amount the column holds, so that no digit scrolls out of sight.
    Largura_Minima_Texto(m_valor, Money::fromCents(999'999'999'999'999).format());
    m_valor->installEventFilter(this);
    m_inclui = named(new QPushButton(QStringLiteral("+"), this), "SpeedButton1");
    m_inclui->setToolTip(QStringLiteral("Incluir ou alterar a linha"));

    m_inclui->setAccessibleName(m_inclui->toolTip());
    m_nome->setAccessibleName(QStringLiteral("Nome do Município"));
    // The FAEC rubric is chosen only with the FAEC type; the empty list says so.
    m_faec->setPlaceholderText(QStringLiteral("só para FAEC"));

    auto *bar = new QGridLayout;
    // Each title is its field's label (Alt+letter goes to the field, a screen reader reads it).
    const char *titles[] = {"C&omp.",        "Código do &Município", "Nome", "&Recurso", "&Tipo de Financiamento",
                            "Rubrica F&AEC", "&Valor (R$)"};
    QWidget *fields[] = {m_cmp, m_mun, m_nome, m_fonte, m_tipo, m_faec, m_valor};
    // Seven titles and seven fields: the title goes in row 0 and its field in row 1 of the same
    // column.
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QString::fromUtf8(titles[i]), this);
        l->setBuddy(fields[i]);
        bar->addWidget(l, 0, i);
        bar->addWidget(fields[i], 1, i);
    }
    bar->addWidget(m_inclui, 1, 7);
    bar->setColumnStretch(2, 1);

    m_grid = named(new StringGrid(this), "SortGrid_Lim_Financ");
    m_grid->setAccessibleName(QStringLiteral("Limites financeiros"));
    m_grid->setColCount(LimColunas);
    m_grid->setRowSelect(true);
    m_grid->installEventFilter(this);
    m_grid->horizontalHeader()->setSectionsClickable(true);

    m_cancelar = named(new QPushButton(QStringLiteral("Cancelar"), this), "BitBtn1");
    m_gravar = named(new QPushButton(QStringLiteral("Gravar"), this), "BitBtn2");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_gravar);
    buttons->addWidget(m_cancelar);
    // Enter in the value adds the line; it never saves or closes the window.
    for (QPushButton *b : {m_inclui, m_gravar, m_cancelar})
        b->setAutoDefault(false);
    m_gravar->setText(QStringLiteral("&Gravar"));
    m_cancelar->setText(QStringLiteral("&Cancelar"));

    auto *main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(m_grid, 1);
    main->addLayout(buttons);

    Conecta_Acao(m_mun, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this] { Edit1Exit(); });
    // Editing the code drops the shown name; SpeedButton1Click treats an empty name beside a typed
    // code as "not yet looked up".
    connect(m_mun, &QLineEdit::textEdited, m_nome, &QLineEdit::clear);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this] { cmb_Financ0Change(); });
    Conecta_Acao(m_inclui, &QPushButton::clicked, this, m_ctx.dialogs, [this] { SpeedButton1Click(); });
    // Enter in the value adds the line in the same way as the "+" button.
    Conecta_Acao(m_valor, &QLineEdit::returnPressed, this, m_ctx.dialogs, [this] { SpeedButton1Click(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { SortGrid_Lim_FinancClick(); });
    Conecta_Acao(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, m_ctx.dialogs,
                 [this](int c) { ordena(c); });
    Conecta_Acao(m_gravar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BitBtn2Click(); });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Tab follows the on-screen order: the bar from left to right, then the grid, then the
    // buttons.
    QWidget *ordem[] = {m_cmp, m_mun, m_nome, m_fonte, m_tipo, m_faec, m_valor, m_inclui, m_grid, m_gravar, m_cancelar};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    FormCreate();
}

void TF_Cad_Limite_Financ::FormCreate()
{
    // The FAEC list and the limits are read in one unit of work; on a database error only the
    // message is shown.
    try {
        UnitOfWork uow(m_ctx.dm.tx());
        Transaction &tr = uow.tx();
        m_faec->clear();
        m_faec->addItems(Lista_FAEC(tr));
        m_faec->setCurrentIndex(-1);
        m_linhas = Carrega_Limites(tr);
        uow.commit();
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
    }
    // Runs outside the try, so the grid is drawn even after a failed load, with whatever m_linhas
    // holds.
    mostraGrid();
}

void TF_Cad_Limite_Financ::mostraGrid()
{
    // A title row, the lines, and the empty row that new lines are written into.
    m_grid->setFixedRows(0);
    // Row 0 holds the titles, rows 1..n the lines, and row n+1 stays empty; for example, 3 lines
    // give 5 rows.
    m_grid->setRowCount(int(m_linhas.size()) + 2);
    const QStringList titulos = {QStringLiteral("Competência"), QStringLiteral("Município"),
                                 QStringLiteral("Fonte Recurso"), QStringLiteral("Tipo Financiamento"),
                                 QStringLiteral("Valor")};
    for (int c = 0; c < LimColunas; ++c) {
        m_grid->setCell(c, 0, titulos.at(c));
        for (int r = 0; r < m_linhas.size(); ++r)
            m_grid->setCell(c, r + 1, m_linhas.at(r).at(c));
        m_grid->setCell(c, int(m_linhas.size()) + 1, QString());
    }
    // Set after the cells are filled, so the title row stays fixed while the lines scroll.
    m_grid->setFixedRows(1);
    m_grid->setColWidth(LimCompetencia, 90);
    m_grid->setColWidth(LimMunicipio, 220);
    m_grid->setColWidth(LimFonte, 100);
    m_grid->setColWidth(LimFinanciamento, 260);
    m_grid->setColWidth(LimValor, 130);
    for (int r = 1; r <= m_linhas.size(); ++r) {
        auto *it = m_grid->item(r - 1, LimValor);
        if (it) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TF_Cad_Limite_Financ::ordena(int col)
{
    // Clicking the same column again reverses the order; a new column always starts ascending.
    m_ordemAsc = col == m_ordemCol ? !m_ordemAsc : true;
    m_ordemCol = col;
    // stable_sort keeps equal keys in their previous order, so sorting by one column and then by
    // another nests the two orders.
    std::stable_sort(m_linhas.begin(), m_linhas.end(), [&](const LinhaLimite &a, const LinhaLimite &b) {
        if (col == LimValor) {
            // Amounts are compared as money, not as text, so "1.000,00" sorts above "900,00".
            const Money x = Valor_Moeda(a.at(col)), y = Valor_Moeda(b.at(col));
            return m_ordemAsc ? x < y : y < x;
        }
        if (col == LimCompetencia) { // by year, then month
            // For example, "03/2024" becomes "202403", so years are compared first and then
            // months.
            const QString x = a.at(col).mid(3) + a.at(col).left(2), y = b.at(col).mid(3) + b.at(col).left(2);
            return m_ordemAsc ? x < y : y < x;
        }
        // Every other column is compared as text, ignoring case.
        const int c = QString::compare(a.at(col), b.at(col), Qt::CaseInsensitive);
        return m_ordemAsc ? c < 0 : c > 0;
    });
    mostraGrid();
}

bool TF_Cad_Limite_Financ::Edit1Exit()
{
    const QString code = m_mun->text().trimmed();
    // Returning true lets focus move on.
    if (code.isEmpty()) return true; // nothing typed: the add button asks for it
    QString nome;
    try {
        UnitOfWork uow(m_ctx.dm.tx());
        // The lookup returns naoEncontrado() when the code does not exist.
        nome = Nome_Municipio(uow.tx(), code);
        uow.commit();
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        // A database error refuses the code, as an unknown municipality would.
        return false;
    }
    if (nome == naoEncontrado()) {
        m_nome->clear();
        m_ctx.dialogs.warning(QStringLiteral("Por Favor, Digite um Municipio válido"));
        m_mun->setFocus();
        return false;
    }
    m_nome->setText(nome);
    return true;
}

void TF_Cad_Limite_Financ::cmb_Financ0Change()
{
    const bool faec = m_tipo->currentIndex() == kTipoFaec;
    // Leaving another type clears the rubric, so no rubric is carried into a line that is not
    // FAEC.
    if (!faec) m_faec->setCurrentIndex(-1);
    m_faec->setEnabled(faec);
}

QWidget *TF_Cad_Limite_Financ::campo(CampoLimite c)
{
    switch (c) {
    case CampoLimite::Competencia:
        return m_cmp;
    case CampoLimite::Municipio:
        return m_mun;
    case CampoLimite::Fonte:
        return m_fonte;
    case CampoLimite::Tipo:
        return m_tipo;
    case CampoLimite::Faec:
        return m_faec;
    case CampoLimite::Valor:
        return m_valor;
    // Nenhum gives nullptr, so SpeedButton1Click moves no focus.
    case CampoLimite::Nenhum:
        break;
    }
    return nullptr;
}

bool TF_Cad_Limite_Financ::SpeedButton1Click()
{
    // A typed code without a name is looked up first; when the lookup refuses it, nothing is
    // added.
    if (!m_mun->text().trimmed().isEmpty() && m_nome->text().isEmpty() && !Edit1Exit()) return false;
    EntradaLimite e;
    e.competencia = m_cmp->text();
    e.municipio = m_mun->text();
    e.nome = m_nome->text();
    e.fonte = m_fonte->currentText();
    e.tipo = m_tipo->currentIndex();
    e.faec = m_faec->currentText();
    e.valor = m_valor->text();
    // Inclui_Linha_Limite checks the entry and either adds it to m_linhas or changes a line there;
    // r.linha is its index.
    const ResultadoLimite r = Inclui_Linha_Limite(m_linhas, e);
    if (!r.ok) {
        m_ctx.dialogs.warning(r.mensagem);
        // Focus goes to the field that the failed check names.
        if (QWidget *w = campo(r.foco)) w->setFocus();
        return false;
    }
    mostraGrid();
    // Grid row r.linha + 1, because row 0 is the title row.
    m_grid->setCurrent(0, r.linha + 1);
    // Puts back into the bar the value as the line now holds it.
    m_valor->setText(m_linhas.at(r.linha).at(LimValor).trimmed());
    return true;
}

void TF_Cad_Limite_Financ::SortGrid_Lim_FinancClick()
{
    const int row = m_grid->row();
    // Grid row 1 maps to m_linhas[0]; row 0 and row n+1 have no line behind them.
    if (row < 1 || row > m_linhas.size()) return; // the title or the empty row
    const EntradaLimite e = Linha_Para_Entrada(m_linhas.at(row - 1));
    m_cmp->setText(e.competencia);
    m_mun->setText(e.municipio);
    m_nome->setText(e.nome);
    // A source not in the list falls back to the first item, because findText returns -1.
    m_fonte->setCurrentIndex(std::max(0, m_fonte->findText(e.fonte)));
    m_valor->setText(e.valor);
    m_tipo->setCurrentIndex(e.tipo);
    // Called directly because setCurrentIndex emits no change when the type is already selected,
    // and the rubric combo still has to be enabled or cleared.
    cmb_Financ0Change();
    if (e.tipo == kTipoFaec) {
        // Loaded lines spell " OUTROS" without its leading blank.
        int i = m_faec->findText(e.faec);
        // When no exact match exists, the first item whose trimmed text starts with the same four
        // characters is taken, so "OUTROS" finds " OUTROS".
        for (int k = 0; i < 0 && k < m_faec->count(); ++k)
            if (m_faec->itemText(k).trimmed().left(4) == e.faec.trimmed().left(4)) i = k;
        if (i >= 0)
            m_faec->setCurrentIndex(i);
        else {
            // A rubric that is not in the list is appended, so the line's value is still shown.
            m_faec->addItem(e.faec);
            m_faec->setCurrentIndex(m_faec->count() - 1);
        }
    }
}

void TF_Cad_Limite_Financ::SortGrid_Lim_FinancKeyUp(int key)
{
    if (key != Qt::Key_Delete) return;
    const int row = m_grid->row();
    // Row 0 and row n+1 are never deleted.
    if (row < 1 || row > m_linhas.size()) return; // the empty last row stays
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Apagar essa linha ?"))) return;
    // Only m_linhas changes; the deletion is stored only when the list is saved.
    m_linhas.removeAt(row - 1);
    mostraGrid();
}

bool TF_Cad_Limite_Financ::BitBtn2Click()
{
    try {
        // Writes the whole list; any Falha from this call leaves the window open with the lines
        // untouched.
        Grava_Limites(m_ctx, m_linhas);
    } catch (const Falha &e) {
        m_ctx.dialogs.error(msg::limitesNaoGravados(e.message()));
        return false;
    }
    // On success the window stays open.
    m_ctx.dialogs.info(msg::limitesGravados());
    return true;
}

bool TF_Cad_Limite_Financ::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyRelease) {
        SortGrid_Lim_FinancKeyUp(static_cast<QKeyEvent *>(event)->key());
        // Returns false, so the grid still gets the key for its own use.
        return false;
    }
    if (watched == m_valor && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        if (t.size() != 1 || !t.at(0).isPrint()) return false; // backspace, arrows, Enter
        QString texto = m_valor->text();
        // The check sees the text as it would be once typing replaces the selection; for example,
        // "12,5" with "5" selected is checked as "12,".
        if (m_valor->hasSelectedText()) texto.remove(m_valor->selectionStart(), m_valor->selectedText().size());
        // Tecla_Valor_Limite returns a null character to refuse the key, or the character to
        // insert.
        const QChar c = Tecla_Valor_Limite(texto, t.at(0));
        if (!c.isNull()) m_valor->insert(QString(c));
        // Every printable key is consumed here, so the line edit never inserts the raw key itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pqx
