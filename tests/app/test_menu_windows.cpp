// Every window of the main menu fits a 1366x768 screen and can be used by keyboard and screen
// reader: each item's window is opened from the main window on a database at the current version,
// measured and walked through the accessibility interface while it is shown, and closed.
#include "../support/Acessivel.h"
#include "../support/Tela.h"
#include "app/gui/AppMenu.h"
#include "app/gui/TDir_param.h"
#include "app/gui/TF_GAMENU.h"
#include "values/gui/ValoresDialogos.h"
#include "ui/gui/Acessibilidade.h"
#include "ui/gui/ReportPreview.h"
#include "maintenance/core/UpgradeServices.h"
#include "schema/core/CreateDatabase.h"
#include "schema/core/upgrade/Upgrade.h"
#include "session/core/MenuActions.h"
#include "db/core/Query.h"
#include "session/core/MenuTree.h"
#include "../support/TestDb.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pqx;
using namespace pqx::test;

namespace
{

TEST(JanelasDoMenu, EveryWindowFitsTheScreenAndNamesItsControls)
{
    // The upgrade consumes its update files: it works on copies.
    QTemporaryDir updates, config;
    for (const QString &f : QDir(binDir()).entryList({"temp000*"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(binDir() + "/" + f, updates.path() + "/" + f));
    qputenv("PQXZEL_UPDATE_DIR", QFile::encodeName(updates.path()));
    qputenv("PQXZEL_INI", QFile::encodeName(config.path() + "/PQXZEL.ini"));
    TestDb db;
    AppContext ctx = db.ctx();
    Cria_Banco(ctx);
    const MenuActions menus = programMenu();
    TF_GAMENU main(ctx, menus, upgradeServices());
    ASSERT_NO_THROW(Atualiza_Banco(ctx, main.upgradeHooks()));
    // Procedure details of the competence, so that the gated items (editor, values) open too.
    execSql(db.tx(), QStringLiteral("INSERT INTO S_PADET (DET_CMP, DET_PA, DET_COD) "
                                    "SELECT CTR_MVM, '030101001', '053' FROM S_CTR"));
    db.tx().commit();
    db.session().LM_USERNAME = QStringLiteral("MESTRE");

    main.resize(1366, 728);
    main.show();
    main.Muda_Label_CMP();
    // The main window itself, with its month's panel.
    main.atualizaPainel();
    for (const QString &f : faltasDeAcesso(main))
        ADD_FAILURE() << "F_GAMENU: " << f.toStdString();
    // Items that end the program or leave the database.
    const QStringList fora{QStringLiteral("Sair1"), QStringLiteral("UTLBCO")};
    int vistas = 0;
    for (const MenuItem &item : menuTree()) {
        if (fora.contains(item.name) || !menus.has(item.name)) continue;
        QList<QWidget *> medidas;
        // Each modal window that shows is measured once and closed; a window it opens in turn is
        // met on a later tick.
        QTimer tick;
        tick.setInterval(20);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) return;
            if (!medidas.contains(w)) {
                medidas << w;
                SCOPED_TRACE(item.name.toStdString() + " " + w->metaObject()->className());
                naTela(*w);
                cabeNaTela(*w);
                for (const QString &f : faltasDeAcesso(*w))
                    ADD_FAILURE() << f.toStdString();
                const QString dir = qEnvironmentVariable("PQXZEL_SHOTS");
                if (!dir.isEmpty()) w->grab().save(dir + "/menu_" + item.name + ".png");
            }
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
        });
        tick.start();
        main.executaItem(item.name); // as the menu does: the gate, the window, the roll-back after it
        tick.stop();
        vistas += int(medidas.size());
    }
    EXPECT_GT(vistas, 20);
    qunsetenv("PQXZEL_UPDATE_DIR");
    qunsetenv("PQXZEL_INI");
}

// Windows that no menu item opens directly: the database folder asked at start-up and the
// competence asked before copying values.
TEST(JanelasDoMenu, WindowsOutsideTheMenuNameTheirControls)
{
    Instala_Acessibilidade();
    TestDb db;
    AppContext ctx = db.ctx();
    {
        TDir_param w(ctx);
        w.show();
        cabeNaTela(w);
        for (const QString &f : faltasDeAcesso(w))
            ADD_FAILURE() << f.toStdString();
    }
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d) return;
        for (const QString &f : faltasDeAcesso(*d))
            ADD_FAILURE() << f.toStdString();
        d->done(QDialog::Rejected);
    });
    tick.start();
    EXPECT_EQ(escolheCompetenciaCopia(nullptr, {QStringLiteral("201201"), QStringLiteral("201202")}), QString());
    // The preview every report opens in.
    report::showPreview(nullptr, db.dialogs(), [] {
        auto r = std::make_unique<report::Report>();
        r->printIfEmpty = true;
        r->addBand(report::BandKind::PageHeader, 10).elements << report::text(0, 0, 50, QStringLiteral("Relatório"));
        return r;
    });
}

} // namespace
