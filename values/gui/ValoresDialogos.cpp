// The small dialogs of the values window: percentages of the federal complement and the source
// competence of the copy.
#include "imports/gui/TFImp_VPA.h"
#include "values/core/ValoresVigentes.h"
#include "values/gui/ValoresHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pqx
{

namespace
{

std::optional<PercentuaisFederais> percentuaisPadrao(AppContext &, QWidget *parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TFInf_Perc_Valor_Federal"));
    d.setWindowTitle(QStringLiteral("Percentuais do Complemento Federal"));
    auto *form = new QFormLayout;
    QLineEdit *e[6];
    const char *rot[6] = {"Componente 2 - SA %", "Componente 2 - SH %", "Componente 2 - SP %",
                          "Componente 3 - SA %", "Componente 3 - SH %", "Componente 3 - SP %"};
    for (int i = 0; i < 6; ++i) {
        e[i] = new QLineEdit(QStringLiteral("0"), &d);
        e[i]->setObjectName(QStringLiteral("Perc_Edit%1").arg(i + 1));
        e[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}([,.][0-9]{0,2})?")), e[i]));
        form->addRow(QString::fromUtf8(rot[i]), e[i]);
    }
    auto *lista = new QCheckBox(QStringLiteral("Utilizar a lista de procedimentos (rel_proc_elet_incr_fed.txt)"), &d);
    lista->setObjectName(QStringLiteral("Lista_CheckBox"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancela"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto *lay = new QVBoxLayout(&d);
    lay->addLayout(form);
    lay->addWidget(lista);
    lay->addWidget(buttons);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    auto v = [&](int i) { return Le_Valor(e[i]->text()).value_or(Money()); };
    PercentuaisFederais p;
    p.sa2 = v(0), p.sh2 = v(1), p.sp2 = v(2), p.sa3 = v(3), p.sh3 = v(4), p.sp3 = v(5);
    p.usaLista = lista->isChecked();
    return p;
}

QString competenciaPadrao(QWidget *parent, const QStringList &competencias)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TFInf_CMP_Ant_Para_Copia_Valores"));
    d.setWindowTitle(QStringLiteral("Informe a Competência"));
    auto *lay = new QVBoxLayout(&d);
    lay->addWidget(new QLabel(QStringLiteral("Informe a competência anterior para a"), &d));
    lay->addWidget(new QLabel(QStringLiteral("copia dos valores locais a comp. atual"), &d));
    auto *combo = new QComboBox(&d);
    combo->setObjectName(QStringLiteral("CMP_ComboBox"));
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

QString pastaVpaPadrao(QWidget *parent) { return Escolhe_Pasta_VPA(parent); }

} // namespace

DialogoPastaVpa &dialogoPastaVpa()
{
    static DialogoPastaVpa f = pastaVpaPadrao;
    return f;
}

JanelaComplementoFederal &janelaComplementoFederal()
{
    static JanelaComplementoFederal f;
    return f;
}

DialogoPercentuais &dialogoPercentuais()
{
    static DialogoPercentuais f = percentuaisPadrao;
    return f;
}

DialogoCompetenciaCopia &dialogoCompetenciaCopia()
{
    static DialogoCompetenciaCopia f = competenciaPadrao;
    return f;
}

} // namespace pqx
