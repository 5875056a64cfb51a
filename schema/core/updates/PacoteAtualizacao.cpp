#include "schema/core/updates/PacoteAtualizacao.h"

#include "base/Encoding.h"

#include <QFile>
#include <QSet>
#include <zip.h>

#include <memory>

namespace pqx
{

namespace
{

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

QString zipErrorText(int code)
{
    switch (code) {
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("senha do pacote incorreta");
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("o pacote exige senha");
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("arquivo danificado");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("formato de compactação não suportado");
    default: {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString t = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return t;
    }
    }
}

// The largest a member may expand to. The real members are a few kilobytes; this is thousands of
// times more, so only a damaged or forged package (a small member that inflates to gigabytes)
// meets it, and it is refused before it fills the memory.
constexpr qint64 kMaiorMembro = 64 * 1024 * 1024;

// The first name the central directory lists twice, read from the archive's bytes: libzip refuses
// such an archive without saying which. Empty when none is found.
QString nomeRepetido(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024) return {};
    const QByteArray b = f.readAll();
    const auto u16 = [&b](qsizetype p) {
        return p + 2 <= b.size() ? uint(uchar(b[p])) | uint(uchar(b[p + 1])) << 8 : 0u;
    };
    const auto u32 = [&](qsizetype p) { return p + 4 <= b.size() ? u16(p) | u16(p + 2) << 16 : 0u; };
    const qsizetype eocd = b.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (eocd < 0) return {};
    qsizetype p = qsizetype(u32(eocd + 16));
    const uint entries = u16(eocd + 10);
    QSet<QByteArray> vistos;
    for (uint i = 0; i < entries && p + 46 <= b.size() && u32(p) == 0x02014b50u; ++i) {
        const qsizetype n = u16(p + 28);
        const QByteArray name = b.mid(p + 46, n);
        if (vistos.contains(name)) return QString::fromLocal8Bit(name);
        vistos.insert(name);
        p += 46 + n + u16(p + 30) + u16(p + 32);
    }
    return {};
}

// A member must land in the unpack folder itself: no folders, no way out of it.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool allDigits(const QString &s, int n)
{
    if (s.size() != n) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// A field that is there must have its shape; a missing or empty one loads empty.
QString checkCode(const QStringList &f, int k, int digits, const QString &what)
{
    const QString v = Campo_Atualizacao(f, k);
    if (v.isEmpty() || allDigits(v, digits)) return {};
    return QStringLiteral("%1 inválido \"%2\"").arg(what, v);
}

QString checkLength(const QStringList &f, int k, int max, const QString &what)
{
    const QString v = Campo_Atualizacao(f, k);
    if (v.size() <= max) return {};
    return QStringLiteral("%1 com mais de %2 caracteres \"%3\"").arg(what).arg(max).arg(v);
}

// Why a line of the file cannot be loaded; "" when it can.
QString checkLine(const QStringList &f, ArquivoAtualizacao tipo)
{
    const QString proc = QStringLiteral("código de procedimento");
    QString e;
    switch (tipo) {
    case ArquivoAtualizacao::ComplementoInicial:
        return checkCode(f, 0, 10, proc);
    case ArquivoAtualizacao::ComplementoUF:
        e = checkCode(f, 0, 10, proc);
        // the encoded text must fit the 16 characters of COMPLFEDERAL
        for (int k = 1; e.isEmpty() && k < 29; ++k)
            e = checkLength(f, k, 5, QStringLiteral("valor"));
        return e;
    case ArquivoAtualizacao::IncrementoEstab:
        e = checkCode(f, 0, 6, QStringLiteral("código de município"));
        return e.isEmpty() ? checkCode(f, 1, 7, QStringLiteral("código de estabelecimento")) : e;
    case ArquivoAtualizacao::ProcIncremento:
        e = checkCode(f, 0, 10, proc);
        return e.isEmpty() ? checkLength(f, 1, 6, QStringLiteral("rubrica")) : e;
    }
    return e;
}

} // namespace

QString Le_Pacote(const QString &path, const QByteArray &senha, QList<MembroPacote> &out)
{
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) {
        if (err == ZIP_ER_EXISTS) {
            const QString nome = nomeRepetido(path);
            return nome.isEmpty() ? QStringLiteral("o pacote traz dois arquivos com o mesmo nome")
                                  : QStringLiteral("o pacote traz duas vezes o arquivo %1").arg(nome);
        }
        return zipErrorText(err);
    }
    const zip_int64_t n = zip_get_num_entries(za.get(), 0);
    if (n <= 0) return QStringLiteral("pacote vazio");
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0)
            return zipErrorText(zip_error_code_zip(zip_get_error(za.get())));
        const QString name = QString::fromLocal8Bit(st.name);
        if (name.endsWith(QLatin1Char('/'))) continue; // a folder entry holds nothing to extract
        if (!plainFileName(name)) return QStringLiteral("nome de arquivo inválido no pacote: %1").arg(name);
        // libzip keeps what it set up for a member whose encryption it cannot undo: refuse it first.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
            !zip_encryption_method_supported(st.encryption_method, 0))
            return zipErrorText(ZIP_ER_ENCRNOTSUPP);
        const QString grande = QStringLiteral("o arquivo %1 do pacote se expande a mais de %2 MB, muito acima de "
                                              "qualquer atualização: pacote danificado")
                                   .arg(name)
                                   .arg(kMaiorMembro / (1024 * 1024));
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaiorMembro)) return grande;
        std::unique_ptr<zip_file_t, ZipFileCloser> zf(
            zip_fopen_index_encrypted(za.get(), zip_uint64_t(i), 0, senha.constData()));
        if (!zf) return zipErrorText(zip_error_code_zip(zip_get_error(za.get())));
        QByteArray data;
        char buf[65536];
        for (;;) {
            const zip_int64_t r = zip_fread(zf.get(), buf, sizeof buf);
            if (r < 0) return zipErrorText(zip_error_code_zip(zip_file_get_error(zf.get())));
            if (r == 0) break;
            // The size the archive declares may lie.
            if (data.size() + r > kMaiorMembro) return grande;
            data.append(buf, qsizetype(r));
        }
        if ((st.valid & ZIP_STAT_SIZE) && zip_uint64_t(data.size()) != st.size) return zipErrorText(ZIP_ER_INCONS);
        out.append({name, data});
    }
    return {};
}

QString Campo_Atualizacao(const QStringList &campos, int k)
{
    return k < campos.size() ? campos.at(k).trimmed() : QString();
}

LeituraAtualizacao Le_Arquivo_Atualizacao(const QByteArray &raw, ArquivoAtualizacao tipo)
{
    LeituraAtualizacao r;
    if (!raw.isEmpty() && !raw.endsWith('\n')) {
        r.erro = QStringLiteral("arquivo incompleto (a última linha está interrompida)");
        return r;
    }
    const QList<QByteArray> rawLines = raw.split('\n');
    for (int i = 0; i < rawLines.size(); ++i) {
        QByteArray l = rawLines.at(i);
        if (l.endsWith('\r')) l.chop(1);
        if (l.trimmed().isEmpty()) continue;
        const QStringList f = fromAnsi(l).split(QLatin1Char(';'));
        const QString bad = checkLine(f, tipo);
        if (!bad.isEmpty()) {
            r.erro = QStringLiteral("linha %1: ").arg(i + 1) + bad;
            r.linhas.clear();
            return r;
        }
        r.linhas.append(f);
    }
    return r;
}

} // namespace pqx
