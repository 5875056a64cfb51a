/*
 * Runs the dialog where the user picks the folder that holds the database file. It shows a combo
 * of mount points, a folder tree from a QFileSystemModel rooted at "/", and a list with the
 * database file found in the chosen folder. Every route ends in folderChanged, which stores
 * m_folder, updates the path label and the file list, and switches Novo on only when that list is
 * empty. selectFolder moves the combo and the tree to a path while m_syncing is set, so the
 * signals it raises do not run the same work again. OK passes m_folder to Dir_Param_OK, and Novo
 * passes it to Dir_Param_Novo.
 */
#include "app/gui/TDir_param.h"
#include "ui/gui/Acao.h"
#include "app/core/DirParam.h"
#include "base/IniFile.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// No button becomes the default when it takes focus, so Enter in a list does not press whichever
// button was focused last.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Mount points a user would call drives: the root, removable media and other real devices.
QStringList drives()
{
    // "/" always comes first, and a mount already in the list is skipped. Pseudo filesystems,
    // whose device does not start with "/dev/", are left out unless they are mounted under the
    // media folders. Loop devices are treated the same way.
    QStringList out{QStringLiteral("/")};
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        const QString root = s.rootPath();
        if (!s.isValid() || !s.isReady() || out.contains(root)) continue;
        const bool device = s.device().startsWith("/dev/") && !s.device().startsWith("/dev/loop");
        const bool media = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
                           root.startsWith(QLatin1String("/run/media/"));
        if (device || media) out << root;
    }
    // Sorting starts after the root, so "/" stays first. For example, mounts "/", "/media/usb" and
    // "/boot/efi" on /dev/sda1 give "/", "/boot/efi", "/media/usb".
    std::sort(out.begin() + 1, out.end());
    return out;
}

// Picks the longest entry that equals the folder or is its prefix up to a "/". With {"/",
// "/media/usb"}, "/media/usb/pqx" gives "/media/usb", while "/media/usbx" gives "/". The root only
// matches through the starting value, because "/" + "/" is never a prefix of a clean path.
QString driveOf(const QStringList &list, const QString &folder)
{
    QString best = QStringLiteral("/");
    for (const QString &d : list)
        if ((folder == d || folder.startsWith(d + QLatin1Char('/'))) && d.size() > best.size()) best = d;
    return best;
}
} // namespace

TDir_param::TDir_param(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("Dir_param"));
    setWindowTitle(QStringLiteral("Informe a Pasta do Arquivo pqxzeq.gdb"));
    resize(640, 440);

    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("DriveComboBox1"));
    m_model = new QFileSystemModel(this);
    // The tree lists folders only; the database file is shown in m_files instead.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QStringLiteral("/"));
    m_dirs = new QTreeView(this);
    m_dirs->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_dirs->setModel(m_model);
    m_dirs->setRootIndex(m_model->index(QStringLiteral("/")));
    // Size, type and date columns are hidden, so only the name shows.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_dirs->hideColumn(c);
    m_dirs->header()->hide();
    m_dirs->setToolTip(QStringLiteral("Informe em que pasta contem o arquivo PQXZEL.GDB"));
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("FileListBox1"));
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("Pasta_Label"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *ok = button(QStringLiteral("OK_Button"), QStringLiteral("OK"), this);
    auto *cancela = button(QStringLiteral("Cancela_Button"), QStringLiteral("Cancela"), this);
    auto *ajuda = button(QStringLiteral("Ajuda_Button"), QStringLiteral("&Ajuda"), this);
    auto *fecha = button(QStringLiteral("Fecha_Button"), QStringLiteral("&Fecha"), this);
    m_novo = button(QStringLiteral("Novo_Button"), QStringLiteral("&Novo"), this);

    auto *left = new QVBoxLayout;
    // Each list is named by the title above it (Alt+letter goes to it, a screen reader reads it).
    auto titulo = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        // Lists take their name only from here.
        buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        return l;
    };
    left->addWidget(titulo(QStringLiteral("&Unidade:"), m_drives));
    left->addWidget(m_drives);
    left->addWidget(titulo(QStringLiteral("&Pastas:"), m_dirs));
    left->addWidget(m_dirs, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(titulo(QStringLiteral("A&rquivo:"), m_files));
    right->addWidget(m_files, 1);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 3);
    lists->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ok, cancela, ajuda, fecha, m_novo})
        buttons->addWidget(b);
    auto *all = new QVBoxLayout(this);
    all->addLayout(lists, 1);
    all->addWidget(m_path);
    all->addLayout(buttons);

    // The combo is filled before its signal is connected. Filling an empty combo moves its index
    // from -1 to 0, and that change must not run driveChanged during construction.
    fillDrives();
    Conecta_Acao(m_drives, &QComboBox::currentIndexChanged, this, m_ctx.dialogs, &TDir_param::driveChanged);
    Conecta_Acao(m_dirs->selectionModel(), &QItemSelectionModel::currentChanged, this, m_ctx.dialogs,
                 [this](const QModelIndex &cur) {
                     // While selectFolder is moving the tree it calls folderChanged itself once at
                     // the end, so here the change is ignored to avoid a second run.
                     if (!m_syncing && cur.isValid()) folderChanged(m_model->filePath(cur));
                 });
    Conecta_Acao(ok, &QPushButton::clicked, this, m_ctx.dialogs, &TDir_param::OKClick);
    Conecta_Acao(cancela, &QPushButton::clicked, this, m_ctx.dialogs, &TDir_param::CancelaClick);
    Conecta_Acao(ajuda, &QPushButton::clicked, this, m_ctx.dialogs, &TDir_param::AjudaClick);
    Conecta_Acao(fecha, &QPushButton::clicked, this, m_ctx.dialogs, &TDir_param::FechaClick);
    Conecta_Acao(m_novo, &QPushButton::clicked, this, m_ctx.dialogs, &TDir_param::NovoClick);

    // Opens on the configured folder, as on activation.
    selectFolder(pastaInicialDialogo(IniFile(iniFilePath())));
}

// The dialog is centred on its screen's free area at the first show only. Later shows keep
// wherever the user moved it.
void TDir_param::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_activated) return;
    m_activated = true;
    if (const QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TDir_param::fillDrives()
{
    m_drives->clear();
    m_drives->addItems(drives());
}

void TDir_param::selectFolder(const QString &folder)
{
    // Relative parts and ".." are resolved against the current folder, so the combo, the tree and
    // m_folder all receive the same absolute path.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    m_syncing = true;
    // The mounts are read again rather than taken from the combo. If the folder's drive is not
    // among the combo's items, findText gives -1 and the combo stays as it was.
    const int d = m_drives->findText(driveOf(drives(), clean));
    if (d >= 0) m_drives->setCurrentIndex(d);
    const QModelIndex idx = m_model->index(clean);
    m_dirs->setCurrentIndex(idx);
    m_dirs->scrollTo(idx);
    m_dirs->expand(idx);
    m_syncing = false;
    folderChanged(clean);
}

void TDir_param::driveChanged(int index)
{
    // Ignores changes made by selectFolder and the -1 that clear() causes. Choosing a drive jumps
    // to that drive's root folder.
    if (m_syncing || index < 0) return;
    selectFolder(m_drives->itemText(index));
}

void TDir_param::folderChanged(const QString &folder)
{
    m_folder = folder;
    m_path->setText(QStringLiteral("Pasta: ") + QDir::toNativeSeparators(folder));
    m_files->clear();
    // The list holds at most one entry: what arquivoBancoNaPasta returns for the folder, or
    // nothing when it returns an empty string.
    const QString db = arquivoBancoNaPasta(folder);
    if (!db.isEmpty()) m_files->addItem(db);
    fileListChanged();
}

void TDir_param::fileListChanged() { m_novo->setEnabled(m_files->count() == 0); }

// The ini file is opened afresh on each click. The warnings are shown and the dialog is accepted
// whatever they say.
void TDir_param::OKClick()
{
    IniFile ini(iniFilePath());
    mostra(m_ctx.dialogs, Dir_Param_OK(m_ctx, ini, m_folder).avisos);
    accept();
}

void TDir_param::CancelaClick()
{
    mostra(m_ctx.dialogs, {Dir_Param_Cancela()});
    reject();
}

void TDir_param::AjudaClick()
{
    TFAjuda_Dir_Param help(this);
    help.exec();
}

void TDir_param::FechaClick() { reject(); }

// Novo is switched off before the creation. folderChanged then reads the folder again, which lists
// the new file and keeps Novo off, or switches it back on if no file was made.
void TDir_param::NovoClick()
{
    m_novo->setEnabled(false);
    mostra(m_ctx.dialogs, Dir_Param_Novo(m_ctx, m_folder, defaultTemplatePath()).avisos);
    folderChanged(m_folder);
}

TFAjuda_Dir_Param::TFAjuda_Dir_Param(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAjuda_Dir_Param"));
    setWindowTitle(QStringLiteral("Ajuda - Informação sobre a localização do banco PQX (Firebird)"));
    resize(560, 400);
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setReadOnly(true);
    // %1 is filled with the user's default data folder in the platform's separators.
    text->setPlainText(
        QStringLiteral("Informe em que pasta se encontra o arquivo PQXZEL.GDB.\n\n"
                       "Este arquivo foi criado na instalação do aplicativo (ou no primeiro uso, na pasta de dados "
                       "do usuário: %1) e contém todos os dados do sistema: cadastros, programação e produção.\n\n"
                       "Exemplo: se o arquivo estiver em /dados/pqx/PQXZEL.GDB, escolha na lista de unidades a "
                       "unidade que contém a pasta (por exemplo /), abra na lista de pastas a pasta dados e depois "
                       "a pasta pqx; o arquivo PQXZEL.GDB aparece na lista à direita. Confirme com OK.\n\n"
                       "O botão Novo cria um banco de dados vazio na pasta escolhida quando ela ainda não tem o "
                       "arquivo; confirme depois a pasta com OK.\n\n"
                       "Lembre-se: o programa abre o arquivo diretamente e, se não conseguir, por meio do servidor "
                       "Firebird desta máquina (localhost). Para compartilhar o banco entre vários usuários, "
                       "instale e execute o servidor Firebird que acompanha o kit de instalação "
                       "(pacote firebird3.0-server).")
            .arg(QDir::toNativeSeparators(defaultDataFolder())));
    auto *saida = new QPushButton(QStringLiteral("&Saida"), this);
    saida->setObjectName(QStringLiteral("Saida_Button"));
    connect(saida, &QPushButton::clicked, this, &QDialog::accept);
    auto *l = new QVBoxLayout(this);
    l->addWidget(text, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(saida);
    l->addLayout(b);
}

} // namespace pqx
