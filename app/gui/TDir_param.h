#pragma once
// Database-folder dialog: drive, folder and file lists; OK records and tests the folder,
// "&Novo" creates a database where none lies.
#include "base/Session.h"

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeView;

namespace pqx
{

class TDir_param : public QDialog
{
    Q_OBJECT
public:
    explicit TDir_param(AppContext &ctx, QWidget *parent = nullptr);

    QString selectedFolder() const { return m_folder; }
    void selectFolder(const QString &folder);

    // Button handlers, public so that the window can be driven without a user.
    void OKClick();
    void CancelaClick();
    void AjudaClick();
    void FechaClick();
    void NovoClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillDrives();
    void driveChanged(int index);
    void folderChanged(const QString &folder);
    void fileListChanged();

    AppContext &m_ctx;
    QString m_folder;
    bool m_activated = false;
    bool m_syncing = false;
    QComboBox *m_drives;
    QTreeView *m_dirs;
    QFileSystemModel *m_model;
    QListWidget *m_files;
    QLabel *m_path;
    QPushButton *m_novo;
};

// Help window of the dialog.
class TFAjuda_Dir_Param : public QDialog
{
    Q_OBJECT
public:
    explicit TFAjuda_Dir_Param(QWidget *parent = nullptr);
};

} // namespace pqx
