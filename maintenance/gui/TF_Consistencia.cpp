#include "maintenance/gui/TF_Consistencia.h"
#include "session/core/MenuActions.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pqx
{
namespace
{

// The window's gauge and status line; the window repaints every 1000 items.
class GaugeProgress : public Progress
{
public:
    GaugeProgress(QProgressBar *g, QLabel *l) : m_g(g), m_l(l) {}
    void setRange(qint64 maximum) override { m_g->setRange(0, int(qMax<qint64>(maximum, 1))); }
    void setValue(qint64 value) override
    {
        m_g->setValue(int(value));
        if (value - m_last >= 1000 || value < m_last) {
            m_last = value;
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    void setText(const QString &text) override
    {
        m_l->setText(text);
        if (text.startsWith(QLatin1String("Aguarde"))) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool cancelled() const override { return cancelRequested().load(); }

private:
    QProgressBar *m_g;
    QLabel *m_l;
    qint64 m_last = 0;
};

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

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TF_Consistencia::TF_Consistencia(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Consistencia"));
    setWindowTitle(QStringLiteral("Consistência"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(900, 620);

    m_valores = grade(this, "VPA_Erros_SortGrid",
                      {QStringLiteral("Gestor"), QStringLiteral("Financ."), QStringLiteral("Procedimento "),
                       QStringLiteral("Descrição"), QStringLiteral("Motivo da Rejeição")});
    m_programacao = grade(this, "StringGrid_rejeitados",
                          {QStringLiteral("Financ"), QStringLiteral("Unidade "), QStringLiteral("Procedimento "),
                           QStringLiteral("Descrição"), QStringLiteral("Motivo da Rejeição"), QString()});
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
    for (QPushButton *b : {m_arquivo, m_sair})
        b->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_arquivo);
    botoes->addStretch(1);
    botoes->addWidget(m_sair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(painel(this, QStringLiteral("  Consistência da Tabela de Valores")));
    layout->addWidget(m_valores, 1);
    layout->addWidget(painel(this, QStringLiteral("  Consistência da Programação")));
    layout->addWidget(m_programacao, 2);
    layout->addWidget(m_gauge);
    layout->addWidget(m_status);
    layout->addLayout(botoes);

    connect(m_arquivo, &QPushButton::clicked, this, &TF_Consistencia::BitBtn3Click);
    connect(m_sair, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_Consistencia::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_rodou) QTimer::singleShot(0, this, &TF_Consistencia::Timer1Timer);
}

void TF_Consistencia::Timer1Timer()
{
    if (m_rodou) return;
    m_rodou = true;
    cancelRequested() = false;
    {
        WaitCursor wait;
        GaugeProgress progress(m_gauge, m_status);
        m_resultado = Executa_Consistencia(m_ctx, progress);
        mostra();
    }
    m_sair->setEnabled(true);
    const bool fecha = Conclui_Consistencia(m_ctx, m_resultado);
    m_arquivo->setEnabled(m_resultado.temAchados());
    if (fecha) accept();
}

void TF_Consistencia::mostra()
{
    m_valores->setUpdatesEnabled(false);
    m_programacao->setUpdatesEnabled(false);
    for (const Achado &a : m_resultado.valores)
        m_valores->appendRow({a.unidade, a.financ, a.procedimento, a.descricao, a.mensagem});
    for (const Achado &a : m_resultado.programacao)
        m_programacao->appendRow(
            {a.financ, a.unidade, a.procedimento, a.descricao, a.mensagem, a.aviso ? QStringLiteral("A") : QString()});
    m_valores->setUpdatesEnabled(true);
    m_programacao->setUpdatesEnabled(true);
}

void TF_Consistencia::BitBtn3Click()
{
    const QString nome = m_ctx.dialogs.saveFile(QStringLiteral("Arquivo de rejeições"),
                                                QStringLiteral("Procedimentos Rejeitados (*.REJ)|*.REJ"));
    if (nome.isEmpty()) return;
    Grava_Rejeicoes(m_ctx, m_resultado, nome);
}

void Mostra_Consistencia(AppContext &ctx, QWidget *parent)
{
    TF_Consistencia w(ctx, parent);
    w.exec();
}

namespace
{
void abreConsistencia(AppContext &ctx, QWidget *parent) { Mostra_Consistencia(ctx, parent); }
} // namespace

PQXZEL_MENU_ACTION("UTLCONS", abreConsistencia);

} // namespace pqx
