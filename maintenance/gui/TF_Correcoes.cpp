/*
 * Builds the correction dialogs: one driven by a competence, shared by the financing-type and
 * level corrections, and one that asks for confirmation before deleting procedures missing from
 * the table. TF_Correcao_Competencia holds a Rotina callback. Its button hands the typed
 * competence and a GaugeProgress over the gauge and status field to that callback, reports the
 * returned report or failure, then queues its own accept, so each window runs once. The two
 * subclasses differ only in caption, the competences offered and the routine passed in.
 * TFExclui_proced_inexistentes needs a typed "S" before it deletes anything, and it stays open
 * afterwards.
 */
#include "maintenance/gui/TF_Correcoes.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "maintenance/core/Corrections.h"
#include "ui/gui/GaugeProgress.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pqx
{
namespace
{

// Fills the combo's choices. A database error is shown to the user and gives an empty list, so the
// dialog still opens and a competence can still be typed.
QStringList competenciasProgramadas(AppContext &ctx)
{
    try {
        return Competencias_Programadas(ctx);
    } catch (const DbError &e) {
        ctx.dialogs.error(e.message());
        return {};
    }
}

} // namespace

TF_Correcao_Competencia::TF_Correcao_Competencia(AppContext &ctx, const QString &objectName, const QString &caption,
                                                 const QStringList &competencias, Rotina rotina, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_rotina(std::move(rotina))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(460, 160);
    m_cmp = new QComboBox(this);
    m_cmp->setObjectName(QStringLiteral("CMP_ComboBox"));
    m_cmp->setEditable(true);
    m_cmp->addItems(competencias);
    // Nothing is preselected. With index -1 and empty edit text, running without choosing passes
    // an empty competence to the routine.
    m_cmp->setCurrentIndex(-1);
    m_cmp->setEditText(QString());
    m_executar = new QPushButton(QStringLiteral("Executar Correção"), this);
    m_executar->setObjectName(QStringLiteral("BitBtn1"));
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setValue(0);
    m_status = new QLineEdit(this);
    m_status->setObjectName(QStringLiteral("Edit1"));
    m_status->setReadOnly(true);
    m_status->setAccessibleName(QStringLiteral("Situação"));

    auto *top = new QHBoxLayout;
    auto *rotuloCmp = new QLabel(QStringLiteral("Selecione: &Competência:"), this);
    rotuloCmp->setBuddy(m_cmp);
    top->addWidget(rotuloCmp);
    top->addWidget(m_cmp);
    top->addStretch();
    top->addWidget(m_executar);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_gauge);
    main->addWidget(m_status);
    Conecta_Acao(m_executar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BitBtn1Click(); });
}

// Disables the button before the run and never enables it again, so the routine runs at most once
// per window. The dialog is accepted afterwards whether the run succeeded, failed or was
// cancelled.
void TF_Correcao_Competencia::BitBtn1Click()
{
    m_executar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lives on the stack for this call only. Progress goes to the gauge and messages to the
    // read-only status line.
    GaugeProgress progress(m_gauge, m_status);
    try {
        // The routine receives the combo's current text with surrounding blanks trimmed, whether
        // it was picked from the list or typed.
        const ResultadoCorrecao r = m_rotina(m_ctx, m_cmp->currentText().trimmed(), progress);
        // A report failure takes precedence over the report. When both are empty, no message is
        // shown at all.
        if (!r.falhaRelatorio.isEmpty())
            m_ctx.dialogs.error(r.falhaRelatorio);
        else if (!r.relatorio.isEmpty())
            m_ctx.dialogs.info(msg::verifiqueRelatorio(r.relatorio));
    } catch (const DbError &) {
        // A database error from either routine is reported with this one fixed message, not with
        // the error's own text.
        m_ctx.dialogs.error(msg::problemasTipoFinanc());
    } catch (const Cancelado &) {
        // Cancelling is reported as a warning rather than an error, and the dialog still closes
        // below.
        m_ctx.dialogs.warning(msg::correcaoCancelada());
    }
    // Reached after success and after either handled exception, so the wait cursor set above is
    // undone on those paths.
    QApplication::restoreOverrideCursor();
    // Accept is queued, not called, so the dialog closes on the next event-loop pass, after this
    // handler has returned.
    QTimer::singleShot(0, this, &QDialog::accept);
}

TF_CORRIGE_TPFIN_NO_IPU::TF_CORRIGE_TPFIN_NO_IPU(AppContext &ctx, QWidget *parent)
    : TF_Correcao_Competencia(
          ctx, QStringLiteral("TF_CORRIGE_TPFIN_NO_IPU"), QStringLiteral("Correção de tipo de financiamento."),
          competenciasProgramadas(ctx),
          [](AppContext &c, const QString &cmp, Progress &p) {
              // Built inside the routine, so each run creates its own RulesCache, which lives only
              // for that call.
              RulesCache rules(c);
              return Corrige_Tipo_Financiamento(c, rules, cmp, p);
          },
          parent)
{
}

// Offers only the session's current competence as a choice, though the combo stays editable.
TF_CORRIGE_NVZERO_NO_IPU::TF_CORRIGE_NVZERO_NO_IPU(AppContext &ctx, QWidget *parent)
    : TF_Correcao_Competencia(
          ctx, QStringLiteral("TF_CORRIGE_NVZERO_NO_IPU"), QStringLiteral("Aguarde, corrigindo Nivel deApuração"),
          QStringList{ctx.session.Competencia_Atual},
          [](AppContext &c, const QString &cmp, Progress &p) { return Corrige_Nivel_Sem_Valor(c, cmp, p); }, parent)
{
}

TFExclui_proced_inexistentes::TFExclui_proced_inexistentes(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFExclui_proced_inexistentes"));
    setWindowTitle(QStringLiteral("Exclui Procedimentos Inexistentes no orçamento"));
    resize(480, 240);
    auto *aviso = new QLabel(
        QStringLiteral("ATENÇÃO: esta rotina exclui da programação da competência atual (%1) os procedimentos que "
                       "não existem na tabela de procedimentos dessa competência.\n"
                       "Aconselhamos efetuar um backup antes de executar esta rotina.\n\n"
                       "Digite S para confirmar:")
            .arg(ctx.session.Competencia_Atual),
        this);
    aviso->setObjectName(QStringLiteral("Label_Aviso"));
    aviso->setWordWrap(true);
    // Starts as "N" and takes a single character, so the user must replace it with "S" to run.
    m_confirma = new QLineEdit(QStringLiteral("N"), this);
    m_confirma->setObjectName(QStringLiteral("Confirma_Edit"));
    m_confirma->setAccessibleName(QStringLiteral("Digite S para confirmar"));
    m_confirma->setMaxLength(1);
    m_confirma->setFixedWidth(30);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setValue(0);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status_Label"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK_BitBtn"));
    m_sair = new QPushButton(QStringLiteral("Saida"), this);
    m_sair->setObjectName(QStringLiteral("Saida_BitBtn"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_confirma);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_sair);
    auto *main = new QVBoxLayout(this);
    main->addWidget(aviso);
    main->addWidget(m_gauge);
    main->addWidget(m_status);
    main->addLayout(buttons);
    Conecta_Acao(m_ok, &QPushButton::clicked, this, m_ctx.dialogs, [this] { OK_BitBtnClick(); });
    // Saida only rejects the window. It is the way to close it after a run, because a run does not
    // close it.
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
}

// Only an exact uppercase "S" proceeds. A lowercase "s" or the default "N" shows the confirmation
// message and leaves OK enabled.
void TFExclui_proced_inexistentes::OK_BitBtnClick()
{
    if (m_confirma->text() != QLatin1String("S")) {
        m_ctx.dialogs.info(msg::confirmacaoNecessaria());
        return;
    }
    m_ok->setEnabled(false); // for the rest of the window's life
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The status text goes to a label through the third argument. No line edit is passed.
    GaugeProgress progress(m_gauge, nullptr, m_status);
    try {
        Exclui_Procedimentos_Inexistentes(m_ctx, progress);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
    } catch (const Cancelado &) {
        m_ctx.dialogs.warning(msg::exclusaoCancelada());
    }
    // Unlike the competence dialog, nothing closes the window here, so the user sees the final
    // gauge and status before leaving with Saida.
    QApplication::restoreOverrideCursor();
}

} // namespace pqx
