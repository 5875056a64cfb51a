/*
 * Reads a dBASE file's 32-byte header and field descriptors and checks them against the file's
 * size. Records are then served from a buffer of whole records, refilled one block at a time. open
 * must succeed before readRecord, next, view or the field readers are used. readRecord points
 * m_record into the buffer, and view, key, text and amount read the current record's fields
 * through it, so the next read changes what they return. Every fault goes through fail as an
 * ImportError.
 */
#include "base/DbfTable.h"
#include "base/Encoding.h"
#include "base/FileSystem.h"

#include <QFileInfo>
#include <cstring>

namespace pqx
{
namespace
{
// About 64 KB of records per read: the large kit files go through in a few hundred reads.
constexpr qint64 kBlockBytes = 65536;

// Little-endian read: the bytes 10 00 00 00 give 16, whatever the host's byte order.
quint32 le32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const unsigned char *p) { return quint16(p[0] | p[1] << 8); }
} // namespace

// Messages read as "Arquivo " followed by the path and the reason, so each reason starts with a
// space or a colon.
void DbfTable::fail(const QString &what) const { throw ImportError(QStringLiteral("Arquivo ") + m_path + what); }

QString DbfTable::fileName() const { return QFileInfo(m_path).fileName(); }

void DbfTable::open(const QString &path)
{
    close();
    m_path = path;
    m_fields.clear();
    m_block = -1;
    m_current = 0;
    m_record = nullptr;
    // Said for what it is before opening: opening a FIFO would wait for a writer forever.
    switch (fs::kind(path)) {
    // fail never returns, so no case falls through into the next.
    case fs::Kind::Regular:
        break;
    case fs::Kind::Missing:
        fail(QStringLiteral(" não encontrado!"));
    case fs::Kind::Folder:
        fail(QStringLiteral(" é uma pasta, não uma tabela dBASE!"));
    case fs::Kind::Fifo:
        fail(QStringLiteral(" é um FIFO (pipe), não uma tabela dBASE!"));
    case fs::Kind::Device:
        fail(QStringLiteral(" é um dispositivo, não uma tabela dBASE!"));
    case fs::Kind::Socket:
        fail(QStringLiteral(" é um socket, não uma tabela dBASE!"));
    case fs::Kind::Other:
        fail(QStringLiteral(" não é um arquivo comum!"));
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) fail(QStringLiteral(" com acesso negado! (somente leitura?)"));

    unsigned char h[32];
    if (m_file.read(reinterpret_cast<char *>(h), 32) != 32) {
        m_file.close();
        fail(QStringLiteral(" não é uma tabela dBASE válida (cabeçalho incompleto)!"));
    }
    m_version = h[0];
    // Two-digit years split at 50: a byte of 124 gives 24 and so 2024, while one of 99 gives 1999.
    const int yy = h[1] % 100;
    m_lastUpdate = QStringLiteral("%1%2%3")
                       .arg(yy <= 50 ? 2000 + yy : 1900 + yy)
                       .arg(int(h[2]), 2, 10, QLatin1Char('0'))
                       .arg(int(h[3]), 2, 10, QLatin1Char('0'));
    m_count = le32(h + 4);
    m_headerLength = le16(h + 8);
    m_recordLength = le16(h + 10);
    m_language = h[29];

    // The field count comes from the header length. With 97 bytes and any version but 0x30, (97 -
    // 1) / 32 - 1 gives 2 descriptors. A zero length allows up to 255, and the loop stops at the
    // 0x0D terminator in any case.
    int count;
    if (m_version == 0x30)
        count = (m_headerLength - 264) / 32 - 1;
    else if (m_headerLength != 0)
        count = (m_headerLength - 1) / 32 - 1;
    else
        count = 255;
    // A zero record length would divide by zero in the size checks below, and a negative count
    // means the header cannot hold its descriptors.
    if (m_headerLength < 33 || m_recordLength < 1 || count < 0) {
        m_file.close();
        fail(QStringLiteral(" não é uma tabela dBASE válida (cabeçalho inconsistente)!"));
    }

    // Byte 0 of each record is the deletion mark, so the first field starts at 1 and each later
    // field starts right after the one before it.
    int offset = 1;
    for (int i = 0; i < count; ++i) {
        unsigned char d[32];
        if (m_file.read(reinterpret_cast<char *>(d), 32) != 32 || d[0] == 0x0D) break; // end of descriptors
        DbfField f;
        const char *name = reinterpret_cast<const char *>(d);
        // The name is at most 10 bytes, cut at the first NUL.
        f.name = QString::fromLatin1(name, int(strnlen(name, 10))).toUpper();
        f.type = char(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        f.offset = offset;
        offset += f.length;
        if (f.length == 0) {
            m_file.close();
            fail(QStringLiteral(" não é uma tabela dBASE válida (campo %1 sem tamanho)!").arg(f.name));
        }
        m_fields.push_back(f);
    }
    // Fields may leave spare bytes at the record's end but may not run past it.
    if (offset > m_recordLength) {
        m_file.close();
        fail(QStringLiteral(" não é uma tabela dBASE válida (campos maiores que o registro)!"));
    }
    // A header that promises more records than the file holds: a truncated copy.
    const qint64 need = qint64(m_headerLength) + m_count * m_recordLength;
    // Example: header 97, record 50 and count 10 need 597 bytes. A file of 547 bytes holds (547 -
    // 97) / 50 = 9 whole records, and the message names that number.
    if (m_file.size() < need) {
        const qint64 whole = m_file.size() < m_headerLength ? 0 : (m_file.size() - m_headerLength) / m_recordLength;
        m_file.close();
        fail(QStringLiteral(" incompleto: o cabeçalho indica %1 registros, mas o arquivo termina no registro %2!")
                 .arg(m_count)
                 .arg(whole));
    }
    // One that promises fewer: the records past its count would be left out without a word. The
    // end-of-file mark and stray bytes short of a record are no record.
    if (const qint64 whole = (m_file.size() - m_headerLength) / m_recordLength; whole > m_count) {
        m_file.close();
        fail(QStringLiteral(" inconsistente: o cabeçalho indica %1 registros, mas o arquivo traz %2!")
                 .arg(m_count)
                 .arg(whole));
    }
    // A record longer than the block still gets a buffer of one record. With 100-byte records, a
    // block holds 655.
    m_perBlock = std::max<qint64>(1, kBlockBytes / m_recordLength);
    m_buffer.assign(size_t(m_perBlock * m_recordLength), 0);
}

void DbfTable::close()
{
    if (m_file.isOpen()) m_file.close();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_block = -1;
    m_current = 0;
    m_record = nullptr;
}

int DbfTable::fieldIndex(const QString &name) const
{
    const QString up = name.toUpper();
    for (int i = int(m_fields.size()); i >= 1; --i)
        if (m_fields[size_t(i - 1)].name == up) return i;
    return 0;
}

int DbfTable::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i == 0) fail(QStringLiteral(": campo ") + name.toUpper() + QStringLiteral(" não encontrado!"));
    return i;
}

void DbfTable::readRecord(qint64 n)
{
    if (!m_file.isOpen()) fail(QStringLiteral(" não aberto!"));
    if (n < 1 || n > m_count) fail(QStringLiteral(": número de registro inválido %1!").arg(n));
    // With 655 records per block, record 700 lies in block 1. That block starts at record 656, and
    // record 700 sits 44 records into the buffer.
    const qint64 block = (n - 1) / m_perBlock;
    if (block != m_block) {
        const qint64 first = block * m_perBlock;
        const qint64 records = std::min(m_perBlock, m_count - first);
        const qint64 bytes = records * m_recordLength;
        // The table is marked as holding no block during the read, so a failed read is never later
        // mistaken for a loaded block.
        m_block = -1;
        if (!m_file.seek(m_headerLength + first * m_recordLength) || m_file.read(m_buffer.data(), bytes) != bytes)
            fail(QStringLiteral(": erro de leitura no registro %1!").arg(n));
        m_block = block;
    }
    m_current = n;
    m_record = m_buffer.data() + ((n - 1) % m_perBlock) * m_recordLength;
    // Any other first byte means the records are not where the header puts them.
    if (m_record[0] != ' ' && m_record[0] != '*')
        fail(QStringLiteral(": registro %1 com marca de exclusão inválida (código %2)!")
                 .arg(n)
                 .arg(int(static_cast<unsigned char>(m_record[0]))));
    // Deleted records skip the control-byte check, so readRecord can reach them whatever their
    // content.
    if (m_record[0] == '*') return; // what a deleted record holds is no longer the table's
    // A control byte in a text field is no text of the kit: it would end up in a key column.
    for (const DbfField &f : m_fields) {
        if (f.type != 'C' && f.type != 'N' && f.type != 'F' && f.type != 'D' && f.type != 'L') continue;
        for (int i = 0; i < f.length; ++i) {
            const unsigned char b = static_cast<unsigned char>(m_record[f.offset + i]);
            if (b < 0x20 || b == 0x7F)
                fail(QStringLiteral(": registro %1, campo %2: caractere de controle (código %3) na posição %4!")
                         .arg(n)
                         .arg(f.name)
                         .arg(int(b))
                         .arg(i + 1));
        }
    }
}

bool DbfTable::next()
{
    // Deleted records are stepped over, but a bad deletion mark or control byte still throws from
    // readRecord.
    while (m_current < m_count) {
        readRecord(m_current + 1);
        if (!deleted()) return true;
    }
    return false;
}

std::string_view DbfTable::view(int index) const
{
    // Both checks come before m_record is used, so a bad index is reported even when no record has
    // been read yet.
    if (index < 1 || index > int(m_fields.size())) fail(QStringLiteral(": campo de número %1 inexistente!").arg(index));
    if (!m_record) fail(QStringLiteral(": nenhum registro lido!"));
    const DbfField &f = m_fields[size_t(index - 1)];
    return {m_record + f.offset, size_t(f.length)};
}

std::string_view DbfTable::key(int index) const
{
    const auto v = view(index);
    for (char c : v)
        if (c != ' ') return v;
    // fail does not return, so a blank key never reaches the end of the function.
    fail(QStringLiteral(": registro %1 sem %2 (campo em branco)!").arg(m_current).arg(field(index).name));
}

QString DbfTable::text(int index) const
{
    const auto v = view(index);
    return fromAnsi(v.data(), int(v.size()));
}

Money DbfTable::amount(int index, AmountForm textForm, AmountRange range) const
{
    const auto v = view(index);
    const DbfField &f = field(index);
    const bool numeric = f.type == 'N' || f.type == 'F';
    const QString text = QString::fromLatin1(v.data(), qsizetype(v.size()));
    // A field of type N or F is always read with "." decimals; textForm applies only to other
    // types. A blank field gives zero.
    const AmountRead r = Money::read(text, numeric ? AmountForm::Decimal : textForm, range, Blank::Zero);
    const auto where = [&] {
        return QStringLiteral("Arquivo %1, registro %2, campo %3").arg(m_path).arg(m_current).arg(f.name);
    };
    if (!r.ok()) {
        QString m = r.message(where());
        // The hint about two decimals is added only when a Marked text field failed as not a
        // number.
        if (!numeric && textForm == AmountForm::Marked && r.status() == AmountRead::NotANumber)
            m += QStringLiteral(" Um valor em texto traz duas casas decimais, como 1.234,56.");
        throw ImportError(m);
    }
    if (numeric) {
        // More decimals than declared: the field was written for another scale, and its value is
        // not the one the table's writer meant.
        const auto dot = v.find('.');
        // Digits are counted after the first "." up to a space. With 2 declared decimals, "
        // 12.345" gives 3 and is refused, while "  12.34 " passes.
        size_t decimals = 0;
        if (dot != std::string_view::npos)
            for (size_t i = dot + 1; i < v.size() && v[i] != ' '; ++i)
                ++decimals;
        if (decimals > size_t(f.decimals))
            throw ImportError(where() + QStringLiteral(": o valor %1 tem mais casas decimais que as %2 do campo.")
                                            .arg(text.trimmed())
                                            .arg(f.decimals));
    }
    return r.value();
}

} // namespace pqx
