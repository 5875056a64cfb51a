// libFuzzer target of the dBASE table reader: any file either opens or is refused with a message
// naming it. What it accepts it reads whole and exactly: sequential reading visits every live
// record (mark blank) in order and passes over only the deleted ones ("*"); every field's bytes are
// the file's own at the field's place, and reading back by record number gives them again. A
// record it refuses (a mark that is neither, a control byte in a text field) stops the reading
// there and is refused again when asked for. Amounts and keys read as the kit import reads them,
// or are refused naming the file.
#include "fuzz/FuzzFile.h"
#include "base/DbfTable.h"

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
    const char *bytes = reinterpret_cast<const char *>(data);
    const auto inicio = [&](qint64 n) { return bytes + t.headerLength() + (n - 1) * t.recordLength(); };
    const auto doArquivo = [&](qint64 n, int i) {
        return QByteArray(inicio(n) + t.field(i).offset, t.field(i).length);
    };
    // Records passed over between two that were read: deleted ones only.
    const auto apagados = [&](qint64 de, qint64 ate) {
        for (qint64 k = de; k < ate; ++k)
            exige(inicio(k)[0] == '*');
    };
    std::vector<qint64> vivos;
    qint64 recusado = 0;
    try {
        while (t.next()) {
            const qint64 n = t.recordNumber();
            apagados(vivos.empty() ? 1 : vivos.back() + 1, n);
            exige(inicio(n)[0] == ' ' && !t.deleted());
            for (int i = 1; i <= t.fieldCount(); ++i) {
                const QByteArray b = t.bytes(i);
                exige(b == doArquivo(n, i) && t.text(i).size() == b.size());
                try {
                    t.amount(i, AmountForm::Marked, AmountRange::doublePrecision());
                } catch (const ImportError &e) {
                    exige(e.message().contains(path));
                }
                try {
                    exige(t.key(i).find_first_not_of(' ') != std::string_view::npos);
                } catch (const ImportError &e) {
                    exige(b.count(' ') == b.size() && e.message().contains(path));
                }
            }
            vivos.push_back(n);
        }
        apagados(vivos.empty() ? 1 : vivos.back() + 1, t.recordCount() + 1);
    } catch (const ImportError &e) {
        // Not a failed read: the size was checked against the header when the table opened.
        recusado = t.recordNumber();
        exige(recusado >= 1 && inicio(recusado)[0] != '*' && e.message().contains(path));
        apagados(vivos.empty() ? 1 : vivos.back() + 1, recusado);
    }
    try {
        for (auto it = vivos.rbegin(); it != vivos.rend(); ++it) {
            t.readRecord(*it);
            for (int i = t.fieldCount(); i >= 1; --i)
                exige(t.bytes(i) == doArquivo(*it, i));
        }
    } catch (const ImportError &) {
        std::abort();
    }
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
