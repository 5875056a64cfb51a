#pragma once
// Who may include whom. This table is the one place that says it; the README's layout section
// repeats it for readers.
#include <QString>
#include <QStringList>

namespace pqx::test
{

struct LayerViolation {
    QString file; // relative to the source root
    int line = 0;
    QString include; // the included path as written
    QString fromLayer, toLayer;
};

// Layer of a path relative to the source root ("base/Helpers.h" -> "base"); empty when the path
// belongs to no layer (tests, benchmarks, tools, system headers).
QString layerOf(const QString &relativePath);
// Whether a file of layer `from` may include a file of layer `to`.
bool mayInclude(const QString &from, const QString &to);
// Every quoted include of every source file below root that goes against the table, plus every
// widget header included by a layer without windows.
QList<LayerViolation> checkLayers(const QString &root);

} // namespace pqx::test
