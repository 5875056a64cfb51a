#pragma once
// The read-me viewer and the text-file viewer.
#include "ui/core/Dialogs.h"

#include <QDialog>

class QFileSystemModel;
class QComboBox;
class QListView;
class QPlainTextEdit;
class QTreeView;

namespace pqx
{

// Shows a text file in the text-file viewer, opened on its folder (used by other windows to show
// a report file they wrote).
void Abre_Arquivo_Texto(Dialogs &dialogs, QWidget *parent, const QString &path);

class TFRM_LEIAME : public QDialog
{
    Q_OBJECT
public:
    // Reads PQX_LEIAME.txt from folder (the shipped files' folder when empty).
    explicit TFRM_LEIAME(Dialogs &dialogs, QWidget *parent = nullptr, const QString &folder = {});
    QString text() const;

private:
    QPlainTextEdit *m_memo;
};

class TF_LER_ARQ : public QDialog
{
    Q_OBJECT
public:
    explicit TF_LER_ARQ(Dialogs &dialogs, QWidget *parent = nullptr, const QString &folder = {});
    void setFolder(const QString &folder);
    QString folder() const;
    // What a double click on a file does: the memo is emptied and filled with the file.
    void FileListBox1DblClick(const QString &path);
    QString text() const;

private:
    Dialogs &m_dialogs;
    QComboBox *m_drive;
    QFileSystemModel *m_dirs;
    QFileSystemModel *m_files;
    QTreeView *m_dirView;
    QListView *m_fileView;
    QPlainTextEdit *m_memo;
};

} // namespace pqx
