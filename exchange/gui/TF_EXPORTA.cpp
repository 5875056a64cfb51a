/*
 * Lets the user mark establishments and exports them with Exporta_PQX. It passes the competence
 * from the filter's logic, a gauge-backed progress and a callback that asks for the target .PQX
 * file. The export's warnings are shown once the gauge is hidden again.
 */
#include "exchange/gui/TF_EXPORTA.h"
#include "ui/gui/Acao.h"
#include "exchange/core/ExportaPqx.h"
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "ui/gui/GaugeProgress.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TF_EXPORTA::TF_EXPORTA(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_EXPORTA"));
    setWindowTitle(QStringLiteral("Exportação da PQX"));
    m_filtro = new FiltroEstabelecimentosWidget(ctx, {}, this);
    m_exporta = new QPushButton(QStringLiteral("&Exportar"), this);
    m_exporta->setObjectName(QStringLiteral("Exporta_BitBtn"));
    m_exporta->setAutoDefault(false);
    m_sair = new QPushButton(QStringLiteral("&Sair"), this);
    m_sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    m_sair->setAutoDefault(false);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_gauge, 1);
    buttons->addStretch();
    buttons->addWidget(m_exporta);
    buttons->addWidget(m_sair);
    auto *l = new QVBoxLayout(this);
    l->addWidget(m_filtro, 1);
    l->addLayout(buttons);
    resize(680, 480);

    Conecta_Acao(m_exporta, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Exporta_BitBtnClick(); });
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    // Abre runs inside the constructor, so the establishment list is filled before the dialog is
    // first shown.
    m_filtro->Abre();
}

bool TF_EXPORTA::Exporta_BitBtnClick()
{
    m_gauge->setVisible(true);
    // The button stays off during the run so a second click cannot start another export.
    m_exporta->setEnabled(false);
    // Clears any cancel request left over from an earlier run.
    cancelRequested() = false;
    GaugeProgress progress(m_gauge);
    const auto r = Exporta_PQX(m_ctx, m_filtro->logica().competencia(), m_filtro->Marcados(), progress, [this] {
        return m_ctx.dialogs.saveFile(QStringLiteral("Exportação da PQX"), FILTRO_ARQUIVO_PQX);
    });
    m_gauge->setVisible(false);
    m_exporta->setEnabled(true);
    mostra(m_ctx.dialogs, r.avisos);
    // The warnings are shown before returning whether the file was generated.
    return r.gerado;
}

} // namespace pqx
