#pragma once
// Charts drawn as report items (rectangles, lines, texts), so that the preview, the print and the
// PDF paint them with the tables: grouped bars with their amounts written on them, and lines of
// values over the months.
#include "ui/core/Report.h"

#include <optional>

namespace pqx::report
{

struct SerieGrafico {
    QString nome;
    QString cor; // "#rrggbb"
};

struct GrupoBarras {
    QString rotulo;                         // under the group
    QVector<std::optional<double>> valores; // one per series; absent: no bar, "sem valor"
    QVector<QString> textos;                // written above each bar (the amount in the report's format)
    int destaque = -1;                      // the bar drawn in red and named under the group
    QString textoDestaque;                  // "acima do limite"
};

// Grouped vertical bars in a box w x h mm: the title, the legend, the bars with their texts, the
// labels of the groups.
QVector<Item> Barras(const QString &titulo, double w, double h, const QVector<SerieGrafico> &series,
                     const QVector<GrupoBarras> &grupos);

struct SerieLinhas {
    SerieGrafico serie;
    QVector<double> valores;    // one per point of the x axis
    bool rotulos = false;       // the values written at the points
    bool rotulosAbaixo = false; // below the points instead of above
};

// Lines over the points of the x axis (the months) in a box w x h mm, with the title, the legend,
// the scale of values at the left and the points' labels below.
QVector<Item> Linhas(const QString &titulo, double w, double h, const QStringList &pontos,
                     const QVector<SerieLinhas> &series, const std::function<QString(double)> &formata);

} // namespace pqx::report
