/*
 * Keeps the titles apart from the data rows, so grid row r is list entry r - 1, and sends every
 * edit through rowChanged or reset, which an open batch holds back. Construction, limpa,
 * setRowCount and deleteRow each keep at least one data row.
 */
#include "programming/core/GradeTexto.h"

#include <algorithm>

namespace pqx
{

GradeTexto::GradeTexto(const QStringList &titulos) : m_titulos(titulos) { m_linhas.append(Linha()); }

void GradeTexto::setRowCount(int n)
{
    // Asking for 0 or 1 rows still leaves the title row and one data row.
    n = std::max(n, 2);
    while (rowCount() < n)
        m_linhas.append(Linha());
    while (rowCount() > n)
        m_linhas.removeLast();
    reset();
}

QString GradeTexto::cell(int col, int row) const
{
    // Row 0 reads the titles; a column past the titles gives "" through value().
    if (row == 0) return m_titulos.value(col);
    if (row < 0 || row >= rowCount()) return {};
    return m_linhas.at(row - 1).cells.value(col);
}

GradeTexto::Linha &GradeTexto::linha(int row)
{
    bool grew = false;
    // Callers pass row >= 1. Writing row 5 of a 3-row grid appends rows 3 and 4 empty, and that
    // growth is announced as a reset.
    while (rowCount() <= row) {
        m_linhas.append(Linha());
        grew = true;
    }
    if (grew) reset();
    return m_linhas[row - 1];
}

void GradeTexto::setCell(int col, int row, const QString &text)
{
    if (row <= 0 || col < 0) return;
    Linha &l = linha(row);
    while (l.cells.size() <= col)
        l.cells.append(QString());
    // Writing the text a cell already has sends no notification.
    if (l.cells.at(col) == text) return;
    l.cells[col] = text;
    rowChanged(row);
}

QStringList GradeTexto::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < colCount(); ++c)
        out << cell(c, row);
    return out;
}

void GradeTexto::setRowTexts(int row, const QStringList &texts)
{
    if (row <= 0) return;
    linha(row).cells = texts;
    rowChanged(row);
}

QString GradeTexto::cor(int row) const
{
    if (row <= 0 || row >= rowCount()) return {};
    return m_linhas.at(row - 1).cor;
}

void GradeTexto::setCor(int row, const QString &cor)
{
    if (row <= 0) return;
    Linha &l = linha(row);
    if (l.cor == cor) return;
    l.cor = cor;
    rowChanged(row);
}

void GradeTexto::appendRow(const QStringList &texts)
{
    m_linhas.append(Linha{texts, {}});
    reset();
}

void GradeTexto::insertRow(int row, const QStringList &texts)
{
    // Positions past the end append: with rowCount() 4, insertRow(9) inserts at 4, after the last
    // data row.
    row = std::clamp(row, 1, rowCount());
    m_linhas.insert(row - 1, {texts, {}});
    reset();
}

void GradeTexto::deleteRow(int row)
{
    if (row <= 0 || row >= rowCount()) return;
    m_linhas.removeAt(row - 1);
    // Deleting the only data row leaves one empty row in its place.
    if (m_linhas.isEmpty()) m_linhas.append(Linha());
    reset();
}

void GradeTexto::limpa()
{
    m_linhas.clear();
    m_linhas.append(Linha());
    reset();
}

void GradeTexto::sortRows(int col, int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, rowCount() - 1);
    if (last <= first) return;
    // The end iterator begin + last makes last inclusive; rows with equal text keep their former
    // order, and untrimmed text is compared.
    std::stable_sort(m_linhas.begin() + (first - 1), m_linhas.begin() + last,
                     [col](const Linha &a, const Linha &b) { return a.cells.value(col) < b.cells.value(col); });
    reset();
}

int GradeTexto::findRow(int col, const QString &text, int from) const
{
    for (int r = std::max(from, 1); r < rowCount(); ++r)
        if (m_linhas.at(r - 1).cells.value(col).trimmed() == text) return r;
    return -1;
}

void GradeTexto::endBatch()
{
    // Nested batches close only at the outermost endBatch, which sends one reset only if something
    // changed meanwhile; an unmatched endBatch does nothing.
    if (m_batch > 0 && --m_batch == 0 && m_pendingReset) {
        m_pendingReset = false;
        if (onReset) onReset();
    }
}

void GradeTexto::rowChanged(int row)
{
    if (m_batch > 0) {
        m_pendingReset = true;
        return;
    }
    if (onRowChanged) onRowChanged(row);
}

void GradeTexto::reset()
{
    if (m_batch > 0) {
        m_pendingReset = true;
        return;
    }
    if (onReset) onReset();
}

} // namespace pqx
