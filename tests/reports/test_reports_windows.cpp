// The mirror and follow-up dialogs: refusals, the marks of the two check boxes, the text file and
// the preview of the marked establishments.
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "reports/gui/TF_Rel_Acomp.h"
#include "reports/gui/TF_Rel_Espelho.h"
#include "tests/access/Shot.h"
#include "tests/reports/ReportsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace pqx;
using namespace pqx::report;
using pqx::test::ReportsDb;

// The control competence is set to 202603, two establishments are registered, and POSTO B has
// production in 202602 and 202512 for the follow-up's month count.
class ReportWindows : public ReportsDb
{
protected:
    QTemporaryDir dir;
    const QString c = QStringLiteral("202603");
    void SetUp() override
    {
        ReportsDb::SetUp();
        // The follow-up counts its months back from this competence: 3 months gives 202512, and 0
        // is treated as 1, giving 202602.
        sql("update S_CTR set CTR_MVM = '202603'");
        estab(c, QStringLiteral("1111111"), QStringLiteral("HOSPITAL A"));
        estab(c, QStringLiteral("2222222"), QStringLiteral("POSTO B"));
        proc(c, QStringLiteral("030101001"), QStringLiteral("CONSULTA"));
        item({c, QStringLiteral("1111111"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 10,
              10, 100, 10, 10});
        item({c, QStringLiteral("2222222"), QStringLiteral("030101001"), QStringLiteral("1"), QStringLiteral("4"), 3,
              10, 30});
        producao(QStringLiteral("202602"), QStringLiteral("2222222"), QStringLiteral("030101001"), 7, 70);
        producao(QStringLiteral("202512"), QStringLiteral("2222222"), QStringLiteral("030101001"), 5, 50);
        t.tx().commit();
    }
    static void markAll(FiltroEstabelecimentosWidget *f, bool on)
    {
        f->findChild<QCheckBox *>(QStringLiteral("Marca_Todos_CheckBox"))->setChecked(on);
        f->Marca_TodosClick();
    }
};

TEST_F(ReportWindows, MirrorRefusesThenWritesTheTextFileUnderItsTxtName)
{
    AppContext ctx = t.ctx();
    TF_Rel_Espelho w(ctx);
    int previews = 0;
    w.setPreview([&](const ReportBuilder &) { ++previews; });
    auto *cmp = w.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *texto = w.findChild<QCheckBox *>(QStringLiteral("GeraTexto_CheckBox"));
    ASSERT_TRUE(cmp && texto);
    // The filter lists both establishments of the competence.
    EXPECT_EQ(w.filtro()->logica().itens().size(), 2);

    EXPECT_FALSE(w.ImprimirClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Por favor, escolha uma competência"));
    cmp->setCurrentIndex(cmp->findText(c));
    EXPECT_FALSE(w.ImprimirClick()); // nothing marked
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Para essa seleção, não há PQX Cadastrada"));

    // "Gerar Arquivo TEXTO" sets every mark to the state of "Marcar Todos".
    markAll(w.filtro(), true);
    EXPECT_EQ(w.filtro()->Marcados().size(), 2);
    w.filtro()->logica().Marca(0, false);
    texto->setChecked(true);
    w.GeraTextoClick();
    EXPECT_EQ(w.filtro()->Marcados().size(), 2);

    // Answers the save dialog with a ".doc" name. The window must write the file under the ".txt"
    // name and create nothing under the name it was given.
    t.dialogs().queueFile(dir.filePath(QStringLiteral("espelho.doc")));
    EXPECT_TRUE(w.ImprimirClick());
    const QString path = dir.filePath(QStringLiteral("espelho.txt"));
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("OK. Arquivo ") + path + QStringLiteral(" gerado"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("espelho.doc"))));
    test::shot(w, QStringLiteral("TF_Rel_Espelho"));

    texto->setChecked(false);
    EXPECT_TRUE(w.ImprimirClick());
    // The text-file run did not open a preview, so the first preview comes only after the box is
    // cleared.
    EXPECT_EQ(previews, 1);
}

TEST_F(ReportWindows, FollowUpPreviewsTheMarkedEstablishmentsFromTheStartCompetence)
{
    AppContext ctx = t.ctx();
    TF_Rel_Acomp w(ctx);
    QString shown;
    w.setPreview([&](const ReportBuilder &build) { shown = toText(build()->paginate()); });
    // Nothing is marked when the window opens, so the first press is refused.
    EXPECT_FALSE(w.ImprimirClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Para essa seleção, não há Produção importada do KWT"));

    // Index 1 is the second establishment in the filter's list.
    w.filtro()->logica().Marca(1, true); // 2222222
    auto *meses = w.findChild<QSpinBox *>(QStringLiteral("Meses_SpinEdit"));
    meses->setValue(0); // counts as one month: from 202602
    EXPECT_TRUE(w.ImprimirClick());
    EXPECT_TRUE(shown.contains(QStringLiteral("2222222 - POSTO B"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("202602")));
    EXPECT_FALSE(shown.contains(QStringLiteral("202512")));
    meses->setValue(3); // from 202512
    EXPECT_TRUE(w.ImprimirClick());
    EXPECT_TRUE(shown.contains(QStringLiteral("202512")));
    test::shot(w, QStringLiteral("TF_Rel_Acomp"));
}
