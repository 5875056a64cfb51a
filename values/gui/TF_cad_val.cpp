/*
 * Builds the dialog for editing a competence's procedure values and moves data between the grid
 * and the ValoresVigentes object m_val. The dialog has two states. In estadoPesquisa only a
 * competence can be chosen and searched. After Procura_BitBtnClick loads m_val and mostraGrade
 * fills the grid, estadoEdicao unlocks the editing controls. Typed cells flow through cellEdited
 * into m_val.linhas() and m_val.editou, and Grava_BitBtnClick validates and stores them. m_filling
 * is shared by every method that writes the grid, so those writes never count as user edits.
 * Closing, rejecting or re-choosing the competence calls m_val.desfaz.
 */
#include "values/gui/TF_cad_val.h"
#include "base/Competencia.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "values/core/ConsisteValores.h"
#include "values/gui/ValuesMenu.h"
#include "values/gui/TFImp_VPA.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/GaugeProgress.h"
#include "ui/gui/Larguras.h"
#include "ui/gui/StringGrid.h"
#include "values/core/ImportaVpa.h"
#include "values/gui/TF_CAD_COMPL.h"
#include "values/gui/ValoresDialogos.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace pqx
{

namespace
{

// Amount cells take digits and one "," with two decimals; "." is typed as ",". The validator
// itself turns it, since it sees every key before the field changes.
class ValorValidator : public QRegularExpressionValidator
{
public:
    // Accepts up to nine integer digits and an optional comma with at most two decimals. "", "12"
    // and "12," all match, and "1234567890" does not.
    explicit ValorValidator(QObject *parent)
        : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}(,[0-9]{0,2})?")), parent)
    {
    }
    State validate(QString &input, int &pos) const override
    {
        input.replace(QLatin1Char('.'), QLatin1Char(','));
        // Because input is changed in place, typing "3.5" leaves "3,5" in the field before the
        // regular expression checks it.
        return QRegularExpressionValidator::validate(input, pos);
    }
};

// Gives every cell the same comma-decimal editor, whatever its column. Only cells that mostraGrade
// flagged as editable ever open one.
class ValorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("Valor_Editor"));
        e->setValidator(new ValorValidator(e));
        return e;
    }
    // The cell shows "6.665,40"; it is typed without the thousands marks.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // With the dots removed, "6.665,40" becomes "6665,40", which fits the validator. The
        // default setModelData then writes the editor's text back unchanged.
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->setText(index.data(Qt::EditRole).toString().remove(QLatin1Char('.')));
    }
};

// The group titles above the grid, each over the columns it names, following their widths and
// the horizontal scroll.
class FaixaTitulos : public QWidget
{
public:
    // Each group is a pair of a title and an inclusive first-to-last column range. The labels are
    // placed later by arruma, not here.
    FaixaTitulos(StringGrid *grid, const QList<QPair<QString, QPair<int, int>>> &grupos, QWidget *parent)
        : QWidget(parent), m_grid(grid)
    {
        for (const auto &g : grupos) {
            auto *l = new QLabel(g.first.trimmed(), this);
            l->setAlignment(Qt::AlignCenter);
            l->setFrameStyle(QFrame::Panel | QFrame::Raised);
            l->setBuddy(grid); // titles of the grid's columns
            m_grupos << Grupo{l, g.second.first, g.second.second};
        }
        // The strip is one text line tall plus 8 pixels for the raised frame.
        setFixedHeight(fontMetrics().height() + 8);
        QHeaderView *h = grid->horizontalHeader();
        // Any change to column widths, header geometry or horizontal scroll moves the titles, so
        // they stay over their columns.
        connect(h, &QHeaderView::sectionResized, this, [this] { arruma(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { arruma(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { arruma(); });
    }
    // x0 is the horizontal gap between the grid's viewport and this strip in their common parent.
    // Each label runs from the first visible column's viewport position to the end of the last
    // visible one. For example, columns 0 and 1 with widths 90 and 260 and no scroll give a label
    // 350 wide starting at x0.
    void arruma()
    {
        QHeaderView *h = m_grid->horizontalHeader();
        const int x0 =
            m_grid->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - mapTo(parentWidget(), QPoint(0, 0)).x();
        for (const Grupo &g : m_grupos) {
            int left = -1, right = -1;
            for (int c = g.primeira; c <= g.ultima; ++c) {
                // Hidden columns add no width, so a group shrinks when mostraGrade hides part of
                // it.
                if (h->isSectionHidden(c)) continue;
                const int p = h->sectionViewportPosition(c);
                if (left < 0) left = p;
                right = p + h->sectionSize(c);
            }
            // A group is shown only when its computed left edge is not negative. A group whose
            // columns are all hidden never sets left, so it is hidden.
            g.rotulo->setVisible(left >= 0);
            if (left >= 0) g.rotulo->setGeometry(x0 + left, 0, right - left, height());
        }
    }

protected:
    // Section positions are only meaningful once the widgets have their final sizes, so placement
    // is redone on resize and on show.
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        arruma();
    }
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        arruma();
    }

private:
    struct Grupo {
        QLabel *rotulo;
        int primeira, ultima;
    };
    StringGrid *m_grid;
    QList<Grupo> m_grupos;
};

QPushButton *botao(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Maps a row colour from m_val to RGB, with Branco falling through to white. The legend labels use
// the same RGB values for Prata, Aqua and Amarelo, so each legend matches the rows it explains.
QColor qcor(ValoresVigentes::Cor c)
{
    switch (c) {
    case ValoresVigentes::Cor::Aqua:
        return QColor(0, 255, 255);
    case ValoresVigentes::Cor::Amarelo:
        return QColor(255, 255, 0);
    case ValoresVigentes::Cor::Prata:
        return QColor(192, 192, 192);
    case ValoresVigentes::Cor::Vermelho:
        return QColor(255, 0, 0);
    case ValoresVigentes::Cor::Branco:
        break;
    }
    return QColor(255, 255, 255);
}

QLabel *legenda(QWidget *parent, const char *name, const QColor &c)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Long legends wrap instead of widening the window past the screen.
    l->setWordWrap(true);
    l->setMinimumWidth(120);
    // Without auto-fill the label would not paint the Window colour set in its palette.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
    return l;
}

} // namespace

TF_cad_val::TF_cad_val(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_val(ctx)
{
    // The buttons call these hooks rather than the modal dialogs directly, so they must be set
    // before any button can be clicked.
    pedePercentuais = [this] { return pedePercentuaisFederais(m_ctx, this); };
    escolheCompetencia = [this](const QStringList &cmps) { return escolheCompetenciaCopia(this, cmps); };
    escolhePastaVpa = [this] { return Escolhe_Pasta_VPA(this); };
    setObjectName(QStringLiteral("TF_cad_val"));
    setWindowTitle(QStringLiteral("Cadastra Valores Vigentes!"));
    resize(1200, 700);

    m_cmp = new QComboBox(this);
    m_cmp->setObjectName(QStringLiteral("CMP_ComboBox"));
    m_cmp->setEditable(false);
    m_procura = botao(this, "Procura_BitBtn", QStringLiteral("Procura"));
    m_impVpa = botao(this, "Imp_VPA_BitBtn", QStringLiteral("Importar S_VPA do KWT/SUS"));
    m_consiste = botao(this, "BitBtn_consiste", QStringLiteral("Consistir com Tabela do TZ"));

    m_panelIgualar = new QGroupBox(QStringLiteral("Atualizar tabela local com Valores do TZ"), this);
    m_panelIgualar->setObjectName(QStringLiteral("Igualar_Panel"));
    m_pab = new QCheckBox(QStringLiteral("Atenção Básica"), m_panelIgualar);
    m_pab->setObjectName(QStringLiteral("CheckBox1"));
    m_mac = new QCheckBox(QStringLiteral("Financiamento MAC"), m_panelIgualar);
    m_mac->setObjectName(QStringLiteral("CheckBox2"));
    // MAC and FAEC start checked and Atenção Básica does not. Checking it later shows the
    // zero-value reminder in CheckBox1Click.
    m_mac->setChecked(true);
    m_faec = new QCheckBox(QStringLiteral("Financiamento FAEC"), m_panelIgualar);
    m_faec->setObjectName(QStringLiteral("CheckBox3"));
    m_faec->setChecked(true);
    m_igualar = botao(m_panelIgualar, "BitBtn_IGUALAR", QStringLiteral("Atualizar"));
    auto *li = new QHBoxLayout(m_panelIgualar);
    li->addWidget(m_pab);
    li->addWidget(m_mac);
    li->addWidget(m_faec);
    li->addWidget(m_igualar);

    m_panelCopia = new QGroupBox(QStringLiteral("Copia Valores"), this);
    m_panelCopia->setObjectName(QStringLiteral("Copia_Panel"));
    m_copia = botao(m_panelCopia, "Copia_valores_locais_de_comp_anterior_BitBtn", QStringLiteral("Outra Competência"));
    (new QHBoxLayout(m_panelCopia))->addWidget(m_copia);

    m_panelFederal = new QGroupBox(QStringLiteral("Complemento Federal"), this);
    m_panelFederal->setObjectName(QStringLiteral("Federal_Panel"));
    m_panelFederal->setToolTip(QStringLiteral("Gerenciar Valores Federais de Municipios da SES"));
    m_federal = botao(m_panelFederal, "BtnFederal", QStringLiteral("Outros Municipíos"));
    m_aplica = botao(m_panelFederal, "Aplica_Perc_Federal_BitBtn", QStringLiteral("Aplicar %"));
    auto *lf = new QHBoxLayout(m_panelFederal);
    lf->addWidget(m_federal);
    lf->addWidget(m_aplica);

    m_grava = botao(this, "Grava_BitBtn", QStringLiteral("Gravar"));
    m_fechar = botao(this, "BtnFechar", QStringLiteral("Fechar"));
    m_excel = botao(this, "Excel_BitBtn", QStringLiteral("Excel"));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status_Label"));
    m_legEletiva = legenda(this, "Legenda_Eletiva", QColor(192, 192, 192));
    m_legFaec = legenda(this, "Legenda_FAEC", QColor(0, 255, 255));
    m_legMac = legenda(this, "Legenda_MAC", QColor(255, 255, 0));
    m_aguardePerc = new QLabel(QStringLiteral("Aguarde, enquanto aplicamos percentuais!"), this);
    m_aguardePerc->setObjectName(QStringLiteral("Aguarde_Perc_Label"));
    m_aguardePerc->hide();
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("ProgressBar"));

    m_grid = new StringGrid(this);
    m_grid->setObjectName(QStringLiteral("Valor_StringGrid"));
    m_grid->setAccessibleName(QStringLiteral("Valores dos procedimentos"));
    auto *strip = new FaixaTitulos(
        m_grid,
        {{QStringLiteral("Procedimento"), {ColVal::Codigo, ColVal::Financiamento}},
         {QStringLiteral("     Valor de Referencia WOKLIB TZ"), {ColVal::RefSA, ColVal::RefHosp}},
         {QStringLiteral("Compl. Recurso Próprio do Gestor"), {ColVal::ProprioSA, ColVal::ProprioHosp}},
         {QStringLiteral("      Complemento Federal"), {ColVal::FederalSA, ColVal::FederalHosp}},
         {QStringLiteral("    Valor Vigente"), {ColVal::VigenteSA, ColVal::VigenteTotal}}},
        this);
    strip->setObjectName(QStringLiteral("Titulos_Panel"));
    m_localiza = new QLineEdit(this);
    m_localiza->setObjectName(QStringLiteral("Localizar_Edit"));
    m_localiza->setPlaceholderText(QStringLiteral("código ou palavras da descrição (Ctrl+F)"));
    m_localiza->setClearButtonEnabled(true);
    Largura_Minima_Texto(m_localiza, m_localiza->placeholderText() + QStringLiteral("MMMM"));
    // Row 0 holds the column titles and is fixed. Data line i is written to grid row i + 1
    // throughout this class.
    m_grid->setColCount(ColVal::Count);
    m_grid->setRowCount(1);
    const QStringList titulos = Titulos_Valores();
    for (int c = 0; c < ColVal::Count; ++c)
        m_grid->setCell(c, 0, titulos.at(c));
    m_grid->setFixedRows(1);
    m_grid->setColWidth(0, 90);
    m_grid->setColWidth(1, 260);
    for (int c = 2; c < ColVal::Count; ++c)
        m_grid->setColWidth(c, 70);
    for (int c : {20, 21, 22})
        m_grid->setColumnHidden(c, true);
    m_grid->setItemDelegate(new ValorDelegate(m_grid));
    // AnyKeyPressed opens the editor when typing on an editable cell. Digits on cells that cannot
    // be edited are taken by eventFilter instead.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);

    auto *top = new QHBoxLayout;
    auto *rotuloCmp = new QLabel(QStringLiteral("&Competência:"), this);
    rotuloCmp->setBuddy(m_cmp);
    top->addWidget(rotuloCmp);
    top->addWidget(m_cmp);
    top->addWidget(m_procura);
    top->addWidget(m_impVpa);
    top->addWidget(m_consiste);
    top->addStretch();
    auto *rotuloLocaliza = new QLabel(QStringLiteral("&Localizar:"), this);
    rotuloLocaliza->setBuddy(m_localiza);
    top->addWidget(rotuloLocaliza);
    top->addWidget(m_localiza);
    auto *panels = new QHBoxLayout;
    panels->addWidget(m_panelIgualar);
    panels->addWidget(m_panelCopia);
    panels->addWidget(m_panelFederal);
    auto *legends = new QHBoxLayout;
    legends->addWidget(m_legEletiva);
    legends->addWidget(m_legFaec);
    legends->addWidget(m_legMac);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_aguardePerc);
    bottom->addWidget(m_gauge);
    bottom->addWidget(m_excel);
    bottom->addWidget(m_grava);
    bottom->addWidget(m_fechar);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(panels);
    lay->addWidget(strip);
    lay->addWidget(m_grid, 1);
    lay->addLayout(legends);
    lay->addLayout(bottom);

    // Enter runs no button: it belongs to the field or the grid cell being typed in.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    auto *ctrlF = new QShortcut(QKeySequence::Find, this);
    connect(ctrlF, &QShortcut::activated, this, [this] {
        m_localiza->setFocus(Qt::ShortcutFocusReason);
        m_localiza->selectAll();
    });
    // textEdited fires only for user typing, and it searches from the current line so the current
    // match stays. Enter moves on to the next match.
    connect(m_localiza, &QLineEdit::textEdited, this, [this] { localiza(false); });
    connect(m_localiza, &QLineEdit::returnPressed, this, [this] { localiza(true); });
    m_grid->installEventFilter(this);

    Conecta_Acao(m_procura, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Procura_BitBtnClick(); });
    Conecta_Acao(m_grava, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Grava_BitBtnClick(); });
    Conecta_Acao(m_fechar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnFecharClick(); });
    Conecta_Acao(m_impVpa, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Imp_VPA_BitBtnClick(); });
    Conecta_Acao(m_consiste, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BitBtn_consisteClick(); });
    Conecta_Acao(m_igualar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BitBtn_IGUALARClick(); });
    connect(m_pab, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    Conecta_Acao(m_copia, &QPushButton::clicked, this, m_ctx.dialogs,
                 [this] { Copia_valores_locais_de_comp_anterior_BitBtnClick(); });
    Conecta_Acao(m_federal, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnFederalClick(); });
    Conecta_Acao(m_aplica, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Aplica_Perc_Federal_BitBtnClick(); });
    Conecta_Acao(m_excel, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Excel_BitBtnClick(); });
    // cellChanged also fires for cells this code writes. cellEdited drops those writes through
    // m_filling. The row it receives is the data line, without the title row.
    Conecta_Acao(m_grid, &QTableWidget::cellChanged, this, m_ctx.dialogs, [this](int r, int c) { cellEdited(r, c); });
    // Enter after typing a value goes on to the row below.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                const int row = m_grid->row();
                // SubmitModelCache is the hint for Enter. Escape and Tab hints do not move the
                // cursor, and on the last line it stays where it is.
                if (hint == QAbstractItemDelegate::SubmitModelCache && row + 1 < m_grid->rowCount())
                    m_grid->setCurrent(m_grid->col(), row + 1);
            });
    // Activating any entry, even the one already shown, discards the unsaved work held in m_val.
    Conecta_Acao(m_cmp, &QComboBox::activated, this, m_ctx.dialogs, [this] { CMP_ComboBoxEnter(); });

    // Runs last because it fills m_cmp and sets the state of buttons created above.
    FormCreate();
}

// Unsaved work is also discarded when the dialog is destroyed, so desfaz runs again after Fechar
// or reject.
TF_cad_val::~TF_cad_val() { m_val.desfaz(); }

// Each combo entry shows a formatted label and keeps the raw competence as its data, which every
// later lookup reads. With no competences an error is shown and Procura stays disabled.
void TF_cad_val::FormCreate()
{
    m_cmp->clear();
    const QStringList competencias = m_val.competencias();
    if (competencias.isEmpty()) m_ctx.dialogs.error(MSG_SEM_TABELA_VALORES);
    for (const QString &c : competencias)
        m_cmp->addItem(Rotulo_Cmp(c), c);
    m_procura->setEnabled(m_cmp->count() > 0);
    estadoPesquisa();
}

void TF_cad_val::FormShow()
{
    const Session &s = m_ctx.session;
    // Builds the title from session fields: database state, BDKWT version and system version.
    setWindowTitle(QStringLiteral("Cadastra Valores Vigentes    -          (BDPQX: ") + s.Estado_Sistema +
                   QStringLiteral(" / BDKWT: ") + s.Versao_BDKWT + QStringLiteral(" / Versão: ") + s.Versao_Sistema +
                   QLatin1Char(')'));
}

void TF_cad_val::CMP_ComboBoxEnter() { m_val.desfaz(); }

void TF_cad_val::estadoPesquisa()
{
    // Cutting the grid back to the title row happens under m_filling, so removing rows never
    // reaches cellEdited.
    m_filling = true;
    m_grid->setRowCount(1);
    m_filling = false;
    m_cmp->setEnabled(true);
    m_procura->setEnabled(m_cmp->count() > 0);
    m_impVpa->setEnabled(true);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_grava, m_excel, m_panelIgualar, m_panelCopia, m_consiste, m_aplica})
        w->setEnabled(false);
    m_status->clear();
}

void TF_cad_val::estadoEdicao()
{
    // In read-only mode the edit controls stay disabled, but the competence choice and search are
    // still locked until the state changes.
    const bool edita = !m_val.somenteConsulta();
    m_procura->setEnabled(false);
    m_cmp->setEnabled(false);
    m_impVpa->setEnabled(false);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_grava, m_excel, m_panelIgualar, m_panelCopia, m_consiste, m_aplica})
        w->setEnabled(edita);
    // These two are set after the loop. FAEC depends on m_val. Federal needs a competence from the
    // cut-off on and a Tipo_Gestao of "E" or "R".
    m_faec->setEnabled(m_val.faecHabilitado());
    m_federal->setEnabled(!m_val.antesCorte() && (m_ctx.session.Tipo_Gestao == QLatin1String("E") ||
                                                  m_ctx.session.Tipo_Gestao == QLatin1String("R")));
}

bool TF_cad_val::Procura_BitBtnClick()
{
    // Without a selected competence nothing is loaded and the dialog stays in search state.
    if (m_cmp->currentIndex() < 0) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ValoresVigentes::Resultado r = m_val.procura(m_cmp->currentData().toString());
    // m_val's message is shown whether or not the search succeeded, after the wait cursor is set
    // but before it is restored.
    if (const Aviso &m = m_val.mensagem(); !m.texto.isEmpty()) mostra(m_ctx.dialogs, {m});
    QApplication::restoreOverrideCursor();
    if (r != ValoresVigentes::Resultado::Ok) {
        // With no procedures Procura stays disabled until estadoPesquisa turns it back on.
        if (r == ValoresVigentes::Resultado::SemProcedimentos) m_procura->setEnabled(false);
        return false;
    }
    // The grid is filled before estadoEdicao, and the legends are updated only after a successful
    // load.
    mostraGrade();
    estadoEdicao();
    m_legEletiva->setText(m_val.legenda(ValoresVigentes::Legenda::Eletiva));
    m_legFaec->setText(m_val.legenda(ValoresVigentes::Legenda::Faec));
    m_legMac->setText(m_val.legenda(ValoresVigentes::Legenda::Mac));
    return true;
}

void TF_cad_val::mostraGrade()
{
    m_filling = true;
    const bool antes = m_val.antesCorte();
    // Before the cut-off the own-resource and federal columns are hidden and the Vigente columns
    // are shown. From the cut-off on it is the other way round.
    for (int c = ColVal::ProprioSA; c <= ColVal::FederalHosp; ++c)
        m_grid->setColumnHidden(c, antes);
    for (int c = ColVal::VigenteSA; c <= ColVal::VigenteTotal; ++c)
        m_grid->setColumnHidden(c, !antes);
    const auto &rows = m_val.linhas();
    m_grid->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const int gr = i + 1;
        for (int c = 0; c < ColVal::Count; ++c) {
            m_grid->setCell(c, gr, rows.at(i).at(c));
            // The cell is set at grid row gr, but its item is fetched as row i, the same data line
            // without the title row. A missing item gets no flags or alignment.
            QTableWidgetItem *it = m_grid->item(i, c);
            if (!it) continue;
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (m_val.podeEditar(c, i)) f |= Qt::ItemIsEditable;
            it->setFlags(f);
            // Code and description align left, column 2 is centred, and all amounts align right.
            it->setTextAlignment(c <= 1   ? (Qt::AlignLeft | Qt::AlignVCenter)
                                 : c == 2 ? Qt::AlignCenter
                                          : (Qt::AlignRight | Qt::AlignVCenter));
        }
        pintaLinha(i);
    }
    m_filling = false;
}

void TF_cad_val::pintaLinha(int row) { m_grid->setRowColor(row + 1, qcor(m_val.cor(row))); }

void TF_cad_val::cellEdited(int tableRow, int col)
{
    // Ignores grid writes made by this class and any row outside m_val's lines.
    if (m_filling || tableRow < 0 || tableRow >= m_val.linhas().size()) return;
    m_val.linhas()[tableRow][col] = m_grid->cell(col, tableRow + 1);
    // After editou, only the FederalHosp cell and the row colour are copied back to the grid.
    // Other values editou changes would show only after mostraGrade runs again.
    m_val.editou(col, tableRow);
    m_filling = true;
    m_grid->setCell(ColVal::FederalHosp, tableRow + 1, m_val.linhas()[tableRow][ColVal::FederalHosp]);
    pintaLinha(tableRow);
    m_filling = false;
}

bool TF_cad_val::Grava_BitBtnClick()
{
    // A value still being typed is committed first, so it reaches m_val through cellEdited before
    // valida runs.
    m_grid->commitOpenEditor();
    if (const auto recusa = m_val.valida()) {
        m_ctx.dialogs.error(recusa->texto);
        // Moves the cursor to the code cell of the refused line, which is grid row + 1.
        m_grid->setCurrent(ColVal::Codigo, recusa->row + 1);
        return false;
    }
    // The legends are hidden while saving and shown again on every path after it.
    m_legEletiva->hide();
    m_legFaec->hide();
    m_legMac->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GaugeProgress progress(m_gauge, nullptr, m_status);
    const bool ok = m_val.grava(progress);
    mostra(m_ctx.dialogs, m_val.recalculo().avisos());
    if (const Aviso &m = m_val.mensagem(); !m.texto.isEmpty()) mostra(m_ctx.dialogs, {m});
    QApplication::restoreOverrideCursor();
    m_legEletiva->show();
    m_legFaec->show();
    m_legMac->show();
    // A successful save, or a failed one with no transaction still open, returns to search state
    // and empties the grid. If the transaction is still active, the edits stay on screen.
    if (ok)
        estadoPesquisa();
    else if (!m_ctx.dm.tx().active())
        estadoPesquisa();
    return ok;
}

void TF_cad_val::BtnFecharClick()
{
    m_val.desfaz();
    // Fechar and reject both discard unsaved changes before the dialog closes, so no path keeps
    // them.
    accept();
}

void TF_cad_val::reject()
{
    m_val.desfaz();
    QDialog::reject();
}

void TF_cad_val::Imp_VPA_BitBtnClick()
{
    // Uses the competence selected in the combo, since this button is enabled only in search
    // state, before anything is loaded.
    const QString cmp = m_cmp->currentData().toString();
    if (Competencia::de(cmp) >= Calendario::inicioTabelaProced) {
        m_ctx.dialogs.error(
            QStringLiteral("ATENÇÃO : Funcionalidade não permitida para a competencia Ago/2012 em diante!"));
        return;
    }
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("ATENÇÃO : A importação vai sobrepor os valores atuais da competência "
                                               "selecionada na tabela!\rdeseja continuar?")))
        return;
    // An empty folder means the choice was cancelled, and nothing is imported.
    const QString folder = escolhePastaVpa();
    if (folder.isEmpty()) return;
    GaugeProgress progress(m_gauge, nullptr, m_status);
    try {
        const ResultadoImportaVpa r = Importa_S_VPA(m_ctx, cmp, folder, progress);
        mostra(m_ctx.dialogs, r.recalculo.avisos());
        const ConsistenciaValores &c = r.consistencia;
        // A failed consistency check shows falha, and otherwise a report that was not written
        // shows falhaRelatorio. The import notice follows in either case.
        if (!c.ok)
            m_ctx.dialogs.error(c.falha);
        else if (!c.relatorioGravado)
            m_ctx.dialogs.error(c.falhaRelatorio);
        if (const QString aviso = Aviso_Relatorio_Consistencia(c); !aviso.isEmpty()) m_ctx.dialogs.info(aviso);
        m_ctx.dialogs.info(MSG_VPA_IMPORTADO);
    } catch (const Cancelado &) {
        // Stopped by the user: nothing stored, nothing to say.
    } catch (const DbError &e) {
        m_ctx.dialogs.error(QStringLiteral("ERRO AO ATUALIZAR VALOR!\n") + e.message(), QStringLiteral("ERRO"));
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
    }
    // Every catch falls through to here, so the status text is cleared after any outcome.
    m_status->clear();
}

void TF_cad_val::BitBtn_consisteClick()
{
    // Uses the loaded competence when one is loaded, and the combo's selection otherwise.
    const QString cmp = m_val.competencia().isEmpty() ? m_cmp->currentData().toString() : m_val.competencia();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Mostra_Consistencia_Valores(m_ctx, cmp);
    QApplication::restoreOverrideCursor();
}

void TF_cad_val::BitBtn_IGUALARClick()
{
    // The reference values are applied only to the groups that are checked. A false result leaves
    // the grid as it was. The change lives in m_val until Gravar.
    if (!m_val.igualaReferencia(m_pab->isChecked(), m_mac->isChecked(), m_faec->isChecked())) return;
    m_ctx.dialogs.info(
        QStringLiteral("Clique no botão GRAVAR para efetivar as alterações ou no botão SAIDA para desconsidera-las"));
    mostraGrade();
}

void TF_cad_val::CheckBox1Click()
{
    if (m_pab->isChecked())
        m_ctx.dialogs.info(QStringLiteral("Lembre-se que o Valor Unitário do TZ para Atenção Básica é ZERO"));
}

void TF_cad_val::Copia_valores_locais_de_comp_anterior_BitBtnClick()
{
    if (m_val.antesCorte()) {
        m_ctx.dialogs.error(QStringLiteral("Opção valida a partir da competência Agosto/2012"), QStringLiteral("ERRO"));
        return;
    }
    QStringList cmps;
    // Every competence in the combo is offered, including the one loaded.
    for (int i = 0; i < m_cmp->count(); ++i)
        cmps << m_cmp->itemData(i).toString();
    const QString s = escolheCompetencia(cmps);
    if (s.isEmpty()) return;
    // m_val's message is shown whether or not the copy happened, and the grid is redrawn only when
    // it did.
    const bool copiou = m_val.copiaDe(s);
    if (const Aviso &m = m_val.mensagem(); !m.texto.isEmpty()) mostra(m_ctx.dialogs, {m});
    if (copiou) mostraGrade();
}

bool TF_cad_val::federalBloqueado()
{
    // Tests the session's current competence, not the one loaded in the grid.
    const QString atual = m_ctx.session.Competencia_Atual;
    // Both windows are open intervals, so a competence equal to either bound is not blocked. Each
    // block shows its notice and returns true.
    if (Competencia::de(atual) > Calendario::fimFederalAntesPt90 &&
        Competencia::de(atual) < Calendario::inicioEletivasPt90) {
        m_ctx.dialogs.info(QStringLiteral("Desabilitar as críticas/regras da Política Nacional de Cirurgias Eletivas"));
        return true;
    }
    if (Competencia::de(atual) > Calendario::fimFederalPt2676 &&
        Competencia::de(atual) < Calendario::retornoComplementoFederal) {
        m_ctx.dialogs.info(QStringLiteral("A PT/GM/TZ 2676 de 05/12/2014 Art. 4º, Define o fim após\ra competência de "
                                          "Dez/2015 para os valores federais!"));
        return true;
    }
    return false;
}

void TF_cad_val::BtnFederalClick()
{
    if (federalBloqueado()) return;
    Abre_Complemento_Federal(m_ctx, this); // one instance at a time
}

void TF_cad_val::Aplica_Perc_Federal_BitBtnClick()
{
    if (federalBloqueado()) return;
    // An empty optional means the percentage dialog was cancelled.
    const auto p = pedePercentuais();
    if (!p) return;
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Confirma a aplicação dos percentuais na tabela de valores Eletivas?")))
        return;
    ListaPercentuais lista;
    // The list file is read only when the chosen percentages ask for it. Otherwise an empty
    // ListaPercentuais is passed.
    if (p->usaLista) {
        const auto l = Carrega_Lista_Percentuais(Arquivo_Lista_Eletivas());
        if (!l) {
            m_ctx.dialogs.error(QStringLiteral("Arquivo não encontrado! ") + Arquivo_Lista_Eletivas());
            return;
        }
        lista = *l;
    }
    m_aguardePerc->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Returns the procedures whose maximum percentage was refused. They are listed in the warning
    // after the grid is redrawn, followed by the success notice.
    const QStringList ruins = m_val.aplicaPercentuais(*p, lista);
    mostraGrade();
    QApplication::restoreOverrideCursor();
    m_aguardePerc->hide();
    if (!ruins.isEmpty())
        m_ctx.dialogs.warning(QStringLiteral("Percentual máximo inválido (considerado 0) nos procedimentos:\n") +
                              ruins.join(QStringLiteral(", ")));
    m_ctx.dialogs.info(QStringLiteral("Percentuais aplicados!"));
}

void TF_cad_val::Excel_BitBtnClick()
{
    const QString name = m_ctx.dialogs.saveFile(QStringLiteral("Exportar Planilha Excel de valores"),
                                                QStringLiteral("Planilha Excel|*.xls"));
    if (name.isEmpty()) return;
    QString erro;
    // The returned path is what the message shows, and an empty result means failure, with the
    // reason in erro.
    const QString gravado = Exporta_Excel_Valores(m_val.linhas(), name, &erro);
    if (gravado.isEmpty())
        m_ctx.dialogs.error(erro);
    else
        m_ctx.dialogs.info(QStringLiteral("Planilha gravada em %1 (%2 procedimentos).")
                               .arg(QDir::toNativeSeparators(gravado))
                               .arg(m_val.linhas().size()));
}

bool TF_cad_val::localiza(bool proxima)
{
    const int atual = m_grid->row() - 1; // data rows of the grid are lines of the table
    const int i = Procura_Linha_Valor(m_val.linhas(), m_localiza->text(), qMax(0, atual + (proxima ? 1 : 0)));
    // When nothing matches, the cursor stays where it was.
    if (i < 0) return false;
    m_grid->setCurrent(ColVal::Codigo, i + 1);
    m_grid->scrollToItem(m_grid->item(i, ColVal::Codigo));
    return true;
}

bool TF_cad_val::eventFilter(QObject *watched, QEvent *event)
{
    // Digits typed on a cell that cannot be edited go to the procedure with that code.
    // (Keys typed into an open cell editor go to the editor, not here.)
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        const QTableWidgetItem *it = m_grid->currentItem();
        const bool editavel = it && (it->flags() & Qt::ItemIsEditable);
        // Only digits with no modifier, or the keypad modifier alone, are taken. Shift or Ctrl
        // combinations go on to the grid.
        if (t.size() == 1 && t.at(0).isDigit() && !editavel && !(k->modifiers() & ~Qt::KeypadModifier)) {
            if (!m_digitado.isValid() || m_digitado.elapsed() > 1500) m_codigo.clear();
            m_digitado.start();
            m_codigo += t;
            const int i = Procura_Linha_Valor(m_val.linhas(), m_codigo, 0);
            if (i >= 0) {
                m_grid->setCurrent(ColVal::Codigo, i + 1);
                m_grid->scrollToItem(m_grid->item(i, ColVal::Codigo));
            }
            // The key is consumed even when no line matches, so the grid never acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pqx
