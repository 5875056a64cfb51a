/*
 * Builds the main window and sends each menu choice to its action. The constructor draws a
 * gradient background, places the month's panel and a hidden message label over it, builds the
 * menus from menuTree with every gated item switched off, and adds the status labels. executaItem
 * is the one path from a menu action to its MenuAction; panel steps reach it by triggering the
 * same action. After the item returns it does the follow-up work: rollback, status, panel and a
 * waiting close. closeEvent first closes the open dialogs and waits for the item to return; only
 * then does it roll back and disconnect.
 */
#include "app/gui/TF_GAMENU.h"
#include "app/gui/PainelMesWidget.h"
#include "db/core/DbError.h"
#include "reports/core/PainelMes.h"
#include "ui/gui/Acao.h"
#include "ui/gui/Acessibilidade.h"
#include "access/core/Permissions.h"
#include "base/Formats.h"
#include "db/core/DataModule.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "session/core/MenuActions.h"
#include "session/core/MenuTree.h"
#include "session/core/StatusValues.h"
#include "ui/core/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// The background of the frame.
class Fundo : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Font sizes follow the height with lower limits of 24 and 10 points. At a height of 600, the
    // title is 50 points and the subtitle 15 points.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
        g.setColorAt(1, QColor(0x0b, 0x25, 0x3f));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPointSize(qMax(24, height() / 12));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 60));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("PQX Zelvano"));
        f.setPointSize(qMax(10, height() / 40));
        f.setBold(false);
        p.setFont(f);
        // Moving only the top edge down by height/5 moves the centred subtitle down by height/10.
        // At a height of 600 it sits 60 pixels below the middle.
        p.drawText(rect().adjusted(0, height() / 5, 0, 0), Qt::AlignCenter,
                   QStringLiteral("Programação Físico-Orçamentária Ambulatorial - SUS"));
    }
};

struct StatusLabel {
    const char *name, *hint;
};
// Labels are added left to right in this order. mostraStatus looks each label up by these names,
// so a name changed here must also be changed there.
const StatusLabel kStatus[] = {
    {"Sigla_Label", "Instalação"},       {"Condic_Label", "Gestão"},
    {"AnoMes_Label", "Competencia"},     {"Estado_Sistema_Label", "Estado do Sistema"},
    {"RAINHA_LABEL", "Versão do BDKWT"}, {"LM_USERNAME", "Usuário"},
    {"Versao_Label", "Versão"},
};
// Items whose windows change what the month's panel shows.
bool mudaPainel(const QString &item)
{
    // The set is built once, on the first call.
    static const QSet<QString> itens{
        QStringLiteral("CONGES"),  QStringLiteral("CONFIN"),   QStringLiteral("UTLCMP"), QStringLiteral("UTLKWT"),
        QStringLiteral("UTLCNS"),  QStringLiteral("UTLIMP"),   QStringLiteral("UTLVAL"), QStringLiteral("UTLBKP"),
        QStringLiteral("UTLCONS"), QStringLiteral("UTLEXC"),   QStringLiteral("UTLCOR"), QStringLiteral("UTLEPR"),
        QStringLiteral("UTLITP"),  QStringLiteral("UTLCOPIA"), QStringLiteral("UTLNVL"), QStringLiteral("ORCCAD"),
        QStringLiteral("ORCIMP"),  QStringLiteral("ORCEXP"),   QStringLiteral("ORCKWT")};
    return itens.contains(item);
}
} // namespace

TF_GAMENU::TF_GAMENU(AppContext &ctx, const MenuActions &menus, const UpgradeHooks &upgrade, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_menus(menus), m_upgrade(upgrade)
{
    setObjectName(QStringLiteral("F_GAMENU"));
    setWindowTitle(QStringLiteral("PQX Zelvano - SUS"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    aplicaFormatos();
    Instala_Acessibilidade(); // before any window is made, so a screen reader hears what each combo is for
    setCentralWidget(new Fundo(this));
    // Shown once the user has logged in and the database is at the current version.
    m_painelMes = new PainelMesWidget(centralWidget());
    m_painelMes->hide();
    auto *layout = new QVBoxLayout(centralWidget());
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(m_painelMes);
    connect(m_painelMes, &PainelMesWidget::aberto, this, &TF_GAMENU::abrePasso);
    // The message label has no layout; centraPainel places it by hand, so its fixed size of 560 by
    // 64 is what gets centred.
    m_panel = new QLabel(centralWidget());
    m_panel->setObjectName(QStringLiteral("Panel_Mensagem"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(2);
    m_panel->setAutoFillBackground(true);
    m_panel->setStyleSheet(QStringLiteral("background:#f0f0f0; color:#102030; font-weight:bold; padding:12px;"));
    m_panel->resize(560, 64);
    m_panel->hide();
    montaMenus();
    montaStatus();
    // The upgrade rewrites the table version (and may move the competence) step by step.
    m_upgrade.refreshStatus = [this](AppContext &) {
        Muda_Label_CMP();
        statusBar()->repaint();
    };
}

TF_GAMENU::~TF_GAMENU() = default;

void TF_GAMENU::montaMenus()
{
    // A parent menu must appear in menuTree before its children. A child whose parent has not been
    // seen yet gets a null parent here and lands on the menu bar.
    QHash<QString, QMenu *> menus;
    for (const MenuItem &item : menuTree()) {
        QAction *action;
        QMenu *parentMenu = item.parent.isEmpty() ? nullptr : menus.value(item.parent);
        if (item.isMenu) {
            QMenu *m = parentMenu ? parentMenu->addMenu(item.shown) : menuBar()->addMenu(item.shown);
            m->setObjectName(item.name);
            m->setToolTipsVisible(true);
            menus.insert(item.name, m);
            action = m->menuAction();
        } else {
            action = parentMenu ? parentMenu->addAction(item.shown) : menuBar()->addAction(item.shown);
            const QString name = item.name;
            connect(action, &QAction::triggered, this, [this, name] { executaItem(name); });
        }
        action->setObjectName(item.name);
        if (!item.hint.isEmpty()) {
            action->setToolTip(item.hint);
            action->setStatusTip(item.hint);
        }
        // Everything gated starts switched off; the help menu shows, greyed, until granted.
        action->setEnabled(item.alwaysOn);
        action->setVisible(item.alwaysOn || item.visibleUngranted);
        m_actions.insert(item.name, action);
    }
    // The items used every day; a gated item's shortcut works only while the item is on.
    const struct {
        const char *name;
        QKeySequence keys;
    } atalhos[] = {
        {"ORCCAD", QKeySequence(Qt::CTRL | Qt::Key_E)}, {"UTLVAL", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"CONFIN", QKeySequence(Qt::CTRL | Qt::Key_I)}, {"ORCKWT", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {"RELESP", QKeySequence(Qt::CTRL | Qt::Key_R)}, {"Sair1", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    // Only items that exist get a shortcut. A disabled action's shortcut does not fire, so gated
    // items respond only once they are granted.
    for (const auto &a : atalhos)
        if (QAction *action = m_actions.value(QString::fromLatin1(a.name))) action->setShortcut(a.keys);
    // F10 opens the menu bar, as on other desktops.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        // Focuses the first top-level menu that is visible and enabled. If there is none, F10 does
        // nothing.
        for (QAction *a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled()) {
                menuBar()->setFocus(Qt::MenuBarFocusReason);
                menuBar()->setActiveAction(a);
                return;
            }
    });
}

void TF_GAMENU::montaStatus()
{
    for (const StatusLabel &s : kStatus) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(s.name));
        l->setToolTip(QString::fromUtf8(s.hint));
        // A screen reader says what the value is, not only "355030".
        l->setAccessibleDescription(l->toolTip());
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(60);
        l->setContentsMargins(4, 0, 4, 0);
        // As wide as their texts: the room left of them shows the messages (what a save wrote).
        statusBar()->addPermanentWidget(l, 0);
        m_labels.insert(l->objectName(), l);
    }
    mostraStatus();
}

void TF_GAMENU::mostraStatus()
{
    const Session &s = m_ctx.session;
    // Uses value() without a check, so every name here must have been created by montaStatus.
    m_labels.value(QStringLiteral("Sigla_Label"))->setText(s.Municipio_Instalacao);
    m_labels.value(QStringLiteral("Condic_Label"))->setText(s.Condicao_Gestao);
    m_labels.value(QStringLiteral("AnoMes_Label"))->setText(s.AnoMes);
    m_labels.value(QStringLiteral("Estado_Sistema_Label"))->setText(s.Estado_Sistema);
    m_labels.value(QStringLiteral("RAINHA_LABEL"))->setText(s.Versao_BDKWT);
    m_labels.value(QStringLiteral("LM_USERNAME"))->setText(s.LM_USERNAME);
    m_labels.value(QStringLiteral("Versao_Label"))->setText(s.Versao_Sistema);
}

void TF_GAMENU::Muda_Label_CMP()
{
    // The title changes only when the control record reports a change, but the labels are
    // refreshed every time.
    if (pqx::Muda_Label_CMP(m_ctx)) setWindowTitle(tituloJanelaPrincipal(m_ctx.session.Nome_Gestor));
    mostraStatus();
}

void TF_GAMENU::aplicaPermissoes(const Permissions &perms)
{
    for (const MenuItem &item : menuTree()) {
        // Items that are always on keep the state montaMenus gave them. Every other item follows
        // menuItemEnabled, with the user's grants as the test.
        if (item.alwaysOn) continue;
        const bool on = menuItemEnabled(
            [&perms](const QString &m, const QString &r, const QString &f) { return perms.grants(m, r, f); },
            m_ctx.session, item.name);
        QAction *a = m_actions.value(item.name);
        a->setEnabled(on);
        a->setVisible(on || item.visibleUngranted);
    }
}

bool TF_GAMENU::detalhesPresentes()
{
    const DetalhesCmp d = Verifica_Detalhes_CMP(m_ctx);
    if (d.aviso) mostra(m_ctx.dialogs, {*d.aviso});
    return d.ok;
}

void TF_GAMENU::executaItem(const QString &itemName)
{
    const MenuItem *item = findMenuItem(itemName);
    // Names that are not in the menu tree are ignored.
    if (!item) return;
    if (item->needsDetails && !detalhesPresentes()) return;
    if (const MenuAction action = m_menus.find(itemName)) {
        Executa_Acao(m_ctx.dialogs, [&] { action(m_ctx, this); });
    } else if (itemName != QLatin1String("SERVIO1") && itemName != QLatin1String("CLASSSERVIO1")) {
        m_ctx.dialogs.info(QStringLiteral("Opção ainda não disponível nesta versão: ") +
                           QString(item->caption).remove(QLatin1Char('&')));
    }
    // What the main window does once the item's window has closed.
    if (item->rollbackAfter) m_ctx.dm.rollbackOpenWork();
    if (itemName == QLatin1String("UTLCMP")) {
        Muda_Label_CMP();
        detalhesPresentes();
    } else if (itemName == QLatin1String("UTLKWT")) {
        aplicaFormatos();
    } else if (itemName == QLatin1String("UTLBCO")) {
        m_ctx.dm.Conecta_Banco();
        Muda_Label_CMP();
        encerra(0);
        return;
    }
    mostraStatus();
    if (mudaPainel(itemName)) atualizaPainel();
    // A close asked for while the item's window was open goes on once that window has gone.
    if (m_fecharDepois) {
        m_fecharDepois = false;
        // The close is queued so that this call and the item's stack unwind before closeEvent runs
        // again.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TF_GAMENU::atualizaPainel()
{
    try {
        // A database error shows its message in the panel's place, and the panel is shown either
        // way. Other exceptions are not caught here.
        m_painelMes->mostra(Le_Painel_Mes(m_ctx));
    } catch (const DbError &e) {
        m_painelMes->mostraFalha(e.message());
    }
    m_painelMes->show();
}

void TF_GAMENU::abrePasso(const QString &itemName)
{
    QAction *a = m_actions.value(itemName);
    if (!a) return;
    // Only what the menu would open: an item the user was not granted stays closed.
    if (!a->isEnabled() || !a->isVisible()) {
        m_ctx.dialogs.info(QStringLiteral("Seu usuário não tem acesso a esta opção: ") +
                           QString(a->text()).remove(QLatin1Char('&')));
        return;
    }
    // Triggering the action runs the same executaItem path as the menu does.
    a->trigger();
}

void TF_GAMENU::centraPainel()
{
    QWidget *c = centralWidget();
    // With a central area of 800 by 600, the 560 by 64 label goes to (120, 268).
    m_panel->move(c->width() / 2 - m_panel->width() / 2, c->height() / 2 - m_panel->height() / 2);
}

void TF_GAMENU::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    centraPainel();
}

void TF_GAMENU::mostraPainel(const QString &text)
{
    m_panel->setText(text);
    m_panel->setVisible(true);
    m_panel->raise();
    // repaint() draws the message at once, before the blocking work that follows can hold up the
    // event loop.
    m_panel->repaint();
}

void TF_GAMENU::encerra(int code)
{
    // m_ended is set before close(), so closeEvent skips the dialog check and disconnects straight
    // away.
    m_ended = true;
    m_exitCode = code;
    close();
    QCoreApplication::exit(code);
}

void TF_GAMENU::closeEvent(QCloseEvent *e)
{
    // Each window still open asks its own question first (unsaved work); the main window goes
    // once the item that opened them has returned.
    QWidget *w = QApplication::activeModalWidget();
    if (!m_ended && w && w != this) {
        // Makes at most 20 tries. If a dialog refuses to close (for example, its user keeps
        // unsaved work), the main window stays open.
        for (int i = 0; w && w != this && i < 20; ++i, w = QApplication::activeModalWidget()) {
            if (!w->close()) {
                e->ignore();
                return;
            }
        }
        // Even after all dialogs have closed, the window waits. executaItem sees this flag once
        // the item's call returns and closes the window then.
        m_fecharDepois = true;
        e->ignore();
        return;
    }
    // Whatever a window left uncommitted (and the row locks it holds) goes with the connection.
    m_ctx.dm.rollbackOpenWork();
    m_ctx.dm.Desconecta_Banco();
    e->accept();
}

} // namespace pqx
