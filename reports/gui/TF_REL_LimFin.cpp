/*
 * Dialog that picks a competence, then one of its municipalities, and hands a report builder to
 * the preview. The competence list is filled once from the limits, and choosing a competence
 * refills the municipalities through ComboBox1Change. ImprimirClick runs the shared checks and,
 * only when they pass, hands over a builder that reads the report on the module's transaction. The
 * preview is a replaceable function that the constructor sets to the real preview.
 */
#include "reports/gui/TF_REL_LimFin.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "reports/core/LimiteFinanceiro.h"
#include "ui/core/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TF_REL_LimFin::TF_REL_LimFin(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_REL_LimFin"));
    setWindowTitle(QStringLiteral("Comparativo Limite Financeiro x Programação"));
    auto *title = new QLabel(QStringLiteral("Comparativo Limite Financeiro x Programação"), this);
    title->setObjectName(QStringLiteral("Titulo_Label"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title->setFont(f);

    m_cmp = new QComboBox(this);
    m_cmp->setObjectName(QStringLiteral("ComboBox1"));
    m_mun = new QComboBox(this);
    m_mun->setObjectName(QStringLiteral("ComboBox2"));
    m_mun->setMinimumWidth(320);
    auto *grid = new QGridLayout;
    auto *rotuloCmp = new QLabel(QStringLiteral("Selecione a &Competência:"), this);
    rotuloCmp->setBuddy(m_cmp);
    grid->addWidget(rotuloCmp, 0, 0);
    grid->addWidget(m_cmp, 0, 1);
    auto *rotuloMun = new QLabel(QStringLiteral("Selecione o &Município:"), this);
    rotuloMun->setBuddy(m_mun);
    grid->addWidget(rotuloMun, 1, 0);
    grid->addWidget(m_mun, 1, 1);

    auto *print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("Imprimir_BitBtn"));
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Cancelar_BitBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(title, 0, Qt::AlignHCenter);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);

    // The blank first entry makes the dialog start with nothing chosen, which the print checks
    // refuse. The municipality box stays empty until a competence is chosen.
    m_cmp->addItem(QString());
    m_cmp->addItems(limFinCompetencias(m_ctx.dm.tx()));
    m_cmp->setCurrentIndex(0);
    // Connected after the initial fill and selection, so building the dialog does not trigger a
    // municipality load.
    connect(m_cmp, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    Conecta_Acao(print, &QPushButton::clicked, this, m_ctx.dialogs, [this] { ImprimirClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_preview = [this](const report::ReportBuilder &build) { report::showPreview(this, m_ctx.dialogs, build); };
}

void TF_REL_LimFin::setPreview(std::function<void(const report::ReportBuilder &)> preview)
{
    m_preview = std::move(preview);
}

void TF_REL_LimFin::ComboBox1Change()
{
    // Each change starts over with a blank first entry; a blank competence leaves only that entry.
    m_mun->clear();
    m_mun->addItem(QString());
    const QString cmp = m_cmp->currentText().trimmed();
    if (!cmp.isEmpty()) m_mun->addItems(limFinMunicipios(m_ctx.dm.tx(), cmp));
    m_mun->setCurrentIndex(0);
}

bool TF_REL_LimFin::ImprimirClick()
{
    QString message;
    // The untrimmed texts go to the checks. On refusal the message is shown and the focus moves to
    // the box at fault.
    switch (checkLimFin(m_cmp->currentText(), m_mun->currentText(), &message)) {
    case LimFinField::Competencia:
        m_ctx.dialogs.warning(message);
        m_cmp->setFocus();
        return false;
    case LimFinField::Municipio:
        m_ctx.dialogs.warning(message);
        m_mun->setFocus();
        return false;
    case LimFinField::None:
        break;
    }
    const QString cmp = m_cmp->currentText().trimmed();
    const QString mun = m_mun->currentText();
    AppContext &ctx = m_ctx;
    // The builder captures the competence and municipality text by value and the context by
    // reference, and it reads its own transaction when the preview calls it. The municipality text
    // goes untrimmed because the report takes the code from its first six characters.
    m_preview([&ctx, cmp, mun] {
        Transaction &tr = ctx.dm.tx();
        return buildLimFinReport(tr, loadReportHeading(tr), cmp, mun);
    });
    return true;
}

} // namespace pqx
