// The report model: masks, pages, groups repeated on new pages, sums restarting per group,
// conditional bands, and the CSV and text exports.
#include "ui/core/Report.h"

#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::report;

namespace
{

QStringList texts(const Page &p, BandKind kind)
{
    QStringList out;
    for (const PlacedBand &b : p.bands)
        if (b.kind == kind)
            for (const Item &it : b.items)
                if (it.kind == Element::Text) out << it.text;
    return out;
}

// Rows (group, value): a group header naming the group, one detail per row, a footer with the
// group's sum, a summary with the total and a page footer with the page number.
Report grouped(const QList<QPair<QString, double>> &rows, double detailHeight)
{
    Report r;
    r.page.size = PageSetup::A4;
    r.data = DataSource({QStringLiteral("G"), QStringLiteral("V")});
    for (const auto &row : rows)
        r.data.append({row.first, row.second});
    const int g = r.addGroup([](const DataSource &d, int row) { return d.value(row, 0).toString(); }, true);
    auto v = [](const DataSource &d, int row) { return Money::fromDouble(d.value(row, 1).toDouble()); };
    const int sg = r.addSum(v, g);
    const int st = r.addSum(v);
    r.addBand(BandKind::PageHeader, 20).elements << text(0, 0, 100, QStringLiteral("TITULO"));
    r.addBand(BandKind::GroupHeader, 10, g).elements
        << field(0, 0, 100, [](const Context &c) { return QStringLiteral("Grupo ") + c.str(QStringLiteral("G")); });
    r.addBand(BandKind::Detail, detailHeight).elements << field(
        0, 0, 50, [](const Context &c) { return formatMask(c.value(QStringLiteral("V")), QStringLiteral("#0.00")); });
    r.addBand(BandKind::GroupFooter, 10, g).elements << field(0, 0, 50, [sg](const Context &c) {
        return QStringLiteral("Soma ") + formatMask(c.sum(sg), QStringLiteral("#0.00"));
    });
    r.addBand(BandKind::Summary, 10).elements << field(0, 0, 50, [st](const Context &c) {
        return QStringLiteral("Total ") + formatMask(c.sum(st), QStringLiteral("#0.00"));
    });
    r.addBand(BandKind::PageFooter, 10).elements
        << field(0, 0, 50, [](const Context &c) { return QStringLiteral("Pagina ") + QString::number(c.page); });
    return r;
}

} // namespace

TEST(ReportMask, FormatsLikeTheDisplayMasks)
{
    const struct {
        QVariant v;
        const char *mask, *expected;
    } cases[] = {
        {1234567.891, "###,###,##0.00", "1.234.567,89"},
        {0.005, "###,###,##0.00", "0,01"},
        {-5.5, "###0.00", "-5,50"},
        {12345.678, "###0.00", "12345,68"},
        {1234, "##,###,##0", "1.234"},
        {0, "##,###,##0", "0"},
        {1000000.0, "#,###,##0.00", "1.000.000,00"},
        {999.999, "###,###,##0.00", "1.000,00"},
        {QVariant(), "###,###,##0.00", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatMask(c.v, QString::fromLatin1(c.mask)), QString::fromLatin1(c.expected)) << c.mask;
}

TEST(ReportPages, GroupsRepeatOnNewPagesAndSumsRestart)
{
    QList<QPair<QString, double>> rows;
    for (int i = 0; i < 3; ++i)
        rows << qMakePair(QStringLiteral("A"), 1.10);
    for (int i = 0; i < 60; ++i)
        rows << qMakePair(QStringLiteral("B"), 2.00);
    const Report r = grouped(rows, 8);
    const QVector<Page> pages = r.paginate();
    // A4 297 - 20 margins - 20 header - 10 footer = 247 mm of bands per page.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(texts(pages[0], BandKind::GroupHeader),
              (QStringList{QStringLiteral("Grupo A"), QStringLiteral("Grupo B")}));
    EXPECT_EQ(texts(pages[0], BandKind::GroupFooter), QStringList{QStringLiteral("Soma 3,30")});
    // Page 2 opens with B's header repeated below the page header.
    ASSERT_GE(pages[1].bands.size(), 3);
    EXPECT_EQ(pages[1].bands[0].kind, BandKind::PageHeader);
    EXPECT_EQ(pages[1].bands[1].kind, BandKind::GroupHeader);
    EXPECT_EQ(texts(pages[1], BandKind::GroupHeader), QStringList{QStringLiteral("Grupo B")});
    EXPECT_EQ(texts(pages[2], BandKind::GroupFooter), QStringList{QStringLiteral("Soma 120,00")});
    EXPECT_EQ(texts(pages[2], BandKind::Summary), QStringList{QStringLiteral("Total 123,30")});
    int details = 0;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(texts(pages[p], BandKind::PageFooter), QStringList{QStringLiteral("Pagina %1").arg(p + 1)});
        details += int(texts(pages[p], BandKind::Detail).size());
        // Nothing runs into the page footer.
        for (const PlacedBand &b : pages[p].bands) {
            if (b.kind != BandKind::PageFooter) {
                EXPECT_LE(b.y + r.bands[size_t(b.band)].height, 297.0 - 10 - 10 + 1e-6);
            }
        }
    }
    EXPECT_EQ(details, 63);
}

TEST(ReportPages, GroupHeaderIsNotLeftAloneAtThePageEnd)
{
    // A's header and 27 details of 8 mm fill 226 of the 247 mm and its footer 10 more; B's
    // header and first line (10 + 8) would fit only in part, so B starts on page 2.
    QList<QPair<QString, double>> rows;
    for (int i = 0; i < 27; ++i)
        rows << qMakePair(QStringLiteral("A"), 1.0);
    rows << qMakePair(QStringLiteral("B"), 1.0);
    const QVector<Page> pages = grouped(rows, 8).paginate();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(texts(pages[0], BandKind::GroupHeader), QStringList{QStringLiteral("Grupo A")});
    EXPECT_EQ(texts(pages[1], BandKind::GroupHeader), QStringList{QStringLiteral("Grupo B")});
}

// A page that an outer group's footer (the chart below an establishment's rows) or the summary
// starts repeats no heading of a group that has already ended.
TEST(ReportPages, AFooterOrSummaryStartingAPageRepeatsNoEndedGroup)
{
    Report r;
    r.page.size = PageSetup::A4;
    r.data = DataSource({QStringLiteral("E"), QStringLiteral("P")});
    for (int i = 0; i < 20; ++i)
        r.data.append({QStringLiteral("E1"), QStringLiteral("P1")});
    const int estab = r.addGroup([](const DataSource &d, int row) { return d.value(row, 0).toString(); }, false);
    const int proc = r.addGroup(
        [](const DataSource &d, int row) { return d.value(row, 0).toString() + d.value(row, 1).toString(); }, true);
    r.addBand(BandKind::PageHeader, 20).elements << text(0, 0, 100, QStringLiteral("TITULO"));
    r.addBand(BandKind::GroupHeader, 10, proc).elements << field(
        0, 0, 100, [](const Context &c) { return QStringLiteral("Procedimento ") + c.str(QStringLiteral("P")); });
    r.addBand(BandKind::Detail, 10).elements << text(0, 0, 50, QStringLiteral("LINHA"));
    // 10 + 20 x 10 mm fill 210 of the 257 mm: the footer and the summary each start a page.
    r.addBand(BandKind::GroupFooter, 100, estab).elements << text(0, 0, 50, QStringLiteral("GRAFICO"));
    r.addBand(BandKind::Summary, 200).elements << text(0, 0, 50, QStringLiteral("TOTAL"));
    const QVector<Page> pages = r.paginate();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(texts(pages[0], BandKind::GroupHeader), QStringList{QStringLiteral("Procedimento P1")});
    EXPECT_TRUE(texts(pages[1], BandKind::GroupHeader).isEmpty());
    EXPECT_EQ(texts(pages[1], BandKind::GroupFooter), QStringList{QStringLiteral("GRAFICO")});
    EXPECT_TRUE(texts(pages[2], BandKind::GroupHeader).isEmpty());
    EXPECT_EQ(texts(pages[2], BandKind::Summary), QStringList{QStringLiteral("TOTAL")});
}

TEST(ReportPages, EmptyDataPrintsOnlyWhenAsked)
{
    Report r = grouped({}, 8);
    EXPECT_TRUE(r.paginate().isEmpty());
    r.printIfEmpty = true;
    const QVector<Page> pages = r.paginate();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(texts(pages[0], BandKind::Summary), QStringList{QStringLiteral("Total 0,00")});
    EXPECT_EQ(texts(pages[0], BandKind::PageHeader), QStringList{QStringLiteral("TITULO")});
}

TEST(ReportPages, ConditionalBandsAndElements)
{
    Report r = grouped({{QStringLiteral("A"), 1.0}, {QStringLiteral("A"), 0.0}, {QStringLiteral("B"), 0.0}}, 8);
    Band &extra = r.addBand(BandKind::Detail, 5);
    extra.printIf = [](const Context &c) { return c.money(QStringLiteral("V")) != Money(); };
    extra.elements << text(0, 0, 50, QStringLiteral("EXTRA"));
    Element hidden = text(60, 0, 50, QStringLiteral("SEM VALOR"));
    hidden.visible = [](const Context &c) { return c.money(QStringLiteral("V")) == Money(); };
    r.bands[2].elements << hidden; // the detail band
    const QVector<Page> pages = r.paginate();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(texts(pages[0], BandKind::Detail),
              (QStringList{QStringLiteral("1,00"), QStringLiteral("EXTRA"), QStringLiteral("0,00"),
                           QStringLiteral("SEM VALOR"), QStringLiteral("0,00"), QStringLiteral("SEM VALOR")}));
}

TEST(ReportExport, CsvHasHeadingsAndQuotesAndTextKeepsReadingOrder)
{
    Report r = grouped({{QStringLiteral("A;1"), 1.5}, {QStringLiteral("B\"2"), 2.0}}, 8);
    r.csv = {{QStringLiteral("Grupo"), [](const Context &c) { return c.str(QStringLiteral("G")); }},
             {QStringLiteral("Valor"),
              [](const Context &c) { return formatMask(c.value(QStringLiteral("V")), QStringLiteral("#0.00")); }}};
    EXPECT_EQ(toCsv(r), QStringLiteral("Grupo;Valor\r\n\"A;1\";1,50\r\n\"B\"\"2\";2,00\r\n"));

    const QStringList lines = toText(r.paginate()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("TITULO"));
    EXPECT_EQ(lines.filter(QStringLiteral("Soma")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("Total 3,50")).size(), 1);
    EXPECT_EQ(lines.last().trimmed(), QStringLiteral("Pagina 1"));
}

// Columns from their widest text, measured here as 2 mm a character: a heading, a row or a sum
// may be the widest; the description takes the rest; a capped column and a page too narrow.
TEST(ReportColumns, EachColumnAsWideAsItsWidestTextTheRestToTheDescription)
{
    auto make = [](const QList<QPair<QString, double>> &rows, double mmPorLetra = 2) {
        Report r;
        r.page.size = PageSetup::A4; // 190 mm between the margins
        r.folgaColunas = 2;
        r.data = DataSource({QStringLiteral("D"), QStringLiteral("V"), QStringLiteral("T")});
        for (const auto &row : rows)
            r.data.append({row.first, row.second, QStringLiteral("TIPO")});
        const int s =
            r.addSum([](const DataSource &d, int row) { return Money::fromDouble(d.value(row, 1).toDouble()); });
        r.colunas = {{}, {true, 20}, {}, {false, 0, 10}};
        Band &h = r.addBand(BandKind::PageHeader, 10);
        h.elements << emColuna(text(0, 0, 0, QStringLiteral("Código")), 0)
                   << emColuna(text(0, 0, 0, QStringLiteral("Procedimento"), Align::Left), 0, 1)
                   << emColuna(text(0, 0, 0, QStringLiteral("Valor"), Align::Right), 2)
                   << emColuna(text(0, 0, 0, QStringLiteral("Tipo de financiamento")), 3);
        r.addBand(BandKind::Detail, 5).elements
            << emColuna(field(0, 0, 0, [](const Context &c) { return QString::number(c.row); }), 0)
            << emColuna(field(0, 0, 0, [](const Context &c) { return c.str(QStringLiteral("D")); }), 1)
            << emColuna(field(
                            0, 0, 0,
                            [](const Context &c) {
                                return formatMask(c.value(QStringLiteral("V")), QStringLiteral("#,##0.00"));
                            },
                            Align::Right),
                        2)
            << emColuna(field(0, 0, 0, [](const Context &c) { return c.str(QStringLiteral("T")); }), 3);
        r.addBand(BandKind::Summary, 5).elements
            << emColuna(field(
                            0, 0, 0, [s](const Context &c) { return formatMask(c.sum(s), QStringLiteral("#,##0.00")); },
                            Align::Right),
                        2);
        r.dispoeColunas([mmPorLetra](const Font &, const QString &t) { return mmPorLetra * t.size(); });
        return r;
    };
    auto place = [](const Report &r, int band, int el) {
        const Element &e = r.bands[size_t(band)].elements[el];
        return QPair<double, double>(e.x, e.w);
    };
    // "Código" (12 mm) is wider than the row numbers; the sum "2.000.000,00" (24 mm) is wider
    // than each row and its heading; the type is capped at 10 mm; the description gets the rest.
    Report r = make({{QStringLiteral("A"), 1000000}, {QStringLiteral("B"), 1000000}});
    EXPECT_EQ(place(r, 0, 0), (QPair<double, double>(0, 12)));
    EXPECT_EQ(place(r, 1, 2), (QPair<double, double>(190 - 10 - 2 - 24, 24)));
    EXPECT_EQ(place(r, 2, 0), place(r, 1, 2)); // the sum stands under its column
    EXPECT_EQ(place(r, 1, 3), (QPair<double, double>(180, 10)));
    EXPECT_EQ(place(r, 1, 1), (QPair<double, double>(14, 190 - 12 - 24 - 10 - 3 * 2)));
    EXPECT_EQ(place(r, 0, 1), (QPair<double, double>(0, 14 + place(r, 1, 1).second))); // over code and description

    // Amounts too wide for the page: the description keeps its minimum, the others shrink alike
    // and nothing passes the right margin.
    Report largo = make({{QStringLiteral("A"), 1e13}, {QStringLiteral("B"), 1e13}}, 8);
    const auto desc = place(largo, 1, 1), tipo = place(largo, 1, 3);
    EXPECT_DOUBLE_EQ(desc.second, 20);
    EXPECT_NEAR(tipo.first + tipo.second, 190, 1e-9);
    for (const Page &p : largo.paginate())
        for (const PlacedBand &b : p.bands)
            for (const Item &it : b.items)
                EXPECT_LE(it.x + it.w, 200 + 1e-9) << it.text.toStdString();
}
