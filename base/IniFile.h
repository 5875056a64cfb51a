#pragma once
// A plain INI file ("[SECTION]" / "KEY=value"), sections and keys found regardless of case,
// written back with the rest of the file kept as it was.
#include <QString>

namespace pqx
{

class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }
    bool exists() const;
    // Why the file is not read although it exists (a folder, FIFO or device); empty otherwise.
    QString problem() const;
    bool hasKey(const QString &section, const QString &key) const;
    QString read(const QString &section, const QString &key, const QString &def = {}) const;
    bool write(const QString &section, const QString &key, const QString &value); // false on a write error

private:
    QString m_path;
};

// Where PQXZEL.ini lives: beside the executable when that folder is writable (or the file is
// already there) and the program is not installed, otherwise in the user's configuration folder.
// PQXZEL_INI overrides both.
QString iniFilePath();
// Folder of a new database on first use when nothing is configured.
QString defaultDataFolder();
// Folder of the executable.
QString programFolder();

// Where the shipped files (template, update files and packages, keys, defaults, read-me) lie for an
// executable in exeFolder: beside it in a build tree, else the installed data folder when that
// holds them. An installed program writes nothing beside its executable, even when it could.
struct ProgramLayout {
    QString dataFolder;
    bool installed = false;
};
ProgramLayout programLayout(const QString &exeFolder);
QString dataFolder(); // programLayout(programFolder()).dataFolder
bool isInstalled();

} // namespace pqx
