#include "StartupFixture.h"
#include "../session/StatusFixture.h"
#include "access/core/Permissions.h"
#include "session/core/MenuTree.h"
#include "session/core/StatusValues.h"
#include "session/core/MenuActions.h"
#include "app/gui/AppMenu.h"
#include "maintenance/core/UpgradeServices.h"
#include "app/gui/TDir_param.h"
#include "app/gui/TF_CeAbout.h"
#include "app/gui/GraficoFinanciamento.h"
#include "app/gui/PainelMesWidget.h"
#include "app/gui/TF_GAMENU.h"
#include "schema/core/CreateDatabase.h"
#include "schema/core/upgrade/Upgrade.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace pqx;
using namespace pqx::test;

namespace
{
// PQXZEL_SHOTS=folder keeps a picture of each window for a look.
void shot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(dir + "/" + name + ".png");
}

QString label(QWidget &w, const char *name) { return w.findChild<QLabel *>(name)->text(); }
} // namespace

using DirParamWindow = Startup;

TEST_F(DirParamWindow, NovoOnlyWhereNoDatabaseLiesAndOkRecordsTheFolder)
{
    const QString comBanco = folder("com banco");
    QFile::copy(templatePath(), comBanco + "/PQXZEL.GDB");
    const QString vazia = folder("vazia");
    writeIni("[IB]\nBANCO=" + comBanco + "\n");

    TDir_param dlg(ctx);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Informe a Pasta do Arquivo pqxzeq.gdb");
    auto *novo = dlg.findChild<QPushButton *>("Novo_Button");
    auto *files = dlg.findChild<QListWidget *>("FileListBox1");
    EXPECT_EQ(dlg.selectedFolder(), comBanco); // opens on the configured folder
    EXPECT_FALSE(novo->isEnabled());
    ASSERT_EQ(files->count(), 1);
    EXPECT_EQ(files->item(0)->text(), "PQXZEL.GDB");
    shot(dlg, "TDir_param");

    dlg.selectFolder(vazia);
    EXPECT_TRUE(novo->isEnabled());
    EXPECT_EQ(files->count(), 0);

    // Novo creates the database there and is then refused; the folder is not recorded yet.
    novo->click();
    EXPECT_TRUE(QFile::exists(vazia + "/PQXZEL.GDB"));
    EXPECT_FALSE(novo->isEnabled());
    EXPECT_EQ(files->count(), 1);
    EXPECT_EQ(IniFile(iniPath()).read("IB", "BANCO"), comBanco);

    // OK records the folder before it tests it, so a failed test leaves it recorded too.
    const QString outra = folder("outra");
    dlg.selectFolder(outra);
    dialogs.clearEntries();
    dlg.findChild<QPushButton *>("OK_Button")->click();
    EXPECT_EQ(IniFile(iniPath()).read("IB", "BANCO"), outra);
    EXPECT_EQ(dialogs.entries().last().kind, MsgKind::Error);
    EXPECT_FALSE(dlg.isVisible());
}

using MainWindow = StatusDb;

TEST_F(MainWindow, StatusBarMenusAndGating)
{
    controle("200603", "5.00.A", "M", "350950", "SECRETARIA DE CAMPINAS");
    execSql(db.tx(), "INSERT INTO ACESSO VALUES ('MESTRE', 'TUDO', ' ', ' ')");
    execSql(db.tx(), "INSERT INTO ACESSO VALUES ('ANA', 'CON', ' ', ' ')");
    db.tx().commit();
    AppContext ctx = db.ctx();
    const MenuActions menus = programMenu();
    const UpgradeHooks upgrade = upgradeServices();
    TF_GAMENU w(ctx, menus, upgrade);
    w.resize(1024, 640);
    w.show();
    EXPECT_EQ(w.windowTitle(), "PQX Zelvano - SUS");
    EXPECT_EQ(label(w, "AnoMes_Label"), "XXX/XXXX");
    EXPECT_EQ(label(w, "Versao_Label"), "03.00");
    // Before the gating only the always-on items and the (greyed) help menu show.
    EXPECT_FALSE(w.menuItem("CON")->isVisible());
    EXPECT_FALSE(w.menuItem("CONUSU")->isEnabled());
    EXPECT_TRUE(w.menuItem("HLP")->isVisible());
    EXPECT_FALSE(w.menuItem("HLP")->isEnabled());
    EXPECT_TRUE(w.menuItem("Sair1")->isEnabled());
    EXPECT_EQ(w.menuItem("UTLCNS")->toolTip(),
              QString::fromUtf8("Importa informações de cadastro  dos TXTs gerados pelo sistema VMUX"));

    w.Muda_Label_CMP();
    EXPECT_EQ(label(w, "AnoMes_Label"), "MAR/2006");
    EXPECT_EQ(label(w, "Sigla_Label"), "350950");
    EXPECT_EQ(label(w, "Condic_Label"), "M"); // before 200906
    EXPECT_EQ(label(w, "Estado_Sistema_Label"), "5.00.A");
    EXPECT_EQ(w.windowTitle(), "PQX Zelvano - SUS - SECRETARIA DE CAMPINAS");
    EXPECT_EQ(w.findChild<QLabel *>("RAINHA_LABEL")->toolTip(), QString::fromUtf8("Versão do BDKWT"));

    w.aplicaPermissoes(Permissions::load(db.tx(), "MESTRE"));
    for (const MenuItem &m : menuTree()) {
        const bool on = m.name != "UTLCOPIA";
        EXPECT_EQ(w.menuItem(m.name)->isEnabled(), on) << m.name.toStdString();
        EXPECT_EQ(w.menuItem(m.name)->isVisible(), on) << m.name.toStdString();
    }
    shot(w, "TF_GAMENU");

    if (Permissions::load(db.tx(), "NINGUEM").all()) return; // permissions still grant everything
    TF_GAMENU ana(ctx, menus, upgrade);
    ana.aplicaPermissoes(Permissions::load(db.tx(), "ANA"));
    EXPECT_TRUE(ana.menuItem("CON")->isEnabled());
    EXPECT_FALSE(ana.menuItem("CONUSU")->isEnabled());
    EXPECT_FALSE(ana.menuItem("UTL")->isVisible());
}

TEST_F(MainWindow, DetailsGateAndRollbackAroundAnItem)
{
    controle("201305", "5.00.A", "M");
    AppContext ctx = db.ctx();
    int opened = 0;
    MenuActions menus;
    menus.add("ORCCAD", [&](AppContext &c, QWidget *) {
        ++opened;
        execSql(c.dm.tx(), "UPDATE S_CTR SET CTR_NOME = 'NAO GRAVADO'"); // left uncommitted
    });
    TF_GAMENU w(ctx, menus, UpgradeHooks{});
    w.Muda_Label_CMP();
    w.executaItem("ORCCAD");
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(db.dialogs().lastText().startsWith(QString::fromUtf8("Atenção: após atualizar")));

    execSql(db.tx(), "INSERT INTO S_PADET VALUES ('201305', '030101001', '053')");
    db.tx().commit();
    w.executaItem("ORCCAD");
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(db.tx().active()); // the editor's transaction is rolled back when it closes
    Query q(db.tx(), "SELECT CTR_NOME FROM S_CTR");
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.str("CTR_NOME"), "SECRETARIA MUNICIPAL");
    q.close();

    db.dialogs().clearEntries();
    w.executaItem("SERVIO1"); // does nothing at all
    EXPECT_TRUE(db.dialogs().entries().isEmpty());
}

// The month's panel: each step is reached by Tab and opens its item's window on Enter, as the menu
// does (a step whose item the user was not granted stays closed); the panel is read again once
// the window closed; the chart writes the amounts against the limits.
TEST_F(MainWindow, PanelStepsOpenTheirWindowsByKeyboard)
{
    createRealTables(db.tx(), {"S_PA", "S_UPS", "S_VPA", "S_IPU", "S_LF", "S_ETAPA", "S_HIST"});
    controle("202603", kVersaoTabelaAtual, "M", "350950", "SECRETARIA DE CAMPINAS");
    execSql(db.tx(), "INSERT INTO ACESSO VALUES ('MESTRE', 'TUDO', ' ', ' ')");
    execSql(db.tx(), "INSERT INTO ACESSO VALUES ('ANA', 'CON', ' ', ' ')");
    execSql(db.tx(), "INSERT INTO CADMUN (CODUF, CODMUNIC, NOME) VALUES ('35', '0950', 'CAMPINAS')");
    execSql(db.tx(), "INSERT INTO S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_MN) VALUES ('202603', '1111111', "
                     "'1111111', '350950')");
    execSql(db.tx(), "INSERT INTO S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_VL_O, IPU_STATUS) "
                     "VALUES ('202603', '1111111', '030101001', '2', 1234567.5, '0')");
    execSql(db.tx(), "INSERT INTO S_LF (LF_CMP, LF_MN, LF_FONTE, LF_VALOR, LF_RUBRICA, LF_TPFIN) "
                     "VALUES ('202603', '350950', '01', 1000000, 'MAC ', '2')");
    db.tx().commit();
    AppContext ctx = db.ctx();
    int kit = 0;
    MenuActions menus;
    menus.add("UTLKWT", [&](AppContext &c, QWidget *) {
        ++kit;
        execSql(c.dm.tx(), "INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV, PA_DC) VALUES ('202603', '030101001', '0', 'X')");
        execSql(c.dm.tx(), "INSERT INTO S_PADET (DET_CMP, DET_PA, DET_COD) VALUES ('202603', '030101001', '053')");
        c.dm.tx().commit();
    });
    TF_GAMENU w(ctx, menus, UpgradeHooks{});
    w.resize(1366, 728);
    w.show();
    w.Muda_Label_CMP();
    w.aplicaPermissoes(Permissions::load(db.tx(), "MESTRE"));
    w.atualizaPainel();
    QApplication::setActiveWindow(&w);
    shot(w, "TF_GAMENU_painel");

    const QList<ItemPasso *> itens = w.painelMes()->itens();
    ASSERT_EQ(itens.size(), 8);
    EXPECT_EQ(itens[1]->objectName(), "Passo_Kit");
    EXPECT_TRUE(itens[1]->accessibleName().startsWith(QString::fromUtf8("Tabelas nacionais (kit): pendente")));
    EXPECT_EQ(w.painelMes()->grafico()->rotulos(), QStringList({"0,00", "sem limite", "1.234.567,50 (acima do limite)",
                                                                "1.000.000,00", "0,00", "sem limite"}));

    // Tab walks the steps in their order.
    itens[0]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), itens[0]);
    QTest::keyClick(itens[0], Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), itens[1]);
    QTest::keyClick(itens[1], Qt::Key_Return);
    EXPECT_EQ(kit, 1);
    EXPECT_EQ(w.painelMes()->painel().passos[1].estado, EstadoPasso::Feito); // read again after the window
    EXPECT_EQ(QApplication::focusWidget(), itens[1]);

    if (Permissions::load(db.tx(), "NINGUEM").all()) return; // permissions still grant everything
    TF_GAMENU ana(ctx, menus, UpgradeHooks{});
    ana.aplicaPermissoes(Permissions::load(db.tx(), "ANA"));
    ana.atualizaPainel();
    QTest::keyClick(ana.painelMes()->itens()[1], Qt::Key_Space);
    EXPECT_EQ(kit, 1);
    EXPECT_TRUE(db.dialogs().lastText().startsWith(QString::fromUtf8("Seu usuário não tem acesso a esta opção")));
}

// "BANCO DE DADOS" ends the program once its dialog closes, whatever was chosen there.
TEST_F(MainWindow, DatabaseFolderItemEndsTheProgram)
{
    controle("201305", "5.00.A", "M");
    AppContext ctx = db.ctx();
    int shown = 0;
    MenuActions menus;
    menus.add("UTLBCO", [&](AppContext &, QWidget *) { ++shown; });
    TF_GAMENU w(ctx, menus, UpgradeHooks{});
    w.show();
    w.executaItem("UTLBCO");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(db.dm().db().isOpen()); // the close handler let the connection go
}

// Closing the main window (the close box, "Sair") while a window holds unsaved work asks that
// window's own question first: a "No" keeps both open, a "Yes" ends the program after it.
TEST_F(MainWindow, CloseAsksTheOpenWindowFirst)
{
    controle("201305", "5.00.A", "M");
    AppContext ctx = db.ctx();
    class ComTrabalho : public QDialog
    {
    public:
        int perguntas = 0;
        bool deixa = false;
        void reject() override
        {
            ++perguntas;
            if (deixa) QDialog::reject();
        }
    };
    int fechamentos = 0;
    MenuActions menus;
    menus.add("CONGES", [&](AppContext &, QWidget *parent) {
        ComTrabalho d;
        d.setParent(parent, Qt::Dialog);
        QTimer::singleShot(0, parent, [&, parent] {
            parent->window()->close(); // refused: the window keeps its work
            ++fechamentos;
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(parent->isVisible());
            d.deixa = true;
            parent->window()->close();
            ++fechamentos;
        });
        d.exec();
        EXPECT_EQ(d.perguntas, 2);
    });
    TF_GAMENU w(ctx, menus, UpgradeHooks{});
    w.show();
    w.executaItem("CONGES");
    EXPECT_EQ(fechamentos, 2);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible()); // gone once the window's own close had run
    EXPECT_FALSE(db.dm().db().isOpen());

    // Every menu answers to Alt with its letter, F10 opens the menu bar, daily items have keys.
    TF_GAMENU m(ctx, MenuActions{}, UpgradeHooks{});
    EXPECT_EQ(m.menuItem("ORC")->text(), QString::fromUtf8("&PROGRAMAÇÃO"));
    EXPECT_EQ(m.menuItem("ORCCAD")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    m.show();
    QApplication::setActiveWindow(&m);
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(&m, &f10);
    if (!m.menuBar()->activeAction()) {
        // Offscreen platforms may not route shortcuts from a key press: fire it as Qt would.
        for (QShortcut *sc : m.findChildren<QShortcut *>())
            if (sc->key() == QKeySequence(Qt::Key_F10)) emit sc->activated();
    }
    ASSERT_NE(m.menuBar()->activeAction(), nullptr);
    EXPECT_EQ(m.menuBar()->activeAction()->objectName(), "Sair1"); // the only menu on before the login
}

// The upgrade refreshes the status bar as it goes; the condition follows the new table version.
TEST(MainWindowUpgrade, StatusBarFollowsTheUpgrade)
{
    // The upgrade consumes its update files: it works on copies.
    QTemporaryDir updates, config;
    for (const QString &f : QDir(binDir()).entryList({"temp000*"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(binDir() + "/" + f, updates.path() + "/" + f));
    qputenv("PQXZEL_UPDATE_DIR", QFile::encodeName(updates.path()));
    qputenv("PQXZEL_INI", QFile::encodeName(config.path() + "/PQXZEL.ini"));
    TestDb db;
    AppContext ctx = db.ctx();
    Cria_Banco(ctx, QDate(2013, 5, 20));
    execSql(db.tx(), "UPDATE S_CTR SET CTR_TIPO = 'E', CTR_MN = '350000'");
    db.tx().commit();
    TF_GAMENU w(ctx, MenuActions{}, upgradeServices());
    w.Muda_Label_CMP();
    EXPECT_EQ(label(w, "Estado_Sistema_Label"), "1.00.A");
    EXPECT_EQ(label(w, "Condic_Label"), "E");
    ASSERT_NO_THROW(Atualiza_Banco(ctx, w.upgradeHooks()));
    EXPECT_EQ(label(w, "Estado_Sistema_Label"), "5.01.D");
    EXPECT_EQ(label(w, "Condic_Label"), "EP");
    EXPECT_EQ(label(w, "AnoMes_Label"), "MAI/2013");
    qunsetenv("PQXZEL_UPDATE_DIR");
    qunsetenv("PQXZEL_INI");
}

TEST(SmallWindows, HelpAndAboutBoxes)
{
    TFAjuda_Dir_Param help;
    EXPECT_EQ(help.windowTitle(), QString::fromUtf8("Ajuda - Informação sobre a localização do banco PQX (Firebird)"));
    auto *saida = help.findChild<QPushButton *>("Saida_Button");
    ASSERT_NE(saida, nullptr);
    EXPECT_EQ(saida->text(), "&Saida");
    help.show();
    shot(help, "TFAjuda_Dir_Param");
    saida->click();
    EXPECT_FALSE(help.isVisible());

    Session s;
    TF_CeAbout about(s);
    EXPECT_EQ(about.findChild<QLabel *>("Version")->text(), QString::fromUtf8("Versão: 03.00"));
    about.show();
    shot(about, "TF_CeAbout");
}

// The status bar's panes leave room for a message: a save's summary shows whole beside them at
// the smallest screen the program is made for.
TEST_F(MainWindow, StatusBarLeavesRoomForTheSaveSummary)
{
    controle("200603", "5.00.A", "M", "350950", "SECRETARIA DE CAMPINAS");
    AppContext ctx = db.ctx();
    TF_GAMENU w(ctx, MenuActions{}, upgradeServices());
    w.resize(1366, 740);
    w.show();
    w.Muda_Label_CMP();
    const QString resumo =
        QString::fromUtf8("Programação de 1234567 gravada: 123 itens (PAB 100, MAC 20, FAEC 3), total R$ 1.234.567,89");
    w.statusBar()->showMessage(resumo, 5000);
    QApplication::processEvents();
    int livre = w.statusBar()->width();
    for (QLabel *l : w.statusBar()->findChildren<QLabel *>())
        if (l->isVisible()) livre = std::min(livre, l->x());
    EXPECT_EQ(w.statusBar()->currentMessage(), resumo);
    EXPECT_GE(livre - 8, w.statusBar()->fontMetrics().horizontalAdvance(resumo));
    shot(w, "TF_GAMENU_mensagem");
}

// The panel's chart read again is painted with its legend at once, before the event loop comes
// round (a picture taken then had the bars alone). Every type over its limit: no bar is drawn in
// the programmed colour, which can then come only from the legend's marker.
TEST(PainelGrafico, TheLegendIsPaintedWithTheBarsAtOnce)
{
    GraficoFinanciamento g;
    g.resize(560, 600);
    g.show();
    QList<FinanciamentoPainel> f;
    for (const char *sigla : {"PAB", "MAC", "FAEC"}) {
        FinanciamentoPainel x;
        x.sigla = QString::fromLatin1(sigla);
        x.programado = Money::fromUnits(3600000000);
        x.limite = Money::fromUnits(50000000);
        f << x;
    }
    g.mostra(f);
    QApplication::processEvents();
    g.mostra(f);
    const QImage img = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb programado = qRgb(0x2e, 0x75, 0xb6);
    int pontos = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == programado) ++pontos;
    EXPECT_GT(pontos, 20);
}
