#include "base/IniFile.h"
#include "base/Encoding.h"
#include "base/FileSystem.h"
#include "base/InputText.h"
#include "base/OutputFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#ifndef PQXZEL_INSTALLED_DATA_DIR
#define PQXZEL_INSTALLED_DATA_DIR "../share/pqxzel"
#endif

namespace pqx
{
namespace
{
// Lines as the file holds them (line ends removed) and as text: a line that is not UTF-8 is
// Windows-1252, as the program's Windows installations write it. A line the program does not
// change is written back with its own bytes.
struct Lines {
    QList<QByteArray> raw;
    QStringList text;
};

QString decode(const QByteArray &line)
{
    const QString utf8 = QString::fromUtf8(line);
    return utf8.toUtf8() == line ? utf8 : fromAnsi(line);
}

Lines readLines(const QString &path)
{
    Lines lines;
    // A FIFO or device would block or never end; problem() says why it is not read.
    if (fs::kind(path) != fs::Kind::Regular) return lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return lines;
    const QByteArray all = f.readAll();
    if (all.isEmpty()) return lines;
    lines.raw = all.split('\n');
    if (all.endsWith('\n')) lines.raw.removeLast();
    for (QByteArray &l : lines.raw) {
        if (l.endsWith('\r')) l.chop(1);
        // a byte-order mark starts the first line of a file saved as UTF-8 by some editors
        lines.text << decode(lines.text.isEmpty() && l.startsWith("\xEF\xBB\xBF") ? l.mid(3) : l);
    }
    return lines;
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Index of the KEY= line inside the section, -1 when absent; *sectionEnd is where to insert.
int findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionStart, int *sectionEnd)
{
    *sectionStart = -1;
    *sectionEnd = -1;
    bool in = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            if (in) return -1;
            in = name.compare(section, Qt::CaseInsensitive) == 0;
            if (in) *sectionStart = i, *sectionEnd = i + 1;
            continue;
        }
        if (!in) continue;
        if (!lines[i].trimmed().isEmpty()) *sectionEnd = i + 1;
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}
} // namespace

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

QString IniFile::problem() const
{
    const fs::Kind k = fs::kind(m_path);
    if (k == fs::Kind::Missing || k == fs::Kind::Regular) return {};
    try {
        checkRegularFile(m_path);
    } catch (const Falha &f) {
        return f.message();
    }
    return {};
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    int s, e;
    return findKey(readLines(m_path).text, section, key, &s, &e) >= 0;
}

QString IniFile::read(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = readLines(m_path).text;
    int s, e;
    const int i = findKey(lines, section, key, &s, &e);
    if (i < 0) return def;
    return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    Lines lines = readLines(m_path);
    int s, e;
    const int i = findKey(lines.text, section, key, &s, &e);
    const QByteArray line = (key + QLatin1Char('=') + value).toUtf8();
    if (i >= 0)
        lines.raw[i] = line;
    else if (s >= 0)
        lines.raw.insert(e, line);
    else {
        if (!lines.raw.isEmpty() && !lines.text.last().trimmed().isEmpty()) lines.raw << QByteArray();
        lines.raw << (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8() << line;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QByteArray bytes;
    for (const QByteArray &l : lines.raw)
        bytes += l + '\n';
    try {
        OutputFile::save(m_path, bytes);
    } catch (const OutputError &) {
        return false;
    }
    return true;
}

QString programFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

ProgramLayout programLayout(const QString &exeFolder)
{
    // The shipped defaults file marks the folder: the build puts it beside the executables, the
    // installation in the data folder, whose place relative to the executables is fixed at build.
    const QString marker = QStringLiteral("/pqxzel-defaults.ini");
    if (QFileInfo::exists(exeFolder + marker)) return {exeFolder, false};
    const QString installed = QDir::cleanPath(exeFolder + QLatin1Char('/') + QStringLiteral(PQXZEL_INSTALLED_DATA_DIR));
    if (QFileInfo::exists(installed + marker)) return {installed, true};
    return {exeFolder, false};
}

QString dataFolder() { return programLayout(programFolder()).dataFolder; }

bool isInstalled() { return programLayout(programFolder()).installed; }

QString iniFilePath()
{
    const QString env = qEnvironmentVariable("PQXZEL_INI");
    if (!env.isEmpty()) return env;
    const QString local = programFolder() + QStringLiteral("/PQXZEL.ini");
    const QFileInfo fi(local);
    const bool beside = !isInstalled() &&
                        ((fi.exists() && fi.isWritable()) || (!fi.exists() && QFileInfo(programFolder()).isWritable()));
    if (beside) return local;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pqxzel/PQXZEL.ini");
}

QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/pqxzel");
}

} // namespace pqx
