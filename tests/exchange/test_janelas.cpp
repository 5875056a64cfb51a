// The three exchange windows driven through their widgets.
#include "exchange/core/ArquivoAcompanhamento.h"
#include "exchange/core/ArquivoPqx.h"
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "exchange/gui/TF_EXPORTA.h"
#include "exchange/gui/TF_IMP_PQX.h"
#include "exchange/gui/TF_Importa.h"
#include "tests/access/Shot.h"
#include "tests/exchange/ExchangeFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace pqx;
using pqx::test::ExchangeDb;

namespace
{
// A missing control throws with its object name, so the test fails naming it instead of
// dereferencing null.
template <typename T> T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c) throw std::runtime_error("sem o controle " + name.toStdString());
    return c;
}

class Janelas : public ExchangeDb
{
protected:
    void SetUp() override
    {
        ExchangeDb::SetUp();
        estab(QStringLiteral("1234567"), QStringLiteral("355030"));
        procedure(QStringLiteral("030101001"));
        // One programmed item, quantity 4 at unit value 2.5. The import test expects this row back
        // after the round trip.
        item(QStringLiteral("1234567"), QStringLiteral("030101001"), QStringLiteral("2"), 4, 2.5);
        commit();
    }
};
} // namespace

TEST_F(Janelas, ExportThenImportThroughTheWindows)
{
    TF_EXPORTA exp(ctx);
    exp.show();
    EXPECT_EQ(exp.windowTitle(), QStringLiteral("Exportação da PQX"));
    child<QCheckBox>(&exp, QStringLiteral("Marca_Todos_CheckBox"))->click();
    // The queued name has no extension. The import below opens prog.PQX, so the export adds it.
    t.dialogs().queueFile(path(QStringLiteral("prog")));
    EXPECT_TRUE(exp.Exporta_BitBtnClick());
    EXPECT_FALSE(child<QWidget>(&exp, QStringLiteral("Gauge"))->isVisible());
    test::shot(exp, QStringLiteral("TF_EXPORTA"));

    // Emptying S_IPU makes the row checked later come only from the imported file.
    execSql(t.tx(), QStringLiteral("delete from S_IPU"));
    commit();
    TF_Importa imp(ctx);
    imp.show();
    t.dialogs().queueFile(path(QStringLiteral("prog.PQX")));
    imp.Selecionar_ArquivoClick();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("OK. Agora defina e aplique o Filtro para Importação \n\n e "
                                                     "depois clique no botão IMPORTAR"));
    EXPECT_EQ(imp.paginas()->tabText(0), QStringLiteral("Arquivo: prog.PQX"));
    auto *grid = child<QTableView>(&imp, QStringLiteral("Arquivo_Grid"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Column 7 shows the unit value 2.5 with a comma and two decimals.
    EXPECT_EQ(grid->model()->index(0, 7).data().toString(), QStringLiteral("2,50"));
    EXPECT_EQ(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Quantidade Orçada"));

    auto *gera = child<QPushButton>(&imp, QStringLiteral("Gera_Rejeicoes_Button"));
    // The rejections button sits on the second page, so it is visible only while that page is
    // current.
    EXPECT_FALSE(gera->isVisible());
    imp.paginas()->setCurrentIndex(1);
    EXPECT_TRUE(gera->isVisible());
    imp.paginas()->setCurrentIndex(0);

    child<QRadioButton>(&imp, QStringLiteral("Filtro_RadioGroup_4"))->click(); // RZOL
    EXPECT_EQ(child<QLabel>(&imp, QStringLiteral("Codigo_Label"))->text(), QStringLiteral("Código RZOL"));
    child<QLineEdit>(&imp, QStringLiteral("Codigo_LabeledEdit"))->setText(QStringLiteral("1234567"));
    child<QPushButton>(&imp, QStringLiteral("Aplica_Filtro_Button"))->click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Filtro aplicado com sucesso."));
    // Applying the RZOL filter marks the matching file row SELEC in blue.
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("SELEC"));
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    child<QCheckBox>(&imp, QStringLiteral("MAC_CheckBox"))->click(); // MAC unchecked: nothing left to import
    EXPECT_FALSE(imp.ImportarClick());
    child<QCheckBox>(&imp, QStringLiteral("MAC_CheckBox"))->click();
    // With MAC checked again the row imports, stored with its quantity, unit value and status 0.
    EXPECT_TRUE(imp.ImportarClick());
    EXPECT_EQ(rows(QStringLiteral("select IPU_UID, IPU_QT_O, IPU_VU_O, IPU_STATUS from S_IPU")),
              QStringList{QStringLiteral("1234567|4|2.5|0")});
    test::shot(imp, QStringLiteral("TF_Importa"));

    // Todos disables the code box.
    child<QRadioButton>(&imp, QStringLiteral("Filtro_RadioGroup_5"))->click();
    EXPECT_FALSE(child<QLineEdit>(&imp, QStringLiteral("Codigo_LabeledEdit"))->isEnabled());
}

TEST_F(Janelas, FollowUpWindowReadsFiltersAndStores)
{
    // The fields take 47 characters, padded below with 91 zeros to 138. Numero_Controle over those
    // 138 characters ends the line, after a header line of fixed text and 123 spaces.
    QString s = QStringLiteral("2026031234567030101001") + QStringLiteral("24") + QStringLiteral("00000003") +
                QStringLiteral("000000000001050");
    s += QString(138 - s.size(), QLatin1Char('0'));
    s += QString::number(Numero_Controle(s));
    write(path(QStringLiteral("a.IMP")),
          QByteArray("KWT20260301.09     ") + QByteArray(123, ' ') + "\r\n" + s.toLatin1() + "\r\n");
    TF_IMP_PQX w(ctx);
    w.show();
    auto *aplica = child<QPushButton>(&w, QStringLiteral("Aplica_Filtro_Button"));
    // Aplica stays disabled until a filter radio is chosen.
    EXPECT_FALSE(aplica->isEnabled());
    t.dialogs().queueFile(path(QStringLiteral("a.IMP")));
    w.Selecionar_ArquivoClick();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("OK. Agora defina e aplique o Filtro para Importação \n\n e "
                                                     "depois clique no botão IMPORTAR"));
    auto *grid = child<QTableView>(&w, QStringLiteral("Arquivo_Grid"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->columnCount(), 15);
    child<QRadioButton>(&w, QStringLiteral("Filtro_RadioGroup_0"))->click(); // Estado
    EXPECT_TRUE(aplica->isEnabled());
    child<QLineEdit>(&w, QStringLiteral("Codigo_LabeledEdit"))->setText(QStringLiteral("XY"));
    aplica->click();
    // An invalid UF is refused through a dialog. The SP search that follows then marks the row
    // SELEC.
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Por Favor, digite uma UF válida"));
    child<QLineEdit>(&w, QStringLiteral("Codigo_LabeledEdit"))->setText(QStringLiteral("SP"));
    aplica->click();
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("SELEC"));
    test::shot(w, QStringLiteral("TF_IMP_PQX"));
    // A successful import reports in the status label, empties the grid and stores the value in
    // S_PRD.
    EXPECT_TRUE(w.ImportarClick());
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("Status_Label"))->text(), QStringLiteral("PQX GRAVADA COM SUCESSO"));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("select PRD_UID, PRD_VL_O from S_PRD")), QStringList{QStringLiteral("1234567|31.5")});
}
