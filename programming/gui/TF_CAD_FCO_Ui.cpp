// The widgets of the editor window and the painting of the model's grids.
#include "programming/gui/TF_CAD_FCO.h"
#include "programming/gui/TF_Historico.h"
#include "ui/gui/Acao.h"
#include "ui/gui/StringGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QShortcut>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// Builds a named push button. Turning off autoDefault keeps it from becoming the button that Enter
// presses while it has focus. The tooltip is set only when the hint is non-empty.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// A width of zero or less leaves the field free to grow; Nome_Edit relies on this, since it is
// added with stretch factor 1.
QLineEdit *field(QWidget *parent, const char *name, int width, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (width > 0) e->setFixedWidth(width);
    return e;
}

// Makes a side grid with the data's titles in row 0 and one blank row under them, so it is never
// empty before bindGrid loads the real rows. A column missing from widths gets 80: with four
// widths, a fifth column would be 80 wide.
StringGrid *sideGrid(QWidget *parent, const char *name, const GradeTexto &data, const QList<int> &widths)
{
    auto *g = new StringGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColCount(data.colCount());
    g->setRowCount(2);
    for (int c = 0; c < data.colCount(); ++c) {
        g->setCell(c, 0, data.titulos().at(c));
        g->setColWidth(c, widths.value(c, 80));
    }
    g->setFixedRows(1);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    return g;
}
} // namespace

// Builds the widgets top to bottom: the code and establishment row, two button bars, the stack of
// tabs and side grids, and the totals row. m_grids must be filled before bindGrid(g) runs, because
// each bind reloads its grid through m_grids at once.
void TF_CAD_FCO::buildUi()
{
    setObjectName(QStringLiteral("TF_CAD_FCO"));
    setWindowTitle(QStringLiteral("Cadastro de Orçamento"));
    auto *root = new QVBoxLayout(this);

    // Every field is named by its label, for a screen reader too.
    auto *top = new QHBoxLayout;
    auto *rotuloCodigo = new QLabel(QStringLiteral("Estabelecimento:"), this);
    top->addWidget(rotuloCodigo);
    m_codigo = field(this, "codigo_Edit", 80, false);
    rotuloCodigo->setBuddy(m_codigo);
    m_codigo->setMaxLength(7);
    // The validator accepts from zero to seven digits, so the field may be empty while it is being
    // typed; setMaxLength repeats the limit of seven.
    m_codigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}")), m_codigo));
    top->addWidget(m_codigo);
    m_procura = new QToolButton(this);
    m_procura->setObjectName(QStringLiteral("Procura_UPS_SpeedButton"));
    m_procura->setText(QStringLiteral("..."));
    m_procura->setToolTip(QStringLiteral("Procura Unidade (F1)"));
    m_procura->setShortcut(QKeySequence(Qt::Key_F1));
    m_procura->setAccessibleName(QStringLiteral("Procura Unidade")); // not "..." to a screen reader
    top->addWidget(m_procura);
    m_nome = field(this, "Nome_Edit", 0, true);
    m_nome->setAccessibleName(QStringLiteral("Nome do estabelecimento"));
    top->addWidget(m_nome, 1);
    auto *rotuloTipo = new QLabel(QStringLiteral("Tipo:"), this);
    top->addWidget(rotuloTipo);
    m_tipo = field(this, "Tipo_Edit", 36, true);
    rotuloTipo->setBuddy(m_tipo);
    top->addWidget(m_tipo);
    auto *rotuloCmp = new QLabel(QStringLiteral("Competência:"), this);
    top->addWidget(rotuloCmp);
    m_competencia = field(this, "Competencia_Edit", 70, true);
    rotuloCmp->setBuddy(m_competencia);
    top->addWidget(m_competencia);
    // The ampersand gives the box an Alt+N mnemonic.
    m_possiveis = new QCheckBox(QStringLiteral("Procedime&ntos Possíveis"), this);
    m_possiveis->setObjectName(QStringLiteral("Possiveis_CheckBox"));
    top->addWidget(m_possiveis);
    root->addLayout(top);

    auto *bar = new QHBoxLayout;
    // Every button answers to its own Alt key.
    m_gravar = button(this, "Grava_BitBtn", QStringLiteral("&Gravar"));
    m_cancelar = button(this, "Cancela_BitBtn", QStringLiteral("&Cancelar"));
    auto *gerar = button(this, "Gerar_Arq_BitBtn", QStringLiteral("Gerar &Arq."),
                         QStringLiteral("Essa opção gera arquivo TXT com a lista dos procedimentos possíveis e as "
                                        "rejeições"));
    auto *bCbo = button(this, "CBO_Button", QStringLiteral("C&BO"));
    auto *bSrv = button(this, "Servico_Button", QStringLiteral("&Serviço"));
    auto *bHab = button(this, "Habilit_Button", QStringLiteral("&Habilit."));
    m_pqx = button(this, "PQX_Button", QStringLiteral("P&QX"));
    auto *menos =
        button(this, "Diminui_Fonte_Button", QStringLiteral("A&-"), QStringLiteral("Diminui tamanha da fonte"));
    auto *mais =
        button(this, "Aumenta_Fonte_Button", QStringLiteral("A&+"), QStringLiteral("Aumenta tamanho da fonte"));
    // Heard as what they do, not as "A minus" and "A plus".
    menos->setAccessibleName(QStringLiteral("Diminui o tamanho da fonte"));
    mais->setAccessibleName(QStringLiteral("Aumenta o tamanho da fonte"));
    m_grupo = field(this, "Grupo_Edit", 36, false);
    m_grupo->setMaxLength(2);
    auto *bGrupo = button(this, "Grupo_Button", QStringLiteral("&Ir"));
    m_sair = button(this, "Sair_BitBtn", QStringLiteral("Sai&r"));
    // The order of this list is the left-to-right order of the buttons on the bar.
    for (QWidget *w :
         {static_cast<QWidget *>(m_gravar), static_cast<QWidget *>(m_cancelar), static_cast<QWidget *>(gerar),
          static_cast<QWidget *>(bCbo), static_cast<QWidget *>(bSrv), static_cast<QWidget *>(bHab),
          static_cast<QWidget *>(m_pqx), static_cast<QWidget *>(menos), static_cast<QWidget *>(mais)})
        bar->addWidget(w);
    bar->addSpacing(12);
    auto *rotuloGrupo = new QLabel(QStringLiteral("Gr&upo:"), this);
    rotuloGrupo->setBuddy(m_grupo);
    bar->addWidget(rotuloGrupo);
    bar->addWidget(m_grupo);
    bar->addWidget(bGrupo);
    bar->addStretch(1);
    bar->addWidget(m_sair);
    root->addLayout(bar);

    auto *bar2 = new QHBoxLayout;
    auto *exclui = button(this, "Exclui_PQX_BitBtn", QStringLiteral("&EXCLUIR PQX"));
    bar2->addWidget(exclui);
    // The object names are in grade order 0 to 2, the same order EditorPQX::nomeGrade is asked in,
    // so box g matches grade g.
    const char *boxes[3] = {"Exclui_PAB_CheckBox", "Exclui_MAC_CheckBox", "Exclui_FAEC_CheckBox"};
    for (int g = 0; g < 3; ++g) {
        // Prefixing '&' makes the first letter of each grade name the box's Alt mnemonic.
        m_exclui[g] = new QCheckBox(QLatin1Char('&') + EditorPQX::nomeGrade(g), this);
        m_exclui[g]->setObjectName(QString::fromLatin1(boxes[g]));
        bar2->addWidget(m_exclui[g]);
    }
    bar2->addSpacing(12);
    auto *bProc = button(this, "Procedim_BitBtn", QStringLiteral("Proce&dim."));
    auto *bProd = button(this, "Producao_BitBtn", QStringLiteral("Pr&odução"));
    auto *bTot = button(this, "Total_Grupo_BitBtn", QStringLiteral("&Total/Grupo"));
    bar2->addWidget(bProc);
    bar2->addWidget(bProd);
    bar2->addWidget(bTot);
    bar2->addSpacing(12);
    // Undo and redo: Ctrl+Z and Ctrl+Y, also on the buttons.
    m_desfazer = new QUndoStack(this);
    m_btDesfazer = button(this, "Desfazer_Button", QStringLiteral("Desfazer"),
                          QStringLiteral("Desfaz a última alteração (Ctrl+Z)"));
    m_btDesfazer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_btRefazer = button(this, "Refazer_Button", QStringLiteral("Refazer"),
                         QStringLiteral("Refaz a alteração desfeita (Ctrl+Y)"));
    m_btRefazer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    bar2->addWidget(m_btDesfazer);
    bar2->addWidget(m_btRefazer);
    // The establishment's history: Ctrl+H, also on the button.
    auto *bHist = button(this, "Historico_Button", QStringLiteral("Histórico"),
                         QStringLiteral("Quem alterou a programação deste estabelecimento, quando e de que para quê "
                                        "(Ctrl+H)"));
    bHist->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    bar2->addWidget(bHist);
    Conecta_Acao(bHist, &QPushButton::clicked, this, m_ctx.dialogs, [this] {
        // Asks for the editor's competence, or the session's current one when the editor has none,
        // and the trimmed establishment code. The dialog is modal and lives on the stack until
        // exec returns.
        TF_Historico w(
            m_ctx, m_model.Competencia_Editor.isEmpty() ? m_ctx.session.Competencia_Atual : m_model.Competencia_Editor,
            m_model.codigo.trimmed(), this);
        w.exec();
    });
    bar2->addSpacing(12);
    auto *rotuloLocaliza = new QLabel(QStringLiteral("&Localizar:"), this);
    m_localiza = field(this, "Localiza_Edit", 200, false);
    m_localiza->setToolTip(QStringLiteral("Código ou palavras da descrição, na aba atual (Ctrl+F); Enter vai ao "
                                          "seguinte"));
    rotuloLocaliza->setBuddy(m_localiza);
    // Routes the field's events through this window's eventFilter before the field handles them.
    m_localiza->installEventFilter(this);
    m_localizaMsg = new QLabel(this);
    m_localizaMsg->setObjectName(QStringLiteral("Localiza_Label"));
    bar2->addWidget(rotuloLocaliza);
    bar2->addWidget(m_localiza);
    bar2->addWidget(m_localizaMsg);
    bar2->addStretch(1);
    connect(m_btDesfazer, &QPushButton::clicked, this, [this] { desfazer(); });
    connect(m_btRefazer, &QPushButton::clicked, this, [this] { refazer(); });
    connect(m_desfazer, &QUndoStack::indexChanged, this, [this] {
        // Undo also stays enabled while the model has an edit pending, so a change still being
        // typed can be undone. Both states are refreshed only when the stack index moves.
        m_btDesfazer->setEnabled(m_desfazer->canUndo() || m_model.edicaoPendente());
        m_btRefazer->setEnabled(m_desfazer->canRedo());
    });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] { abreLocaliza(); });
    // Typing searches again from the current place; Enter passes true to move on to the next
    // match.
    connect(m_localiza, &QLineEdit::textEdited, this, [this] { localiza(false); });
    connect(m_localiza, &QLineEdit::returnPressed, this, [this] { localiza(true); });
    root->addLayout(bar2);
    Conecta_Acao(exclui, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Exclui_PQXClick(); });
    Conecta_Acao(bProc, &QPushButton::clicked, this, m_ctx.dialogs, [this] { ProcedimClick(); });
    Conecta_Acao(bProd, &QPushButton::clicked, this, m_ctx.dialogs, [this] { ProducaoClick(); });
    Conecta_Acao(bTot, &QPushButton::clicked, this, m_ctx.dialogs, [this] { TotalGrupoClick(); });

    m_pilha = new QStackedWidget(this);
    m_pilha->setObjectName(QStringLiteral("Paineis"));
    m_abas = new QTabWidget(this);
    m_abas->setObjectName(QStringLiteral("PageControl"));
    m_abas->setAccessibleName(QStringLiteral("Abas da programação"));
    // Captions and object names are in tab order; index g is the grid's number, so G_REJ and
    // G_NAOCONV must be 3 and 4 for the loops below that use those literals.
    const QString captions[5] = {QStringLiteral("Programação PAB/V.SAUDE"), QStringLiteral("Programação MAC/INC.MAC"),
                                 QStringLiteral("Programação FAEC e AF/MDE"), QStringLiteral("Mensagens de Rejeição"),
                                 QStringLiteral("Procedimentos Não Convertidos")};
    const char *names[5] = {"StringGrid_PAB", "StringGrid_MAC", "StringGrid_FAEC", "StringGrid_REJ",
                            "StringGrid_NaoConvertidos"};
    for (int g = 0; g < 5; ++g) {
        auto *grid = new StringGrid(m_abas);
        grid->setObjectName(QString::fromLatin1(names[g]));
        grid->setAccessibleName(captions[g]);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Codes and amounts are never cut; long descriptions and messages may be, with "…".
        grid->setColumnMayCut(C_DESCRICAO);
        // Rejection and not-converted grids may also cut column 3, their long message column.
        if (g >= G_REJ) grid->setColumnMayCut(3);
        grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: silver; }"));
        grid->verticalHeader()->hide();
        grid->setTabKeyNavigation(false); // Tab leaves the grid; the arrows move inside it
        grid->verticalHeader()->setDefaultSectionSize(20);
        // Both are filtered: key events arrive at the grid itself, mouse events at its viewport.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        m_grids[g] = grid;
        m_abas->addTab(grid, captions[g]);
    }
    // The three programming grids are bound to the model's grades and painted row by row; the
    // rejection and not-converted grids are plain text grids.
    for (int g = 0; g < 3; ++g)
        bindGrid(g);
    bindGrid(m_model.rejeicoes, m_grids[G_REJ]);
    bindGrid(m_model.naoConvertidos, m_grids[G_NAOCONV]);
    // Four widths for the four columns of the two text grids, set after bindGrid has fixed their
    // column counts.
    const QList<int> wRej = {50, 110, 380, 420};
    for (int g = 3; g < 5; ++g)
        for (int c = 0; c < 4; ++c)
            m_grids[g]->setColWidth(c, wRej.at(c));
    // The tab widget is the stack's first page; the CBO, services and habilitations grids follow
    // in that order.
    m_pilha->addWidget(m_abas);
    m_cbo = sideGrid(this, "StringGrid_CBO", m_model.cbo, {70, 380, 80, 60});
    m_servicos = sideGrid(this, "StringGrid_Servicos", m_model.servicos, {50, 300, 50, 300});
    m_habilitacoes = sideGrid(this, "StringGrid_Habilitacoes", m_model.habilitacoes, {60, 380, 70, 70});
    m_cbo->setAccessibleName(QStringLiteral("Profissionais (CBO)"));
    m_servicos->setAccessibleName(QStringLiteral("Serviços"));
    m_habilitacoes->setAccessibleName(QStringLiteral("Habilitações"));
    // Column 1 holds the description in all three side grids; services also has a second
    // description in column 3.
    for (StringGrid *s : {m_cbo, m_servicos, m_habilitacoes})
        s->setColumnMayCut(1);
    m_servicos->setColumnMayCut(3);
    for (StringGrid *s : {m_cbo, m_servicos, m_habilitacoes})
        m_pilha->addWidget(s);
    bindGrid(m_model.cbo, m_cbo);
    bindGrid(m_model.servicos, m_servicos);
    bindGrid(m_model.habilitacoes, m_habilitacoes);
    root->addWidget(m_pilha, 1);

    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Totais:"), this));
    // Adds a caption and a framed, right-aligned value label to the totals row and returns the
    // value label. It captures totals by reference and is used only inside buildUi.
    auto total = [&](const char *caption, const char *name) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        totals->addWidget(l);
        return l;
    };
    m_totPAB = total("PAB:", "Total_PAB");
    m_totMAC = total("MAC:", "Total_MAC");
    m_totFAEC = total("FAEC:", "Total_FAEC");
    m_totGeral = total("Total: ", "Total_Geral");
    totals->addStretch(1);
    m_dica = new QLabel(this);
    m_dica->setObjectName(QStringLiteral("Dica_Label"));
    m_dica->setWordWrap(true);
    // m_dica is added to root before the totals layout, so the hint sits above the totals row.
    root->addWidget(m_dica);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    // Hidden until used; it shares the totals row and takes its spare width.
    m_gauge->setVisible(false);
    totals->addWidget(m_gauge, 1);
    root->addLayout(totals);

    Conecta_Acao(m_procura, &QToolButton::clicked, this, m_ctx.dialogs, [this] { Procura_UPS_SpeedButtonClick(); });
    Conecta_Acao(m_gravar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Grava_BitBtnClick(); });
    Conecta_Acao(m_cancelar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Cancela_BitBtnClick(); });
    // Sair runs the same handler as Cancelar.
    Conecta_Acao(m_sair, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Cancela_BitBtnClick(); });
    Conecta_Acao(gerar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Gerar_ArqClick(); });
    Conecta_Acao(bCbo, &QPushButton::clicked, this, m_ctx.dialogs, [this] { painelClick(Painel::CBO); });
    Conecta_Acao(bSrv, &QPushButton::clicked, this, m_ctx.dialogs, [this] { painelClick(Painel::Servico); });
    Conecta_Acao(bHab, &QPushButton::clicked, this, m_ctx.dialogs, [this] { painelClick(Painel::Habilit); });
    Conecta_Acao(m_pqx, &QPushButton::clicked, this, m_ctx.dialogs, [this] { painelClick(Painel::PQX); });
    Conecta_Acao(menos, &QPushButton::clicked, this, m_ctx.dialogs, [this] { fonteClick(false); });
    Conecta_Acao(mais, &QPushButton::clicked, this, m_ctx.dialogs, [this] { fonteClick(true); });
    Conecta_Acao(bGrupo, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Grupo_ButtonClick(); });
    // Both write straight into the model. textEdited fires only on user edits, not on setText, so
    // text put into the field by code is not fed back.
    connect(m_possiveis, &QCheckBox::toggled, this, [this](bool on) { m_model.Modo_Possiveis = on; });
    connect(m_codigo, &QLineEdit::textEdited, this, [this](const QString &t) { m_model.codigo = t; });
    Conecta_Acao(m_codigo, &QLineEdit::returnPressed, this, m_ctx.dialogs, [this] { codigoEnter(); });
    for (int g = 0; g < 3; ++g) {
        StringGrid *grid = m_grids[g];
        connect(grid, &QTableWidget::currentCellChanged, this, [this, g, grid](int row, int col, int, int) {
            // m_syncing is raised during reloads, when the table moves its current cell on its
            // own. Negative indexes mean there is no current cell any more.
            if (m_syncing || row < 0 || col < 0) return;
            // Leaving a row takes what was typed on it, or brings the cursor back after "Não".
            guarded([&] { m_model.selecionaCelula(g, col, grid->gridRow(row)); });
        });
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, g, grid](int row, int col) {
            guarded([&] {
                // The cell is selected first so that duploClique acts on the cell that was
                // clicked.
                m_model.selecionaCelula(g, col, grid->gridRow(row));
                m_model.duploClique(g);
            });
        });
    }
}

// Ties a text grid to its model data. onReset reloads the whole view, and onRowChanged rewrites
// one row. The callbacks capture data by reference and view by pointer, so both must live as long
// as the callbacks can be called.
void TF_CAD_FCO::bindGrid(GradeTexto &data, StringGrid *view)
{
    view->setColCount(data.colCount());
    data.onReset = [this, &data, view] { reloadGrid(data, view); };
    data.onRowChanged = [this, &data, view](int row) {
        // A row past the view's end is a new row: with 5 rows in the view, row 5 forces a full
        // reload.
        if (row >= view->rowCount()) {
            reloadGrid(data, view);
            return;
        }
        for (int c = 0; c < data.colCount(); ++c)
            view->setCell(c, row, data.cell(c, row));
    };
    reloadGrid(data, view);
}

// Raising m_syncing keeps the cell-change handlers out while the rows are reset. The old value is
// restored, not cleared, so a reload nested in another one does not end its guard early. Row 0
// takes the titles and rows 1 onward the data, so data.rowCount counts the title row: 3 means
// titles and two rows.
void TF_CAD_FCO::reloadGrid(GradeTexto &data, StringGrid *view)
{
    const bool was = m_syncing;
    m_syncing = true;
    // Updates stay off until every cell is set, so the grid repaints once.
    view->setUpdatesEnabled(false);
    view->setFixedRows(1);
    view->setRowCount(data.rowCount());
    for (int c = 0; c < data.colCount(); ++c)
        view->setCell(c, 0, data.titulos().at(c));
    for (int r = 1; r < data.rowCount(); ++r)
        for (int c = 0; c < data.colCount(); ++c)
            view->setCell(c, r, data.cell(c, r));
    view->setUpdatesEnabled(true);
    m_syncing = was;
}

// Same binding for a programming grade, except that a changed row is repainted with its colours
// through paintRow.
void TF_CAD_FCO::bindGrid(int g)
{
    GradeProgramacao &data = m_model.grade(g);
    m_grids[g]->setColCount(data.colCount());
    data.onReset = [this, g] { reloadGrid(g); };
    data.onRowChanged = [this, g](int row) {
        if (row >= m_grids[g]->rowCount())
            reloadGrid(g);
        else
            paintRow(g, row);
    };
    reloadGrid(g);
}

// The same reload as for text grids, with the title row taken from GradeProgramacao's shared
// titles and each data row painted by paintRow.
void TF_CAD_FCO::reloadGrid(int g)
{
    const GradeProgramacao &data = m_model.grade(g);
    StringGrid *view = m_grids[g];
    const bool was = m_syncing;
    m_syncing = true;
    view->setUpdatesEnabled(false);
    view->setFixedRows(1);
    view->setRowCount(data.rowCount());
    for (int c = 0; c < data.colCount(); ++c)
        view->setCell(c, 0, GradeProgramacao::titulos().at(c));
    for (int r = 1; r < data.rowCount(); ++r)
        paintRow(g, r);
    view->setUpdatesEnabled(true);
    m_syncing = was;
}

// Colours the whole row by its mark: blue for programmed, red for error, grey for unmarked.
// Nenhuma leaves fg invalid, so the default colour is put back. Ten columns are written, whatever
// colCount says.
void TF_CAD_FCO::paintRow(int g, int row)
{
    const Linha_Programacao &l = m_model.grade(g).linha(row);
    StringGrid *view = m_grids[g];
    QColor fg;
    switch (l.marca) {
    case Marca::Programada:
        fg = QColor(0, 0, 255);
        break;
    case Marca::Erro:
        fg = QColor(255, 0, 0);
        break;
    case Marca::Desmarcada:
        fg = QColor(128, 128, 128);
        break;
    case Marca::Nenhuma:
        break;
    }
    for (int c = 0; c < 10; ++c) {
        // The cell being typed shows what was typed, not the value read from it.
        view->setCell(c, row, m_edicao.em(g, c, row) ? m_edicao.texto : Texto_Celula(l, c));
        // The item is looked up one row lower than setCell's row, so model row 1 is item row 0. A
        // missing item gets no alignment or colour.
        QTableWidgetItem *it = view->item(row - 1, c);
        if (!it) continue;
        // Columns from C_FISICO to C_ORCADO and from C_PERC on are right-aligned; the rest are
        // left-aligned.
        const bool direita = (c >= C_FISICO && c <= C_ORCADO) || c >= C_PERC;
        it->setTextAlignment((direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // An empty brush clears a colour left over from an earlier mark.
        it->setForeground(fg.isValid() ? QBrush(fg) : QBrush());
    }
}

} // namespace pqx
