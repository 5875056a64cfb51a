/*
 * Shows a run's progress in the gauge, the status field and the label, skipping each one once its
 * widget is gone. Every update lets the event loop run at most once per 50 ms, so the window
 * repaints and its cancel can set the shared flag. That flag is cleared both when a GaugeProgress
 * is made and when it is destroyed.
 */
#include "ui/gui/GaugeProgress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace pqx
{

GaugeProgress::GaugeProgress(QProgressBar *gauge, QLineEdit *status, QLabel *label)
    : m_gauge(gauge), m_status(status), m_label(label)
{
    cancelRequested().store(false);
}

GaugeProgress::~GaugeProgress() { cancelRequested().store(false); }

void GaugeProgress::setRange(qint64 maximum)
{
    m_max = maximum;
    // QProgressBar counts in int.
    m_scale = maximum > 1000000 ? int(maximum / 1000000 + 1) : 1;
    if (m_gauge) m_gauge->setRange(0, int(maximum / m_scale));
    pump();
}

void GaugeProgress::setValue(qint64 value)
{
    if (m_gauge) m_gauge->setValue(int(value / m_scale));
    pump();
}

void GaugeProgress::setText(const QString &text)
{
    if (m_status) m_status->setText(text);
    if (m_label) m_label->setText(text);
    pump();
}

void GaugeProgress::pump()
{
    // Repaint now and then, not per record: a run of 100,000 items stays fast.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // m_lastPump starts at 0, so the first update always processes events.
    if (now - m_lastPump < 50) return;
    m_lastPump = now;
    QCoreApplication::processEvents();
}

} // namespace pqx
