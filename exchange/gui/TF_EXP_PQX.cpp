/*
 * Runs the KWT export. On the first show, Abre_Exportacao_Kwt prepares it and may run the
 * consistency check through abreConsistencia. Its outcome decides whether the establishment list
 * opens, the window closes or exporting is disabled. ExportarClick passes the marked
 * establishments and escolheNome to Exporta_Kwt, keeps the result for resultado() and shows its
 * warnings. Both callbacks are std::function members set in the constructor, so they can be
 * replaced before FormShow runs.
 */
#include "exchange/gui/TF_EXP_PQX.h"
#include "ui/gui/Acao.h"
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "exchange/gui/TF_Nome_Arquivo_Exportacao.h"
#include "maintenance/gui/TF_Consistencia.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "values/core/ValuesFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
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

// Progress shown on a single bar: text updates are dropped, and cancellation is read from the
// shared flag.
class GaugeProgress : public Progress
{
public:
    explicit GaugeProgress(QProgressBar *g) : m_g(g) {}
    // The maximum is raised to at least 1, so a maximum of 0 gives the range 0..1 instead of 0..0.
    void setRange(qint64 maximum) override { m_g->setRange(0, int(qMax<qint64>(maximum, 1))); }
    void setValue(qint64 value) override
    {
        m_g->setValue(int(value));
        // Lets the bar repaint during the loop while excluding user input, so clicks cannot
        // re-enter a handler mid-export.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void setText(const QString &) override {}
    bool cancelled() const override { return cancelRequested().load(); }

private:
    QProgressBar *m_g;
};

} // namespace

TF_EXP_PQX::TF_EXP_PQX(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_pasta(QDir::homePath())
{
    setObjectName(QStringLiteral("TF_EXP_PQX"));
    setWindowTitle(QStringLiteral("Exporta Orçamento para o KWT"));
    resize(560, 480);

    m_filtro = new FiltroEstabelecimentosWidget(ctx, {}, this);
    m_filtro->setObjectName(QStringLiteral("Filtro"));
    // The list offers only exportable establishments.
    m_filtro->logica().Somente_Exportaveis(true);
    m_valores = new QCheckBox(QStringLiteral("Exporta Tabela Local de Valores"), this);
    m_valores->setObjectName(QStringLiteral("CheckBox2"));
    m_valores->setChecked(true);
    // The box stays checked and disabled, so the toggle message only appears if code unchecks it.
    m_valores->setEnabled(false);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setVisible(false);
    m_exportar = new QPushButton(QStringLiteral("&Exportar"), this);
    m_exportar->setObjectName(QStringLiteral("Exportar_BitBtn"));
    m_sair = new QPushButton(QStringLiteral("&Sair"), this);
    m_sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    for (QPushButton *b : {m_exportar, m_sair})
        b->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_exportar);
    botoes->addStretch(1);
    botoes->addWidget(m_sair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_filtro, 1);
    layout->addWidget(m_valores);
    layout->addWidget(m_gauge);
    layout->addLayout(botoes);

    connect(m_valores, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) m_ctx.dialogs.info(QStringLiteral("Tabela Local de Valores não será exportada"));
    });
    Conecta_Acao(m_exportar, &QPushButton::clicked, this, m_ctx.dialogs, &TF_EXP_PQX::ExportarClick);
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);

    abreConsistencia = [this] {
        TF_Consistencia w(m_ctx, this);
        w.exec();
        return w.resultado().concluida;
    };
    // Returns nullopt when the name dialog is cancelled. On accept it stores the folder in
    // m_pasta, so the next dialog starts there instead of the home directory.
    escolheNome = [this]() -> std::optional<EscolhaArquivo> {
        TF_Nome_Arquivo_Exportacao d(m_ctx, m_pasta, this);
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        m_pasta = d.pasta();
        return EscolhaArquivo{d.pasta(), d.nome()};
    };
}

void TF_EXP_PQX::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Queued until after the show. FormShow checks m_aberta again, so a second queued call does
    // nothing.
    if (!m_aberta) QTimer::singleShot(0, this, &TF_EXP_PQX::FormShow);
}

void TF_EXP_PQX::FormShow()
{
    if (m_aberta) return;
    m_aberta = true;
    switch (Abre_Exportacao_Kwt(m_ctx, abreConsistencia,
                                [this](const QList<Aviso> &avisos) { mostra(m_ctx.dialogs, avisos); })) {
    // With an invalid kit, the warning is shown, exporting is disabled and the list is never
    // opened.
    case AberturaKwt::KitInvalido:
        mostra(m_ctx.dialogs, {Aviso_BDKWT_Invalido(m_ctx.session)});
        m_exportar->setEnabled(false);
        return;
    case AberturaKwt::Desistiu:
        reject();
        return;
    case AberturaKwt::ProntaComAchados:
        // With findings, the user is told what to do, and the list then opens just as for Pronta.
        m_ctx.dialogs.info(QStringLiteral("Selecione os estabelecimentos e clique no botão EXPORTAR"));
        break;
    case AberturaKwt::Pronta:
        break;
    }
    m_filtro->Abre();
}

void TF_EXP_PQX::ExportarClick()
{
    // Clears any cancel request left over from an earlier export.
    cancelRequested() = false;
    m_gauge->setVisible(true);
    GaugeProgress progress(m_gauge);
    m_resultado = Exporta_Kwt(m_ctx, m_filtro->Marcados(), escolheNome, progress);
    m_gauge->setVisible(false);
    mostra(m_ctx.dialogs, m_resultado.avisos);
}

} // namespace pqx
