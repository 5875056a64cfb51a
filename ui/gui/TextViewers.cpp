/*
 * Read-only viewers for text files, each showing its file in a non-wrapping monospace memo.
 * TFRM_LEIAME loads the leiame file from the given folder or from dataFolder(). TF_LER_ARQ is a
 * small browser: a drive combo and a folder tree choose a folder, a list shows its .txt, .rej and
 * .pqx files, and activating a file loads it into the memo. Abre_Arquivo_Texto opens that browser
 * at a file's folder with the file already loaded.
 */
#include "ui/gui/TextViewers.h"
#include "base/IniFile.h"
#include "base/TextFile.h"
#include "ui/gui/Acao.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace pqx
{

namespace
{

QPlainTextEdit *memo(QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QStringLiteral("Memo1"));
    m->setAccessibleName(QStringLiteral("Conteúdo do arquivo"));
    m->setReadOnly(true);
    // No wrapping, with both scroll bars always shown, keeps the columns of fixed-width text
    // aligned; the TypeWriter hint picks another monospace face where Courier New is missing.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(8);
    m->setFont(f);
    return m;
}

QPushButton *sair(QDialog *d)
{
    auto *b = new QPushButton(QStringLiteral("&Sair"), d);
    b->setObjectName(QStringLiteral("Sair_BitBtn"));
    // accept closes the modal dialog.
    QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
    return b;
}

// Fills the memo with the file; a message for a missing or unreadable file (what was read stays).
void load(Dialogs &dialogs, QPlainTextEdit *m, const QString &path)
{
    m->clear();
    const TextFileRead r = readTextFile(path);
    // Whatever lines were read are shown before any message, so a partly read file stays visible.
    m->setPlainText(r.lines.join(QLatin1Char('\n')));
    if (!r.message.isEmpty()) dialogs.error(r.message);
}

} // namespace

TFRM_LEIAME::TFRM_LEIAME(Dialogs &dialogs, QWidget *parent, const QString &folder) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRM_LEIAME"));
    setWindowTitle(QStringLiteral("PQX_LEIAME"));
    auto *title = new QLabel(QStringLiteral("Arquivo PQX_LEIAME.txt"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: blue"));
    m_memo = memo(this);
    title->setBuddy(m_memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sair(this));
    auto *main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addWidget(m_memo, 1);
    main->addLayout(buttons);
    resize(760, 560);
    // An empty folder means dataFolder().
    load(dialogs, m_memo, leiamePath(folder.isEmpty() ? dataFolder() : folder));
}

QString TFRM_LEIAME::text() const { return m_memo->toPlainText(); }

TF_LER_ARQ::TF_LER_ARQ(Dialogs &dialogs, QWidget *parent, const QString &folder) : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TF_LER_ARQ"));
    setWindowTitle(QStringLiteral("Leitura de Arquivos com extensão TXT"));

    m_drive = new QComboBox(this);
    m_drive->setObjectName(QStringLiteral("DriveComboBox1"));
    m_drive->setAccessibleName(QStringLiteral("Unidade"));
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady()) m_drive->addItem(QDir::toNativeSeparators(s.rootPath()));
    if (m_drive->count() == 0) m_drive->addItem(QDir::rootPath());

    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // An empty root path gives the folder model the whole filesystem, so setFolder can select any
    // folder. The tree keeps only the name column.
    m_dirs->setRootPath(QString());
    m_dirView = new QTreeView(this);
    m_dirView->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_dirView->setModel(m_dirs);
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        m_dirView->hideColumn(c);
    m_dirView->header()->hide();

    // The folder tree and the file list use separate models, so each keeps its own filter. Both
    // letter cases are listed, and setNameFilterDisables(false) hides non-matching files instead
    // of greying them.
    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters({QStringLiteral("*.txt"), QStringLiteral("*.rej"), QStringLiteral("*.pqx"),
                             QStringLiteral("*.TXT"), QStringLiteral("*.REJ"), QStringLiteral("*.PQX")});
    m_files->setNameFilterDisables(false);
    m_fileView = new QListView(this);
    m_fileView->setObjectName(QStringLiteral("FileListBox1"));
    m_fileView->setModel(m_files);

    m_memo = memo(this);

    auto *left = new QVBoxLayout;
    left->addWidget(m_drive);
    left->addWidget(m_dirView, 1);
    auto *hint = new QLabel(QStringLiteral("Dê Duplo-Clique no arquivo para ver seu conteúdo:"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setBuddy(m_fileView);
    m_dirView->setAccessibleName(QStringLiteral("Pastas"));
    m_fileView->setAccessibleName(QStringLiteral("Arquivos"));
    left->addWidget(hint);
    left->addWidget(m_fileView, 1);
    auto *leftW = new QWidget(this);
    leftW->setLayout(left);
    auto *split = new QSplitter(this);
    split->addWidget(leftW);
    split->addWidget(m_memo);
    split->setStretchFactor(1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sair(this));
    auto *main = new QVBoxLayout(this);
    main->addWidget(split, 1);
    main->addLayout(buttons);
    resize(980, 620);

    // Connected after the combo is filled, so filling it does not change folder; the starting
    // folder is set once at the end.
    Conecta_Acao(m_drive, &QComboBox::currentTextChanged, this, m_dialogs,
                 [this](const QString &root) { setFolder(root); });
    Conecta_Acao(m_dirView, &QTreeView::clicked, this, m_dialogs,
                 [this](const QModelIndex &i) { setFolder(m_dirs->filePath(i)); });
    // Enter opens the folder or the file as a click or a double-click does.
    Conecta_Acao(m_dirView, &QTreeView::activated, this, m_dialogs,
                 [this](const QModelIndex &i) { setFolder(m_dirs->filePath(i)); });
    Conecta_Acao(m_fileView, &QListView::activated, this, m_dialogs,
                 [this](const QModelIndex &i) { FileListBox1DblClick(m_files->filePath(i)); });
    // An empty folder means programFolder().
    setFolder(folder.isEmpty() ? programFolder() : folder);
}

void TF_LER_ARQ::setFolder(const QString &folder)
{
    // Selects and reveals the folder in the tree and makes it the file list's root. setRootPath
    // returns the index the list needs for its root.
    const QModelIndex d = m_dirs->index(folder);
    m_dirView->setCurrentIndex(d);
    m_dirView->scrollTo(d);
    m_fileView->setRootIndex(m_files->setRootPath(folder));
}

QString TF_LER_ARQ::folder() const { return m_files->rootPath(); }

void TF_LER_ARQ::FileListBox1DblClick(const QString &path) { load(m_dialogs, m_memo, path); }

QString TF_LER_ARQ::text() const { return m_memo->toPlainText(); }

void Abre_Arquivo_Texto(Dialogs &dialogs, QWidget *parent, const QString &path)
{
    // Opens at the file's own folder and loads the file before exec, so its text is shown when the
    // dialog appears.
    TF_LER_ARQ w(dialogs, parent, QFileInfo(path).absolutePath());
    w.FileListBox1DblClick(path);
    w.exec();
}

} // namespace pqx
