/*
 * Lists the (competence, establishment) entries that Lista_Estab_Sem_Cadastro reports as
 * programmed without registry, lets the user check them, and deletes the checked ones through
 * Exclui_Programacao_Estab. Loading is deferred: showEvent posts a zero-delay call to Timer1Timer,
 * so the window can paint its waiting message before the query runs, and m_carregado keeps the
 * load to one run. List items hold only text, so deletion maps each checked line back to
 * m_entradas by comparing texto(). Excluir stays disabled until a non-empty list has loaded.
 */
#include "maintenance/gui/TF_Exclui_Estab_sem_PQX.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/core/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pqx
{

TF_Exclui_Estab_sem_PQX::TF_Exclui_Estab_sem_PQX(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Exclui_Estab_sem_PQX"));
    setWindowTitle(QStringLiteral("Exclui Estabelecimento com Programação e sem Cadastro"));
    resize(460, 420);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("UPS_CheckListBox"));
    m_lista->setAccessibleName(QStringLiteral("Estabelecimentos sem cadastro"));
    // Sorting can put rows in a different order from m_entradas, which is why deletion matches
    // entries by text rather than by row index.
    m_lista->setSortingEnabled(true);
    m_todos = new QCheckBox(QStringLiteral("Marcar Todos os Estabelecimentos"), this);
    m_todos->setObjectName(QStringLiteral("cb_todos"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Panel1"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_excluir = new QPushButton(QStringLiteral("&Excluir"), this);
    m_excluir->setObjectName(QStringLiteral("BitBtn1"));
    m_excluir->setEnabled(false);
    m_sair = new QPushButton(QStringLiteral("&Sair"), this);
    m_sair->setObjectName(QStringLiteral("BitBtn2"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_todos);
    buttons->addStretch();
    buttons->addWidget(m_excluir);
    buttons->addWidget(m_sair);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_lista, 1);
    main->addWidget(m_status);
    main->addLayout(buttons);

    connect(m_todos, &QCheckBox::clicked, this, [this] { cb_todosClick(); });
    Conecta_Acao(m_excluir, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BitBtn1Click(); });
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Exclui_Estab_sem_PQX::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Later shows, such as after the window was hidden, neither reset the status nor reload the
    // list.
    if (m_carregado) return;
    m_status->setText(QStringLiteral("Aguarde, verificando base de dados..."));
    QTimer::singleShot(0, this, [this] { Timer1Timer(); });
}

void TF_Exclui_Estab_sem_PQX::Timer1Timer()
{
    // Checked again because a second show before the first tick posts another call.
    if (m_carregado) return;
    // Set before the query, so a failed load is never retried. The list stays empty and Excluir
    // stays disabled.
    m_carregado = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_entradas = Lista_Estab_Sem_Cadastro(m_ctx);
    } catch (const DbError &e) {
        // Restores the cursor before the modal error box so the user does not see a wait cursor
        // over it.
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(e.message());
        m_status->clear();
        return;
    }
    QApplication::restoreOverrideCursor();
    for (const EntradaSemCadastro &e : m_entradas) {
        auto *it = new QListWidgetItem(e.texto(), m_lista);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    m_status->clear();
    // With nothing to delete, the user is told so and the dialog rejects itself on the next
    // event-loop pass.
    if (m_entradas.isEmpty()) {
        m_ctx.dialogs.info(msg::semFichaSemCadastro());
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    m_excluir->setEnabled(true);
}

void TF_Exclui_Estab_sem_PQX::cb_todosClick()
{
    // An empty list forces the box back to unchecked, so "all" never appears checked over nothing.
    if (m_lista->count() == 0) {
        m_todos->setChecked(false);
        return;
    }
    for (int i = 0; i < m_lista->count(); ++i)
        m_lista->item(i)->setCheckState(m_todos->isChecked() ? Qt::Checked : Qt::Unchecked);
}

// Returns false without touching the database when no line is checked.
bool TF_Exclui_Estab_sem_PQX::BitBtn1Click()
{
    QList<EntradaSemCadastro> marcadas;
    for (int i = 0; i < m_lista->count(); ++i) {
        if (m_lista->item(i)->checkState() != Qt::Checked) continue;
        const QString t = m_lista->item(i)->text();
        // Every entry with matching text is collected, so entries that share a text all go with
        // one checked line.
        for (const EntradaSemCadastro &e : m_entradas)
            if (e.texto() == t) marcadas << e;
    }
    if (marcadas.isEmpty()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = Exclui_Programacao_Estab(m_ctx, marcadas);
        m_ctx.dialogs.info(msg::programacaoExcluida());
    } catch (const DbError &) {
        m_ctx.dialogs.error(msg::problemasExcluir());
    }
    QApplication::restoreOverrideCursor();
    // Only a true result closes the dialog. Otherwise it stays open with its checks as they were.
    if (ok) accept();
    return ok;
}

} // namespace pqx
