// libFuzzer target of the update packages and what they carry. The first byte chooses the reader:
// a ZIP archive opened with the package password (its members, read twice, are the same, and
// each is read as an update file), an update file of each shape (read twice the same; every line
// it accepts has the fields its loader binds), or a stored encoded value with the keys of a
// settings file (decoding never crashes; what decodes encodes back to the stored text, and any
// printable text comes back from its encoding).
#include "base/Encoding.h"
#include "fuzz/FuzzFile.h"
#include "schema/core/updates/PacoteAtualizacao.h"
#include "schema/core/updates/ValueCodec.h"

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

using namespace pqx;

namespace
{

constexpr ArquivoAtualizacao kTipos[] = {ArquivoAtualizacao::ComplementoInicial, ArquivoAtualizacao::ComplementoUF,
                                         ArquivoAtualizacao::IncrementoEstab, ArquivoAtualizacao::ProcIncremento};

bool digitos(const QString &s, int n)
{
    if (s.size() != n) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

void arquivo(const QByteArray &raw)
{
    for (ArquivoAtualizacao tipo : kTipos) {
        const LeituraAtualizacao a = Le_Arquivo_Atualizacao(raw, tipo), b = Le_Arquivo_Atualizacao(raw, tipo);
        exige(a.erro == b.erro && a.linhas == b.linhas);
        exige(a.erro.isEmpty() || a.linhas.isEmpty());
        exige(a.erro.isEmpty() || raw.isEmpty() || !raw.endsWith('\n') || a.erro.startsWith(QStringLiteral("linha ")));
        for (const QStringList &f : a.linhas) {
            const QString c0 = Campo_Atualizacao(f, 0);
            const int n = tipo == ArquivoAtualizacao::IncrementoEstab ? 6 : 10;
            exige(c0.isEmpty() || digitos(c0, n));
            if (tipo == ArquivoAtualizacao::ComplementoUF)
                for (int k = 1; k < 29; ++k)
                    exige(Campo_Atualizacao(f, k).size() <= 5);
        }
    }
}

void pacote(const QByteArray &zip)
{
    static const QString path = fuzz::arquivo(QStringLiteral("temp0002_dts.tmp"));
    fuzz::grava(path, zip);
    QList<MembroPacote> a, b;
    const QString ea = Le_Pacote(path, "senha", a), eb = Le_Pacote(path, "senha", b);
    exige(ea == eb);
    if (!ea.isEmpty()) return;
    exige(a.size() == b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        exige(a[i].nome == b[i].nome && a[i].dados == b[i].dados);
        exige(!a[i].nome.isEmpty() && !a[i].nome.contains(QLatin1Char('/')) && a[i].nome != QLatin1String(".."));
        arquivo(a[i].dados);
    }
}

void valor(FuzzedDataProvider &in)
{
    ValueCodecKeys k;
    k.oddMul = in.ConsumeIntegral<int>();
    k.oddAdd = in.ConsumeIntegral<int>();
    k.evenMul = in.ConsumeIntegral<int>();
    k.evenAdd = in.ConsumeIntegral<int>();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString stored = fromAnsi(bytes.data(), int(bytes.size()));
    if (const auto plain = Decodifica_Valor(stored, k)) {
        exige(Codifica_Valor(*plain, k) == stored.left(plain->size()));
        for (QChar c : stored.mid(plain->size()))
            exige(c == QLatin1Char(' ')); // only the column's padding is left out
    }
    QString printable;
    for (char c : bytes)
        if (uchar(c) >= 0x20 && uchar(c) < 0x7F) printable += QLatin1Char(c);
    exige(Decodifica_Valor(Codifica_Valor(printable, k), k) == printable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        pacote(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
        break;
    case 1:
        arquivo(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
        break;
    default:
        valor(in);
    }
    return 0;
}
