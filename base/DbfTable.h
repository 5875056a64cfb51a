#pragma once
// Read-only dBASE table reader. Records are read in blocks, so a file of a million records is
// streamed with few reads and never held whole. Field text is the raw bytes of the field
// (Windows-1252, not trimmed). Sequential reading passes over deleted records, as every dBASE
// reader does: what the table holds is its live records.
//
// Every fault (missing or unreadable file, a folder or a device in its place, a header that
// promises more records than the file holds or fewer than it holds, a field of no width, a record
// number out of range, a deletion mark that is neither blank nor "*", a field the table lacks, a
// blank key, a control byte in a text field, an amount with more decimals than its field declares)
// throws ImportError with a Portuguese message naming the file (and the record and field), so the
// caller can stop its work and roll back.
#include "base/Money.h"
#include "base/ImportError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string_view>
#include <vector>

namespace pqx
{

struct DbfField {
    QString name; // upper case, at most 10 characters
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0; // within the record; 1 for the first field (after the deletion mark)
};

class DbfTable
{
public:
    DbfTable() = default;
    explicit DbfTable(const QString &path) { open(path); }
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    void open(const QString &path);
    void close(); // closing a closed table does nothing
    bool isOpen() const { return m_file.isOpen(); }

    const QString &path() const { return m_path; }
    QString fileName() const; // name without the folder, for messages
    int version() const { return m_version; }
    const QString &lastUpdate() const { return m_lastUpdate; } // yyyymmdd
    qint64 recordCount() const { return m_count; }
    int headerLength() const { return m_headerLength; }
    int recordLength() const { return m_recordLength; }
    int language() const { return m_language; }

    int fieldCount() const { return int(m_fields.size()); }
    const DbfField &field(int index) const { return m_fields.at(size_t(index - 1)); } // 1-based
    // 1-based index of the last field of that name (case-insensitive); 0 when there is none.
    int fieldIndex(const QString &name) const;
    // As fieldIndex, but a missing field throws ImportError naming the file and the field.
    int requireField(const QString &name) const;

    // Makes record n (1 to recordCount()) current, deleted or not.
    void readRecord(qint64 n);
    // Sequential reading: next() makes the next live record current; false after the last one.
    void rewind() { m_current = 0; }
    bool next();
    qint64 recordNumber() const { return m_current; }
    bool deleted() const { return m_record && m_record[0] == '*'; }

    // Field of the current record (1-based index); index 0 or out of range throws ImportError.
    std::string_view view(int index) const;
    QByteArray bytes(int index) const
    {
        const auto v = view(index);
        return QByteArray(v.data(), qsizetype(v.size()));
    }
    QString text(int index) const; // decoded, untrimmed
    // A field that identifies the record's row: as view(), but a blank one throws ImportError
    // naming the file, the record and the field.
    std::string_view key(int index) const;
    // An amount field through the amount type (blank is 0): a numeric field with its "." decimals,
    // never more than the field declares; a text field in the form the file's writer uses. One that
    // is not a number, or does not fit `range`, throws ImportError naming the file, the record and
    // the field.
    Money amount(int index, AmountForm textForm, AmountRange range) const;

private:
    [[noreturn]] void fail(const QString &what) const;
    QString m_path;
    QFile m_file;
    int m_version = 0;
    QString m_lastUpdate;
    qint64 m_count = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_language = 0;
    std::vector<DbfField> m_fields;
    std::vector<char> m_buffer;
    qint64 m_perBlock = 1;
    qint64 m_block = -1;  // block held in m_buffer; none at first
    qint64 m_current = 0; // current record number; 0 before the first
    const char *m_record = nullptr;
};

} // namespace pqx
