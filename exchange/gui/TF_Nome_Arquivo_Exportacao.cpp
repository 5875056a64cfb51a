/*
 * Shows a dialog that asks for a folder and a file name of up to 8 ASCII letters or digits. The
 * folder field shows the path with native separators, and pasta() returns it trimmed and with "/"
 * separators. OKClick passes pasta() and nome() to Confirma_Nome_Arquivo and shows its warnings
 * whatever the outcome. It closes the dialog with accept() only when the confirmation is ok;
 * otherwise the focus goes back to the name field. ProcuraClick fills the folder field from a
 * folder chooser, and the event filter highlights the name field while it has the focus.
 */
#include "exchange/gui/TF_Nome_Arquivo_Exportacao.h"
#include "ui/gui/Acao.h"
#include "exchange/core/ExportaKwt.h"
#include "ui/core/Dialogs.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pqx
{

TF_Nome_Arquivo_Exportacao::TF_Nome_Arquivo_Exportacao(AppContext &ctx, const QString &pasta, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Nome_Arquivo_Exportacao"));
    setWindowTitle(QStringLiteral("Nome do Arquivo"));

    auto *titulo = new QLabel(QStringLiteral("Nome do Arquivo"), this);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    titulo->setFont(f);
    auto *instrucoes = new QLabel(
        QStringLiteral("Selecione a pasta e digite o nome do \narquivo com 8 posições. Sem Extensão."), this);

    // The text is shown in native form, so anything that reads it must go through pasta(), which
    // converts it back.
    m_pasta = new QLineEdit(QDir::toNativeSeparators(pasta), this);
    m_pasta->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_pasta->setToolTip(QStringLiteral("Informe em que pasta contem os arquivos KWT_LOCAL.FDB E KWT_NACIONAL.FDB"));
    auto *procura = new QPushButton(QStringLiteral("..."), this);
    procura->setObjectName(QStringLiteral("Procura_Pasta"));
    procura->setAutoDefault(false);
    procura->setToolTip(m_pasta->toolTip());

    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("Edit1"));
    // The validator below accepts 0 to 8 characters, so an empty name can be typed; only the check
    // in OKClick can refuse it.
    m_nome->setMaxLength(8);
    m_nome->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,8}")), m_nome));
    // Without this install, eventFilter never sees this field's focus changes and the highlight
    // never appears.
    m_nome->installEventFilter(this);

    auto *cancela = new QPushButton(QStringLiteral("Cancela"), this);
    cancela->setObjectName(QStringLiteral("Cancela_BitBtn"));
    cancela->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK_BitBtn"));
    // Only OK is the default button and the others have autoDefault off, so Enter always triggers
    // OK and never the browse or cancel buttons.
    ok->setDefault(true);

    auto *grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Pasta:"), this), 0, 0);
    grade->addWidget(m_pasta, 0, 1);
    grade->addWidget(procura, 0, 2);
    grade->addWidget(new QLabel(QStringLiteral("Nome do Arquivo:"), this), 1, 0);
    grade->addWidget(m_nome, 1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cancela);
    botoes->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(instrucoes);
    layout->addLayout(grade);
    layout->addLayout(botoes);

    Conecta_Acao(ok, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Nome_Arquivo_Exportacao::OKClick);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    Conecta_Acao(procura, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Nome_Arquivo_Exportacao::ProcuraClick);
    m_nome->setFocus();
}

// A folder entered as "C:\dados  " comes back as "C:/dados".
QString TF_Nome_Arquivo_Exportacao::pasta() const { return QDir::fromNativeSeparators(m_pasta->text().trimmed()); }
QString TF_Nome_Arquivo_Exportacao::nome() const { return m_nome->text(); }

void TF_Nome_Arquivo_Exportacao::OKClick()
{
    const ConfirmacaoNome c = Confirma_Nome_Arquivo(m_ctx, pasta(), nome());
    // Warnings are shown even when the name is accepted.
    mostra(m_ctx.dialogs, c.avisos);
    if (!c.ok) {
        m_nome->setFocus();
        return;
    }
    accept();
}

void TF_Nome_Arquivo_Exportacao::ProcuraClick()
{
    const QString p = m_ctx.dialogs.chooseFolder(QStringLiteral("Pasta do arquivo"), pasta());
    // An empty result means the chooser was cancelled, so the field keeps its folder.
    if (!p.isEmpty()) m_pasta->setText(QDir::toNativeSeparators(p));
}

// The name field turns yellow while it has the focus.
bool TF_Nome_Arquivo_Exportacao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nome && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_nome->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("background: yellow;") : QString());
    // The focus events are only observed, not consumed; the base filter still decides.
    return QDialog::eventFilter(watched, event);
}

} // namespace pqx
