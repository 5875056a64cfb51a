// libFuzzer target of the dBASE table reader: any file either opens or is refused with a message
// naming it; an opened table reads every record in order, then again from the last one back, and
// both readings give the same bytes; every field lies inside its record; money fields read as the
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
    std::vector<QByteArray> primeira;
    try {
        while (t.next())
            for (int i = 1; i <= t.fieldCount(); ++i) {
                const QByteArray b = t.bytes(i);
                exige(b.size() == t.field(i).length && t.text(i).size() == b.size());
                if (t.field(i).type == 'N') Valor_Moeda(t.text(i));
                primeira.push_back(b);
            }
        exige(t.recordNumber() == t.recordCount());
        size_t k = primeira.size();
        for (qint64 n = t.recordCount(); n >= 1; --n) {
            t.readRecord(n);
            for (int i = t.fieldCount(); i >= 1; --i)
                exige(t.bytes(i) == primeira.at(--k));
        }
        exige(k == 0);
    } catch (const ImportError &) {
        std::abort(); // a table that opened reads whole: its size was checked against the header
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
