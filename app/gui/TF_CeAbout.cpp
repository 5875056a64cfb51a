/*
 * Builds the modal "Sobre o Sistema" box. A sunken panel holds the product name in large bold
 * type, the session's system version, the programme lines and a read-only support note. A centred
 * OK button below the panel accepts the box.
 */
#include "app/gui/TF_CeAbout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TF_CeAbout::TF_CeAbout(const Session &session, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_CeAbout"));
    setWindowTitle(QStringLiteral("Sobre o Sistema"));
    // Only a title and a close button are kept, so the box has no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(460, 360);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *produto = new QLabel(QStringLiteral("PQX Zelvano"), panel);
    produto->setObjectName(QStringLiteral("ProductName"));
    QFont f = produto->font();
    // The name is drawn eight points larger than the default font.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    produto->setFont(f);
    auto *versao = new QLabel(QStringLiteral("Versão: ") + session.Versao_Sistema, panel);
    versao->setObjectName(QStringLiteral("Version"));
    auto *inst = new QLabel(QStringLiteral("Sistema Único de Saúde - SUS\n"
                                           "Programação Físico-Orçamentária Ambulatorial (PQX)"),
                            panel);
    inst->setObjectName(QStringLiteral("Copyright"));
    auto *suporte = new QPlainTextEdit(panel);
    suporte->setObjectName(QStringLiteral("Comments"));
    suporte->setAccessibleName(QStringLiteral("Suporte"));
    inst->setBuddy(suporte);
    suporte->setReadOnly(true);
    suporte->setPlainText(
        QStringLiteral("Suporte: procure a área de informática da sua Secretaria de Saúde.\n"
                       "Ao relatar um problema, informe a versão do sistema, a versão da tabela do banco de dados e a "
                       "competência mostradas na barra de status da janela principal."));

    auto *pl = new QVBoxLayout(panel);
    pl->addWidget(produto);
    pl->addWidget(versao);
    pl->addWidget(inst);
    pl->addWidget(suporte, 1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is pressed by Enter even while the support text has focus.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *l = new QVBoxLayout(this);
    l->addWidget(panel, 1);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(ok);
    // A stretch on each side keeps OK in the centre.
    b->addStretch();
    l->addLayout(b);
}

} // namespace pqx
