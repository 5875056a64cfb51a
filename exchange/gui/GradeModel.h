#pragma once
// A read-only grid over rows the logic holds, for files of many thousand lines (a cell widget per
// field would not keep up). Chosen rows are drawn blue, the others grey; some columns right-aligned.
#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <functional>

namespace pqx
{

class GradeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Fonte {
        std::function<int()> linhas;
        std::function<QString(int row, int col)> celula;
        std::function<bool(int row)> escolhida; // blue when true, grey when false; empty: no colour
    };
    GradeModel(QStringList titulos, Fonte fonte, QSet<int> aDireita, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void recarrega(); // the rows changed
    void repinta();   // only the marks and colours changed

private:
    QStringList m_titulos;
    Fonte m_fonte;
    QSet<int> m_direita;
};

} // namespace pqx
