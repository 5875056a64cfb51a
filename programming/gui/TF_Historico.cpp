/*
 * Shows the change history of the programming for a competence and lets it be filtered, exported
 * or cleared. The filter fields feed filtro, and filtra reads the matching entries into m_entradas
 * and the upper grid. Moving the current row loads that entry's changes into the lower grid
 * through mostraItens, indexed into m_entradas. Clearing old entries is enabled only when
 * Pode_Limpar_Historico allows it, and the list is read once by the constructor's last step.
 */
#include "programming/gui/TF_Historico.h"
#include "base/Falha.h"
#include "db/core/DataModule.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/Acao.h"
#include "ui/gui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pqx
{

namespace
{

// Titles go in as row 0 and become the fixed row. With no rows a blank row is added, so the title
// row never stands alone.
void mostraGrade(StringGrid *g, const QStringList &titulos, const QList<QStringList> &linhas)
{
    g->setFixedRows(0);
    g->setColCount(int(titulos.size()));
    g->setRowCount(0);
    g->appendRow(titulos);
    for (const QStringList &l : linhas)
        g->appendRow(l);
    if (linhas.isEmpty()) g->appendRow(QStringList(titulos.size()));
    g->setFixedRows(1);
}

// A digits-only field of at most tamanho characters: 7 gives the pattern [0-9]{0,7}.
QLineEdit *codigo(QWidget *parent, const char *nome, int tamanho)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(tamanho)), e));
    return e;
}

QDateEdit *campoData(QWidget *parent, const char *nome)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// The competence is trimmed once and kept. With an establishment, the title names both; otherwise
// only the competence.
TF_Historico::TF_Historico(AppContext &ctx, const QString &cmp, const QString &estab, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_cmp(cmp.trimmed())
{
    setObjectName(QStringLiteral("TF_Historico"));
    setWindowTitle(estab.trimmed().isEmpty()
                       ? QStringLiteral("Histórico - competência %1").arg(m_cmp)
                       : QStringLiteral("Histórico - estabelecimento %1, competência %2").arg(estab.trimmed(), m_cmp));

    m_estab = codigo(this, "Estab_Edit", 7);
    m_estab->setText(estab.trimmed());
    m_proc = codigo(this, "Proc_Edit", 10);
    m_usuario = new QLineEdit(this);
    m_usuario->setObjectName(QStringLiteral("Usuario_Edit"));
    m_usuario->setMaxLength(15);
    m_operacao = new QComboBox(this);
    m_operacao->setObjectName(QStringLiteral("Operacao_Combo"));
    // "Todas" carries 0 and every operation its int value; filtro hands the chosen value to
    // Operacao_Do_Codigo.
    m_operacao->addItem(QStringLiteral("Todas"), 0);
    for (OperacaoHistorico op : Operacoes_Historico())
        m_operacao->addItem(Nome_Operacao(op), int(op));
    m_usaDesde = new QCheckBox(QStringLiteral("&Desde"), this);
    m_usaDesde->setObjectName(QStringLiteral("Desde_Check"));
    m_desde = campoData(this, "Desde_Date");
    // The start date defaults to one month back, but neither date is used until its box is
    // checked.
    m_desde->setDate(QDate::currentDate().addMonths(-1));
    m_desde->setAccessibleName(QStringLiteral("Data inicial"));
    m_usaAte = new QCheckBox(QStringLiteral("A&té"), this);
    m_usaAte->setObjectName(QStringLiteral("Ate_Check"));
    m_ate = campoData(this, "Ate_Date");
    m_ate->setAccessibleName(QStringLiteral("Data final"));
    m_desde->setEnabled(false);
    m_ate->setEnabled(false);
    // Each date field is enabled only while its box is checked; filtro reads a date only from a
    // checked box.
    connect(m_usaDesde, &QCheckBox::toggled, m_desde, &QWidget::setEnabled);
    connect(m_usaAte, &QCheckBox::toggled, m_ate, &QWidget::setEnabled);
    auto *filtrar = new QPushButton(QStringLiteral("&Filtrar"), this);
    filtrar->setObjectName(QStringLiteral("Filtrar_Btn"));
    // As the default button, Filtrar answers Enter in the filter fields; the other buttons have
    // autoDefault off so none of them takes its place.
    filtrar->setDefault(true);

    const auto rotulo = [this](const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(campo);
        return l;
    };
    auto *filtros = new QGridLayout;
    filtros->addWidget(rotulo(QStringLiteral("&Estabelecimento:"), m_estab), 0, 0);
    filtros->addWidget(m_estab, 0, 1);
    filtros->addWidget(rotulo(QStringLiteral("&Procedimento:"), m_proc), 0, 2);
    filtros->addWidget(m_proc, 0, 3);
    filtros->addWidget(rotulo(QStringLiteral("&Usuário:"), m_usuario), 0, 4);
    filtros->addWidget(m_usuario, 0, 5);
    filtros->addWidget(rotulo(QStringLiteral("&Operação:"), m_operacao), 1, 0);
    filtros->addWidget(m_operacao, 1, 1, 1, 3);
    auto *datas = new QHBoxLayout;
    datas->addWidget(m_usaDesde);
    datas->addWidget(m_desde);
    datas->addWidget(m_usaAte);
    datas->addWidget(m_ate);
    datas->addWidget(filtrar);
    filtros->addLayout(datas, 1, 4, 1, 2);

    m_gradeEntradas = new StringGrid(this);
    m_gradeEntradas->setObjectName(QStringLiteral("Entradas_Grid"));
    m_gradeEntradas->setRowSelect(true);
    m_gradeEntradas->setAccessibleName(QStringLiteral("Entradas do histórico"));
    m_gradeItens = new StringGrid(this);
    m_gradeItens->setObjectName(QStringLiteral("Itens_Grid"));
    m_gradeItens->setRowSelect(true);
    m_gradeItens->setAccessibleName(QStringLiteral("Alterações da entrada"));
    mostraGrade(m_gradeEntradas, Cabecalho_Entradas_Historico(), {});
    mostraGrade(m_gradeItens, Cabecalho_Itens_Historico(), {});
    m_gradeEntradas->horizontalHeader()->setStretchLastSection(true);
    connect(m_gradeEntradas, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // The signal's row leaves out the fixed rows, so fixedRows is added: table row 0 with one
        // fixed row is grid row 1, the first entry. A move to another column of the same row
        // reloads nothing.
        if (row != previous) mostraItens(row + m_gradeEntradas->fixedRows());
    });

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("Resumo_Label"));
    auto *exportar = new QPushButton(QStringLiteral("E&xportar CSV"), this);
    exportar->setObjectName(QStringLiteral("Exportar_Btn"));
    exportar->setAutoDefault(false);
    m_limite = campoData(this, "Limite_Date");
    m_limite->setAccessibleName(QStringLiteral("Limpar as entradas anteriores a"));
    m_limite->setDate(QDate::currentDate().addYears(-1));
    m_limpar = new QPushButton(QStringLiteral("&Limpar anteriores a"), this);
    m_limpar->setObjectName(QStringLiteral("Limpar_Btn"));
    m_limpar->setAutoDefault(false);
    // If the permission check throws Falha, clearing stays disabled.
    bool pode = false;
    try {
        pode = Pode_Limpar_Historico(m_ctx);
    } catch (const Falha &) {
    }
    m_limpar->setEnabled(pode);
    m_limite->setEnabled(pode);
    if (!pode)
        m_limpar->setToolTip(QStringLiteral("Só um usuário com acesso ao cadastro de usuários limpa o histórico"));
    auto *fechar = new QPushButton(QStringLiteral("Fe&char"), this);
    fechar->setObjectName(QStringLiteral("Fechar_Btn"));
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    Conecta_Acao(filtrar, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Historico::filtra);
    Conecta_Acao(exportar, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Historico::exportaCsv);
    Conecta_Acao(m_limpar, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Historico::limpa);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_resumo, 1);
    botoes->addWidget(exportar);
    botoes->addWidget(m_limpar);
    botoes->addWidget(m_limite);
    botoes->addWidget(fechar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(rotulo(QStringLiteral("E&ntradas (a mais recente primeiro):"), m_gradeEntradas));
    layout->addWidget(m_gradeEntradas, 3);
    layout->addWidget(rotulo(QStringLiteral("&Alterações da entrada escolhida:"), m_gradeItens));
    layout->addWidget(m_gradeItens, 2);
    layout->addLayout(botoes);

    setTabOrder(m_estab, m_proc);
    setTabOrder(m_proc, m_usuario);
    setTabOrder(m_usuario, m_operacao);
    setTabOrder(m_operacao, m_usaDesde);
    setTabOrder(m_usaDesde, m_desde);
    setTabOrder(m_desde, m_usaAte);
    setTabOrder(m_usaAte, m_ate);
    setTabOrder(m_ate, filtrar);
    setTabOrder(filtrar, m_gradeEntradas);
    setTabOrder(m_gradeEntradas, m_gradeItens);
    setTabOrder(m_gradeItens, exportar);
    setTabOrder(exportar, m_limpar);
    setTabOrder(m_limpar, m_limite);
    setTabOrder(m_limite, fechar);
    resize(1200, 640);
    // The first read runs through Executa_Acao, so a failure there is reported through the
    // dialogs.
    Executa_Acao(m_ctx.dialogs, [this] { filtra(); });
}

// Text fields are trimmed, and dates are set only when their boxes are checked, so an unchecked
// date leaves that end of the range open.
FiltroHistorico TF_Historico::filtro() const
{
    FiltroHistorico f;
    f.cmp = m_cmp;
    f.estab = m_estab->text().trimmed();
    f.proc = m_proc->text().trimmed();
    f.usuario = m_usuario->text().trimmed();
    f.operacao = Operacao_Do_Codigo(m_operacao->currentData().toInt());
    if (m_usaDesde->isChecked()) f.desde = m_desde->date();
    if (m_usaAte->isChecked()) f.ate = m_ate->date();
    return f;
}

void TF_Historico::filtra()
{
    {
        // The read scope ends with this block, before the grid is filled.
        ReadScope leitura(m_ctx.dm.tx());
        m_entradas = Le_Historico(m_ctx.dm.tx(), filtro());
    }
    QList<QStringList> linhas;
    for (const EntradaHistorico &e : m_entradas)
        linhas << Colunas_Entrada_Historico(e);
    mostraGrade(m_gradeEntradas, Cabecalho_Entradas_Historico(), linhas);
    m_resumo->setText(m_entradas.empty() ? QStringLiteral("Nenhuma entrada no histórico.")
                                         : QStringLiteral("%1 entrada(s).").arg(m_entradas.size()));
    // Row 1 is the first entry; with no entries, the items grid gets one blank row.
    mostraItens(1);
}

void TF_Historico::mostraItens(int row)
{
    QList<QStringList> linhas;
    const qsizetype i = row - 1;
    // A row outside m_entradas gives no items. Items are read with the same filter, so they match
    // the filter fields.
    if (i >= 0 && i < qsizetype(m_entradas.size())) {
        ReadScope leitura(m_ctx.dm.tx());
        for (const ItemHistorico &it : Itens_Historico(m_ctx.dm.tx(), m_entradas[size_t(i)].id, filtro()))
            linhas << Colunas_Item_Historico(it);
    }
    mostraGrade(m_gradeItens, Cabecalho_Itens_Historico(), linhas);
}

void TF_Historico::exportaCsv()
{
    const QString arquivo =
        m_ctx.dialogs.saveFile(QStringLiteral("Exportar histórico"), QStringLiteral("Arquivos CSV (*.csv)"));
    // An empty name means the save dialog was cancelled.
    if (arquivo.isEmpty()) return;
    const qint64 n = Exporta_Historico_Csv(m_ctx.dm.tx(), filtro(), arquivo);
    m_ctx.dialogs.info(QStringLiteral("Histórico gravado em %1: %2 linha(s).").arg(arquivo).arg(n));
}

void TF_Historico::limpa()
{
    const QDate antes = m_limite->date();
    // Asks first, naming the limit date, and does nothing on "no"; the removal covers every
    // competence, not only m_cmp.
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Remover do histórico, de todas as competências, as entradas "
                                               "anteriores a %1?\n\nA remoção fica registrada no histórico.")
                                    .arg(antes.toString(QStringLiteral("dd/MM/yyyy")))))
        return;
    const ResultadoLimpeza r = Limpa_Historico(m_ctx, antes);
    m_ctx.dialogs.info(QStringLiteral("%1 entrada(s) e %2 item(ns) removidos.").arg(r.entradas).arg(r.itens));
    // Reads the list again so the removed entries disappear from the grids.
    filtra();
}

} // namespace pqx
