// libFuzzer target of the values file import's reader: any file reads without a crash and reads
// the same twice; a file it accepts it has read whole (a row for every line with data); every record whose fields have
// their width, written again by the values file writer, reads back the same.
#include "base/Encoding.h"
#include "fuzz/FuzzFile.h"
#include "values/core/ArquivoValores.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>

using namespace pqx;

namespace
{

QStringList linhas(const QString &path, bool &aceito)
{
    QStringList out;
    LeitorArquivoValores in(path);
    aceito = in.open();
    exige(aceito == in.errorString().isEmpty());
    QString l;
    while (in.next(l)) {
        // Blank as the reading rule has it: spaces and tabs only (a form feed is data, refused later).
        const auto dado = [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); };
        exige(std::any_of(l.cbegin(), l.cend(), dado) && !l.endsWith(QLatin1Char('\n')) &&
              !l.endsWith(QLatin1Char('\r')));
        out << l;
    }
    exige(!in.next(l)); // stays at its end
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::arquivo(QStringLiteral("Valores_202603.VTP"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzz::grava(path, bytes);
    bool aceito = false, deNovo = false;
    const QStringList a = linhas(path, aceito);
    exige(a == linhas(path, deNovo) && aceito == deNovo);
    exige(!aceito || a.size() == fuzz::linhasComDados(bytes, true));
    for (qsizetype i = 1; i < a.size(); ++i) {
        RegistroValores r;
        try {
            r = Le_Registro_Valores(a.at(i), int(i + 1));
        } catch (const AmountError &) {
            continue; // refused, as the import refuses the file
        }
        exige(r.sa.raw() >= 0 && r.sh.raw() >= 0 && r.sp.raw() >= 0);
        if (r.competencia.size() != 6 || r.procedimento.size() != 9 || r.digito.size() != 1 ||
            r.municipio.size() != 6 || r.tipo.size() != 2)
            continue;
        const QString again = Registro_VTP(r.competencia, r.procedimento + r.digito, r.municipio, r.tipo, r.sa, r.sh,
                                           r.sp, QStringLiteral("06"), QStringLiteral("0001"));
        const RegistroValores b = Le_Registro_Valores(again);
        exige(b.competencia == r.competencia && b.procedimento == r.procedimento && b.digito == r.digito &&
              b.municipio == r.municipio && b.tipo == r.tipo && b.sa == r.sa && b.sh == r.sh && b.sp == r.sp);
    }
    return 0;
}
