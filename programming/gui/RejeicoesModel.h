#pragma once
// The rejection list as a table a view can show ("Mensagens de Rejeição").
#include "programming/core/Eligibility.h"

#include <QAbstractTableModel>

namespace pqx
{

class RejeicoesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RejeicoesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The list is only appended to, and cleared when another establishment is shown.
    void append(const ListaRejeicoes &rows);
    void clear();
    const ListaRejeicoes &rows() const { return m_rows; }

private:
    ListaRejeicoes m_rows;
};

} // namespace pqx
