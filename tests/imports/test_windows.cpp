// The import windows: the button follows the folder's files, "&Importa" runs the import with
// its messages, and the folder dialog of the local values returns the folder chosen.
#include "imports/gui/TFImp_KWT.h"
#include "values/gui/TFImp_VPA.h"
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"
#include "tests/support/Keys.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace pqx;
using namespace pqx::test;

namespace
{

class ImportWindowTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '202603'"));
        session.Competencia_Atual = QStringLiteral("202603");
    }
};

// PNG pictures of the windows while they work, for a look (PQXZEL_SHOT_DIR).
void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

TEST_F(ImportWindowTest, KitWindowImportsTheChosenFolder)
{
    AppContext c = ctx();
    TFImp_KWT w(c);
    w.setFolder(programDir.path()); // no s_*.dbf here
    auto *importa = w.findChild<QPushButton *>(QStringLiteral("Importa_BitBtn"));
    ASSERT_TRUE(importa);
    EXPECT_FALSE(importa->isEnabled());

    Kit().write(dir());
    w.setFolder(dir());
    EXPECT_TRUE(importa->isEnabled());
    w.show();
    // A picture while the import runs: the gauges pump events between records.
    QTimer shot;
    auto *tabela = w.findChild<QLabel *>(QStringLiteral("Tabela_Label"));
    QObject::connect(&shot, &QTimer::timeout, [&] {
        if (!tabela->text().startsWith(QStringLiteral("Procedimento x"))) return;
        shoot(&w, QStringLiteral("TFImp_KWT.png"));
        shot.stop();
    });
    shot.start(1);
    importa->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Importação Concluida!"));
    EXPECT_EQ(count(QStringLiteral("S_PA")), 2);
    EXPECT_TRUE(importa->isEnabled());
}

TEST_F(ImportWindowTest, ValuesFolderDialogNeedsTheFile)
{
    TFImp_VPA d(nullptr, programDir.path());
    auto *importa = d.findChild<QPushButton *>(QStringLiteral("Importa_BitBtn"));
    EXPECT_FALSE(importa->isEnabled());
    DbfWriter(QDir(dir()).filePath(QStringLiteral("S_VPA.DBF")), {{{QStringLiteral("A"), 1}}}).finish();
    d.setFolder(dir());
    EXPECT_TRUE(importa->isEnabled());
    shoot(&d, QStringLiteral("TFImp_VPA.png"));
    importa->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.folder(), QDir(dir()).absolutePath());
}

TEST_F(ImportWindowTest, RegistryWindowListsTheTextFiles)
{
    AppContext c = ctx();
    TFImp_SRZOL w(c);
    QFile f(file(QStringLiteral("LVMUX004.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    w.setFolder(dir());
    auto *importa = w.findChild<QPushButton *>(QStringLiteral("Importa_BitBtn"));
    EXPECT_TRUE(importa->isEnabled());
    shoot(&w, QStringLiteral("TFImp_SRZOL.png"));
    importa->click(); // the other files are missing: the first one is named
    EXPECT_EQ(dialogs.lastText(),
              QStringLiteral("Arquivo ") + file(QStringLiteral("CVMUX000.txt")) + QStringLiteral(" não encontrado!"));
}

// Enter on a folder of the list opens it; only the import button imports.
TEST_F(ImportWindowTest, EnterOnAFolderOpensItAndImportsNothing)
{
    AppContext c = ctx();
    TFImp_KWT w(c);
    Kit().write(dir());
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("outra")));
    w.setFolder(dir());
    w.show();
    auto *pastas = w.findChild<QListWidget *>(QStringLiteral("DirectoryListBox"));
    ASSERT_TRUE(pastas);
    const auto achadas = pastas->findItems(QStringLiteral("outra"), Qt::MatchExactly);
    ASSERT_EQ(achadas.size(), 1);
    pastas->setCurrentItem(achadas.first());
    pastas->setFocus();
    key(pastas, Qt::Key_Return);
    EXPECT_EQ(w.folder(), QDir(dir()).absoluteFilePath(QStringLiteral("outra")));
    EXPECT_EQ(count(QStringLiteral("S_PA")), 0);
    EXPECT_TRUE(dialogs.entries().isEmpty());
}
