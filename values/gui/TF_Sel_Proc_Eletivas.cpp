/*
 * Edits the list of elective procedures and their percentages, kept in a file rather than the
 * database. The constructor loads the whole list into m_linhas, whose index 0 is the title row
 * that mostraGrid shows as the grid's fixed row. The procedure field is checked on leaving it by
 * MskProcExit, which stores the procedure's maximum percentage in m_maximo; PercentualExit then
 * checks each percentage against it. IncluirClick and ExcluirClick change m_linhas and redraw, and
 * only SalvarClick writes the file and closes the dialog.
 */
#include "values/gui/TF_Sel_Proc_Eletivas.h"
#include "base/OutputFile.h"
#include "ui/gui/Acao.h"
#include "db/core/UnitOfWork.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "programming/core/Localiza.h"
#include "values/core/Percentuais.h"
#include "programming/gui/TFrmLocalizaPadrao.h"
#include "programming/gui/TeclasCampos.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"
#include "values/core/Complement.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
QPushButton *botao(QWidget *parent, const QString &texto, const char *nome)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nome));
    // Not auto-default, so Enter in a field does not press the button.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TF_Sel_Proc_Eletivas::TF_Sel_Proc_Eletivas(AppContext &ctx, QWidget *parent, const QString &arquivo)
    : QDialog(parent), m_ctx(ctx), m_cmp(ctx.session.Competencia_Atual),
      m_arquivo(arquivo.isEmpty() ? Arquivo_Lista_Eletivas() : arquivo)
{
    setObjectName(QStringLiteral("TF_Sel_Proc_Eletivas"));
    setWindowTitle(QStringLiteral("Seleção de procedimentos Eletivas para aplicação de % Incr.Financeiro"));
    // Tests can replace this picker; it returns no value when nothing is chosen.
    escolheProcedimento = [this] { return Localiza_Procedimento(m_ctx, this, m_cmp); };
    // Decides whether the three percentage fields and grid columns 2 to 4 are visible.
    const bool percentuais = Percentuais_Na_Lista(m_cmp);

    m_proc = new QLineEdit(this);
    m_proc->setObjectName(QStringLiteral("MskProc"));
    m_proc->setInputMask(QStringLiteral("99.99.99.999-9;_"));
    m_proc->setMaximumWidth(130);
    m_btnProc = botao(this, QStringLiteral("..."), "BtnProc");
    m_btnProc->setMaximumWidth(32);
    m_btnProc->setToolTip(QStringLiteral("Localizar procedimento (F1)"));
    m_desc = new QLabel(this);
    m_desc->setObjectName(QStringLiteral("Descricao_Label"));
    m_desc->setMinimumWidth(420);
    auto pct = [this](const char *nome) {
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(80);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_sa = pct("SA_Edit");
    m_sh = pct("SH_Edit");
    m_sp = pct("SP_Edit");

    auto *campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Procedimento"), this), 0, 0);
    auto *pl = new QHBoxLayout;
    pl->addWidget(m_proc);
    pl->addWidget(m_btnProc);
    campos->addLayout(pl, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 1);
    campos->addWidget(m_desc, 1, 1);
    const QStringList titulos = Titulos_Lista_Eletivas(QStringLiteral("999999"));
    QLineEdit *edits[3] = {m_sa, m_sh, m_sp};
    for (int i = 0; i < 3; ++i) {
        // Titles 2 to 4 of the list label the SA, SH and SP fields.
        auto *l = new QLabel(titulos.at(2 + i), this);
        campos->addWidget(l, 0, 2 + i);
        campos->addWidget(edits[i], 1, 2 + i);
        l->setVisible(percentuais);
        edits[i]->setVisible(percentuais);
    }
    campos->setColumnStretch(1, 1);

    m_grid = new StringGrid(this);
    m_grid->setObjectName(QStringLiteral("Lista_StringGrid"));
    m_grid->setRowSelect(true);
    m_grid->setColCount(5);
    Conecta_Acao(m_grid, &QTableWidget::cellDoubleClicked, this, m_ctx.dialogs,
                 [this](int tableRow) { GridDblClick(m_grid->gridRow(tableRow)); });

    m_incluir = botao(this, QStringLiteral("Incluir"), "Incluir_BitBtn");
    m_excluir = botao(this, QStringLiteral("Excluir"), "Excluir_BitBtn");
    m_salvar = botao(this, QStringLiteral("Salvar"), "Salvar_BitBtn");
    m_cancelar = botao(this, QStringLiteral("Cancelar"), "Cancelar_BitBtn");
    Conecta_Acao(m_incluir, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Sel_Proc_Eletivas::IncluirClick);
    Conecta_Acao(m_excluir, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Sel_Proc_Eletivas::ExcluirClick);
    Conecta_Acao(m_salvar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { SalvarClick(); });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnProc, &QPushButton::clicked, this, [this] {
        // No picker, or a cancelled pick, leaves the fields unchanged.
        const std::optional<QStringList> e = escolheProcedimento ? escolheProcedimento() : std::nullopt;
        if (!e) return;
        // Procedure code and check digit, joined to fill the masked field.
        m_proc->setText(e->value(0) + e->value(1));
        m_desc->setText(e->value(2).trimmed());
        MskProcExit(); // the maximum percentage of the chosen procedure
    });
    // Editing the code drops the old description.
    connect(m_proc, &QLineEdit::textEdited, m_desc, &QLabel::clear);
    Conecta_Acao(m_proc, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this] { MskProcExit(); });
    for (QLineEdit *e : edits)
        Conecta_Acao(e, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this, e] { PercentualExit(e); });
    new TeclasCampos(this, m_proc, m_btnProc, {m_sa, m_sh, m_sp});

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {m_incluir, m_excluir})
        botoes->addWidget(b);
    botoes->addStretch(1);
    for (QPushButton *b : {m_salvar, m_cancelar})
        botoes->addWidget(b);
    auto *root = new QVBoxLayout(this);
    root->addLayout(campos);
    root->addWidget(m_grid, 1);
    root->addLayout(botoes);
    resize(900, 520);

    m_linhas = Carrega_Lista_Eletivas(m_arquivo, m_cmp);
    // Selects the first data line when there is at least one line besides the title row.
    mostraGrid(m_linhas.size() > 1 ? 1 : -1);
    m_grid->setColWidth(0, 110);
    m_grid->setColWidth(1, 450);
    for (int c = 2; c < 5; ++c) {
        m_grid->setColWidth(c, 80);
        m_grid->setColumnHidden(c, !percentuais);
    }
    m_proc->setFocus();
}

QString TF_Sel_Proc_Eletivas::codigo() const
{
    QString d = m_proc->text();
    d.removeIf([](QChar c) { return !c.isDigit(); });
    return d;
}

void TF_Sel_Proc_Eletivas::mostraGrid(int atual)
{
    m_grid->setFixedRows(0);
    m_grid->setRowCount(0);
    for (const LinhaEletiva &l : m_linhas)
        m_grid->appendRow(l);
    m_grid->setFixedRows(1);
    // A row outside the table, such as 0 when only the title row remains, leaves nothing selected.
    if (atual >= 1 && atual < m_grid->rowCount()) m_grid->setCurrent(0, atual);
}

void TF_Sel_Proc_Eletivas::mostraLinha(int row)
{
    // Row 0 is the title row.
    if (row < 1 || row >= m_linhas.size()) return;
    const LinhaEletiva &l = m_linhas.at(row);
    m_proc->setText(l.value(0));
    m_desc->setText(l.value(1));
    m_sa->setText(l.value(2));
    m_sh->setText(l.value(3));
    m_sp->setText(l.value(4));
    // The maximum belongs to a looked-up procedure; a line loaded from the grid is not looked up,
    // so the percentage checks run without a maximum until MskProcExit runs again.
    m_maximo.reset();
}

// Focus already on Cancelar means the user is leaving; the exit checks are skipped so an invalid
// field cannot block cancelling.
bool TF_Sel_Proc_Eletivas::saindoParaCancelar() const { return QApplication::focusWidget() == m_cancelar; }

bool TF_Sel_Proc_Eletivas::MskProcExit()
{
    const QString code = codigo();
    // An empty field needs no lookup.
    if (code.isEmpty() || saindoParaCancelar()) return true;
    ProcedimentoCompl p;
    try {
        ReadScope leitura(m_ctx.dm.tx());
        p = Procura_Procedimento_Compl(m_ctx.dm.tx(), ContextoCompl{m_cmp, m_ctx.session.Municipio_Instalacao}, code);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    if (!p.encontrado) {
        m_desc->clear();
        m_maximo.reset();
        m_ctx.dialogs.warning(QStringLiteral("PROCEDIMENTO INVÁLIDO!"), QStringLiteral("AVISO"));
        m_proc->setFocus();
        return false;
    }
    m_desc->setText(p.descricao.trimmed());
    if (p.maximo.isEmpty())
        m_maximo.reset();
    else
        m_maximo = p.maximo;
    return true;
}

bool TF_Sel_Proc_Eletivas::PercentualExit(QLineEdit *e)
{
    if (saindoParaCancelar()) return true;
    // 'A', 'H' or 'P' name the SA, SH and SP field; the SH text and whether a procedure is filled
    // in are passed along for the check.
    const char campo = e == m_sa ? 'A' : e == m_sh ? 'H' : 'P';
    const SaidaPercLista r = Verifica_Perc_Lista(m_cmp, campo, e->text(), m_sh->text(), !codigo().isEmpty(), m_maximo);
    if (!r.mensagem.isEmpty()) m_ctx.dialogs.warning(r.mensagem);
    // A refused value is reset to "0" only when the check asks for it.
    if (r.zera) e->setText(QStringLiteral("0"));
    if (!r.ok) e->setFocus();
    return r.ok;
}

void TF_Sel_Proc_Eletivas::IncluirClick()
{
    const InclusaoEletiva r =
        Inclui_Eletiva(m_linhas, {codigo(), m_desc->text(), m_sa->text(), m_sh->text(), m_sp->text()});
    if (r != InclusaoEletiva::Incluida) {
        m_ctx.dialogs.warning(Mensagem_Inclusao(r), QStringLiteral("AVISO"));
        return;
    }
    // Selects the grid's last row, and the following line copies the selected row back into the
    // fields.
    mostraGrid(int(m_linhas.size()) - 1);
    mostraLinha(m_grid->row());
}

void TF_Sel_Proc_Eletivas::ExcluirClick()
{
    const QString code = codigo();
    if (code.isEmpty()) {
        m_ctx.dialogs.warning(Mensagem_Inclusao(InclusaoEletiva::NaoPreenchido), QStringLiteral("AVISO"));
        return;
    }
    // Asks for each line that holds the code; the first line confirmed is removed, and answering
    // "no" to all of them removes nothing.
    for (int row : Linhas_Do_Codigo(m_linhas, code)) {
        if (!m_ctx.dialogs.askYesNo(QStringLiteral("Confirma a exclusão do procedimento na lista?"))) continue;
        m_linhas.removeAt(row);
        // Selects the line that took its place, or the new last line; when only the title row
        // remains, 0 selects nothing.
        mostraGrid(std::min(row, int(m_linhas.size()) - 1));
        return;
    }
}

bool TF_Sel_Proc_Eletivas::SalvarClick()
{
    try {
        Grava_Lista_Eletivas(m_arquivo, m_linhas);
    } catch (const OutputError &e) {
        // A failed write keeps the dialog open with the list unchanged.
        m_ctx.dialogs.error(e.message());
        return false;
    }
    accept();
    return true;
}

void TF_Sel_Proc_Eletivas::GridDblClick(int row) { mostraLinha(row); }

} // namespace pqx
