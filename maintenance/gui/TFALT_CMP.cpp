/*
 * Dialog that takes a month and a year and moves the installation to that competence. It is
 * prefilled from the stored working competence, and Grava stays disabled until a month is chosen.
 * A click runs Altera_Competencia with the copy option. A refusal is shown as information and
 * keeps the dialog open; a failure is shown and allows a retry. Only a finished rollover accepts
 * the dialog.
 */
#include "maintenance/gui/TFALT_CMP.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "maintenance/core/Rollover.h"
#include "programming/core/ArmazemProgramacao.h"
#include "ui/core/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pqx
{

TFALT_CMP::TFALT_CMP(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFALT_CMP"));
    setMinimumWidth(300);
    setWindowTitle(QStringLiteral("Altera Competência"));
    setToolTip(QStringLiteral("Caso não encontre a tabela do KWT na nova competência, o Sistema pode copiar a "
                              "anterior, ou o usuário pode importa-la mais tarde."));

    auto *box = new QGroupBox(QStringLiteral("Nova Competência"), this);
    m_mes = new QComboBox(box);
    m_mes->setObjectName(QStringLiteral("Mes_ComboBox"));
    m_mes->addItems(nomesMeses());
    // No month is selected at first, so Grava stays disabled until FormActivate or the user picks
    // one.
    m_mes->setCurrentIndex(-1);
    m_ano = new QLineEdit(box);
    m_ano->setObjectName(QStringLiteral("Ano_Edit"));
    m_ano->setMaxLength(4);
    // Only digits are accepted, up to four, but shorter input is allowed; "202" reaches
    // Altera_Competencia and comes back as ShortYear.
    m_ano->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_ano));
    m_ano->setFixedWidth(70);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Mês"), m_mes);
    form->addRow(QStringLiteral("Ano"), m_ano);

    m_copia = new QCheckBox(QStringLiteral("Copia tabela KWT p/nova cmp"), this);
    m_copia->setObjectName(QStringLiteral("Copia_KWT_CheckBox"));
    m_copia->setChecked(true);

    m_grava = new QPushButton(QStringLiteral("&Grava"), this);
    m_grava->setObjectName(QStringLiteral("Grava_BitBtn"));
    m_grava->setEnabled(false);
    m_saida = new QPushButton(QStringLiteral("&Saida"), this);
    m_saida->setObjectName(QStringLiteral("Saida_BitBtn"));
    // With autoDefault off, Enter in the year field does not press Grava.
    for (QPushButton *b : {m_grava, m_saida})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_grava);
    buttons->addWidget(m_saida);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_copia);
    layout->addLayout(buttons);

    Conecta_Acao(m_mes, &QComboBox::currentIndexChanged, this, m_ctx.dialogs, &TFALT_CMP::Mes_ComboBoxChange);
    Conecta_Acao(m_grava, &QPushButton::clicked, this, m_ctx.dialogs, &TFALT_CMP::Grava_BitBtnClick);
    connect(m_saida, &QPushButton::clicked, this, &QDialog::reject);
    // Called once from the constructor, so the fields reflect the competence stored when the
    // dialog was built.
    FormActivate();
}

void TFALT_CMP::FormActivate()
{
    QString cmp;
    try {
        // On a read error the fields stay empty and Grava stays disabled.
        cmp = CompetenciaTrabalho(m_ctx.dm.tx()).le();
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return;
    }
    if (cmp.isEmpty()) return;
    m_ano->setText(cmp.left(4));
    bool ok = false;
    const int mes = cmp.mid(4, 2).toInt(&ok);
    // For "202403" the year field gets "2024" and month 3 selects index 2 (Março); an unparsable
    // or out-of-range month selects January.
    m_mes->setCurrentIndex(ok && mes >= 1 && mes <= 12 ? mes - 1 : 0);
    Mes_ComboBoxChange();
}

void TFALT_CMP::Mes_ComboBoxChange() { m_grava->setEnabled(m_mes->currentIndex() >= 0); }

void TFALT_CMP::Grava_BitBtnClick()
{
    const int mes = m_mes->currentIndex() + 1;
    // Index -1 gives 0 here, so nothing runs without a month.
    if (mes < 1) return;
    RolloverResult r;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabled during the run so a second click cannot start another rollover.
    m_grava->setEnabled(false);
    try {
        r = Altera_Competencia(m_ctx, m_ano->text(), mes, m_copia->isChecked());
        if (r != RolloverResult::Done) m_ctx.dialogs.info(Texto_Recusa_Competencia(r));
    } catch (const Falha &e) {
        // Nothing was committed (a safety copy that failed stops it first); let the user try again.
        QApplication::restoreOverrideCursor();
        m_grava->setEnabled(true);
        m_ctx.dialogs.falha(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    m_grava->setEnabled(true);
    // Only Done closes the dialog; after a refusal it stays open with focus on the year for
    // correction.
    if (r == RolloverResult::Done) {
        accept();
        return;
    }
    m_ano->setFocus();
}

} // namespace pqx
