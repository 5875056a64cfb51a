// libFuzzer target of the dBASE table reader: any file either opens or is refused with a message
// naming it; an opened table reads every record in order (up to one it refuses for its bytes), then
// again from the last one back, and both readings give the same bytes; every field lies inside its record; money fields read as the
// kit import reads them.
#include "base/Helpers.h"
#include "fuzz/FuzzFile.h"
#include "imports/core/DbfTable.h"

#include <cstdint>
#include <vector>

using namespace pqx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::arquivo(QStringLiteral("s_pa.dbf"));
    fuzz::grava(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    DbfTable t;
    try {
        t.open(path);
    } catch (const ImportError &e) {
        exige(!t.isOpen() && e.message().contains(path));
        return 0;
    }
    exige(t.recordLength() >= 1 && t.headerLength() + t.recordCount() * t.recordLength() <= qint64(size));
    for (int i = 1; i <= t.fieldCount(); ++i) {
        const DbfField &f = t.field(i);
        exige(f.offset >= 1 && f.length >= 0 && f.offset + f.length <= t.recordLength());
        exige(t.fieldIndex(f.name) >= i); // the last field of a name
    }
    // A record with a control byte in a text field is refused where it is read, naming the file
    // and the record; the records before it read the same backwards, and it is refused again.
    std::vector<QByteArray> primeira;
    qint64 lidos = 0, recusado = 0;
    try {
        while (t.next()) {
            for (int i = 1; i <= t.fieldCount(); ++i) {
                const QByteArray b = t.bytes(i);
                exige(b.size() == t.field(i).length && t.text(i).size() == b.size());
                if (t.field(i).type == 'N') Valor_Moeda(t.text(i));
                primeira.push_back(b);
            }
            ++lidos;
        }
    } catch (const ImportError &e) {
        // Not a failed read: the size was checked against the header when the table opened.
        recusado = t.recordNumber();
        exige(recusado == lidos + 1 && e.message().contains(path));
    }
    exige(recusado != 0 || t.recordNumber() == t.recordCount());
    size_t k = primeira.size();
    try {
        for (qint64 n = lidos; n >= 1; --n) {
            t.readRecord(n);
            for (int i = t.fieldCount(); i >= 1; --i)
                exige(t.bytes(i) == primeira.at(--k));
        }
    } catch (const ImportError &) {
        std::abort();
    }
    exige(k == 0);
    if (recusado != 0) {
        try {
            t.readRecord(recusado);
            std::abort();
        } catch (const ImportError &) {
        }
    }
    for (qint64 n : {qint64(0), t.recordCount() + 1}) {
        try {
            t.readRecord(n);
            std::abort();
        } catch (const ImportError &) {
        }
    }
    t.close();
    return 0;
}
