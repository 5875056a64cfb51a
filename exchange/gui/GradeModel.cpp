/*
 * Adapts rows held elsewhere to a Qt table model: every request calls the Fonte callbacks, so the
 * model keeps no cells of its own. recarrega resets the whole view when the rows change, and
 * repinta only reports every existing cell as changed, for new marks or colours.
 */
#include "exchange/gui/GradeModel.h"

#include <QColor>

namespace pqx
{

GradeModel::GradeModel(QStringList titulos, Fonte fonte, QSet<int> aDireita, QObject *parent)
    : QAbstractTableModel(parent), m_titulos(std::move(titulos)), m_fonte(std::move(fonte)),
      m_direita(std::move(aDireita))
{
}

int GradeModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_fonte.linhas(); }

int GradeModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_titulos.size()); }

QVariant GradeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_fonte.celula(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int((m_direita.contains(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // With no escolhida callback, no foreground is returned and the view's default colour
        // applies.
        if (!m_fonte.escolhida) return {};
        return QColor(m_fonte.escolhida(index.row()) ? Qt::blue : Qt::gray);
    default:
        return {};
    }
}

QVariant GradeModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return m_titulos.value(section);
    // The vertical header counts from 1, so section 0 shows "1".
    return section + 1;
}

void GradeModel::recarrega()
{
    beginResetModel();
    endResetModel();
}

void GradeModel::repinta()
{
    // With zero rows the guard skips the emit, since index(-1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

} // namespace pqx
