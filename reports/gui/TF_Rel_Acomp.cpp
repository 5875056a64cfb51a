/*
 * Dialog that picks establishments through the filter widget, together with a month count, and
 * shows the follow-up report for the profile's competence. ImprimirClick loads the data once to
 * refuse an empty report, then hands the preview a builder that loads the data again on its own
 * transaction.
 */
#include "reports/gui/TF_Rel_Acomp.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "reports/core/Acompanhamento.h"
#include "ui/core/Dialogs.h"
#include "values/core/Profile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pqx
{

TF_Rel_Acomp::TF_Rel_Acomp(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Rel_Acomp"));
    setWindowTitle(QStringLiteral("Acompanhamento Físico Orçamentário"));

    FiltroEstabelecimentosWidget::Opcoes op;
    op.titulo = QStringLiteral("  Filtro Para Selecionar Estabelecimentos  ");
    op.preseleciona = false;
    op.rotuloFixo = QStringLiteral("Código");
    m_filtro = new FiltroEstabelecimentosWidget(ctx, op, this);
    m_filtro->setObjectName(QStringLiteral("Filtro"));

    m_meses = new QSpinBox(this);
    m_meses->setObjectName(QStringLiteral("Meses_SpinEdit"));
    // Negative counts are allowed. The value is passed to acompMeses as text before the first
    // competence is worked out.
    m_meses->setRange(-999, 999);
    m_meses->setValue(6);
    auto *months = new QHBoxLayout;
    months->addWidget(m_meses);
    auto *rotuloMeses = new QLabel(QStringLiteral("&Total de Competências no relatório."), this);
    rotuloMeses->setBuddy(m_meses);
    months->addWidget(rotuloMeses);
    months->addStretch();

    auto *print = new QPushButton(QStringLiteral("&Imprimir"), this);
    print->setObjectName(QStringLiteral("Imprimir_BitBtn"));
    auto *sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(sair);

    auto *main = new QVBoxLayout(this);
    main->addWidget(m_filtro, 1);
    main->addLayout(months);
    main->addLayout(buttons);
    resize(720, 560);

    m_filtro->Abre();
    Conecta_Acao(print, &QPushButton::clicked, this, m_ctx.dialogs, [this] { ImprimirClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    m_preview = [this](const report::ReportBuilder &build) { report::showPreview(this, m_ctx.dialogs, build); };
}

bool TF_Rel_Acomp::ImprimirClick()
{
    Transaction &tr = m_ctx.dm.tx();
    // The last competence comes from the profile, not from a chooser; the first is derived from it
    // and the month count.
    const QString cmp = loadProfile(tr).competencia.trimmed();
    const QString inicio = acompCompetenciaInicial(cmp, acompMeses(QString::number(m_meses->value())));
    const QStringList marked = m_filtro->Marcados();
    const QSet<QString> codes(marked.begin(), marked.end());
    report::DataSource data;
    // With no establishment marked nothing is loaded, so the empty data set takes the
    // no-production path below.
    if (!codes.isEmpty()) loadAcomp(tr, inicio, cmp, codes, data);
    if (data.rowCount() == 0) {
        m_ctx.dialogs.info(msg::semProducao());
        return false;
    }
    AppContext &ctx = m_ctx;
    // The builder keeps copies of the competences and codes and reloads the data itself, so the
    // rows loaded above serve only the emptiness check.
    m_preview([&ctx, cmp, inicio, codes] {
        Transaction &t = ctx.dm.tx();
        report::DataSource d;
        loadAcomp(t, inicio, cmp, codes, d);
        return buildAcompReport(std::move(d), loadReportHeading(t), cmp);
    });
    return true;
}

} // namespace pqx
