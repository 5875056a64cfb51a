// The editor window forwards its events to the model and paints what the model holds.
#include "EditorFixture.h"
#include "programming/core/Consultas.h"
#include "programming/gui/TFCons_Proced.h"
#include "tests/support/Keys.h"
#include "programming/gui/TF_CAD_FCO.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// PQXZEL_SHOTS=folder keeps a picture of the window for a look.
void shot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class EditorWindow : public EditorDb
{
protected:
    QTemporaryDir iniDir;
    void SetUp() override
    {
        EditorDb::SetUp();
        qputenv("PQXZEL_INI", (iniDir.path() + QStringLiteral("/PQXZEL.ini")).toLocal8Bit());
    }
    void TearDown() override { qunsetenv("PQXZEL_INI"); }
    void open(TF_CAD_FCO &w, bool possiveis = false)
    {
        w.resize(1280, 600);
        w.show();
        w.model().Modo_Possiveis = possiveis;
        w.findChild<QLineEdit *>(QStringLiteral("codigo_Edit"))->setText(QString::fromLatin1(kEstab));
        w.codigoEnter();
    }
};

TEST_F(EditorWindow, ShowsTheLoadedEstablishmentAndForwardsTyping)
{
    TF_CAD_FCO w(ctx);
    open(w);
    StringGrid *pab = w.grid(G_PAB);
    EXPECT_EQ(pab->cell(C_CODIGO, 1), QStringLiteral("030101001"));
    EXPECT_EQ(pab->item(0, C_TOTAL)->foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(pab->item(0, C_TOTAL)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_Geral"))->text(), QStringLiteral("200,00"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("Nome_Edit"))->text(), QStringLiteral("CLINICA TESTE"));
    EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("Procura_UPS_SpeedButton"))->isEnabled());
    shot(w, QStringLiteral("editor_normal"));

    // A quantity typed on the grid goes through the model and comes back painted.
    pab->setCurrent(C_FISICO, 1);
    key(pab, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(pab->cell(C_FISICO, 1), QStringLiteral("2"));
    EXPECT_EQ(pab->cell(C_ORCADO, 1), QStringLiteral("20,00"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Total_PAB"))->text(), QStringLiteral("20,00"));

    // Insert opens the entry row; a typed code is listed and sorted into place.
    key(pab, Qt::Key_Insert);
    EXPECT_EQ(pab->row(), 2);
    for (QChar c : QStringLiteral("030101002"))
        key(pab, Qt::Key_0 + (c.unicode() - '0'), QString(c));
    key(pab, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(pab->cell(C_DESCRICAO, 2), QStringLiteral("PROC PAB DOIS"));
    EXPECT_EQ(pab->cell(C_UNITARIO, 2), QStringLiteral("5,00"));
    EXPECT_EQ(pab->col(), int(C_FISICO));

    w.findChild<QPushButton *>(QStringLiteral("Habilit_Button"))->click();
    EXPECT_EQ(w.findChild<QStackedWidget *>(QStringLiteral("Paineis"))->currentIndex(), 3);
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("PQX_Button"))->isVisible());
    shot(w, QStringLiteral("editor_habilitacoes"));
    w.findChild<QPushButton *>(QStringLiteral("PQX_Button"))->click();
    EXPECT_EQ(w.findChild<QStackedWidget *>(QStringLiteral("Paineis"))->currentIndex(), 0);

    // "Sair" discards and closes.
    w.findChild<QPushButton *>(QStringLiteral("Sair_BitBtn"))->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored().size(), 4);
}

TEST_F(EditorWindow, PossibleModeAndRejectionTab)
{
    TF_CAD_FCO w(ctx);
    open(w, true);
    EXPECT_EQ(w.grid(G_PAB)->cell(C_CODIGO, 2), QStringLiteral("    030100000"));
    shot(w, QStringLiteral("editor_possiveis"));
    w.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(G_REJ);
    EXPECT_EQ(w.grid(G_REJ)->cell(1, 1), QStringLiteral("030101003"));
    shot(w, QStringLiteral("editor_rejeicoes"));
}

TEST_F(EditorWindow, CompanionWindowsShowTheirLines)
{
    TF_CAD_FCO w(ctx);
    open(w);
    w.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(G_REJ);
    w.ProducaoClick();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Consulta Liberada Apenas para Abas de Programação"));
    shot(w, QStringLiteral("editor_botoes"));

    TFCons_Proced c(ctx, QStringLiteral("202603"), QStringLiteral("030101003"));
    c.resize(900, 500);
    c.show();
    c.carrega();
    EXPECT_TRUE(c.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))
                    ->toPlainText()
                    .startsWith(QStringLiteral(" Codigo:030101003-0 PROC PAB EXIGE HAB")))
        << c.findChild<QPlainTextEdit *>(QStringLiteral("Memo"))->toPlainText().toStdString();
    ASSERT_EQ(c.findChild<QListWidget *>(QStringLiteral("Lista1"))->count(), 1);
    EXPECT_EQ(c.findChild<QListWidget *>(QStringLiteral("Lista1"))->item(0)->text(), QStringLiteral("01   0505 "));
    shot(c, QStringLiteral("consulta_procedimento"));

    TF_Memo m(
        ctx, QStringLiteral("TFRM_TOTALIZA"), QStringLiteral("TOTALIZA"),
        QStringLiteral("Totalização da Programação por Grupo"),
        Totaliza_Grupos(ctx, QStringLiteral("202603"), QString::fromLatin1(kEstab), QStringLiteral("CLINICA TESTE")),
        true);
    m.show();
    shot(m, QStringLiteral("totaliza"));
}

} // namespace
} // namespace pqx::test
