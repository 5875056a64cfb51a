#pragma once
// The generic pick-a-code browse over a national table: which table each key shows, the rows it
// loads, the digit search and the text file it writes. The window lives in db/gui.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace pqx
{

class Transaction;

struct ConsultaDef {
    QString caption;
    QString sql; // fixed text, no parameters
    QStringList headings;
    QList<int> widths; // pixels, one per heading
};

// The browse of a key ("UPS", "TPPRS", "EMA", "NH", "CPX", "CTF", "CADMUN", "PA"); none for others.
std::optional<ConsultaDef> consultaDef(const QString &key);
QStringList consultaKeys();

// A field as the grid shows it: CHAR without trailing blanks, numbers with "," as decimal mark,
// dates as dd/MM/yyyy, NULL as "".
QString consultaFieldText(const QVariant &value);

// Runs the SQL and returns, per record, the text of its first `columns` fields. Throws DbError.
QList<QStringList> loadConsultaRows(Transaction &tr, const QString &sql, int columns);

// The search text typed on the grid: digits append, Backspace removes the last one.
class ConsultaSearch
{
public:
    bool typeDigit(QChar c); // false (and nothing changes) for anything but "0".."9"
    void backspace();
    void setText(const QString &text) { m_text = text; }
    const QString &text() const { return m_text; }
    // Index of the first value that begins with the search text; -1 when none or the text is empty.
    int find(const QStringList &values) const;

private:
    QString m_text;
};

// The name actually written for a name chosen in the save dialog: the file name cut at its first
// "." (or kept whole) plus ".txt". Only the file name part is cut, never its folders.
QString consultaFileName(const QString &chosen);
// Header line: date and time, title, "Versão: " and the version.
QString consultaFileHeader(const QDateTime &now, const QString &title, const QString &versao);
// Header, an empty line, one line per row (each cell as " " + text + "   "), two empty lines;
// Windows-1252 with CRLF.
QByteArray consultaFileContent(const QString &header, const QList<QStringList> &rows);
// Replaces the file with that content. Throws OutputError, naming the file and the cause.
void writeConsultaFile(const QString &path, const QString &header, const QList<QStringList> &rows);

} // namespace pqx
