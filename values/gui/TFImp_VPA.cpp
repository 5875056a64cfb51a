/*
 * Asks for the folder that holds the local S_VPA.DBF file. The "Importa" button stays enabled only
 * while the folder browser reports matching files, and it closes the dialog with accept. "Saida"
 * rejects. Escolhe_Pasta_VPA turns that outcome into the chosen folder or an empty string.
 */
#include "values/gui/TFImp_VPA.h"
#include "ui/gui/FolderBrowser.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TFImp_VPA::TFImp_VPA(QWidget *parent, const QString &start) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFImp_VPA"));
    setWindowTitle(QStringLiteral("Importa os valores da tabela local"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Informe a pasta do arquivo S_VPA.DBF do KWT/SUS"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    // The browser is given the S_VPA file name, and its fileCount() alone decides whether Importa
    // may be pressed.
    m_browser = new FolderBrowser({QStringLiteral("s_vpa.dbf")}, this);
    v->addWidget(m_browser, 1);
    m_importa = new QPushButton(QStringLiteral("Importa"), this);
    m_importa->setObjectName(QStringLiteral("Importa_BitBtn"));
    auto *saida = new QPushButton(QStringLiteral("&Saida"), this);
    saida->setObjectName(QStringLiteral("Saida_BitBtn"));
    // Enter on the folder list opens the folder; only the button itself chooses.
    m_importa->setText(QStringLiteral("&Importa"));
    m_importa->setAutoDefault(false);
    saida->setAutoDefault(false);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(m_importa);
    b->addWidget(saida);
    v->addLayout(b);
    resize(560, 420);
    // Recomputed on every folder change: an empty folder, or one without the file, disables
    // Importa.
    connect(m_browser, &FolderBrowser::folderChanged, this,
            [this] { m_importa->setEnabled(m_browser->fileCount() > 0); });
    connect(m_importa, &QPushButton::clicked, this, &QDialog::accept);
    connect(saida, &QPushButton::clicked, this, &QDialog::reject);
    // Placed after the connections, so a folderChanged raised by this first setFolder reaches the
    // enable handler. An empty start falls back to the working directory.
    setFolder(start.isEmpty() ? QDir::currentPath() : start);
}

QString TFImp_VPA::folder() const { return m_browser->folder(); }

void TFImp_VPA::setFolder(const QString &path) { m_browser->setFolder(path); }

QString Escolhe_Pasta_VPA(QWidget *parent, const QString &start)
{
    TFImp_VPA d(parent, start);
    // Rejecting, or closing the window, yields an empty string instead of the browsed folder.
    return d.exec() == QDialog::Accepted ? d.folder() : QString();
}

} // namespace pqx
