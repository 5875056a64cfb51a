/*
 * Shows a folder as a large label, with the drives and the folder's subfolders on the left and its
 * matching files on the right. setFolder is the one way to change folder: it normalises the path,
 * refreshes both lists and emits folderChanged. Choosing a drive or activating a subfolder calls
 * it, and the lists stay empty until it is first called.
 */
#include "ui/gui/FolderBrowser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace pqx
{

FolderBrowser::FolderBrowser(const QStringList &patterns, QWidget *parent) : QWidget(parent), m_patterns(patterns)
{
    m_pasta = new QLabel(this);
    m_pasta->setObjectName(QStringLiteral("Pasta_Label"));
    QFont big = m_pasta->font();
    // The folder label is four points larger than the default font, and bold.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_pasta->setFont(big);
    m_pasta->setWordWrap(true);
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("DriveComboBox"));
    for (const QFileInfo &d : QDir::drives())
        m_drives->addItem(d.absoluteFilePath());
    m_dirs = new QListWidget(this);
    m_dirs->setObjectName(QStringLiteral("DirectoryListBox"));
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("FileListBox"));
    // The file list only shows the files; nothing in it can be selected.
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_pasta->setAccessibleName(QStringLiteral("Pasta"));
    m_drives->setAccessibleName(QStringLiteral("Unidade"));
    // The folder shown names the list of its subfolders.
    m_pasta->setBuddy(m_dirs);
    m_dirs->setAccessibleName(QStringLiteral("Pastas"));
    m_files->setAccessibleName(QStringLiteral("Arquivos da pasta"));

    auto *left = new QVBoxLayout;
    left->addWidget(m_drives);
    left->addWidget(m_dirs);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addWidget(m_files, 1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_pasta);
    v->addLayout(lists, 1);

    connect(m_drives, &QComboBox::activated, this, [this](int i) { setFolder(m_drives->itemText(i)); });
    connect(m_dirs, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *it) { setFolder(QDir(m_folder).absoluteFilePath(it->text())); });
}

void FolderBrowser::setFolder(const QString &path)
{
    m_folder = QDir::cleanPath(QDir(path).absolutePath());
    refresh();
    emit folderChanged(m_folder);
}

void FolderBrowser::refresh()
{
    m_pasta->setText(QDir::toNativeSeparators(m_folder));
    const QDir dir(m_folder);
    m_dirs->clear();
    // The root gets no ".." entry; subfolders follow in name order, ignoring case.
    if (!dir.isRoot()) m_dirs->addItem(QStringLiteral(".."));
    m_dirs->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    m_files->clear();
    m_files->addItems(files());
}

QStringList FolderBrowser::files() const
{
    QDir dir(m_folder);
    dir.setNameFilters(m_patterns);
    // The patterns match whatever the case, as on the file systems the kits come from.
    dir.setFilter(QDir::Files | QDir::CaseSensitive);
    QStringList out;
    // Each file of the folder, in name order ignoring case, is kept if any pattern matches it; the
    // break keeps a file only once when several patterns match.
    const QStringList all = QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &f : all)
        for (const QString &p : m_patterns)
            if (QDir::match(p, f)) {
                out << f;
                break;
            }
    return out;
}

// Lists the folder again on each call.
int FolderBrowser::fileCount() const { return int(files().size()); }

void FolderBrowser::setLocked(bool locked)
{
    // The folder label stays enabled.
    m_drives->setEnabled(!locked);
    m_dirs->setEnabled(!locked);
    m_files->setEnabled(!locked);
}

} // namespace pqx
