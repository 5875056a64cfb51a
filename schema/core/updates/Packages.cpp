// Unpacking of the password-protected update packages (standard ZIP, read with libzip).
#include "schema/core/updates/UpdateKeys.h"
#include "schema/core/updates/UpdateLoads.h"
#include "schema/core/updates/ValueCodec.h"

#include "base/IniFile.h"
#include "ui/core/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>

#include <memory>

namespace pqx
{

std::optional<QByteArray> packagePassword(const QString &package, QString *why)
{
    const QString path = keysFilePath();
    const IniFile ini(path);
    if (!ini.exists()) {
        if (why) *why = QStringLiteral("arquivo de chaves não encontrado: %1").arg(path);
        return std::nullopt;
    }
    const QString pwd = ini.read(QStringLiteral("PACOTES"), package);
    if (pwd.isEmpty()) {
        if (why) *why = QStringLiteral("senha do pacote %1 não configurada em %2").arg(package, path);
        return std::nullopt;
    }
    return pwd.toLatin1();
}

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

// A member must land in the unpack folder itself: no folders, no way out of it.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && name != QLatin1String(".") && name != QLatin1String("..");
}

struct Member {
    QString name;
    QByteArray data;
};

// Reads every member into memory first, so that a wrong password or a damaged member leaves
// the folder untouched. Returns an empty text on success.
QString readAll(const QString &path, const QByteArray &password, QList<Member> &out)
{
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) return zipErrorText(err);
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
        std::unique_ptr<zip_file_t, ZipFileCloser> zf(
            zip_fopen_index_encrypted(za.get(), zip_uint64_t(i), 0, password.constData()));
        if (!zf) return zipErrorText(zip_error_code_zip(zip_get_error(za.get())));
        QByteArray data;
        char buf[65536];
        for (;;) {
            const zip_int64_t r = zip_fread(zf.get(), buf, sizeof buf);
            if (r < 0) return zipErrorText(zip_error_code_zip(zip_file_get_error(zf.get())));
            if (r == 0) break;
            data.append(buf, qsizetype(r));
        }
        if ((st.valid & ZIP_STAT_SIZE) && zip_uint64_t(data.size()) != st.size) return zipErrorText(ZIP_ER_INCONS);
        out.append({name, data});
    }
    return {};
}

} // namespace

bool Desempacota(AppContext &ctx, const QString &name)
{
    const QString fileName = name + QStringLiteral(".tmp");
    const QString path = QDir(updateFolder()).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        ctx.dialogs.warning(QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o ") + fileName);
        return false;
    }
    const auto fail = [&](const QString &why) {
        ctx.dialogs.error(QStringLiteral("Erro ao descompactar o arquivo: ") + why);
        return false;
    };
    QString why;
    const auto password = packagePassword(name, &why);
    if (!password) return fail(why);
    QList<Member> members;
    why = readAll(path, *password, members);
    if (!why.isEmpty()) return fail(QStringLiteral("%1 (%2)").arg(why, fileName));
    for (const Member &m : members) {
        QSaveFile out(QDir(unpackFolder()).filePath(m.name));
        if (!out.open(QIODevice::WriteOnly) || out.write(m.data) != m.data.size() || !out.commit())
            return fail(QStringLiteral("%1 (%2)").arg(out.errorString(), m.name));
    }
    return true;
}

} // namespace pqx
