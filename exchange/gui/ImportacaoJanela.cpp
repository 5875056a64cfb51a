/*
 * Builds the shared import dialog and drives its flow. On the first show it runs the subclass hook
 * and then asks for a file, which the subclass's le reads. After that, the filter bar's aplicar
 * signal calls filtra, and the Importar button calls importa. Each long step sets m_ocupado and
 * disables the controls, so Cancelar becomes a stop request for the running loop instead of
 * closing the window. The grids read through GradeModel, so the window resets both models after
 * each step. The subclass must call monta in its constructor, because repinta dereferences both
 * models.
 */
#include "exchange/gui/ImportacaoJanela.h"
#include "ui/gui/Acao.h"
#include "exchange/gui/FiltroImportacaoWidget.h"
#include "exchange/gui/GradeModel.h"
#include "ui/gui/GaugeProgress.h"
#include "ui/core/Dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// Builds a read-only grid where a click selects the whole row.
QTableView *grade(QWidget *parent, const char *name)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setTabKeyNavigation(false); // Tab leaves the grid
    v->verticalHeader()->setDefaultSectionSize(20);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}
} // namespace

ImportacaoJanela::ImportacaoJanela(AppContext &ctx, const QString &botaoFiltro, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    m_filtro = new FiltroImportacaoWidget(botaoFiltro, this);
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("Paginas"));
    m_paginas->setAccessibleName(QStringLiteral("Arquivo e rejeições"));
    m_grade = grade(this, "Arquivo_Grid");
    m_gradeRej = grade(this, "Rejeicoes_Grid");
    m_grade->setAccessibleName(QStringLiteral("Linhas do arquivo"));
    m_gradeRej->setAccessibleName(QStringLiteral("Procedimentos rejeitados"));
    m_paginas->addTab(m_grade, QStringLiteral("Arquivo"));
    auto *rejPage = new QWidget(this);
    auto *rl = new QVBoxLayout(rejPage);
    rl->addWidget(m_gradeRej, 1);
    m_gera = new QPushButton(QStringLiteral("Gerar arquivo com as rejeições"), rejPage);
    m_gera->setObjectName(QStringLiteral("Gera_Rejeicoes_Button"));
    m_gera->setAutoDefault(false);
    rl->addWidget(m_gera, 0, Qt::AlignRight);
    m_paginas->addTab(rejPage, QStringLiteral("Relação de procedimentos Rejeitados"));

    m_seleciona = new QPushButton(QStringLiteral("Selecionar Arquivo"), this);
    m_seleciona->setObjectName(QStringLiteral("Seleciona_Button"));
    m_importa = new QPushButton(QStringLiteral("Importar"), this);
    m_importa->setObjectName(QStringLiteral("Importa_Button"));
    m_cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancela->setObjectName(QStringLiteral("Cancela_Button"));
    for (QPushButton *b : {m_seleciona, m_importa, m_cancela})
        b->setAutoDefault(false);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status_Label"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setStyleSheet(QStringLiteral("color: blue"));
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setTextVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_seleciona);
    buttons->addWidget(m_importa);
    buttons->addWidget(m_cancela);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_filtro);
    l->addWidget(m_paginas, 1);
    l->addWidget(m_gauge);
    l->addLayout(buttons);
    resize(980, 620);

    // Only the rejection page (index 1) shows the report button, and monta hides it because page 0
    // starts as the current page.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) { m_gera->setVisible(i == 1); });
    connect(m_filtro, &FiltroImportacaoWidget::aplicar, this, &ImportacaoJanela::Aplica_FiltroClick);
    Conecta_Acao(m_seleciona, &QPushButton::clicked, this, m_ctx.dialogs, &ImportacaoJanela::Selecionar_ArquivoClick);
    Conecta_Acao(m_importa, &QPushButton::clicked, this, m_ctx.dialogs, [this] { ImportarClick(); });
    Conecta_Acao(m_gera, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Gera_RejeicoesClick(); });
    // While a step runs, Cancelar must not close the dialog under it; when the dialog is idle it
    // closes with reject.
    connect(m_cancela, &QPushButton::clicked, this, [this] {
        if (m_ocupado)
            cancelRequested() = true; // the running loop stops at its next record
        else
            reject();
    });
}

void ImportacaoJanela::monta(GradeModel *arquivo, const QString &filtroArquivo)
{
    m_filtroArquivo = filtroArquivo;
    m_modelo = arquivo;
    m_grade->setModel(arquivo);
    // Wide enough for the headings; measuring every cell of a large file would be slow.
    const QFontMetrics fm(m_grade->horizontalHeader()->font());
    // Each column is at least 70 pixels wide. For example, a heading that measures 80 pixels gets
    // 100.
    for (int c = 0; c < arquivo->columnCount(); ++c)
        m_grade->setColumnWidth(
            c, std::max(70,
                        fm.horizontalAdvance(arquivo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 20));
    // The rejection grid has no escolhida callback, so it draws no colours, and it has no
    // right-aligned columns.
    m_modeloRej = new GradeModel(
        {QStringLiteral("Financiamento"), QStringLiteral("Competencia"), QStringLiteral("RZOL"),
         QStringLiteral("Procedimento"), QStringLiteral("Mensagem")},
        {[this] { return int(rejeicoes().tamanho()); },
         [this](int r, int c) {
             const RejeicaoArquivo x = rejeicoes().linha(r);
             // Column c picks the field in the same order as the headings. columnCount is 5, so c
             // stays within 0..4.
             const QString *f[] = {&x.financiamento, &x.competencia, &x.rzol, &x.procedimento, &x.mensagem};
             return *f[c];
         },
         {}},
        {}, this);
    m_gradeRej->setModel(m_modeloRej);
    m_gera->setVisible(false);
}

void ImportacaoJanela::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // m_aberta makes the file prompt happen once for the dialog's life, even if the dialog is
    // shown again.
    if (m_aberta) return;
    m_aberta = true;
    // The zero-delay timer runs after the show completes, so the hook's message and the file
    // dialog appear over a visible window.
    QTimer::singleShot(0, this, [this] {
        antesDeAbrir();
        Selecionar_ArquivoClick();
    });
}

void ImportacaoJanela::ocupado(bool sim)
{
    // m_cancela is left out of this list so it stays clickable and can request a stop.
    for (QWidget *w : {static_cast<QWidget *>(m_seleciona), static_cast<QWidget *>(m_importa),
                       static_cast<QWidget *>(m_filtro), static_cast<QWidget *>(m_gera)})
        w->setEnabled(!sim);
}

void ImportacaoJanela::repinta()
{
    m_modelo->recarrega();
    m_modeloRej->recarrega();
}

void ImportacaoJanela::Selecionar_ArquivoClick()
{
    // Each new file selection checks all three financing boxes again and returns to the file page.
    m_filtro->marcaFinanciamentos();
    m_paginas->setCurrentIndex(0);
    const QString path = m_ctx.dialogs.openFile(QStringLiteral("Selecionar Arquivo"), m_filtroArquivo);
    if (path.isEmpty()) return; // cancelled
    // The flag is cleared before the read so an old request cannot stop it. It is cleared again
    // afterwards so a late click cannot stop the next step.
    cancelRequested() = false;
    GaugeProgress p(m_gauge, nullptr, m_status);
    m_ocupado = true;
    ocupado(true);
    le(path, p);
    ocupado(false);
    m_ocupado = false;
    cancelRequested() = false;
    m_status->clear();
    // The tab shows only the file name of the logic's path, and falls back to the plain "Arquivo"
    // when arquivo() is empty.
    m_paginas->setTabText(0, arquivo().isEmpty() ? QStringLiteral("Arquivo")
                                                 : QStringLiteral("Arquivo: ") + QFileInfo(arquivo()).fileName());
    // Both models are reset whatever le returned.
    repinta();
}

void ImportacaoJanela::Aplica_FiltroClick()
{
    m_status->setText(QStringLiteral("Aguarde ..."));
    filtra(true);
    m_status->clear();
    // Only repinta is needed here: filtering changes which rows are chosen, not the rows
    // themselves.
    m_modelo->repinta();
}

// The result is importa's, but both grids are reset after success or failure alike, so they show
// the logic's state after the attempt.
bool ImportacaoJanela::ImportarClick()
{
    cancelRequested() = false;
    GaugeProgress p(m_gauge, nullptr, m_status);
    m_ocupado = true;
    ocupado(true);
    const bool ok = importa(p);
    ocupado(false);
    m_ocupado = false;
    cancelRequested() = false;
    repinta();
    return ok;
}

bool ImportacaoJanela::aplicaFiltro(const std::function<void()> &aplica)
{
    // Only Falha is caught here, so other exception types reach the caller. The focus moves to the
    // code box so the user can correct the code.
    try {
        aplica();
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        m_filtro->edit()->setFocus();
        return false;
    }
    return true;
}

// Returns true only when a file was written. In that case the dialog closes with accept. An empty
// path from gravaRejeicoes counts as not written and shows no message.
bool ImportacaoJanela::Gera_RejeicoesClick()
{
    const QString chosen = m_ctx.dialogs.saveFile(QStringLiteral("Procedimentos Rejeitados"),
                                                  QStringLiteral("Procedimentos Rejeitados (*.REJ)|*.REJ"));
    if (chosen.isEmpty()) return false;
    QString path;
    try {
        path = gravaRejeicoes(chosen);
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        return false;
    }
    if (path.isEmpty()) return false;
    m_ctx.dialogs.info(QStringLiteral("Arquivo texto gerado com sucesso"));
    accept();
    return true;
}

} // namespace pqx
