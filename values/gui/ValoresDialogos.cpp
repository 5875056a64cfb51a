// The small dialogs of the values window: percentages of the federal complement and the source
// competence of the copy.
#include "values/gui/ValoresDialogos.h"
#include "values/core/ValoresVigentes.h"
#include "values/gui/TFInf_Perc_Valor_Federal.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pqx
{

std::optional<PercentuaisFederais> pedePercentuaisFederais(AppContext &ctx, QWidget *parent)
{
    const std::optional<PedidoPercentuais> p = Informa_Percentuais(ctx, false, parent);
    if (!p) return std::nullopt;
    return p->percentuais();
}

QString escolheCompetenciaCopia(QWidget *parent, const QStringList &competencias)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TFInf_CMP_Ant_Para_Copia_Valores"));
    d.setWindowTitle(QStringLiteral("Informe a Competência"));
    auto *lay = new QVBoxLayout(&d);
    lay->addWidget(new QLabel(QStringLiteral("Informe a competência anterior para a"), &d));
    auto *segunda = new QLabel(QStringLiteral("copia dos valores locais a comp. atual"), &d);
    lay->addWidget(segunda);
    auto *combo = new QComboBox(&d);
    segunda->setBuddy(combo);
    combo->setObjectName(QStringLiteral("CMP_ComboBox"));
    // The two lines above it are one sentence; the list is named by what it asks.
    combo->setAccessibleName(QStringLiteral("Competência anterior"));
    for (const QString &c : competencias)
        combo->addItem(Rotulo_Cmp(c), c);
    lay->addWidget(combo);
    auto *buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancela"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    lay->addWidget(buttons);
    if (d.exec() != QDialog::Accepted) return QString();
    return combo->currentData().toString();
}

} // namespace pqx
