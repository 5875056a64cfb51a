/*
 * Runs the conversion of the programming to the unified table inside a small modal window. The
 * constructor builds a gauge and a read-only status field, then queues Timer1Timer on the event
 * loop, so the work starts only once exec() is running. Timer1Timer warns the user, offers the
 * backup window and runs Converte_Tabela_Unificada with the gauge as its progress. It then shows
 * the warnings, keeps the outcome for ok() and closes the window.
 */
#include "maintenance/gui/TFRM_CONVERTE_TABUNIF.h"
#include "maintenance/core/ConverteTabUnif.h"
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/GaugeProgress.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pqx
{

TFRM_CONVERTE_TABUNIF::TFRM_CONVERTE_TABUNIF(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFRM_CONVERTE_TABUNIF"));
    setWindowTitle(QStringLiteral("Converte Programação para a Tabela Unificada"));
    auto *v = new QVBoxLayout(this);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    v->addWidget(m_gauge);
    v->addWidget(m_edit1);
    resize(620, 90);
    // A zero-delay timer fires only after exec() starts its event loop, so the window is shown
    // before the long conversion begins.
    QTimer::singleShot(0, this, &TFRM_CONVERTE_TABUNIF::Timer1Timer);
}

void TFRM_CONVERTE_TABUNIF::Timer1Timer()
{
    // m_rodou keeps a second firing from converting twice.
    if (m_rodou) return;
    m_rodou = true;
    m_ctx.dialogs.warning(QStringLiteral("ATENÇÃO : O sistema irá converter a programação para a tabela unificada\n"
                                         "Faça um backup antes da conversão"));
    // The backup window's answer is not checked; the conversion runs whether or not a backup was
    // made.
    Mostra_Backup(m_ctx, this);
    GaugeProgress p(m_gauge, m_edit1);
    const ResultadoConversao r = Converte_Tabela_Unificada(m_ctx, p);
    mostra(m_ctx.dialogs, r.avisos);
    m_ok = r.ok;
    accept();
}

bool Mostra_Conversao_Tabela_Unificada(AppContext &ctx, QWidget *parent)
{
    TFRM_CONVERTE_TABUNIF w(ctx, parent);
    w.exec();
    return w.ok();
}

} // namespace pqx
