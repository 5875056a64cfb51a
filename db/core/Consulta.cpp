/*
 * Supplies the browse-and-pick lists. A key selects a caption, SQL, headings and widths.
 * loadConsultaRows runs that SQL and turns each field into grid text. ConsultaSearch keeps the
 * digits typed on the grid and finds the first row they begin. The remaining functions name, fill
 * and write the text file of the loaded rows, in Windows-1252 with CRLF line ends.
 */
#include "db/core/Consulta.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "db/core/Query.h"

#include <QFile>
#include <QFileInfo>

namespace pqx
{

namespace
{

// The table number is pasted into the SQL as a literal, so each result selects one group of s_cdn
// rows, with a code and a description column.
ConsultaDef codeTable(const QString &caption, const QString &tableNumber)
{
    return {caption,
            QStringLiteral("Select cdn_it, cdn_dscr from s_cdn Where cdn_tb = '%1' Order by cdn_it").arg(tableNumber),
            {QStringLiteral("Código"), QStringLiteral("Descrição")},
            {70, 300}};
}

} // namespace

QStringList consultaKeys()
{
    // Each of these keys has a branch in consultaDef.
    return {QStringLiteral("UPS"), QStringLiteral("TPPRS"), QStringLiteral("EMA"),    QStringLiteral("NH"),
            QStringLiteral("CPX"), QStringLiteral("CTF"),   QStringLiteral("CADMUN"), QStringLiteral("PA")};
}

std::optional<ConsultaDef> consultaDef(const QString &key)
{
    if (key == QLatin1String("UPS"))
        return ConsultaDef{QStringLiteral("Selecione a Unidade"),
                           QStringLiteral("Select ups_id,UPS_NMFN,UPS_CGCCPF from S_UPS,S_CTR Where ups_cmp = ctr_mvm"),
                           {QStringLiteral("Código"), QStringLiteral("NOME "), QStringLiteral("CGC/CPF")},
                           {90, 300, 100}};
    if (key == QLatin1String("TPPRS"))
        return codeTable(QStringLiteral("Selecione o Tipo de Prestador"), QStringLiteral("02"));
    if (key == QLatin1String("EMA")) {
        // Borrows the codeTable caption, headings and widths, then replaces its SQL, so the empty
        // table number is never used.
        ConsultaDef d = codeTable(QStringLiteral("Selecione a Especialidade Medica Ambulatorial"), QString());
        d.sql = QStringLiteral("Select cd_CBO, cd_dESC from NVMUX026  Order by cd_CBO");
        return d;
    }
    if (key == QLatin1String("NH"))
        return codeTable(QStringLiteral("Selecione o Nivel Hierarquico"), QStringLiteral("09"));
    if (key == QLatin1String("CPX")) return codeTable(QStringLiteral("Selecione a Complexidade"), QStringLiteral("45"));
    if (key == QLatin1String("CTF"))
        return codeTable(QStringLiteral("Selecione o Tipo de Financiamento"), QStringLiteral("46"));
    if (key == QLatin1String("CADMUN"))
        return ConsultaDef{
            QStringLiteral("Selecione o Municipio"),
            QStringLiteral("Select coduf||codmunic cod_ibge, nome, condic||'-'||DTHABIL condic from cadmun "
                           "Order by coduf,codmunic "),
            {QStringLiteral("Cód.IBGE"), QStringLiteral("Nome"), QStringLiteral("Condição")},
            {70, 300, 100}};
    if (key == QLatin1String("PA"))
        return ConsultaDef{
            QStringLiteral("Selecione o Procedimento"),
            QStringLiteral("Select PA_ID||'-'||PA_DV CODIGO, PA_TOTAL, PA_DC, PA_RUB,PA_CNRAC,PA_ELETIVA "
                           "from s_PA, S_CTR where pa_cmp = ctr_mvm  Order by PA_ID,PA_DV"),
            {QStringLiteral("Procedimento"), QStringLiteral("Valor"), QStringLiteral("Descrição"),
             QStringLiteral("Rubrica"), QStringLiteral("CNRAC"), QStringLiteral("ELETIVA")},
            {65, 70, 400, 40, 40, 40}};
    return std::nullopt;
}

QString consultaFieldText(const QVariant &value)
{
    // Both invalid and NULL values give "".
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Up to 15 significant digits with "," as the decimal mark: 1234.5 becomes "1234,5", while
        // very large or small values keep an exponent, such as "1e+20".
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QList<QStringList> loadConsultaRows(Transaction &tr, const QString &sql, int columns)
{
    QList<QStringList> rows;
    Query q(tr);
    q.add(sql);
    q.open();
    // Asking for more columns than the SQL returns gives shorter rows, not an error.
    const int n = std::min(columns, q.fieldCount());
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row << consultaFieldText(q.value(i));
        rows << row;
    }
    q.close();
    return rows;
}

bool ConsultaSearch::typeDigit(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    m_text += c;
    return true;
}

void ConsultaSearch::backspace() { m_text.chop(1); }

int ConsultaSearch::find(const QStringList &values) const
{
    // An empty search matches nothing, so no row is selected before a digit is typed.
    if (m_text.isEmpty()) return -1;
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).startsWith(m_text)) return i;
    return -1;
}

QString consultaFileName(const QString &chosen)
{
    // A dot in a folder name must not cut the path.
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    // When there is no separator, slash is -1 and the search starts at 0. "C:\a.b\rel" has no dot
    // after its last "\" and gives "C:\a.b\rel.txt". "C:\x\rel.old.csv" gives "C:\x\rel.txt".
    const qsizetype dot = chosen.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? chosen : chosen.left(dot)) + QStringLiteral(".txt");
}

QString consultaFileHeader(const QDateTime &now, const QString &title, const QString &versao)
{
    return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("    - ") + title +
           QStringLiteral(" -    Versão: ") + versao;
}

QByteArray consultaFileContent(const QString &header, const QList<QStringList> &rows)
{
    // The header is followed by one empty line; each row ends with CRLF.
    QString text = header + QStringLiteral("\r\n\r\n");
    for (const QStringList &row : rows) {
        for (const QString &cell : row)
            text += QLatin1Char(' ') + cell + QStringLiteral("   ");
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n\r\n");
    return toAnsi(text);
}

void writeConsultaFile(const QString &path, const QString &header, const QList<QStringList> &rows)
{
    OutputFile::save(path, consultaFileContent(header, rows));
}

} // namespace pqx
