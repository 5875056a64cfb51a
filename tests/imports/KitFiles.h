/*
 * Builds a set of dBASE tables in memory, keyed by file name, and writes them into a folder. Each
 * table has a field layout and rows of text. The constructor fills every table with default rows:
 * rows of the tables that have a competence column carry the competence it is given, and a few
 * carry another one. Tests then reach a table through operator[], change or add rows, mark rows as
 * deleted or drop tables with remove, and call write last. write makes one file per table under
 * the lowercased file name, with every field encoded as Latin-1.
 */
#pragma once
// A small kit of national tables written as dBASE files, one table per file, with the fields the
// import reads. Tests change the rows before writing.
#include "tests/imports/DbfWrite.h"

#include <QDir>
#include <QMap>
#include <QSet>

namespace pqx::test
{

// One table: the file name, the field layout, and one QStringList per record with its values in
// layout order.
struct KitTable {
    QString file;
    DbfLayout layout;
    std::vector<QStringList> rows;
    // The indexes are zero-based positions in rows. write checks each row's index against this
    // set.
    QSet<size_t> deleted = {}; // rows written with the deletion mark
};

class Kit
{
public:
    explicit Kit(const QString &cmp = QStringLiteral("202603"));
    // QMap::operator[] inserts a default-constructed KitTable for a name that is not yet present.
    KitTable &operator[](const QString &file) { return m_tables[file]; }
    void remove(const QString &file) { m_tables.remove(file); }
    void write(const QString &folder) const;

private:
    // QMap iterates in key order, so write creates the files in the alphabetical order of their
    // names as given here.
    QMap<QString, KitTable> m_tables;
};

inline Kit::Kit(const QString &c)
{
    // Stores the table under its file name and also keeps the name inside the table, because write
    // only sees the values.
    auto t = [&](const char *file, std::vector<std::pair<QString, int>> fields, std::vector<QStringList> rows) {
        m_tables.insert(QLatin1String(file),
                        KitTable{QLatin1String(file), DbfLayout{std::move(fields)}, std::move(rows)});
    };
    const QString o = QStringLiteral("201001"); // another competence
    // The first row has a Windows-1252 letter and an amount in the "1.234,56" form, with dots for
    // thousands and a comma for decimals. The second row leaves most flags and the total blank.
    // The third row carries o.
    t("S_PA.DBF",
      {{"PA_CMP", 6},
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
       {"PA_CTF", 2}},
      {{c, "030101001", "5", QString::fromUtf8("CONSULTA MÉDICA"), "0001", "S", "P", "N", "S", "A", "1.234,56", "4",
        "06"},
       {c, "030101002", "3", "EXAME", "0001", "", "", "", "", "", "", "2", "01"},
       {o, "030101003", "1", "OUTRA", "0001", "N", "", "", "N", "", "10,00", "1", "02"}});
    // The second row has the non-numeric text "x" in PA_IDADEMX and blank ages, quantity and type.
    t("S_PROCED.DBF",
      {{"PA_CMP", 6},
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
       {"PA_TPREG", 10}},
      {{c, "030101001", "5", QString::fromUtf8("consulta médica"), "0001", "2", "06", "120", "0", "1", "I", "N", "",
        "1,00", "10,50", "01"},
       {c, "030101002", "3", "EXAME", "0001", "2", "01", "x", "", "", "I", "N", "0", "0", "5,00", ""}});
    // The first and third rows are identical.
    t("S_PACBO.DBF", {{"PACBO_CMP", 6}, {"PACBO_PA", 9}, {"PACBO_CBO", 6}},
      {{c, "030101001", "225125"}, {c, "030101001", "225130"}, {c, "030101001", "225125"}});
    t("S_PASRV.DBF", {{"PASRV_CMP", 6}, {"PASRV_PA", 9}, {"PASRV_SRV", 3}, {"PASRV_CSF", 3}},
      {{c, "030101001", "121", "001"}, {o, "030101001", "122", "001"}});
    // These tables have no competence column, so c does not reach them.
    t("S_CDN.DBF", {{"CDN_TB", 2}, {"CDN_IT", 10}, {"CDN_DSCR", 40}},
      {{"02", "20", "PRIVADO"}, {"07", "X", "NAO IMPORTA"}, {"55", "1", QString::fromUtf8("VERSÃO 2026.03")}});
    t("S_CDX.DBF", {{"CDX_TB1", 2}, {"CDX_TB2", 2}, {"CDX_IT1", 10}, {"CDX_IT2", 10}},
      {{"20", "02", "030101001", "20"}, {"20", "03", "030101001", "22"}});
    t("S_RUB.DBF", {{"RUB_ID", 4}, {"RUB_DC", 40}, {"RUB_TOTAL", 2}}, {{"0001", "RUBRICA", "01"}});
    t("CADMUN.DBF", {{"CODUF", 2}, {"CODMUNIC", 4}, {"NOME", 40}, {"CONDIC", 2}, {"DTHABIL", 6}},
      {{"35", "5030", "SAO PAULO", "PG", "200601"}});
    // The two rows are identical, with no key to merge them.
    t("S_DEPARA.DBF", {{"ORIGEM", 10}, {"DESTINO", 10}, {"CMP_INI", 6}, {"CMP_FIM", 6}},
      {{"0101101", "0301010013", "200801", "999999"}, {"0101101", "0301010013", "200801", "999999"}});
    t("S_PAHA.DBF", {{"PAHA_CMP", 6}, {"PAHA_PA", 9}, {"PAHA_GRP", 4}, {"PAHA_HA", 4}},
      {{c, "030101001", "01", "0101"}});
    t("S_PADET.DBF", {{"DET_CMP", 6}, {"DET_PA", 9}, {"DET_COD", 3}},
      {{c, "030101001", "053"}, {c, "030101001", "053"}});
    // Both rows share competence, procedure and PAIN_HA but differ in PAIN_IN.
    t("S_PAIN.DBF", {{"PAIN_CMP", 6}, {"PAIN_PA", 9}, {"PAIN_HA", 4}, {"PAIN_IN", 8}},
      {{c, "030101001", "0101", "10,00"}, {c, "030101001", "0101", "20,00"}});
    t("S_PAREGR.DBF", {{"REG_CMP", 6}, {"REG_PA", 9}, {"REG_REGRA", 4}},
      {{c, "030101001", "0002"}, {c, "030101002", ""}});
}

inline void Kit::write(const QString &folder) const
{
    for (const KitTable &t : m_tables) {
        // The file is written under the lowercased name, for example s_pa.dbf.
        DbfWriter w(QDir(folder).filePath(t.file.toLower()), t.layout);
        for (size_t i = 0; i < t.rows.size(); ++i) {
            std::vector<QByteArray> v;
            for (const QString &s : t.rows[i])
                v.push_back(s.toLatin1());
            // i counts from zero, matching the indexes in deleted.
            w.add(v, t.deleted.contains(i));
        }
    }
}

} // namespace pqx::test
