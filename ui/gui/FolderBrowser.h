#pragma once
// Drive list, folder list and file list of the import windows: the current folder in large
// letters, its sub-folders (".." goes up) and the files matching the patterns.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;

namespace pqx
{

class FolderBrowser : public QWidget
{
    Q_OBJECT
public:
    FolderBrowser(const QStringList &patterns, QWidget *parent = nullptr);
    void setFolder(const QString &path);
    const QString &folder() const { return m_folder; }
    int fileCount() const;
    QStringList files() const;
    void setLocked(bool locked); // the lists while an import runs

signals:
    void folderChanged(const QString &path);

private:
    void refresh();
    QStringList m_patterns;
    QString m_folder;
    QLabel *m_pasta;
    QComboBox *m_drives;
    QListWidget *m_dirs;
    QListWidget *m_files;
};

} // namespace pqx
