/*
 * Draws each financing type's programmed amount and financial limit as a pair of horizontal bars.
 * The formatted amount is written to the right of each bar by text items laid over the chart.
 * mostra rebuilds the series, axes and text items from scratch and keeps its data in reversed
 * order. posicionaRotulos maps each amount to scene coordinates and runs again whenever the plot
 * area or the view's size changes, so the texts stay at the bar ends.
 */
#include "app/gui/GraficoFinanciamento.h"

#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace pqx
{

namespace
{
// This is the share of each category's band taken by its two bars, and posicionaRotulos uses the
// same value to find each bar's centre.
constexpr qreal kLarguraBarras = 0.7;
const QColor kProgramado(0x2e, 0x75, 0xb6), kLimite(0x9e, 0xa7, 0xb0), kAcima(0xc0, 0x1c, 0x28);
} // namespace

GraficoFinanciamento::GraficoFinanciamento(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Grafico_Financiamento"));
    setRenderHint(QPainter::Antialiasing);
    // Read through the panel's text and the amounts below; the view itself is not a control.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Gráfico do programado e do limite financeiro por tipo de financiamento"));
    chart()->setTitle(QStringLiteral("Programado x Limite Financeiro"));
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setLocalizeNumbers(true);
    chart()->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->setBackgroundRoundness(0);
    setMinimumSize(420, 260);
    // The plot area moves whenever the chart lays itself out again, which would leave the texts
    // off their bars.
    connect(chart(), &QChart::plotAreaChanged, this, [this] { posicionaRotulos(); });
}

void GraficoFinanciamento::mostra(const QList<FinanciamentoPainel> &f)
{
    // Horizontal bars stack their first type at the bottom: reversed, PAB reads first, on top.
    m_dados.clear();
    for (auto it = f.crbegin(); it != f.crend(); ++it)
        m_dados << *it;
    QChart *c = chart();
    c->removeAllSeries();
    // removeAxis leaves the axis alive, so it is deleted here; the bar sets went away with
    // removeAllSeries.
    for (QAbstractAxis *a : c->axes())
        c->removeAxis(a), delete a;
    // The texts are children of the chart item, and deleting them takes them off the scene.
    qDeleteAll(m_rotulos);
    m_rotulos.clear();

    auto *programado = new QBarSet(QStringLiteral("Programado"));
    auto *limite = new QBarSet(QStringLiteral("Limite financeiro"));
    programado->setColor(kProgramado);
    // Over-limit bars are marked as selected so that they take this colour instead of the usual
    // one.
    programado->setSelectedColor(kAcima);
    limite->setColor(kLimite);
    QStringList tipos;
    double maior = 0;
    for (const FinanciamentoPainel &x : std::as_const(m_dados)) {
        tipos << x.sigla;
        programado->append(x.programado.toDouble());
        // A type without a limit gets a zero-length limit bar, and its text says "sem limite".
        limite->append(x.limite ? x.limite->toDouble() : 0.0);
        maior = std::max({maior, x.programado.toDouble(), x.limite ? x.limite->toDouble() : 0.0});
    }
    for (int i = 0; i < m_dados.size(); ++i)
        if (m_dados[i].acimaDoLimite()) programado->selectBar(i);
    auto *series = new QHorizontalBarSeries;
    series->setBarWidth(kLarguraBarras);
    // The limit above the programmed bar of each type.
    series->append(programado);
    series->append(limite);
    c->addSeries(series);
    auto *eixoTipos = new QBarCategoryAxis;
    eixoTipos->append(tipos);
    c->addAxis(eixoTipos, Qt::AlignLeft);
    series->attachAxis(eixoTipos);
    auto *eixoValores = new QValueAxis;
    // Room right of the longest bar for its amount.
    eixoValores->setRange(0, maior > 0 ? maior * 1.6 : 1.0);
    eixoValores->setLabelFormat(QStringLiteral("%.0f"));
    eixoValores->setTickCount(5);
    eixoValores->applyNiceNumbers();
    c->addAxis(eixoValores, Qt::AlignBottom);
    series->attachAxis(eixoValores);

    QStringList descricao;
    for (const FinanciamentoPainel &x : std::as_const(m_dados)) {
        for (int j = 0; j < 2; ++j) {
            // Each type gets two texts in m_rotulos: the programmed amount at index i*2 and the
            // limit at i*2+1, the order in which posicionaRotulos reads them.
            QString t = j == 0 ? x.programado.format() : (x.limite ? x.limite->format() : QStringLiteral("sem limite"));
            if (j == 0 && x.acimaDoLimite()) t += QStringLiteral(" (acima do limite)");
            auto *r = new QGraphicsSimpleTextItem(t, c);
            r->setBrush(j == 0 && x.acimaDoLimite() ? kAcima : QColor(0x20, 0x20, 0x20));
            m_rotulos << r;
        }
        descricao << x.sigla + QStringLiteral(": programado ") + x.programado.format() + QStringLiteral(", limite ") +
                         (x.limite ? x.limite->format() : QStringLiteral("não cadastrado"));
    }
    // The description was built in reversed order, so reversing it again gives the caller's order.
    std::reverse(descricao.begin(), descricao.end());
    setAccessibleDescription(descricao.join(QStringLiteral("; ")));
    // Laid out at once rather than when the event loop comes round: a picture taken before it (a
    // grab, the main window painted while the panel is read again) has the legend with the bars.
    if (QGraphicsLayout *l = c->layout()) l->activate();
    if (QGraphicsLayout *l = c->legend()->layout()) l->activate();
    posicionaRotulos();
}

QStringList GraficoFinanciamento::rotulos() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem *r : m_rotulos)
        out << r->text();
    return out;
}

void GraficoFinanciamento::resizeEvent(QResizeEvent *e)
{
    QChartView::resizeEvent(e);
    posicionaRotulos();
}

void GraficoFinanciamento::posicionaRotulos()
{
    const QList<QAbstractSeries *> series = chart()->series();
    // Before the first mostra there is no series to map the amounts through.
    if (series.isEmpty()) return;
    // Each type's band holds its two bars, the programmed below the limit.
    const qreal barra = kLarguraBarras / 2;
    for (int i = 0; i < m_dados.size(); ++i) {
        for (int j = 0; j < 2; ++j) {
            QGraphicsSimpleTextItem *r = m_rotulos.value(i * 2 + j);
            if (!r) continue;
            const FinanciamentoPainel &x = m_dados[i];
            const double valor = j == 0 ? x.programado.toDouble() : (x.limite ? x.limite->toDouble() : 0.0);
            // Band i is centred at i and spans 0.7, so the programmed bar's centre is at i - 0.175
            // and the limit bar's at i + 0.175.
            const qreal y = i - kLarguraBarras / 2 + (j + 0.5) * barra;
            const QPointF p = chart()->mapToPosition(QPointF(valor, y), series.first());
            const QRectF b = r->boundingRect();
            // Each text sits four pixels right of its bar's end and is centred on the bar
            // vertically.
            r->setPos(p.x() + 4, p.y() - b.height() / 2);
        }
    }
}

} // namespace pqx
