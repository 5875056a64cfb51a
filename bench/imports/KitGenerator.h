/*
 * Builds, for one competence, the national tables of a kit as dBASE files and, beside each file
 * record, the database row the floor benchmark inserts for it. kitTables returns one GenTable per
 * file, pairing a file layout and a record generator with a target table, its columns and a row
 * generator. Both generators apply the same index formulas, so record i and row i describe the
 * same entry. writeKit walks these descriptions and writes every file into a folder, while
 * BM_KitFloor reads the same descriptions for its inserts. Records and rows are made one index at
 * a time, so no table is held whole in memory.
 */
#pragma once
// A kit of national tables of real size, written as dBASE files, and the same rows as the import
// writes them, for the floor: every record belongs to the competence given.
#include "db/core/BulkWriter.h"
#include "tests/imports/DbfWrite.h"

#include <QDir>
#include <functional>

namespace pqx::bench
{

// In every table here, record(i) yields one value per layout field and row(i) one cell per entry
// of columns, in the same order. A row can carry more columns than the file has fields, and those
// extra columns hold fixed values.
struct GenTable {
    const char *file;
    const char *table;   // target table
    QStringList columns; // target columns, in the order of the rows below
    // Count of records; both generators are called with i running from 0 to records - 1.
    qint64 records;
    test::DbfLayout layout;
    std::function<std::vector<QByteArray>(qint64)> record; // kit record i
    std::function<Row(qint64)> row;                        // the row written for record i
};

// Decimal digits of v, padded on the left with zeros up to width; a longer number is kept whole,
// not cut. For example, num(42, 6) gives "000042".
inline QByteArray num(qint64 v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }

// Row cells: t holds text as given, n a number. The numeric cells stand where the file holds
// digits, often a comma decimal such as "1,50" against 1.5.
inline Cell t(const QByteArray &b)
{
    Cell c;
    c.setText(b);
    return c;
}
inline Cell n(double v)
{
    Cell c;
    c.setNumber(v);
    return c;
}

// The nine-character code of procedure i: never a group or sub-group code.
inline QByteArray proc(qint64 i) { return "0" + num(10000000 + i * 7 + 1, 8); }

// Only tables with a competence column receive c; S_CDN, S_RUB, CADMUN and S_DEPARA have none.
// Tables keyed by procedure use proc(i / k), giving k rows per procedure. For example, S_PACBO's
// rows 0 to 35 all share proc(0) = "010000001".
inline std::vector<GenTable> kitTables(const QByteArray &c)
{
    std::vector<GenTable> g;
    g.push_back({"S_PA.DBF",
                 "S_PA",
                 {"PA_CMP", "PA_ID", "PA_DV", "PA_DC", "PA_RUB", "PA_CNRAC", "PA_PRINC", "PA_SECUN", "PA_ELETIVA",
                  "PA_DOC", "PA_TOTAL", "PA_CPX", "PA_CTF", "PA_SP", "PA_SA", "PA_AUX"},
                 19133,
                 {{{"PA_CMP", 6},
                   {"PA_ID", 9},
                   {"PA_DV", 1},
                   {"PA_DC", 60},
                   {"PA_RUB", 4},
                   {"PA_CNRAC", 1},
                   {"PA_PRINC", 1},
                   {"PA_SECUN", 1},
                   {"PA_ELETIVA", 1},
                   {"PA_DOC", 1},
                   {"PA_TOTAL", 12},
                   {"PA_CPX", 1},
                   {"PA_CTF", 2}}},
                 [c](qint64 i) {
                     // i % 5000 keeps PA_TOTAL between 1000 and 5999.
                     return std::vector<QByteArray>{
                         c,   proc(i), "5", "PROCEDIMENTO AMBULATORIAL " + num(i, 6),    "0001", "N", "S",
                         "N", "N",     "I", QByteArray::number(1000 + i % 5000) + ",00", "2",    "06"};
                 },
                 [c](qint64 i) {
                     // The row has three columns the file lacks: PA_SP and PA_SA as zero, and
                     // PA_AUX as a blank. The file's PA_CPX "2" and PA_CTF "06" appear here as
                     // "M3" and "PRD", and PA_TOTAL "1003,00" (i = 3) becomes the number 1003.
                     return Row{t(c),
                                t(proc(i)),
                                t("5"),
                                t("PROCEDIMENTO AMBULATORIAL " + num(i, 6)),
                                t("0001"),
                                t("N"),
                                t("S"),
                                t("N"),
                                t("N"),
                                t("I"),
                                n(double(1000 + i % 5000)),
                                t("M3"),
                                t("PRD"),
                                n(0),
                                n(0),
                                t(" ")};
                 }});
    g.push_back({"S_PROCED.DBF",
                 "S_PROCED",
                 {"PA_CMP", "PA_ID", "PA_DV", "PA_DC", "PA_RUB", "PA_CPX", "PA_CTF", "PA_IDADEMX", "PA_IDADEMN",
                  "PA_QTDMAX", "PA_SEXO", "PA_ELETIVA", "PA_SH", "PA_SP", "PA_SA", "PA_TPREG"},
                 32721,
                 {{{"PA_CMP", 6},
                   {"PA_ID", 9},
                   {"PA_DV", 1},
                   {"PA_DC", 60},
                   {"PA_RUB", 4},
                   {"PA_CPX", 1},
                   {"PA_CTF", 2},
                   {"PA_IDADEMX", 4},
                   {"PA_IDADEMN", 4},
                   {"PA_QTDMAX", 4},
                   {"PA_SEXO", 1},
                   {"PA_ELETIVA", 1},
                   {"PA_SH", 12},
                   {"PA_SP", 12},
                   {"PA_SA", 12},
                   {"PA_TPREG", 10}}},
                 [c](qint64 i) {
                     return std::vector<QByteArray>{c,      proc(i), "5",     "PROCEDIMENTO " + num(i, 6),
                                                    "0001", "2",     "06",    "120",
                                                    "0",    "10",    "I",     "N",
                                                    "0,00", "1,50",  "12,34", "01"};
                 },
                 [c](qint64 i) {
                     // The file's "120", "0" and "10" and its comma decimals "0,00", "1,50" and
                     // "12,34" are matched here by the numbers 120, 0, 10, 0, 1.5 and 12.34.
                     return Row{t(c),      t(proc(i)), t("5"),   t("PROCEDIMENTO " + num(i, 6)),
                                t("0001"), t("2"),     t("06"),  n(120),
                                n(0),      n(10),      t("I"),   t("N"),
                                n(0),      n(1.5),     n(12.34), t("01")};
                 }});
    g.push_back({"S_PACBO.DBF",
                 "S_PACBO",
                 {"PACBO_CMP", "PACBO_PA", "PACBO_CBO", "PACBO_AUX"},
                 1160735,
                 {{{"PACBO_CMP", 6}, {"PACBO_PA", 9}, {"PACBO_CBO", 6}}},
                 [c](qint64 i) {
                     // There are 36 occupations per procedure; i % 36 gives codes 200000 to 203395
                     // in steps of 97. The 1160735 records cover procedures 0 to 32242, and the
                     // last procedure has only 23 of them.
                     return std::vector<QByteArray>{c, proc(i / 36), num(200000 + (i % 36) * 97, 6)};
                 },
                 [c](qint64 i) {
                     return Row{t(c), t(proc(i / 36)), t(num(200000 + (i % 36) * 97, 6)), t(" ")};
                 }});
    g.push_back({"S_PASRV.DBF",
                 "S_PASRV",
                 {"PASRV_CMP", "PASRV_PA", "PASRV_SRV", "PASRV_CSF", "PASRV_AUX"},
                 24493,
                 {{{"PASRV_CMP", 6}, {"PASRV_PA", 9}, {"PASRV_SRV", 3}, {"PASRV_CSF", 3}}},
                 [c](qint64 i) {
                     // Two services per procedure, "100" and "101", both with classification
                     // "001".
                     return std::vector<QByteArray>{c, proc(i / 2), num(100 + i % 2, 3), "001"};
                 },
                 [c](qint64 i) {
                     return Row{t(c), t(proc(i / 2)), t(num(100 + i % 2, 3)), t("001"), t(" ")};
                 }});
    // Static, so the capture-free lambdas below can index it; i % 10 cycles through the ten table
    // codes.
    static const char *tabs[] = {"06", "09", "44", "02", "05", "45", "46", "47", "48", "49"};
    g.push_back({"S_CDN.DBF",
                 "S_CDN",
                 {"CDN_TB", "CDN_IT", "CDN_DSCR", "CDN_AUX"},
                 5570,
                 {{{"CDN_TB", 2}, {"CDN_IT", 10}, {"CDN_DSCR", 40}}},
                 [](qint64 i) {
                     return std::vector<QByteArray>{tabs[i % 10], num(i, 6), "DESCRICAO " + num(i, 6)};
                 },
                 [](qint64 i) {
                     return Row{t(tabs[i % 10]), t(num(i, 6)), t("DESCRICAO " + num(i, 6)), t(" ")};
                 }});
    // S_CDX.DBF loads the table S_PATP. Its fields CDX_TB1 and CDX_TB2 hold the pair "20"/"02",
    // and CDX_IT1 and CDX_IT2 hold the procedure and a type. The file has no competence field, so
    // the row takes c from the row generator's capture.
    g.push_back({"S_CDX.DBF",
                 "S_PATP",
                 {"PATP_CMP", "PATP_PA", "PATP_TP", "PATP_AUX"},
                 20000,
                 {{{"CDX_TB1", 2}, {"CDX_TB2", 2}, {"CDX_IT1", 10}, {"CDX_IT2", 10}}},
                 [](qint64 i) {
                     // Type "20" or "21" by i % 2, two per procedure; the type is two characters
                     // in a field ten wide.
                     return std::vector<QByteArray>{"20", "02", proc(i / 2), num(20 + i % 2, 2)};
                 },
                 [c](qint64 i) {
                     return Row{t(c), t(proc(i / 2)), t(num(20 + i % 2, 2)), t(" ")};
                 }});
    g.push_back({"S_RUB.DBF",
                 "S_RUB",
                 {"RUB_ID", "RUB_DC", "RUB_TOTAL", "RUB_AUX"},
                 42,
                 {{{"RUB_ID", 4}, {"RUB_DC", 40}, {"RUB_TOTAL", 2}}},
                 [](qint64 i) {
                     return std::vector<QByteArray>{num(i, 4), "RUBRICA " + num(i, 4), "01"};
                 },
                 [](qint64 i) {
                     return Row{t(num(i, 4)), t("RUBRICA " + num(i, 4)), t("01"), t(" ")};
                 }});
    g.push_back({"CADMUN.DBF",
                 "CADMUN",
                 {"CODUF", "CODMUNIC", "NOME", "CONDIC", "DTHABIL", "AUX"},
                 5715,
                 {{{"CODUF", 2}, {"CODMUNIC", 4}, {"NOME", 40}, {"CONDIC", 2}, {"DTHABIL", 6}}},
                 [](qint64 i) {
                     // CODUF (11 + i / 1000) and CODMUNIC (i % 1000) split i, so every pair is
                     // distinct. For example, i = 2345 gives "13" and "0345", and the 5715 records
                     // reach CODUF "16".
                     return std::vector<QByteArray>{num(11 + i / 1000, 2), num(i % 1000, 4), "MUNICIPIO " + num(i, 5),
                                                    "PG", "200601"};
                 },
                 [](qint64 i) {
                     return Row{t(num(11 + i / 1000, 2)),
                                t(num(i % 1000, 4)),
                                t("MUNICIPIO " + num(i, 5)),
                                t("PG"),
                                t("200601"),
                                t(" ")};
                 }});
    g.push_back({"S_DEPARA.DBF",
                 "S_DEPARA",
                 {"ORIGEM", "DESTINO", "CMP_INI", "CMP_FIM"},
                 5576,
                 {{{"ORIGEM", 10}, {"DESTINO", 10}, {"CMP_INI", 6}, {"CMP_FIM", 6}}},
                 [](qint64 i) {
                     // DESTINO is proc(i) plus a trailing "0", ten characters for a ten-wide
                     // field. CMP_INI and CMP_FIM are the same for every row.
                     return std::vector<QByteArray>{num(i, 7), proc(i) + "0", "200801", "999999"};
                 },
                 [](qint64 i) {
                     return Row{t(num(i, 7)), t(proc(i) + "0"), t("200801"), t("999999")};
                 }});
    g.push_back({"S_PAHA.DBF",
                 "S_PAHA",
                 {"PAHA_CMP", "PAHA_PA", "PAHA_GRP", "PAHA_HA"},
                 65443,
                 {{{"PAHA_CMP", 6}, {"PAHA_PA", 9}, {"PAHA_GRP", 4}, {"PAHA_HA", 4}}},
                 [c](qint64 i) {
                     // Three entries per procedure, PAHA_HA "0100" to "0102".
                     return std::vector<QByteArray>{c, proc(i / 3), "01", num(i % 3 + 100, 4)};
                 },
                 [c](qint64 i) {
                     return Row{t(c), t(proc(i / 3)), t("01"), t(num(i % 3 + 100, 4))};
                 }});
    g.push_back({"S_PADET.DBF",
                 "S_PADET",
                 {"DET_CMP", "DET_PA", "DET_COD"},
                 60864,
                 {{{"DET_CMP", 6}, {"DET_PA", 9}, {"DET_COD", 3}}},
                 [c](qint64 i) {
                     // Two detail codes per procedure, "050" and "051".
                     return std::vector<QByteArray>{c, proc(i / 2), num(50 + i % 2, 3)};
                 },
                 [c](qint64 i) {
                     return Row{t(c), t(proc(i / 2)), t(num(50 + i % 2, 3))};
                 }});
    g.push_back({"S_PAIN.DBF",
                 "S_PAIN",
                 {"PAIN_CMP", "PAIN_PA", "PAIN_HA", "PAIN_IN", "PAIN_AUX"},
                 858,
                 {{{"PAIN_CMP", 6}, {"PAIN_PA", 9}, {"PAIN_HA", 4}, {"PAIN_IN", 8}}},
                 [c](qint64 i) {
                     return std::vector<QByteArray>{c, proc(i), "0101", "10,00"};
                 },
                 [c](qint64 i) {
                     // The file's "10,00" is the number 10 here. The extra PAIN_AUX column is a
                     // default Cell, not the blank text the other tables use.
                     return Row{t(c), t(proc(i)), t("0101"), n(10), Cell()};
                 }});
    g.push_back({"S_PAREGR.DBF",
                 "S_PAREGR",
                 {"REG_CMP", "REG_PA", "REG_REGRA"},
                 19833,
                 {{{"REG_CMP", 6}, {"REG_PA", 9}, {"REG_REGRA", 4}}},
                 [c](qint64 i) {
                     return std::vector<QByteArray>{c, proc(i), "0002"};
                 },
                 [c](qint64 i) {
                     return Row{t(c), t(proc(i)), t("0002")};
                 }});
    return g;
}

// kitTables is rebuilt for each call with cmp as its competence. Each file takes its name from
// g.file inside folder, and each table's writer is destroyed before the next table's is made.
inline void writeKit(const QString &folder, const QByteArray &cmp)
{
    for (const GenTable &g : kitTables(cmp)) {
        test::DbfWriter w(QDir(folder).filePath(QString::fromLatin1(g.file)), g.layout);
        for (qint64 i = 0; i < g.records; ++i)
            w.add(g.record(i));
    }
}

} // namespace pqx::bench
