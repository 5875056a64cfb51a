// A database error that a window lets through reaches the error box; the window and the event
// loop go on.
#include "app/gui/AplicacaoProtegida.h"
#include "db/core/Query.h"
#include "tests/support/TestDb.h"

#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace pqx;

namespace
{

// A window whose key handler runs a query on a table that does not exist, and catches nothing.
class JanelaSemCatch : public QWidget
{
public:
    explicit JanelaSemCatch(Transaction &tr) : m_tr(tr) {}
    int handled = 0;

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        ++handled;
        Query q(m_tr, QStringLiteral("select X from TABELA_QUE_NAO_EXISTE"));
        q.open();
    }

private:
    Transaction &m_tr;
};

TEST(ErrorNet, UncaughtDatabaseErrorIsShownAndTheWindowStaysOpen)
{
    test::TestDb db;
    JanelaSemCatch w(db.tx());
    w.show();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    for (int i = 0; i < 2; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        EXPECT_FALSE(Entrega_Com_Rede(app, &db.dialogs(), &w, &key));
    }
    EXPECT_EQ(w.handled, 2);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(db.dialogs().entries().size(), 2);
    EXPECT_EQ(db.dialogs().entries().first().kind, MsgKind::Error);
    EXPECT_TRUE(db.dialogs().entries().first().text.contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")))
        << db.dialogs().entries().first().text.toStdString();
}

} // namespace
