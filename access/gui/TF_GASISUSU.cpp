/*
 * Administers accounts through a combo box of users and a grid of options, whose mark column shows
 * what the selected user may use. showEvent loads the options, fills the grid and lists the users
 * once. Changing, entering or leaving the combo re-reads that user's marks into m_options, while
 * Enter or a double click toggles one mark locally until Gravar saves it. Each action runs inside
 * guarded, which turns Recusa into a warning and Falha into an error, and then esperaServidor
 * waits for any server requests the action collected.
 */
#include "access/gui/TF_GASISUSU.h"
#include "ui/gui/Acao.h"
#include "access/gui/TF_SISUSU.h"
#include "access/core/ContasServidor.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/core/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// Column order of the grid. ColCount sizes both the table and the cell array in fillGrid. The last
// three columns are hidden and carry the option's modulo, rotina and funcao.
enum Col { ColMarca, ColDescricao, ColModulo, ColRotina, ColFuncao, ColCount };

// Auto-default is off so that no button turns into the dialog's default when Enter is pressed.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TF_GASISUSU::TF_GASISUSU(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_GASISUSU"));
    setWindowTitle(QStringLiteral("Usuários"));

    m_users = new QComboBox(this);
    m_users->setObjectName(QStringLiteral("Usuarios_ComboBox"));
    m_users->setMinimumWidth(180);
    // The combo box filter handles Enter, typed keys and focus changes; see eventFilter.
    m_users->installEventFilter(this);

    auto *add = button(this, "Adicionar_BitBtn", QStringLiteral("Adicionar"), QStringLiteral("Adicionar Novo Usuario"));
    auto *pwd = button(this, "AltSenha_BitBtn", QStringLiteral("Alt. Senha"),
                       QStringLiteral("Altera Password de Usuario Existente"));
    auto *del = button(this, "Eliminar_BitBtn", QStringLiteral("Eliminar"), QStringLiteral("Eliminar Usuario"));
    auto *save = button(this, "Gravar_BitBtn", QStringLiteral("&Gravar"));
    auto *quit = button(this, "Sair_BitBtn", QStringLiteral("&Sair"));

    auto *caption = new QLabel(QStringLiteral("Aplicações Disponíveis"), this);
    caption->setObjectName(QStringLiteral("Aplicacoes_Label"));
    m_grid = new QTableWidget(0, ColCount, this);
    m_grid->setObjectName(QStringLiteral("Opcoes_StringGrid"));
    caption->setBuddy(m_grid);
    m_grid->setAccessibleName(caption->text());
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Opção"), QString(), QString(), QString()});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Cells cannot be edited, so marks change only through toggleRow.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(ColMarca, 32);
    m_grid->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    for (int c : {ColModulo, ColRotina, ColFuncao})
        m_grid->setColumnHidden(c, true);
    QFont mono = m_grid->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_grid->setFont(mono); // the indentation of the levels lines up
    m_grid->installEventFilter(this);

    auto *top = new QHBoxLayout;
    auto *rotuloUsuario = new QLabel(QStringLiteral("&Usuário:"), this);
    rotuloUsuario->setBuddy(m_users);
    top->addWidget(rotuloUsuario);
    top->addWidget(m_users, 1);
    top->addWidget(add);
    top->addWidget(pwd);
    top->addWidget(del);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(quit);
    auto *l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(caption);
    l->addWidget(m_grid, 1);
    // Only while the server's account service is awaited.
    m_servidor = new QLabel(this);
    m_servidor->setObjectName(QStringLiteral("Servidor_Label"));
    m_servidor->hide();
    l->addWidget(m_servidor);
    l->addLayout(bottom);
    resize(560, 560);

    Conecta_Acao(add, &QPushButton::clicked, this, m_ctx.dialogs, &TF_GASISUSU::Adicionar_Click);
    Conecta_Acao(pwd, &QPushButton::clicked, this, m_ctx.dialogs, &TF_GASISUSU::AltSenha_Click);
    Conecta_Acao(del, &QPushButton::clicked, this, m_ctx.dialogs, &TF_GASISUSU::Eliminar_Click);
    Conecta_Acao(save, &QPushButton::clicked, this, m_ctx.dialogs, &TF_GASISUSU::Gravar_Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    // The index is ignored because marcaUsuario reads the current text itself.
    connect(m_users, &QComboBox::currentIndexChanged, this, [this] { marcaUsuario(); });
    // A double click on any cell of a row toggles that row's mark.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggleRow(row); });

    // Default prompt: returns false when TF_SISUSU03 is cancelled, and otherwise hands back the
    // name and password exactly as typed.
    m_newUserPrompt = [this](QString &user, QString &password) {
        TF_SISUSU03 d(this);
        if (d.exec() != QDialog::Accepted) return false;
        user = d.userName();
        password = d.password();
        return true;
    };
    // Also returns false when an empty password is accepted, so AltSenha_Click then does nothing.
    m_passwordPrompt = [this](QString &password) {
        TF_SISUSU02 d(this);
        if (d.exec() != QDialog::Accepted) return false;
        password = d.password();
        return !password.isEmpty();
    };
}

// Only Recusa and Falha are caught here; any other exception passes through to the caller.
void TF_GASISUSU::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Recusa &e) {
        m_ctx.dialogs.warning(e.message());
    } catch (const Falha &e) {
        m_ctx.dialogs.error(e.message());
    }
}

// An empty list returns at once and shows no message. Otherwise the label and a wait cursor are
// shown while esperaPedidos waits at most kSegundos. A Falha from the wait becomes a Recusado
// answer carrying its message. The cursor and label are cleared before the answer is shown: Feito
// as information, anything else as a warning.
void TF_GASISUSU::esperaServidor(const QList<qint64> &pedidos)
{
    if (pedidos.isEmpty()) return;
    constexpr int kSegundos = 15;
    m_servidor->setText(QStringLiteral("Aguardando o serviço de contas do servidor..."));
    m_servidor->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RespostaConta r;
    try {
        r = esperaPedidos(m_ctx.dm.tx(), pedidos, kSegundos, [this](int s, int limite) {
            m_servidor->setText(
                QStringLiteral("Aguardando o serviço de contas do servidor (%1 s de %2 s)...").arg(s).arg(limite));
            // Excluding user input lets the label repaint during the wait while clicks and keys
            // stay queued.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const Falha &e) {
        r.situacao = RespostaConta::Recusado;
        r.texto = e.message();
    }
    QApplication::restoreOverrideCursor();
    m_servidor->hide();
    if (r.situacao == RespostaConta::Feito)
        m_ctx.dialogs.info(r.texto);
    else
        m_ctx.dialogs.warning(r.texto);
}

// Loads only once per window. m_loaded is set before the work, so a failed load is not retried on
// a later showing.
void TF_GASISUSU::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_loaded) return;
    m_loaded = true;
    guarded([this] {
        m_options = loadOptions(m_ctx.dm.tx());
        fillGrid();
        loadUsers();
    });
}

void TF_GASISUSU::loadUsers()
{
    // Blocking signals stops clear and addItems from calling marcaUsuario repeatedly; it is called
    // once below instead.
    const QSignalBlocker block(m_users);
    m_users->clear();
    m_users->addItems(listUsers(m_ctx.dm.tx()));
    // Selects the first user, or none when the list is empty, in which case marcaUsuario clears
    // every mark.
    m_users->setCurrentIndex(m_users->count() > 0 ? 0 : -1);
    marcaUsuario();
}

void TF_GASISUSU::fillGrid()
{
    // Every row starts with the no-mark text; the real marks come later from marcaUsuario through
    // showMarks.
    m_grid->setRowCount(int(m_options.size()));
    for (int r = 0; r < m_options.size(); ++r) {
        const OptionRow &o = m_options.at(r);
        const QString cells[ColCount] = {msg::semMarca(), o.descricao, o.modulo, o.rotina, o.funcao};
        for (int c = 0; c < ColCount; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void TF_GASISUSU::showMarks()
{
    // Bounded by both sizes, so a grid and option list of different lengths cannot index past
    // either one.
    for (int r = 0; r < m_options.size() && r < m_grid->rowCount(); ++r)
        m_grid->item(r, ColMarca)->setText(m_options.at(r).marked ? msg::marca() : msg::semMarca());
}

QString TF_GASISUSU::selectedUser() const { return m_users->currentText(); }

void TF_GASISUSU::marcaUsuario()
{
    guarded([this] {
        // With no user selected, the marks are cleared locally without a database call.
        if (selectedUser().isEmpty()) {
            for (OptionRow &o : m_options)
                o.marked = false;
        } else {
            // markOptions sets the marked flags of m_options for this user from the database.
            markOptions(m_ctx.dm.tx(), selectedUser(), m_options);
        }
        showMarks();
    });
}

void TF_GASISUSU::toggleRow(int row)
{
    // currentRow gives -1 when no row is current, and that case is ignored. The toggle changes
    // only m_options and the grid until Gravar saves it.
    if (row < 0 || row >= m_options.size()) return;
    m_options[row].marked = !m_options[row].marked;
    showMarks();
}

bool TF_GASISUSU::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == m_grid && enter) {
            toggleRow(m_grid->currentRow());
            return true;
        }
        // Enter on the combo re-reads the marks and moves focus to the grid.
        if (watched == m_users) {
            if (enter) {
                marcaUsuario();
                m_grid->setFocus();
                return true;
            }
            // Keys with text, such as letters, are swallowed. Keys without text, such as the
            // arrows, still reach the combo.
            if (!k->text().isEmpty()) return true; // typed keys do not pick a user
        }
    } else if (watched == m_users && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Entering or leaving the combo re-reads the stored marks, which replaces any toggles not
        // yet saved.
        marcaUsuario();
    }
    return QDialog::eventFilter(watched, event);
}

void TF_GASISUSU::Gravar_Click()
{
    // The question comes first; when no user is selected, the method then returns silently.
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Deseja Gravar as Alterações?"), QStringLiteral("AVISO"))) return;
    const QString user = selectedUser();
    if (user.isEmpty()) return;
    QList<qint64> pedidos;
    // esperaServidor runs after guarded even if it reported an error, using whatever requests
    // savePermissions had already collected.
    guarded([&] { savePermissions(m_ctx.dm.tx(), user, m_options, &pedidos); });
    esperaServidor(pedidos);
}

void TF_GASISUSU::Adicionar_Click()
{
    QString user, password;
    // Nothing happens when no prompt is set or when the prompt is cancelled.
    if (!m_newUserPrompt || !m_newUserPrompt(user, password)) return;
    QList<qint64> pedidos;
    guarded([&] {
        const QString refusal = addUser(m_ctx.dm.tx(), user, password, &pedidos);
        // A non-empty refusal is shown as information and the combo is left unchanged.
        if (!refusal.isEmpty()) {
            m_ctx.dialogs.info(refusal);
            return;
        }
        // Blocked because adding to an empty combo would select it and fire currentIndexChanged;
        // the marks shown are kept.
        const QSignalBlocker block(m_users);
        m_users->addItem(user.trimmed());
    });
    esperaServidor(pedidos);
}

void TF_GASISUSU::AltSenha_Click()
{
    QString password;
    // The password is asked before the user is checked, so with no user selected the typed
    // password is simply dropped.
    if (!m_passwordPrompt || !m_passwordPrompt(password)) return;
    const QString user = selectedUser();
    if (user.isEmpty()) return;
    QList<qint64> pedidos;
    guarded([&] { setUserPassword(m_ctx.dm.tx(), user, password, &pedidos); });
    esperaServidor(pedidos);
}

void TF_GASISUSU::Eliminar_Click()
{
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Confirma Exclusão do Usuário?"), QStringLiteral("AVISO"))) return;
    const QString user = selectedUser();
    if (user.isEmpty()) return;
    QList<qint64> pedidos;
    guarded([&] {
        // Reloading selects the first remaining user and re-reads the marks. It is skipped if
        // deleteUser throws.
        deleteUser(m_ctx.dm.tx(), user, &pedidos);
        loadUsers();
    });
    esperaServidor(pedidos);
}

} // namespace pqx
