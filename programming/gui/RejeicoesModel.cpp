/*
 * A read-only table model of rejections in four columns: financing, procedure code, description
 * and reason. Rows only grow through append, and clear resets them all at once.
 */
#include "programming/gui/RejeicoesModel.h"

namespace pqx
{

RejeicoesModel::RejeicoesModel(QObject *parent) : QAbstractTableModel(parent) {}

// A flat table: a valid parent has no children.
int RejeicoesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int RejeicoesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant RejeicoesModel::data(const QModelIndex &index, int role) const
{
    // Tooltips show the same text as the cell, so a truncated reason can be read in full.
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const Rejeicao &r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.financiamento;
    case 1:
        return r.codigo;
    case 2:
        return r.descricao;
    case 3:
        return r.mensagem;
    default:
        return {};
    }
}

QVariant RejeicoesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles are decoded as UTF-8 because "Descrição" is not ASCII.
    static const char *titles[] = {"Financ", "Procedimento ", "Descrição", "Motivo da Rejeição"};
    return section >= 0 && section < 4 ? QString::fromUtf8(titles[section]) : QVariant();
}

void RejeicoesModel::append(const ListaRejeicoes &rows)
{
    // An empty list must return early, since it would give a last row before the first.
    if (rows.isEmpty()) return;
    // With 3 stored rows and 2 new ones, rows 3 to 4 are announced before the append.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}

void RejeicoesModel::clear()
{
    // A reset, since every row is discarded at once.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace pqx
