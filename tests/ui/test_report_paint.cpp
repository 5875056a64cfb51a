// A text wider than its place in a report never runs into the next column: it ends in "…".
#include "ui/core/Report.h"
#include "ui/paint/ReportPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace pqx::test
{
namespace
{
using namespace pqx::report;

// The rightmost column with ink, or -1.
int ultimaTinta(const QImage &img)
{
    for (int x = img.width() - 1; x >= 0; --x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) return x;
    return -1;
}

TEST(ReportPaint, TextWiderThanItsPlaceStopsAtItsEdge)
{
    const double dpm = 8;
    struct Caso {
        const char *what;
        Align align;
    } casos[] = {{"left", Align::Left}, {"right", Align::Right}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.what);
        Item it;
        it.x = 2;
        it.y = 1;
        it.w = 20;
        it.align = c.align;
        it.text = QStringLiteral("MEDIA E ALTA COMPLEXIDADE AMBULATORIAL");
        PlacedBand b;
        b.items << it;
        Page page;
        page.bands << b;
        QImage img(int(80 * dpm), int(10 * dpm), QImage::Format_RGB32);
        img.setDotsPerMeterX(int(dpm * 1000));
        img.setDotsPerMeterY(int(dpm * 1000));
        img.fill(Qt::white);
        {
            QPainter p(&img);
            paintPage(p, page, dpm);
        }
        const int ultima = ultimaTinta(img);
        ASSERT_GE(ultima, 0); // something was written
        EXPECT_LE(ultima, int((it.x + it.w) * dpm) + 1);
    }
}

} // namespace
} // namespace pqx::test
