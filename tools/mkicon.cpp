// Build step: draws the program's icon "pqxzel" at the sizes of the desktop's icon theme
// (FOLDER/NxN/apps/pqxzel.png), so that no binary picture lives in the repository.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace
{

// A programming sheet (rows of a grid) on a blue tile, with the green cross of health care.
QImage draw(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient sky(0, 0, 0, 256);
    sky.setColorAt(0, QColor(0x2e, 0x86, 0xde));
    sky.setColorAt(1, QColor(0x1a, 0x4f, 0x9c));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    QPainterPath sheet;
    sheet.moveTo(52, 40);
    sheet.lineTo(160, 40);
    sheet.lineTo(196, 76);
    sheet.lineTo(196, 216);
    sheet.lineTo(52, 216);
    sheet.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(0xc9, 0xd9, 0xee));
    QPainterPath fold;
    fold.moveTo(160, 40);
    fold.lineTo(160, 76);
    fold.lineTo(196, 76);
    fold.closeSubpath();
    p.drawPath(fold);

    // Rows of the programming grid; small sizes get fewer, thicker rows.
    const int rows = size < 32 ? 3 : 5;
    const double step = 112.0 / rows;
    p.setBrush(QColor(0x7f, 0xa7, 0xd8));
    for (int r = 0; r < rows; ++r)
        p.drawRect(QRectF(72, 92 + r * step, r % 2 ? 64 : 96, step * 0.45));

    p.setBrush(QColor(0x1e, 0x9e, 0x4a));
    p.drawEllipse(QPointF(188, 188), 50, 50);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(178, 158, 20, 60));
    p.drawRect(QRectF(158, 178, 60, 20));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: pqxzel-mkicon PASTA\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(dir) || !draw(size).save(dir + QStringLiteral("/pqxzel.png"), "PNG")) {
            std::fprintf(stderr, "não foi possível gravar o ícone em %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
