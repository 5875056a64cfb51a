#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "ui/gui/StringGrid.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx;

namespace
{
QStringList column(const StringGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}
} // namespace

TEST(StringGrid, FixedTitleRowKeepsCellAddresses)
{
    StringGrid g;
    g.setColCount(2);
    g.setRowCount(1);
    g.setCell(0, 0, QStringLiteral("Código"));
    g.setCell(1, 0, QStringLiteral("Descrição"));
    g.appendRow({QStringLiteral("01"), QStringLiteral("Um")});
    g.setFixedRows(1);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.QTableWidget::rowCount(), 1);
    EXPECT_EQ(g.horizontalHeaderItem(0)->text(), QStringLiteral("Código"));
    EXPECT_EQ(g.rowTexts(1), QStringList({QStringLiteral("01"), QStringLiteral("Um")}));
    g.setCell(1, 3, QStringLiteral("Três")); // grows the grid
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cell(0, 3), QString());
    EXPECT_EQ(g.cell(5, 9), QString());
    g.deleteRow(2);
    g.deleteRow(0); // the title row stays
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("Três"));
    EXPECT_EQ(g.gridRow(1), 2);
    g.setFixedRows(0);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Descrição"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("Três"));
}

TEST(StringGrid, SortsDataRowsIgnoringCaseOrByValue)
{
    StringGrid g;
    g.setColCount(2);
    g.setRowCount(1);
    g.setCell(0, 0, QStringLiteral("Nome"));
    g.setCell(1, 0, QStringLiteral("Valor"));
    g.appendRow({QStringLiteral("gamma"), QStringLiteral("10,00")});
    g.appendRow({QStringLiteral("Alpha"), QStringLiteral("1.000,50")});
    g.appendRow({QStringLiteral("beta"), QStringLiteral("9,5")});
    g.setFixedRows(1);
    g.setRowColor(2, Qt::red); // Alpha's row
    g.setCurrent(1, 2);

    g.sortRows(0);
    EXPECT_EQ(column(g, 0), QStringList({"Nome", "Alpha", "beta", "gamma"}));
    EXPECT_EQ(g.row(), 1);                                          // the current record went with its row
    EXPECT_EQ(g.item(0, 1)->background().color(), QColor(Qt::red)); // the colour went with the row
    g.sortRows(1);
    EXPECT_EQ(column(g, 1), QStringList({"Valor", "9,5", "10,00", "1.000,50"}));
    g.sortRows(0, false);
    EXPECT_EQ(column(g, 0), QStringList({"Nome", "gamma", "beta", "Alpha"}));

    // A click on a heading sorts; a second click on it reverses.
    g.setSortOnHeaderClick(true);
    emit g.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(g, 1), QStringList({"Valor", "9,5", "10,00", "1.000,50"}));
    emit g.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(g, 1), QStringList({"Valor", "1.000,50", "10,00", "9,5"}));
}

TEST(StringGrid, SavesAndLoadsDelimitedText)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/grade.txt");
    StringGrid g;
    g.setColCount(2);
    g.setRowCount(1);
    g.setCell(0, 0, QStringLiteral("Código"));
    g.setCell(1, 0, QStringLiteral("Descrição"));
    g.appendRow({QStringLiteral("01"), QStringLiteral("a;b \"c\"")});
    g.setFixedRows(1);
    g.saveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toAnsi(QStringLiteral("Código;Descrição\r\n01;\"a;b \"\"c\"\"\"\r\n")));

    StringGrid h;
    h.setFixedRows(1);
    ASSERT_TRUE(h.loadFromFile(path));
    EXPECT_EQ(h.rowCount(), 2);
    EXPECT_EQ(h.cell(1, 0), QStringLiteral("Descrição"));
    EXPECT_EQ(h.cell(1, 1), QStringLiteral("a;b \"c\""));
    EXPECT_FALSE(h.loadFromFile(dir.path() + QStringLiteral("/nada.txt")));
    EXPECT_THROW(g.saveToFile(dir.path() + QStringLiteral("/sem/pasta.txt")), OutputError);
}

// An amount, a code or a title is never cut: a column is at least as wide as its widest text in
// the grid's font, whatever width a window sets or the user drags; only columns let cut (long
// descriptions) keep a narrower width.
TEST(StringGrid, ColumnsAreNeverNarrowerThanTheirText)
{
    StringGrid g;
    g.setColCount(3);
    g.setRowCount(1);
    g.setCell(0, 0, QStringLiteral("Valor Total"));
    g.setCell(1, 0, QStringLiteral("Procedimento"));
    g.setCell(2, 0, QStringLiteral("Descrição"));
    for (int c = 0; c < 3; ++c)
        g.setColWidth(c, 40);
    g.setColumnMayCut(2);
    g.setFixedRows(1);
    g.appendRow({QStringLiteral("175.930,00"), QStringLiteral("              0101010010"), QString(80, 'D')});
    auto needs = [&](const QString &text) { return g.fontMetrics().horizontalAdvance(text) + 6; };
    auto titleNeeds = [&](const QString &text) { return g.horizontalHeader()->fontMetrics().horizontalAdvance(text); };
    EXPECT_GE(g.colWidth(0), needs(QStringLiteral("175.930,00")));
    EXPECT_GE(g.colWidth(0), titleNeeds(QStringLiteral("Valor Total")));
    EXPECT_GE(g.colWidth(1), needs(QStringLiteral("              0101010010")));
    EXPECT_EQ(g.colWidth(2), 40);

    // Dragged narrower: back to the text. Wider: kept, and that is the width a window saves.
    g.horizontalHeader()->resizeSection(0, 30);
    EXPECT_GE(g.colWidth(0), needs(QStringLiteral("175.930,00")));
    g.horizontalHeader()->resizeSection(1, 400);
    EXPECT_EQ(g.colWidth(1), 400);
    EXPECT_EQ(g.requestedColWidth(1), 400);
    EXPECT_EQ(g.requestedColWidth(0), 30);

    // A larger font widens what the text needs.
    QFont f = g.font();
    f.setPointSize(f.pointSize() * 2);
    g.setFont(f);
    EXPECT_GE(g.colWidth(0), needs(QStringLiteral("175.930,00")));

    // A hidden column stays hidden.
    g.setColumnHidden(0, true);
    g.setCell(0, 1, QStringLiteral("1.175.930,00"));
    EXPECT_TRUE(g.isColumnHidden(0));
}
