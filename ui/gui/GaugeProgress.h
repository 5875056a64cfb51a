#pragma once
// Progress of a long run shown in the window's gauge and status field; the window stays
// responsive between records and its cancel sets the shared flag.
#include "ui/core/Progress.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace pqx
{

class GaugeProgress : public Progress
{
public:
    GaugeProgress(QProgressBar *gauge, QLineEdit *status = nullptr, QLabel *label = nullptr);
    ~GaugeProgress() override;
    void setRange(qint64 maximum) override;
    void setValue(qint64 value) override;
    void setText(const QString &text) override;
    bool cancelled() const override { return cancelRequested().load(); }

private:
    void pump();
    QPointer<QProgressBar> m_gauge;
    QPointer<QLineEdit> m_status;
    QPointer<QLabel> m_label;
    qint64 m_max = 0;
    int m_scale = 1;
    qint64 m_lastPump = 0;
};

} // namespace pqx
