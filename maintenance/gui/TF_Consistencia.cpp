/*
 * Runs the consistency check in a modal window and pages through its findings. showEvent queues
 * Timer1Timer once; it runs Executa_Consistencia into m_resultado while a local GaugeProgress
 * drives the gauge and status label and, every 1000 items, redraws the first page of each grid.
 * Two grids show the findings of the values table and of the programming, kLinhasPorPagina rows at
 * a time; m_paginas ties each grid to its list inside m_resultado, its page number, label and
 * buttons. After the run, Conclui_Consistencia decides whether the window closes by itself, and
 * BitBtn3Click writes the rejections to a file.
 */
#include "maintenance/gui/TF_Consistencia.h"
#include "ui/gui/Acao.h"
#include "base/Falha.h"
#include "base/OutputFile.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace pqx
{
namespace
{

// The window's gauge and status line; the window repaints every 1000 items.
class GaugeProgress : public Progress
{
public:
    GaugeProgress(QProgressBar *g, QLabel *l, std::function<void()> aoRepintar)
        : m_g(g), m_l(l), m_aoRepintar(std::move(aoRepintar))
    {
    }
    // A maximum of 0 is raised to 1, because a 0..0 range would make the bar show a busy
    // indicator.
    void setRange(qint64 maximum) override { m_g->setRange(0, int(qMax<qint64>(maximum, 1))); }
    void setValue(qint64 value) override
    {
        m_g->setValue(int(value));
        // Repaints when the value has moved 1000 past the last repaint or has gone backwards, as
        // when a count restarts. For example, from 2000 a value of 2999 only moves the bar, while
        // 3000 repaints. User input is excluded so clicks cannot act in the middle of the run.
        if (value - m_last >= 1000 || value < m_last) {
            m_last = value;
            m_aoRepintar();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    void setText(const QString &text) override
    {
        m_l->setText(text);
        // Only texts starting with Aguarde pump events, so those messages appear on screen before
        // a long step.
        if (text.startsWith(QLatin1String("Aguarde"))) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Reads the shared cancel flag, which Timer1Timer clears before each run.
    bool cancelled() const override { return cancelRequested().load(); }

private:
    QProgressBar *m_g;
    QLabel *m_l;
    std::function<void()> m_aoRepintar;
    qint64 m_last = 0;
};

// Row 0 holds the column titles as a fixed header, so data rows start at 1 and callers count
// rowCount() - 1.
StringGrid *grade(QWidget *parent, const char *name, const QStringList &titulos)
{
    auto *g = new StringGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColCount(int(titulos.size()));
    g->setRowCount(1);
    for (int c = 0; c < titulos.size(); ++c)
        g->setCell(c, 0, titulos[c]);
    g->setFixedRows(1);
    g->setRowSelect(true);
    g->setSortOnHeaderClick(true);
    return g;
}

QLabel *painel(QWidget *parent, const QString &texto)
{
    auto *l = new QLabel(texto, parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Restores the cursor when the scope ends, including when an exception leaves it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TF_Consistencia::TF_Consistencia(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Consistencia"));
    setWindowTitle(QStringLiteral("Consistência"));
    // The flags leave out the close button, so the title bar offers no way to close the window
    // while the check runs.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(900, 620);

    m_valores = grade(this, "VPA_Erros_SortGrid",
                      {QStringLiteral("Gestor"), QStringLiteral("Financ."), QStringLiteral("Procedimento "),
                       QStringLiteral("Descrição"), QStringLiteral("Motivo da Rejeição")});
    m_programacao = grade(this, "StringGrid_rejeitados",
                          {QStringLiteral("Financ"), QStringLiteral("Unidade "), QStringLiteral("Procedimento "),
                           QStringLiteral("Descrição"), QStringLiteral("Motivo da Rejeição"), QString()});
    // The hidden sixth column holds "A" for findings flagged as warnings.
    m_programacao->setColumnHidden(5, true);
    for (StringGrid *g : {m_valores, m_programacao}) {
        g->setColWidth(0, 60);
        g->setColWidth(1, 70);
        g->setColWidth(2, 95);
        g->setColWidth(3, 260);
        g->setColWidth(4, 380);
    }
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_arquivo = new QPushButton(QStringLiteral("Gerar arquivo com as rejeições"), this);
    m_arquivo->setObjectName(QStringLiteral("BitBtn3"));
    m_arquivo->setEnabled(false);
    m_sair = new QPushButton(QStringLiteral("&Sair"), this);
    m_sair->setObjectName(QStringLiteral("BitBtn_Sair"));
    m_sair->setEnabled(false);
    // Without auto-default, pressing Enter does not trigger these buttons.
    for (QPushButton *b : {m_arquivo, m_sair})
        b->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_arquivo);
    botoes->addStretch(1);
    botoes->addWidget(m_sair);
    m_paginas[0].grade = m_valores;
    // These pointers into m_resultado stay valid because the result is a member that lives as long
    // as the window.
    m_paginas[0].lista = &m_resultado.valores;
    m_paginas[1].grade = m_programacao;
    m_paginas[1].lista = &m_resultado.programacao;
    auto *layout = new QVBoxLayout(this);
    // Each panel's title names the grid below it.
    QLabel *tituloValores = painel(this, QStringLiteral("  Consistência da Tabela de Valores"));
    QLabel *tituloProgramacao = painel(this, QStringLiteral("  Consistência da Programação"));
    tituloValores->setBuddy(m_valores);
    tituloProgramacao->setBuddy(m_programacao);
    m_valores->setAccessibleName(tituloValores->text().trimmed());
    m_programacao->setAccessibleName(tituloProgramacao->text().trimmed());
    layout->addWidget(tituloValores);
    layout->addWidget(m_valores, 1);
    layout->addLayout(paginador(m_paginas[0], QStringLiteral("Valores")));
    layout->addWidget(tituloProgramacao);
    layout->addWidget(m_programacao, 2);
    layout->addLayout(paginador(m_paginas[1], QStringLiteral("Programacao")));
    layout->addWidget(m_gauge);
    layout->addWidget(m_status);
    layout->addLayout(botoes);

    Conecta_Acao(m_arquivo, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Consistencia::BitBtn3Click);
    connect(m_sair, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_Consistencia::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The queued call lets the window paint before the run, and m_rodou keeps later show events
    // from queuing it again.
    if (!m_rodou) QTimer::singleShot(0, this, &TF_Consistencia::Timer1Timer);
}

void TF_Consistencia::Timer1Timer()
{
    if (m_rodou) return;
    m_rodou = true;
    // The cancel flag is shared, so a request left over from an earlier run must not stop this
    // one.
    cancelRequested() = false;
    {
        WaitCursor wait;
        // The first page of findings fills as they are found.
        GaugeProgress progress(m_gauge, m_status, [this] {
            // Rebuilds page 0 of a grid only while it shows fewer rows than one page could hold.
            // With 1500 findings and 1000 rows shown nothing is redrawn; with 300 findings and 200
            // rows shown, page 0 is rebuilt.
            for (int g : {0, 1})
                if (m_paginas[g].grade->rowCount() - 1 < std::min<qint64>(m_paginas[g].lista->size(), kLinhasPorPagina))
                    mostraPagina(g, 0);
        });
        try {
            Executa_Consistencia(m_ctx, progress, m_resultado);
            // Warnings gathered so far are shown on every path, even after a cancel or a failure.
            mostra(m_ctx.dialogs, m_resultado.avisos);
        } catch (const Cancelado &) {
            mostra(m_ctx.dialogs, m_resultado.avisos);
            m_ctx.dialogs.warning(MSG_CONSISTENCIA_CANCELADA);
        } catch (const Falha &e) {
            mostra(m_ctx.dialogs, m_resultado.avisos);
            m_ctx.dialogs.falha(e);
        }
        // Both grids go back to page 0 after any outcome, so their labels and buttons reflect the
        // full lists, which the repaint callback never updates once a page is full.
        mostraPagina(0, 0);
        mostraPagina(1, 0);
    }
    // Sair is enabled only after the run, once the wait cursor scope has ended.
    m_sair->setEnabled(true);
    // Its answer is applied only after the messages below, so the user sees them before the window
    // closes.
    const bool fecha = Conclui_Consistencia(m_ctx.session, m_resultado);
    if (m_resultado.concluida) {
        m_ctx.dialogs.info(MSG_CONSISTENCIA_CONCLUIDA);
        if (m_resultado.temAchados()) m_ctx.dialogs.warning(MSG_CONSISTENCIA_COM_ACHADOS);
    }
    m_arquivo->setEnabled(m_resultado.temAchados());
    if (fecha) accept();
}

QHBoxLayout *TF_Consistencia::paginador(Paginas &p, const QString &nome)
{
    p.rotulo = new QLabel(this);
    p.rotulo->setObjectName(QStringLiteral("Paginas_") + nome + QStringLiteral("_Label"));
    p.anterior = new QPushButton(QStringLiteral("< Anteriores"), this);
    p.anterior->setObjectName(QStringLiteral("Anteriores_") + nome + QStringLiteral("_BitBtn"));
    p.proxima = new QPushButton(QStringLiteral("Seguintes >"), this);
    p.proxima->setObjectName(QStringLiteral("Seguintes_") + nome + QStringLiteral("_BitBtn"));
    // The grid index is worked out from the address of p, so p must be one of the two entries of
    // m_paginas.
    const int g = &p == &m_paginas[0] ? 0 : 1;
    for (QPushButton *b : {p.anterior, p.proxima}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    // Pages out of range are clamped inside mostraPagina.
    connect(p.anterior, &QPushButton::clicked, this, [this, g] { mostraPagina(g, m_paginas[g].pagina - 1); });
    connect(p.proxima, &QPushButton::clicked, this, [this, g] { mostraPagina(g, m_paginas[g].pagina + 1); });
    auto *l = new QHBoxLayout;
    l->addWidget(p.rotulo, 1);
    l->addWidget(p.anterior);
    l->addWidget(p.proxima);
    return l;
}

void TF_Consistencia::mostraPagina(int g, qint64 pagina)
{
    Paginas &p = m_paginas[g];
    const qint64 total = p.lista->size();
    // The page count rounds up and is at least 1: 2500 findings give 3 pages and 0 give 1, so page
    // 0 is always valid.
    const qint64 paginas = std::max<qint64>(1, (total + kLinhasPorPagina - 1) / kLinhasPorPagina);
    p.pagina = std::clamp<qint64>(pagina, 0, paginas - 1);
    const qint64 primeiro = p.pagina * kLinhasPorPagina;
    p.grade->setUpdatesEnabled(false);
    // The grid is cut back to its header row before the page's rows are appended.
    p.grade->setRowCount(1);
    for (const Achado &a : p.lista->pagina(primeiro, kLinhasPorPagina)) {
        // In the values grid, a.unidade fills the Gestor column; the programming grid puts financ
        // first to match its titles.
        if (g == 0)
            p.grade->appendRow({a.unidade, a.financ, a.procedimento, a.descricao, a.mensagem});
        else
            p.grade->appendRow({a.financ, a.unidade, a.procedimento, a.descricao, a.mensagem,
                                a.aviso ? QStringLiteral("A") : QString()});
    }
    p.grade->setUpdatesEnabled(true);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // For page index 1 of 2500 findings this reads "1.001 a 2.000 de 2.500" in Brazilian number
    // format; with no findings the label is empty.
    p.rotulo->setText(total == 0
                          ? QString()
                          : QStringLiteral("%1 a %2 de %3")
                                .arg(br.toString(primeiro + 1),
                                     br.toString(std::min(total, primeiro + kLinhasPorPagina)), br.toString(total)));
    p.anterior->setEnabled(p.pagina > 0);
    p.proxima->setEnabled(p.pagina + 1 < paginas);
}

void TF_Consistencia::BitBtn3Click()
{
    const QString nome = m_ctx.dialogs.saveFile(QStringLiteral("Arquivo de rejeições"),
                                                QStringLiteral("Procedimentos Rejeitados (*.REJ)|*.REJ"));
    // An empty name writes nothing and shows no message.
    if (nome.isEmpty()) return;
    try {
        Grava_Rejeicoes(m_ctx.session, m_resultado, nome);
    } catch (const OutputError &e) {
        m_ctx.dialogs.error(e.message());
        return;
    }
    m_ctx.dialogs.info(MSG_REJEICOES_GRAVADAS);
}

void Mostra_Consistencia(AppContext &ctx, QWidget *parent)
{
    TF_Consistencia w(ctx, parent);
    w.exec();
}

} // namespace pqx
