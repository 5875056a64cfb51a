/*
 * Edits the federal complement rows in memory and saves them as a whole. FormShow reads the
 * context and the stored rows under a read scope. The municipality and procedure fields are
 * checked when editing ends. Incluir and Alterar pass the fields, gathered by entrada, to core
 * routines that validate and update m_linhas, and then the grid is redrawn. m_linhaAtual marks the
 * row being changed: -1 in the "new" state set by BtnNovoClick, or an index after a double click
 * or a refused save. Gravar hands the whole list to Grava_Complemento and stays disabled when the
 * load failed.
 */
#include "values/gui/TF_CAD_COMPL.h"
#include "ui/gui/Acao.h"
#include "db/core/UnitOfWork.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "programming/core/Localiza.h"
#include "values/gui/TFInf_Perc_Valor_Federal.h"
#include "schema/core/updates/ValueCodec.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"
#include "values/gui/ComplDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{
namespace
{

// Read-only fields also get no focus, so Tab and the Enter handling in eventFilter
// (focusNextChild) skip them.
QLineEdit *campo(QWidget *parent, const char *nome, bool soLeitura = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(soLeitura);
    if (soLeitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPushButton *botao(QWidget *parent, const QString &texto, const char *nome)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// Set only while the modal exec of Abre_Complemento_Federal runs.
bool g_aberta = false;

} // namespace

void Abre_Complemento_Federal(AppContext &ctx, QWidget *parent)
{
    // A request that arrives while the window's exec loop is running returns here without a second
    // window.
    if (g_aberta) return; // one instance at a time
    g_aberta = true;
    {
        // The inner scope destroys the dialog before the flag is cleared.
        TF_CAD_COMPL w(ctx, parent);
        w.exec();
    }
    g_aberta = false;
}

TF_CAD_COMPL::TF_CAD_COMPL(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_CAD_COMPL"));
    setWindowTitle(QStringLiteral("Gerenciar Complemento Federal"));
    resize(980, 600);

    m_cmp = new QLabel(this);
    m_cmp->setObjectName(QStringLiteral("Label_Cmp"));
    m_mun = campo(this, "MskMun");
    m_mun->setInputMask(QStringLiteral("999999;_"));
    m_mun->setFixedWidth(80);
    m_nomeMun = campo(this, "EdtNomeMun", true);
    m_btnMun = botao(this, QStringLiteral("..."), "BtnMun");
    m_proced = campo(this, "MskProc");
    // The mask's dots and dash stay in the text, and MskProcExit strips them before the lookup.
    m_proced->setInputMask(QStringLiteral("99.99.99.999-9;_"));
    m_proced->setFixedWidth(120);
    m_descProc = campo(this, "EdtDescProc", true);
    m_btnProc = botao(this, QStringLiteral("..."), "BtnProc");
    m_refSA = campo(this, "EdtRefSA", true);
    m_refSH = campo(this, "EdtRefSH", true);
    m_refSP = campo(this, "EdtRefSP", true);
    m_sa = campo(this, "EdtSA");
    m_sh = campo(this, "EdtSH");
    m_sp = campo(this, "EdtSP");
    m_totHosp = campo(this, "EdtTotHosp", true);
    for (QLineEdit *e : {m_sa, m_sh, m_sp, m_refSA, m_refSH, m_refSP, m_totHosp})
        e->setAlignment(Qt::AlignRight);

    // Rows 0 to 2 hold competence, municipality and procedure; row 3 holds the reference values
    // and row 4 the edited values, each a label followed by its field.
    auto *bar = new QGridLayout;
    bar->addWidget(new QLabel(QStringLiteral("Competência:"), this), 0, 0);
    bar->addWidget(m_cmp, 0, 1);
    bar->addWidget(new QLabel(QStringLiteral("Município:"), this), 1, 0);
    bar->addWidget(m_mun, 1, 1);
    bar->addWidget(m_btnMun, 1, 2);
    bar->addWidget(m_nomeMun, 1, 3, 1, 5);
    bar->addWidget(new QLabel(QStringLiteral("Procedimento:"), this), 2, 0);
    bar->addWidget(m_proced, 2, 1);
    bar->addWidget(m_btnProc, 2, 2);
    bar->addWidget(m_descProc, 2, 3, 1, 5);
    const char *refs[] = {"Ref. Amb.:", "Ref. Hosp.:", "Ref. Serv. Prof.:"};
    QLineEdit *refCampos[] = {m_refSA, m_refSH, m_refSP};
    for (int i = 0; i < 3; ++i) {
        // The label goes in column 1+2i and the field in 2+2i, so i = 2 places "Ref. Serv. Prof.:"
        // in column 5 and its field in column 6.
        bar->addWidget(new QLabel(QString::fromUtf8(refs[i]), this), 3, 1 + 2 * i);
        bar->addWidget(refCampos[i], 3, 2 + 2 * i);
    }
    const char *vals[] = {"Valor Amb.:", "Valor Hosp.:", "Valor Serv. Prof.:", "Total Hosp.:"};
    QLineEdit *valCampos[] = {m_sa, m_sh, m_sp, m_totHosp};
    for (int i = 0; i < 4; ++i) {
        bar->addWidget(new QLabel(QString::fromUtf8(vals[i]), this), 4, 1 + 2 * i);
        bar->addWidget(valCampos[i], 4, 2 + 2 * i);
    }
    bar->setColumnStretch(7, 1);

    m_grid = new StringGrid(this);
    m_grid->setObjectName(QStringLiteral("SortGrid_Lim_Financ"));
    // mostraGrid takes its titles from a nine-entry list by column index, so CplColunas cannot
    // exceed nine.
    m_grid->setColCount(CplColunas);
    m_grid->setRowSelect(true);

    m_incluir = botao(this, QStringLiteral("Incluir"), "BtnIncluir");
    m_alterar = botao(this, QStringLiteral("Alterar"), "BtnAlterar");
    m_novo = botao(this, QStringLiteral("Novo"), "BtnNovo");
    m_excluir = botao(this, QStringLiteral("Excluir"), "BtnExcluir");
    m_gravar = botao(this, QStringLiteral("Gravar"), "BtnGravar");
    m_cancela = botao(this, QStringLiteral("Cancelar"), "BtnCancela");
    m_saida = botao(this, QStringLiteral("Saida"), "BtnFechar");
    m_aplica = botao(this, QStringLiteral("Aplicar %"), "Aplica_Perc_Federal_BitBtn");
    m_aplica->setToolTip(QStringLiteral("Gerenciar Valores Federais de Municipios da SES"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_incluir, m_alterar, m_novo, m_excluir, m_aplica})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {m_gravar, m_cancela, m_saida})
        buttons->addWidget(b);
    // Without auto-default, Enter in a field does not press a button; eventFilter turns Enter into
    // a move to the next field.
    for (QPushButton *b :
         {m_incluir, m_alterar, m_novo, m_excluir, m_gravar, m_cancela, m_saida, m_aplica, m_btnMun, m_btnProc})
        b->setAutoDefault(false);

    auto *main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(m_grid, 1);
    main->addLayout(buttons);

    for (QLineEdit *e : {m_mun, m_proced, m_sa, m_sh, m_sp})
        e->installEventFilter(this);
    Conecta_Acao(m_mun, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this] { MskMunExit(); });
    Conecta_Acao(m_proced, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this] { MskProcExit(); });
    // textEdited fires only for user typing, not for setText, so a changed code no longer shows
    // the old name while programmatic fills keep theirs.
    connect(m_mun, &QLineEdit::textEdited, m_nomeMun, &QLineEdit::clear);
    connect(m_proced, &QLineEdit::textEdited, m_descProc, &QLineEdit::clear);
    for (QLineEdit *e : {m_sa, m_sh, m_sp})
        Conecta_Acao(e, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this, e] { EdtValorExit(e); });
    // An empty result from the browse means cancel and leaves the field alone; otherwise the code
    // is set and checked as if the user had left the field.
    connect(m_btnMun, &QPushButton::clicked, this, [this] {
        const QString c = escolheMunicipio ? escolheMunicipio() : QString();
        if (c.isEmpty()) return;
        m_mun->setText(c);
        MskMunExit();
    });
    connect(m_btnProc, &QPushButton::clicked, this, [this] {
        const QString c = escolheProcedimento ? escolheProcedimento() : QString();
        if (c.isEmpty()) return;
        m_proced->setText(c);
        MskProcExit();
    });
    // The clicked row goes through m_grid->gridRow before reaching the handler, which counts row 1
    // as the first data row.
    Conecta_Acao(m_grid, &QTableWidget::cellDoubleClicked, this, m_ctx.dialogs,
                 [this](int r) { SortGrid_Lim_FinancDblClick(m_grid->gridRow(r)); });
    Conecta_Acao(m_incluir, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnIncluirClick(); });
    Conecta_Acao(m_alterar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnAlterarClick(); });
    Conecta_Acao(m_novo, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnNovoClick(); });
    Conecta_Acao(m_excluir, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnExcluirClick(); });
    Conecta_Acao(m_gravar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnGravarClick(); });
    Conecta_Acao(m_aplica, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Aplica_Perc_Federal_BitBtnClick(); });
    // Rows changed since the last Gravar are not written; the fields are reset and the dialog
    // closes.
    connect(m_cancela, &QPushButton::clicked, this, [this] {
        BtnNovoClick();
        reject();
    });
    connect(m_saida, &QPushButton::clicked, this, &QDialog::reject);

    // These run only on a click, after FormShow has filled m_c, so the federal unit and competence
    // are loaded by then.
    escolheMunicipio = [this] { return TFrmLocalizaMunicipio(m_ctx, m_c.uf(), this); };
    escolheProcedimento = [this] { return TFrmLocalizaProcedimento(m_ctx, m_c.cmp, this); };
    // The percentage dialog, here asking for the municipality too.
    pedePercentual = [this]() -> std::optional<PedidoPercentual> {
        const std::optional<PedidoPercentuais> p = Informa_Percentuais(m_ctx, true, this);
        if (!p) return std::nullopt;
        // Only the municipality code and the computed percentages go on; the name the dialog holds
        // is dropped.
        return PedidoPercentual{p->campos.municipio, p->percentuais()};
    };
    // Runs in the constructor, so the data is loaded before exec shows the window.
    FormShow();
}

void TF_CAD_COMPL::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Assumed loaded; each catch below clears it, and the Gravar button follows it at the end.
    m_carregado = true;
    try {
        ReadScope leitura(m_ctx.dm.tx()); // only read: the values window's open work and lock stay
        m_c = Le_Contexto_Compl(m_ctx.dm.tx());
        m_linhas = Carrega_Complemento(m_ctx.dm.tx(), m_c);
    } catch (const DbError &) {
        // The wait cursor is lifted for the message box and then set again, so the single restore
        // after the try stays balanced.
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.warning(QStringLiteral("Erro no carregamento interno(1)!"), QStringLiteral("AVISO"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_carregado = false;
    } catch (const ChavesIndisponiveis &e) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(e.message());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_carregado = false;
    }
    QApplication::restoreOverrideCursor();
    // The label shows characters 5 and 6, a slash, then the first four; a value ABCDEF is shown as
    // EF/ABCD.
    m_cmp->setText(m_c.cmp.mid(4, 2) + QLatin1Char('/') + m_c.cmp.left(4));
    mostraGrid();
    BtnNovoClick();
    // An empty grid that failed to load must not replace the stored complement.
    m_gravar->setEnabled(m_carregado);
}

// Rebuilds the whole grid from m_linhas: row 0 holds the titles, rows 1 to n the data, plus one
// trailing blank row. With 3 rows the count is 5, and row 4 is the blank row.
void TF_CAD_COMPL::mostraGrid()
{
    // Fixed rows are dropped while the cells are refilled and set back to one at the end.
    m_grid->setFixedRows(0);
    m_grid->setRowCount(int(m_linhas.size()) + 2);
    const QStringList titulos = {
        QStringLiteral("CMPT"),        QStringLiteral("Município"), QStringLiteral("Procedimento"),
        QStringLiteral("Valor Amb"),   QStringLiteral("Valor SH"),  QStringLiteral("Valor SP"),
        QStringLiteral("Total Hosp."), QStringLiteral("Financ"),    QStringLiteral("Rubrica")};
    for (int c = 0; c < CplColunas; ++c) {
        m_grid->setCell(c, 0, titulos.at(c));
        for (int r = 0; r < m_linhas.size(); ++r)
            m_grid->setCell(c, r + 1, m_linhas.at(r).at(c));
        m_grid->setCell(c, int(m_linhas.size()) + 1, QString());
    }
    m_grid->setFixedRows(1);
    const int larguras[] = {60, 220, 330, 80, 80, 80, 90};
    for (int c = 0; c < 7; ++c)
        m_grid->setColWidth(c, larguras[c]);
    // Financ and Rubrica stay in each row but are hidden from view.
    m_grid->setColumnHidden(CplFinanc, true);
    m_grid->setColumnHidden(CplRubrica, true);
}

// The procedure comes from m_proc, filled by the last lookup, not from the typed code, while the
// municipality is the trimmed text of its field.
EntradaCompl TF_CAD_COMPL::entrada() const
{
    EntradaCompl e;
    e.municipio = m_mun->text().trimmed();
    e.nomeMunicipio = m_nomeMun->text();
    e.proc = m_proc;
    e.sa = m_sa->text();
    e.sh = m_sh->text();
    e.sp = m_sp->text();
    return e;
}

void TF_CAD_COMPL::mostraProcedimento()
{
    m_descProc->setText(m_proc.descricao);
    m_refSA->setText(Texto_Valor(m_proc.refSA));
    m_refSH->setText(Texto_Valor(m_proc.refSH));
    m_refSP->setText(Texto_Valor(m_proc.refSP));
    // SA is editable only for ambulatory procedures, and SH and SP only for hospital ones.
    m_sa->setEnabled(m_proc.ambulatorial);
    m_sh->setEnabled(m_proc.hospitalar);
    m_sp->setEnabled(m_proc.hospitalar);
}

void TF_CAD_COMPL::mostraEntrada(const EntradaCompl &e)
{
    m_mun->setText(e.municipio);
    m_nomeMun->setText(e.nomeMunicipio);
    m_proc = e.proc;
    m_proced->setText(e.proc.codigo);
    mostraProcedimento();
    m_sa->setText(e.sa);
    m_sh->setText(e.sh);
    m_sp->setText(e.sp);
    // The hospital total is SH plus SP, with unreadable text counted as zero; SH of 10 and SP of
    // 5.5 give 15.5, written through Texto_Valor.
    m_totHosp->setText(Texto_Valor(Le_Valor(e.sh).value_or(Money()) + Le_Valor(e.sp).value_or(Money())));
}

void TF_CAD_COMPL::foco(CampoCompl c)
{
    // Any value not named, Nenhum included, falls through to m_sh, which is why the focus call
    // below is guarded.
    QWidget *w = c == CampoCompl::Municipio      ? static_cast<QWidget *>(m_mun)
                 : c == CampoCompl::Procedimento ? m_proced
                 : c == CampoCompl::SA           ? m_sa
                 : c == CampoCompl::SP           ? m_sp
                                                 : m_sh;
    if (c != CampoCompl::Nenhum) w->setFocus();
}

// By the time editingFinished fires, focus is already on the button clicked. The exit checks pass
// when focus went to Cancelar or Saida, so a bad field cannot block closing.
bool TF_CAD_COMPL::saindoPara() const
{
    QWidget *f = QApplication::focusWidget();
    return f == m_cancela || f == m_saida;
}

bool TF_CAD_COMPL::MskMunExit()
{
    const QString code = m_mun->text().trimmed();
    // An empty code passes this check, and no name is looked up for it.
    if (code.isEmpty() || saindoPara()) return true;
    QString nome;
    try {
        ReadScope leitura(m_ctx.dm.tx());
        // An empty name means the code is unknown; it clears the shown name, warns and keeps focus
        // in the field.
        nome = Nome_Municipio_Compl(m_ctx.dm.tx(), code);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    if (nome.isEmpty()) {
        m_nomeMun->clear();
        m_ctx.dialogs.warning(msg::municipioInvalidoCompl(), QStringLiteral("AVISO"));
        m_mun->setFocus();
        return false;
    }
    m_nomeMun->setText(nome);
    return true;
}

bool TF_CAD_COMPL::MskProcExit()
{
    QString code = m_proced->text();
    code.remove(QLatin1Char('.')).remove(QLatin1Char('-'));
    if (code.trimmed().isEmpty() || saindoPara()) return true;
    try {
        ReadScope leitura(m_ctx.dm.tx());
        // m_proc is replaced even when the procedure is not found; its encontrado flag decides
        // below.
        m_proc = Procura_Procedimento_Compl(m_ctx.dm.tx(), m_c, code);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    } catch (const ChavesIndisponiveis &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    if (!m_proc.encontrado) {
        m_descProc->clear();
        m_ctx.dialogs.warning(msg::procedimentoInvalido(), QStringLiteral("AVISO"));
        m_proced->setFocus();
        return false;
    }
    mostraProcedimento();
    return true;
}

// A readable value is rewritten through Texto_Valor so the field holds the standard form. The
// total is recomputed from SH and SP only; SA does not enter it.
bool TF_CAD_COMPL::EdtValorExit(QLineEdit *c)
{
    if (saindoPara()) return true;
    const auto v = Le_Valor(c->text());
    if (!v) {
        m_ctx.dialogs.warning(QStringLiteral("VALOR INCORRETO!"), QStringLiteral("AVISO"));
        c->setFocus();
        return false;
    }
    c->setText(Texto_Valor(*v));
    m_totHosp->setText(
        Texto_Valor(Le_Valor(m_sh->text()).value_or(Money()) + Le_Valor(m_sp->text()).value_or(Money())));
    return true;
}

void TF_CAD_COMPL::SortGrid_Lim_FinancDblClick(int row)
{
    // Grid rows 1 to size map to m_linhas[row-1]. The title row 0 and the trailing blank row are
    // ignored.
    if (row < 1 || row > m_linhas.size()) return;
    try {
        ReadScope leitura(m_ctx.dm.tx());
        mostraEntrada(Entrada_Da_Linha(m_ctx.dm.tx(), m_c, m_linhas.at(row - 1)));
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return;
    } catch (const ChavesIndisponiveis &e) {
        m_ctx.dialogs.error(e.message());
        return;
    }
    // Edit mode is entered only after the row loaded, so a failed read leaves the previous state.
    m_linhaAtual = row - 1;
    m_incluir->setEnabled(false);
    m_alterar->setEnabled(true);
    m_novo->setEnabled(true);
}

bool TF_CAD_COMPL::BtnIncluirClick()
{
    // Both field checks run again so the name and m_proc match the codes now typed.
    if (!MskMunExit() || !MskProcExit()) return false;
    const ChecagemCompl k = Inclui_Linha_Compl(m_linhas, m_c, entrada());
    if (!k.ok) {
        Mostra_Checagem(m_ctx.dialogs, k);
        // The check names the field at fault, and foco moves the cursor there.
        foco(k.foco);
        return false;
    }
    mostraGrid();
    BtnNovoClick();
    return true;
}

bool TF_CAD_COMPL::BtnAlterarClick()
{
    // Needs a row chosen by double click or by a refused save.
    if (m_linhaAtual < 0) return false;
    const ChecagemCompl k = Altera_Linha_Compl(m_linhas, m_linhaAtual, m_c, entrada());
    if (!k.ok) {
        Mostra_Checagem(m_ctx.dialogs, k);
        foco(k.foco);
        return false;
    }
    mostraGrid();
    BtnNovoClick();
    return true;
}

// Returns to the "new" state. The value fields are re-enabled because mostraProcedimento may have
// disabled them for the previous procedure.
void TF_CAD_COMPL::BtnNovoClick()
{
    m_linhaAtual = -1;
    m_proc = {};
    for (QLineEdit *e : {m_mun, m_nomeMun, m_proced, m_descProc, m_refSA, m_refSH, m_refSP})
        e->clear();
    for (QLineEdit *e : {m_sa, m_sh, m_sp, m_totHosp})
        e->setText(QStringLiteral("0,00"));
    for (QLineEdit *e : {m_sa, m_sh, m_sp})
        e->setEnabled(true);
    m_incluir->setEnabled(true);
    m_alterar->setEnabled(false);
    m_novo->setEnabled(false);
    m_mun->setFocus();
}

void TF_CAD_COMPL::BtnExcluirClick()
{
    // Uses the grid's current row; the title and blank rows are ignored. Only the list in memory
    // changes, and the stored complement changes only with Gravar.
    const int row = m_grid->row();
    if (row < 1 || row > m_linhas.size()) return;
    m_linhas.removeAt(row - 1);
    mostraGrid();
    BtnNovoClick();
}

bool TF_CAD_COMPL::BtnGravarClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GravacaoCompl g;
    try {
        g = Grava_Complemento(m_ctx, m_c, m_linhas);
    } catch (const DbError &) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(QStringLiteral("ERRO AO GRAVAR"), QStringLiteral("ERRO"));
        return false;
    } catch (const ChavesIndisponiveis &e) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    // linhaRecusada indexes m_linhas, so the grid row is one higher because of the title row.
    if (g.linhaRecusada >= 0) {
        Mostra_Checagem(m_ctx.dialogs, g.checagem);
        // The refused row stays in the fields to be corrected with "Alterar".
        mostraEntrada(g.entrada);
        m_linhaAtual = g.linhaRecusada;
        m_grid->setCurrent(0, g.linhaRecusada + 1);
        m_incluir->setEnabled(false);
        m_alterar->setEnabled(true);
        m_novo->setEnabled(true);
        foco(g.checagem.foco);
        return false;
    }
    m_ctx.dialogs.info(QStringLiteral("CONCLUÍDO COM SUCESSO"), QStringLiteral("SUCESSO"));
    BtnNovoClick();
    return true;
}

void TF_CAD_COMPL::Aplica_Perc_Federal_BitBtnClick()
{
    // The order is: the percentage dialog, then confirmation, then the optional list file, then
    // the application. Cancelling or failing at any step returns before the application runs.
    const std::optional<PedidoPercentual> p = pedePercentual ? pedePercentual() : std::nullopt;
    if (!p) return;
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Confirma a aplicação dos percentuais na tabela de valores Eletivas?"),
                                QStringLiteral("AVISO")))
        return;
    ListaPercentuais lista;
    if (p->percentuais.usaLista) {
        // The list file is read only when the dialog chose the procedure list. A file that cannot
        // be read stops everything with a warning.
        const auto l = Carrega_Lista_Percentuais(Arquivo_Lista_Eletivas());
        if (!l) {
            m_ctx.dialogs.warning(QStringLiteral("Não foi possível ler o arquivo ") + Arquivo_Lista_Eletivas());
            return;
        }
        lista = *l;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ReadScope leitura(m_ctx.dm.tx());
        // m_linhas is passed to the application together with the chosen municipality, the
        // percentages and the list, and the grid is then redrawn from it.
        Aplica_O_Perc_Federal_No_municipio(m_ctx.dm.tx(), m_c, m_linhas, p->municipio, p->percentuais, lista);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(e.message());
        return;
    } catch (const ChavesIndisponiveis &e) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    mostraGrid();
}

bool TF_CAD_COMPL::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter acts like moving to the next field, which also fires editingFinished and so the
        // exit check of the field being left.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (watched == m_mun || watched == m_proced) {
            if (k->key() == Qt::Key_Up) {
                focusPreviousChild();
                return true;
            }
            // F1 in a code field presses its browse button.
            if (k->key() == Qt::Key_F1) {
                (watched == m_mun ? m_btnMun : m_btnProc)->click();
                return true;
            }
        }
        // In the value fields a typed dot is inserted as a comma, the decimal separator used in
        // "0,00". Returning true swallows the original key.
        if ((watched == m_sa || watched == m_sh || watched == m_sp) && k->text() == QLatin1String(".")) {
            static_cast<QLineEdit *>(watched)->insert(QStringLiteral(","));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pqx
