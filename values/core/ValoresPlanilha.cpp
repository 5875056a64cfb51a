// The values grid as an Excel 2.1 (BIFF2) worksheet and as ";"-separated text.
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "values/core/ValoresVigentes.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace pqx
{

namespace
{

// Grid columns in the sheet, in order: 0 to 14, then the elective mark and the maximum percentage.
QList<int> colunasPlanilha()
{
    // Columns 0 through FederalHosp, then Eletiva and Maximo; the CSV export uses the same list.
    QList<int> c;
    for (int i = 0; i <= ColVal::FederalHosp; ++i)
        c << i;
    c << ColVal::Eletiva << ColVal::Maximo;
    return c;
}

// Accumulates a BIFF2 stream in b: each record is a 16-bit type and a 16-bit length followed by
// its body, all little-endian.
class Biff
{
public:
    QByteArray b;
    void u16(quint16 v)
    {
        char x[2];
        qToLittleEndian(v, x);
        b.append(x, 2);
    }
    void rec(quint16 number, quint16 length)
    {
        u16(number);
        u16(length);
    }
    void formato(const QByteArray &t)
    {
        // Body is one length byte then the bytes, so the record length is 1 + size; every format
        // text here is below 256 bytes.
        rec(30, quint16(1 + t.size()));
        b.append(char(t.size()));
        b.append(t);
    }
    void rotulo(quint16 row, quint16 col, const QString &text)
    {
        // The label's text length is a single byte, hence the 255-byte cap.
        const QByteArray t = toAnsi(text).left(255);
        // 8 = row (2) + column (2) + three attribute bytes + the length byte; "Código" is 6 ANSI
        // bytes, giving 14.
        rec(4, quint16(8 + t.size()));
        u16(row);
        u16(col);
        b.append(3, '\0');
        b.append(char(t.size()));
        b.append(t);
    }
    void numero(quint16 row, quint16 col, double v)
    {
        // 15 = row (2) + column (2) + three attribute bytes + an 8-byte double.
        rec(3, 15);
        u16(row);
        u16(col);
        b.append(3, '\0');
        char x[8];
        qToLittleEndian(v, x);
        b.append(x, 8);
    }
};

} // namespace

QByteArray Planilha_Biff2(const QList<QStringList> &rows)
{
    Biff x;
    // Opening record, then the format count and format records, then the cells, then a closing
    // record.
    x.rec(9, 4);
    x.u16(5);
    x.u16(16);
    x.rec(31, 2);
    x.u16(21);
    // Excel 2.1's built-in formats, with the escapes as they stand in a source literal.
    static const char *formatos[] = {
        "General",
        "0",
        "0.00",
        "#,##0",
        "#,##0.00",
        R"(\"$\"#,##0_);\\(\"$\"#,##0\\))",
        R"(\"$\"#,##0_);[Red]\\(\"$\"#,##0\\))",
        R"(\"$\"#,##0.00_);\\(\"$\"#,##0.00\\))",
        R"(\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\))",
        "0%",
        "0.00%",
        "0.00E+00",
        "m/d/yy",
        R"(d\\-mmm\\-yy)",
        R"(d\\-mmm)",
        R"(mmm\\-yy)",
        R"(h:mm\\ AM/PM)",
        R"(h:mm:ss\\ AM/PM)",
        "h:mm",
        "h:mm:ss",
        R"(m/d/yy\\ h:mm)",
    };
    for (const char *f : formatos)
        x.formato(QByteArray(f));
    x.formato(QByteArray("mm/dd/yyyy hh:mm:ss"));

    const QList<int> cols = colunasPlanilha();
    const QStringList titulos = Titulos_Valores();
    for (int i = 0; i < cols.size(); ++i)
        x.rotulo(0, quint16(i), titulos.at(cols.at(i)));
    // Titles take row 0 and data row r goes to r + 1; stopping at 65535 rows keeps r + 1 within
    // quint16.
    for (int r = 0; r < rows.size() && r < 65535; ++r) {
        const QStringList &row = rows.at(r);
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols.at(i);
            // Columns RefSA to FederalHosp become numbers, an unreadable text being written as 0;
            // every other column is a label.
            if (c >= ColVal::RefSA && c <= ColVal::FederalHosp)
                x.numero(quint16(r + 1), quint16(i), Le_Valor(row.value(c)).value_or(Money()).toDouble());
            else
                x.rotulo(quint16(r + 1), quint16(i), row.value(c));
        }
    }
    // An empty record ends the stream.
    x.rec(10, 0);
    return x.b;
}

namespace
{
bool grava(const QString &path, const QByteArray &data, QString *erro)
{
    try {
        OutputFile::save(path, data);
    } catch (const OutputError &e) {
        if (erro) *erro = e.message();
        return false;
    }
    return true;
}
} // namespace

QString Exporta_Excel_Valores(const QList<QStringList> &rows, const QString &path, QString *erro)
{
    const QFileInfo fi(path);
    // Keeps the folder and replaces only the last suffix: "c:/x/valores.csv" becomes
    // "c:/x/valores.xls"; an empty name is returned when the write fails, with the error in erro.
    const QString nome = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".xls"));
    return grava(nome, Planilha_Biff2(rows), erro) ? nome : QString();
}

bool Exporta_Csv_Valores(const QList<QStringList> &rows, const QString &path, QString *erro)
{
    const QList<int> cols = colunasPlanilha();
    const QStringList titulos = Titulos_Valores();
    // Builds one line of the chosen columns, joined by ";" without quoting and ended by CRLF; the
    // header line takes the titles at the same indexes.
    auto linha = [&](auto cell) {
        QStringList out;
        for (int c : cols)
            out << cell(c);
        return out.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    QString text = linha([&](int c) { return titulos.at(c); });
    for (const QStringList &r : rows)
        text += linha([&](int c) { return r.value(c); });
    // The text is written in toAnsi's encoding, as the sheet's labels are.
    return grava(path, toAnsi(text), erro);
}

} // namespace pqx
