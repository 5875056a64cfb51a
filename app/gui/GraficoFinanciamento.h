#pragma once
// Programmed amount against the financial limit of each financing type, as grouped bars with the
// amounts written on them in the program's format; an amount over its limit is drawn in red.
#include "reports/core/PainelMes.h"

#include <QList>
#include <QtCharts/QChartView>

class QGraphicsSimpleTextItem;

namespace pqx
{

class GraficoFinanciamento : public QChartView
{
    Q_OBJECT
public:
    explicit GraficoFinanciamento(QWidget *parent = nullptr);
    void mostra(const QList<FinanciamentoPainel> &f);
    // The texts written on the bars, from the bottom type (FAEC) up: programmed, then limit.
    QStringList rotulos() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void posicionaRotulos();
    QList<FinanciamentoPainel> m_dados;
    QList<QGraphicsSimpleTextItem *> m_rotulos;
};

} // namespace pqx
