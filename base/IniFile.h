#pragma once
// A plain INI file ("[SECTION]" / "KEY=value"), sections and keys found regardless of case,
// written back with the rest of the file kept as it was.
#include <QString>

namespace pqx {

class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }
    bool exists() const;
    bool hasKey(const QString &section, const QString &key) const;
    QString read(const QString &section, const QString &key, const QString &def = {}) const;
    bool write(const QString &section, const QString &key, const QString &value); // false on a write error

private:
    QString m_path;
};

// Where PQXZEL.ini lives: beside the executable when that folder is writable (or the file is
// already there), otherwise in the user's configuration folder. PQXZEL_INI overrides both.
QString iniFilePath();
// Folder of a new database on first use when nothing is configured.
QString defaultDataFolder();
// Folder of the executable (template, update files and packages lie there).
QString programFolder();

} // namespace pqx
