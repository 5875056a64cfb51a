// libFuzzer targets of the two exchange file readers (built by fuzz/run-exchange-fuzz.sh):
// FUZZ_PQX reads a programming file and checks that every accepted line, written again, reads back
// the same; FUZZ_ACOMPANHAMENTO reads a follow-up file. Neither may crash, leak or overflow, and
// what either accepts it has read whole: one row for every line with data.
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/ArquivoPqx.h"
#include "fuzz/FuzzFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace pqx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
#ifdef FUZZ_PQX
    const LeituraPqx r = Le_Linhas_PQX(bytes, QStringLiteral("f.PQX"));
    if (r.erro.isEmpty() == false && !r.linhas.isEmpty()) std::abort(); // a refused file keeps no rows
    exige(!r.erro.isEmpty() || r.linhas.size() == fuzz::linhasComDados(bytes));
    for (const LinhaPqx &l : r.linhas) {
        ItemPqx it;
        it.cmp = l.cmp;
        it.uid = l.uid;
        it.pa = l.pa;
        it.tpfin = l.tpfin;
        it.napu = l.napu;
        it.quantidade = l.quantidade;
        it.valorUnitario = l.valorUnitario;
        it.valorOrcado = l.valorOrcado;
        const LeituraPqx again = Le_Linhas_PQX(Linha_PQX(it).toLatin1(), QStringLiteral("f.PQX"));
        // Text the code page cannot carry, or a line break inside a field, cannot come back whole.
        bool latin = true;
        for (QChar c : l.cmp + l.uid + l.pa + l.tpfin + l.napu)
            latin = latin && c.unicode() < 256 && c != QLatin1Char('\r') && c != QLatin1Char('\n');
        if (!latin) continue;
        if (again.linhas.size() != 1) std::abort();
        const LinhaPqx &b = again.linhas.first();
        if (b.cmp != l.cmp || b.uid != l.uid.left(7) || b.pa != l.pa.left(9) || b.tpfin != l.tpfin ||
            b.napu != l.napu || b.quantidade != l.quantidade || b.valorUnitario != l.valorUnitario ||
            b.valorOrcado != l.valorOrcado)
            std::abort();
    }
#endif
#ifdef FUZZ_ACOMPANHAMENTO
    const LeituraAcompanhamento r = Le_Linhas_Acompanhamento(bytes, QStringLiteral("f.IMP"));
    if (r.erro.isEmpty() == r.linhas.isEmpty() && !(r.erro.isEmpty() && r.linhas.isEmpty())) std::abort();
    exige(!r.erro.isEmpty() || r.linhas.size() + 1 == fuzz::linhasComDados(bytes)); // the header
    for (const LinhaAcompanhamento &l : r.linhas)
        if (l.cmp.size() != 6 || l.uid.size() != 7 || l.pa.size() != 9 || l.qtO < 0 || l.vuA.raw() < 0) std::abort();
#endif
    return 0;
}
