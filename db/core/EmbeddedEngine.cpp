#include "db/core/EmbeddedEngine.h"
#include "base/FileSystem.h"
#include "base/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef PQXZEL_FIREBIRD_ROOT
#define PQXZEL_FIREBIRD_ROOT ""
#endif

namespace pqx
{

namespace
{
// The settings the shared mode needs; the system's own values of these are dropped.
const char kModeSettings[] = "\n# pqxzel: several processes of this machine may open one database at once\n"
                             "ServerMode = SuperClassic\n";

QString g_loadFolder;

QByteArray configText(const QString &systemConf, const QString &loadFolder)
{
    QFile f(systemConf);
    QByteArray out;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QByteArray t = line.trimmed();
            if (t.startsWith("ServerMode") || t.startsWith("ExternalFileAccess")) continue;
            out += line + '\n';
        }
    }
    out += kModeSettings;
    // The bulk loads read their files from this folder only.
    if (!loadFolder.isEmpty())
        out += "# pqxzel: bulk loads\nExternalFileAccess = Restrict " + QFile::encodeName(loadFolder) + '\n';
    return out;
}

QString cacheBase()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/pqxzel");
}

// A root of its own name: programs built before the load folder rewrote "firebird" without it.
QString ownRoot() { return cacheBase() + QStringLiteral("/motor"); }

// Private to the user: the files hold the kit's rows while they load. The setting lists folders
// separated by ';', so such a name is not given to the engine.
QString loadFolder()
{
    const QString folder = cacheBase() + QStringLiteral("/carga");
    if (folder.contains(QLatin1Char(';')) || folder.contains(QLatin1Char('\n'))) return {};
    if (fs::makeFolders(folder, 0700) != 0 || fs::setMode(folder, 0700) != 0) return {};
    return folder;
}

bool prepare(const QString &system, const QString &root, const QString &load)
{
    if (!QDir().mkpath(root)) return false;
    const QDir sys(system);
    for (const QFileInfo &e : sys.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (e.fileName() == QLatin1String("firebird.conf")) continue;
        const QString link = root + QLatin1Char('/') + e.fileName();
        const QFileInfo l(link);
        if (l.isSymLink() && l.symLinkTarget() == e.absoluteFilePath()) continue;
        if (l.exists() || l.isSymLink()) QFile::remove(link);
        if (!QFile::link(e.absoluteFilePath(), link)) return false;
    }
    const QString conf = root + QStringLiteral("/firebird.conf");
    const QByteArray text = configText(sys.filePath(QStringLiteral("firebird.conf")), load);
    QFile current(conf);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text) return true;
    current.close();
    // Another process may start at the same moment: replace the file whole.
    try {
        OutputFile::save(conf, text);
    } catch (const OutputError &) {
        return false;
    }
    return true;
}
} // namespace

void Prepara_Motor_Embutido()
{
    static bool done = false;
    if (done) return;
    done = true;
    if (qEnvironmentVariableIsSet("FIREBIRD")) return;
    const QString system = QString::fromUtf8(PQXZEL_FIREBIRD_ROOT);
    if (system.isEmpty() || !QFileInfo::exists(system + QStringLiteral("/firebird.msg"))) return;
    const QString root = ownRoot();
    const QString load = loadFolder();
    if (prepare(system, root, load)) {
        qputenv("FIREBIRD", QFile::encodeName(root));
        g_loadFolder = load;
    }
}

QString Pasta_Carga_Embutida()
{
    Prepara_Motor_Embutido();
    return g_loadFolder;
}

} // namespace pqx
