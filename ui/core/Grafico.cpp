/*
 * Turns series of values into report items (texts, rectangles, lines) measured in millimetres from
 * the top-left corner of the chart box. Barras and Linhas both begin with cabecalho, which writes
 * the bold title and one row of coloured legend squares and returns the y where the plot may
 * start. Each then scales the values to the largest one and emits items through the small helpers
 * texto, centrado, retangulo and linha. Nothing is measured against a real font: text boxes are
 * sized by largura's estimate, which is deliberately wide.
 */
#include "ui/core/Grafico.h"

#include <algorithm>
#include <cmath>

namespace pqx::report
{

namespace
{

// Millimetres per point: a point is 1/72 inch and an inch is 25.4 mm, so 10 pt is about 3.53 mm.
constexpr double kPtMm = 25.4 / 72;
const QString kVermelho = QStringLiteral("#c01c28");

// A generous width of a text in Arial: enough room that the painter never shortens it.
double largura(const QString &t, double pontos) { return t.size() * pontos * kPtMm * 0.62 + 1; }

// The box is 1.2 lines of the font tall: 10 pt gives 10 × 0.3528 × 1.2 ≈ 4.23 mm. An empty cor
// leaves the font's colour empty.
Item texto(double x, double y, double w, const QString &t, double pontos, Align a, const QString &cor = {},
           bool negrito = false)
{
    Item it;
    it.kind = Element::Text;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = pontos * kPtMm * 1.2;
    it.text = t;
    it.align = a;
    it.font.points = pontos;
    it.font.bold = negrito;
    it.font.color = cor;
    return it;
}

// Centred on cx, as wide as the text needs.
Item centrado(double cx, double y, const QString &t, double pontos, const QString &cor = {}, bool negrito = false)
{
    const double w = largura(t, pontos);
    return texto(cx - w / 2, y, w, t, pontos, Align::Center, cor, negrito);
}

// The fill colour goes in font.color, because Item keeps the colour of lines and rectangles there.
Item retangulo(double x, double y, double w, double h, const QString &cor)
{
    Item it;
    it.kind = Element::Rect;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    it.font.color = cor;
    return it;
}

// The end point is stored as a width and height from the start, so w or h may be negative. A pen
// of 0 leaves the width to the painter.
Item linha(double x1, double y1, double x2, double y2, const QString &cor = {}, double pen = 0)
{
    Item it;
    it.kind = Element::Line;
    it.x = x1;
    it.y = y1;
    it.w = x2 - x1;
    it.h = y2 - y1;
    it.font.color = cor;
    it.pen = pen;
    return it;
}

// Title and legend across the top; returns where the plot may start.
double cabecalho(QVector<Item> &out, const QString &titulo, double w, const QVector<SerieGrafico> &series,
                 const QString &extra = {}, const QString &corExtra = {})
{
    out << texto(0, 0, w, titulo, 10, Align::Center, {}, true);
    double x = 0;
    const double y = 6;
    // Legend entries sit in one row with no wrapping: a 3 mm square, the name 4 mm to its right,
    // then a 4 mm gap. For "Total" at 8 pt, largura = 5 × 2.822 × 0.62 + 1 ≈ 9.75, so the next
    // entry starts 17.75 mm further on.
    auto item = [&](const QString &nome, const QString &cor) {
        out << retangulo(x, y + 0.6, 3, 3, cor);
        const double lw = largura(nome, 8);
        out << texto(x + 4, y, lw, nome, 8, Align::Left);
        x += 4 + lw + 4;
    };
    for (const SerieGrafico &s : series)
        item(s.nome, s.cor);
    if (!extra.isEmpty()) item(extra, corExtra);
    // The plot always starts 12 mm down, whatever the legend holds.
    return 12;
}

} // namespace

QVector<Item> Barras(const QString &titulo, double w, double h, const QVector<SerieGrafico> &series,
                     const QVector<GrupoBarras> &grupos)
{
    QVector<Item> out;
    // The red of a bar beyond its mark says what it means in the legend.
    QString destaque;
    // Only the first highlighted group supplies the legend text, so every highlighted group shares
    // that one red legend entry.
    for (const GrupoBarras &g : grupos)
        if (g.destaque >= 0 && destaque.isEmpty()) destaque = g.textoDestaque;
    const double topo = cabecalho(out, titulo, w, series, destaque, kVermelho);
    // The 9 mm under the base line holds the group label at base+1 and the red highlight text at
    // base+4.5.
    const double base = h - 9;           // the groups' labels below
    const double alto = base - topo - 5; // room for the texts over the tallest bar
    double maior = 0;
    // Only present values count. When every value is absent or not positive, maior stays 0 and
    // every bar gets height 0.
    for (const GrupoBarras &g : grupos)
        for (const auto &v : g.valores)
            if (v) maior = std::max(maior, *v);
    out << linha(0, base, w, base);
    // With no groups there is no band width to divide by, so only the title, legend and base line
    // are drawn.
    if (grupos.isEmpty()) return out;
    const double faixa = w / grupos.size();
    const int ns = int(series.size());
    // The bars of one group fill 70% of its band, each at most 25 mm wide. Example: w=180, 3
    // groups, 2 series gives faixa 60 and barra min(21, 25) = 21. The font is 7 pt because 60/2 =
    // 30 is not below 22.
    const double barra = std::min(faixa * 0.7 / std::max(1, ns), 25.0);
    const double fonte = faixa / std::max(1, ns) < 22 ? 6 : 7;
    for (int i = 0; i < grupos.size(); ++i) {
        const GrupoBarras &g = grupos[i];
        const double cx = faixa * (i + 0.5);
        // x0 centres the ns bars of a group on the group's midpoint cx.
        const double x0 = cx - barra * ns / 2;
        for (int s = 0; s < ns; ++s) {
            const double bx = x0 + s * barra;
            const std::optional<double> v = s < g.valores.size() ? g.valores[s] : std::nullopt;
            // A negative value is drawn as a bar of height zero. A missing value, including one
            // beyond the end of valores, also gets no bar.
            const double bh = v && maior > 0 ? std::max(0.0, *v) / maior * alto : 0;
            const QString cor = s == g.destaque ? kVermelho : series[s].cor;
            // The 0.4 mm inset on each side leaves a 0.8 mm gap between neighbouring bars.
            if (bh > 0) out << retangulo(bx + 0.4, base - bh, barra - 0.8, bh, cor);
            const QString t = s < g.textos.size() ? g.textos[s] : QString();
            if (!t.isEmpty())
                out << centrado(bx + barra / 2, base - bh - 4, t, fonte, s == g.destaque ? cor : QString());
        }
        out << texto(faixa * i, base + 1, faixa, g.rotulo, 8, Align::Center);
        if (g.destaque >= 0)
            out << texto(faixa * i, base + 4.5, faixa, g.textoDestaque, 7, Align::Center, kVermelho, true);
    }
    return out;
}

QVector<Item> Linhas(const QString &titulo, double w, double h, const QStringList &pontos,
                     const QVector<SerieLinhas> &series, const std::function<QString(double)> &formata)
{
    QVector<Item> out;
    QVector<SerieGrafico> legenda;
    for (const SerieLinhas &s : series)
        legenda << s.serie;
    // The extra 3 mm keeps the top scale label clear of the legend.
    const double topo = cabecalho(out, titulo, w, legenda) + 3;
    double maior = 0;
    for (const SerieLinhas &s : series)
        for (double v : s.valores)
            maior = std::max(maior, v);
    // A scale of round steps: 1, 2 or 5 times a power of ten.
    double passo = 1;
    if (maior > 0) {
        // Scale steps aim at about four intervals. Example: maior 730 gives bruto 182.5 and p10
        // 100; 182.5 ≤ 200, so passo is 200, and teto is ceil(730/200) × 200 = 800.
        const double bruto = maior / 4;
        const double p10 = std::pow(10.0, std::floor(std::log10(bruto)));
        passo = bruto <= p10 ? p10 : bruto <= 2 * p10 ? 2 * p10 : bruto <= 5 * p10 ? 5 * p10 : 10 * p10;
    }
    // When every value is 0, passo stays 1 and teto is 1, so the scale still has a height to
    // divide by.
    const double teto = std::max(passo, std::ceil(maior / passo) * passo);
    // The left margin fits the text of the top value at 7 pt, with a minimum of 12 mm.
    const double esq = std::max(largura(formata(teto), 7) + 2, 12.0);
    const double base = h - 6;
    const double alto = base - topo;
    const auto yDe = [&](double v) { return base - v / teto * alto; };
    // The half-step slack in the bound absorbs rounding from the repeated additions, so the
    // gridline at teto is still drawn.
    for (double v = 0; v <= teto + passo / 2; v += passo) {
        const double y = yDe(v);
        out << linha(esq, y, w, y, QStringLiteral("#d0d4d9"));
        out << texto(0, y - 1.5, esq - 1.5, formata(v), 7, Align::Right);
    }
    out << linha(esq, topo, esq, base) << linha(esq, base, w, base);
    const int n = int(pontos.size());
    // With no x points only the scale and axes are drawn, which also avoids dividing by n.
    if (n == 0) return out;
    const double faixa = (w - esq) / n;
    const auto xDe = [&](int i) { return esq + faixa * (i + 0.5); };
    for (int i = 0; i < n; ++i)
        out << texto(xDe(i) - faixa / 2, base + 1, faixa, pontos[i], 7, Align::Center);
    for (const SerieLinhas &s : series) {
        // A series shorter than pontos stops at its last value. A segment joins only two
        // consecutive values that both exist.
        for (int i = 0; i < n && i < s.valores.size(); ++i) {
            const double x = xDe(i), y = yDe(s.valores[i]);
            if (i + 1 < n && i + 1 < s.valores.size())
                out << linha(x, y, xDe(i + 1), yDe(s.valores[i + 1]), s.serie.cor, 0.5);
            out << retangulo(x - 0.7, y - 0.7, 1.4, 1.4, s.serie.cor);
            // Labels go 1 mm below the point, or 3.8 mm above it; a 6 pt text box is about 2.5 mm
            // tall.
            if (s.rotulos) out << centrado(x, s.rotulosAbaixo ? y + 1 : y - 3.8, formata(s.valores[i]), 6, s.serie.cor);
        }
    }
    return out;
}

} // namespace pqx::report
