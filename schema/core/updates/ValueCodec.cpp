/*
 * Turns text into stored values and back by shifting each ANSI byte by an amount that depends on
 * its position and on four integer coefficients from the CODIFICACAO section of the keys file.
 * loadValueCodecKeys caches the parsed coefficients behind a mutex until the file's path or
 * modification time changes. Chaves_Valores throws ChavesIndisponiveis where the other callers get
 * nullopt. Codifica_Valor adds shift(i) modulo 256; Decodifica_Valor subtracts it, drops padding
 * blanks and refuses any result with a byte outside 0x20 to 0x7E.
 */
#include "schema/core/updates/ValueCodec.h"

#include "base/IniFile.h"
#include "base/Encoding.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>

namespace pqx
{

// Even indexes use oddMul and oddAdd, and odd indexes use evenMul and evenAdd. For example,
// evenMul = -1 reduces to 255, and with evenAdd = 2 and i = 1 this gives 255 * 1 + 2 = 257, which
// reduces to 1.
int ValueCodecKeys::shift(int i) const
{
    // Only the value modulo 256 counts: the coefficients are reduced first, so that any integer
    // of the settings file gives the same shift without overflowing.
    const auto m = [](qint64 v) { return ((v % 256) + 256) % 256; };
    const qint64 s = i % 2 == 0 ? m(oddMul) * m(i) + m(oddAdd) : m(evenMul) * m(i) + m(evenAdd);
    return int(m(s));
}

// A non-empty PQXZEL_KEYS overrides the default path; packagePassword reads the same file.
QString keysFilePath()
{
    const QString env = qEnvironmentVariable("PQXZEL_KEYS");
    if (!env.isEmpty()) return env;
    return dataFolder() + QStringLiteral("/pqxzel-keys.ini");
}

namespace
{
// All four coefficients must parse as integers after trimming. The first that does not is named in
// *why, and the whole read fails.
std::optional<ValueCodecKeys> readKeys(const QString &path, QString *why)
{
    const IniFile ini(path);
    if (!ini.exists()) {
        if (why) *why = QStringLiteral("arquivo de chaves não encontrado: %1").arg(path);
        return std::nullopt;
    }
    ValueCodecKeys k;
    const struct {
        const char *name;
        int *field;
    } items[] = {
        {"IMPAR_MULT", &k.oddMul}, {"IMPAR_SOMA", &k.oddAdd}, {"PAR_MULT", &k.evenMul}, {"PAR_SOMA", &k.evenAdd}};
    for (const auto &it : items) {
        bool ok = false;
        *it.field = ini.read(QStringLiteral("CODIFICACAO"), QLatin1String(it.name)).trimmed().toInt(&ok);
        if (!ok) {
            if (why) *why = QStringLiteral("chave %1 ausente ou inválida em %2").arg(QLatin1String(it.name), path);
            return std::nullopt;
        }
    }
    return k;
}

bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }
} // namespace

std::optional<ValueCodecKeys> loadValueCodecKeys(QString *why)
{
    // Read once per change of the file: the decoder runs for every row a report shows.
    static QMutex mutex;
    static QString cachedPath;
    static QDateTime cachedTime;
    static std::optional<ValueCodecKeys> cached;
    static QString cachedWhy;
    const QString path = keysFilePath();
    const QFileInfo fi(path);
    const QDateTime mtime = fi.exists() ? fi.lastModified() : QDateTime();
    QMutexLocker lock(&mutex);
    // A failed read is retried on every call while the file exists. While the file is missing, the
    // cached nullopt and reason stand until it appears. The file is checked before the lock is
    // taken.
    if (path != cachedPath || mtime != cachedTime || (!cached && fi.exists())) {
        cachedPath = path;
        cachedTime = mtime;
        cached = readKeys(path, &cachedWhy);
    }
    if (!cached && why) *why = cachedWhy;
    return cached;
}

namespace
{
QString textoChaves(const QString &motivo)
{
    return QStringLiteral("As chaves de codificação não puderam ser usadas (%1). Os incrementos e valores "
                          "codificados não podem ser lidos; nada foi alterado.")
        .arg(motivo);
}
} // namespace

ChavesIndisponiveis::ChavesIndisponiveis(const QString &motivo)
    : std::runtime_error(textoChaves(motivo).toStdString()), m_message(textoChaves(motivo))
{
}

ValueCodecKeys Chaves_Valores()
{
    QString why;
    const auto keys = loadValueCodecKeys(&why);
    if (!keys) throw ChavesIndisponiveis(why);
    return *keys;
}

QString Codifica_Valor(const QString &plain, const ValueCodecKeys &keys)
{
    QByteArray b = toAnsi(plain);
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((static_cast<unsigned char>(b[i]) + keys.shift(i)) & 0xFF);
    return fromAnsi(b);
}

std::optional<QString> Decodifica_Valor(const QString &stored, const ValueCodecKeys &keys)
{
    const QByteArray b = toAnsi(stored);
    QByteArray d(b.size(), '\0');
    for (int i = 0; i < b.size(); ++i)
        d[i] = char((static_cast<unsigned char>(b[i]) - keys.shift(i) + 256) & 0xFF);
    // A CHAR column pads with blanks that were never encoded; they decode to control bytes.
    qsizetype n = d.size();
    // Only trailing bytes that are stored as a blank and decode to a non-printable byte are
    // dropped. An encoded character that happens to be stored as a blank decodes to a printable
    // byte and stays.
    while (n > 0 && b[n - 1] == ' ' && !printable(static_cast<unsigned char>(d[n - 1])))
        --n;
    d.truncate(n);
    for (char c : d)
        if (!printable(static_cast<unsigned char>(c))) return std::nullopt;
    return QString::fromLatin1(d);
}

std::optional<QString> Codifica_Valor(const QString &plain)
{
    // Without keys this returns nullopt and gives no reason; Chaves_Valores or
    // loadValueCodecKeys(&why) give the reason.
    const auto keys = loadValueCodecKeys();
    if (!keys) return std::nullopt;
    return Codifica_Valor(plain, *keys);
}

std::optional<QString> Decodifica_Valor(const QString &stored)
{
    const auto keys = loadValueCodecKeys();
    if (!keys) return std::nullopt;
    return Decodifica_Valor(stored, *keys);
}

} // namespace pqx
