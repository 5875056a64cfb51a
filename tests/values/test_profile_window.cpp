/*
 * Opens the manager window over a profile row written straight into S_CTR and drives it as a user
 * would: clicking type buttons, typing, leaving fields and saving. The tests call the handlers
 * directly, and each returns whether it went through. Controls are found by object name, and
 * dialogs are captured by the fixture rather than shown. Each save is checked against the row that
 * stored() reads back.
 */
#include "tests/access/Shot.h"
#include "tests/values/ProfileFixture.h"
#include "values/gui/TF_Cad_Gestor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace pqx;
using pqx::test::ProfileDb;

namespace
{
// Throws with the control's name when no child has it, so a renamed control fails the test with a
// readable message rather than a null dereference.
template <typename T> T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c) throw std::runtime_error("sem o controle " + name.toStdString());
    return c;
}

class ProfileWindow : public ProfileDb
{
protected:
    // The update has no where clause, so it rewrites every S_CTR row. The commit must come before
    // the window is built so that the window reads the new values. The defaults give offline RZOL
    // access with no folder.
    void setProfile(const char *tipo, const char *code, const char *cns = "N", const char *dir = "")
    {
        execSql(
            t.tx(),
            QStringLiteral("update S_CTR set CTR_TIPO = :T, CTR_CODUNI = :C, CTR_NOME = 'GESTOR', CTR_MN = '355030', "
                           "CTR_CNS_ONLINE = :S, CTR_DIR_CNS = :D"),
            {QString::fromLatin1(tipo), QString::fromLatin1(code), QString::fromLatin1(cns), QString::fromLatin1(dir)});
        t.tx().commit();
    }
};
} // namespace

TEST_F(ProfileWindow, CodeIsKeptWhenTheTypeChanges)
{
    setProfile("C", "7654321");
    AppContext ctx = t.ctx();
    TF_Cad_Gestor w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadastro do Gestor"));
    auto *code = child<QLineEdit>(&w, QStringLiteral("LabeledEdit3"));
    EXPECT_TRUE(code->isVisible());
    EXPECT_EQ(code->text(), QStringLiteral("7654321"));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("Tipo_Label"))->text(), QStringLiteral("Estabelecimento de Saúde"));
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("Nome_Municipio_Edit"))->text(), QStringLiteral("SAO PAULO"));

    // Moving from C to M hides the code field but does not clear it, so the saved row still
    // carries 7654321.
    child<QRadioButton>(&w, QStringLiteral("RadioGroup1_1"))->click();
    EXPECT_FALSE(code->isVisible());
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("Tipo_Label"))->text(), QStringLiteral("Secretaria Municipal da Saúde"));
    EXPECT_TRUE(w.BitBtn1Click());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Informações Gravadas com Sucesso"));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("M|7654321|GESTOR|355030|N|")});
    // This click comes after the save, so it only sets the state that the screenshot captures.
    child<QRadioButton>(&w, QStringLiteral("RadioGroup1_4"))->click();
    test::shot(w, QStringLiteral("TF_Cad_Gestor"));
}

TEST_F(ProfileWindow, UnknownTypeOpensWithNothingSelected)
{
    // "X" matches none of the five type buttons, so the window opens with none checked and shows
    // the generic label.
    setProfile("X", "");
    AppContext ctx = t.ctx();
    TF_Cad_Gestor w(ctx);
    const QStringList before = stored();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(child<QRadioButton>(&w, QStringLiteral("RadioGroup1_%1").arg(i))->isChecked());
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("Tipo_Label"))->text(), QStringLiteral("Tipo de Gestor"));
    EXPECT_FALSE(w.BitBtn1Click());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Por Favor, selecione o Tipo de Gestor"));
    EXPECT_EQ(stored(), before);
}

TEST_F(ProfileWindow, MunicipalityAndNameFields)
{
    setProfile("M", "");
    AppContext ctx = t.ctx();
    TF_Cad_Gestor w(ctx);
    w.show();
    auto *mn = child<QLineEdit>(&w, QStringLiteral("LabeledEdit2"));
    auto *mnNome = child<QLineEdit>(&w, QStringLiteral("Nome_Municipio_Edit"));
    mn->setText(QStringLiteral("350000"));
    EXPECT_TRUE(w.LabeledEdit2Exit());
    EXPECT_EQ(mnNome->text(), QStringLiteral("Estadual São Paulo"));
    mn->setText(QStringLiteral("990000"));
    EXPECT_FALSE(w.LabeledEdit2Exit());
    EXPECT_TRUE(mnNome->text().isEmpty());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Por Favor, Digite um Municipio válido"));
    EXPECT_EQ(w.focusWidget(), mn);

    // Typed letters become upper case; leaving the field folds the accents.
    auto *nome = child<QLineEdit>(&w, QStringLiteral("LabeledEdit1"));
    nome->clear();
    // The text is inserted as if typed, and it is already upper case before the field is left.
    nome->insert(QStringLiteral("Conceição Ínácio"));
    EXPECT_EQ(nome->text(), QStringLiteral("CONCEIÇÃO ÍNÁCIO"));
    // Leaving the field folds the accents: Ç and Ã become C and A, while the Í comes out as a
    // blank, which gives the two spaces in the expected text.
    w.LabeledEdit1Exit();
    EXPECT_EQ(nome->text(), QStringLiteral("CONCEICAO  NACIO"));

    // The browse fills the code; nothing chosen empties it.
    w.setMunicipioPicker([] { return QStringLiteral("310620"); });
    w.Procura_MN_SpeedButtonClick();
    EXPECT_EQ(mn->text(), QStringLiteral("310620"));
    EXPECT_EQ(mnNome->text(), QStringLiteral("BELO HORIZONTE"));
    w.setMunicipioPicker([] { return QString(); });
    w.Procura_MN_SpeedButtonClick();
    EXPECT_TRUE(mn->text().isEmpty());
}

TEST_F(ProfileWindow, OnlineRoadOnlyFromAStoredChoice)
{
    AppContext ctx = t.ctx();
    {
        TF_Cad_Gestor w(ctx);
        auto *online = child<QRadioButton>(&w, QStringLiteral("SRZOL_online_RadioButton"));
        EXPECT_FALSE(online->isEnabled());
        EXPECT_EQ(online->toolTip(), QStringLiteral("UTILIZE O ACESSO AO TXT RZOL!"));
        EXPECT_FALSE(child<QLineEdit>(&w, QStringLiteral("RZOL_path_LabeledEdit"))->isEnabled());
        EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("Procura_srzol_Button"))->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(&w, QStringLiteral("SRZOL_offline_RadioButton"))->isChecked());
        EXPECT_EQ(child<QLabel>(&w, QStringLiteral("Mensagem_rzol_Label"))->text(),
                  QStringLiteral("pasta onde se encontra o arquivo"));
    }
    // A stored "S" with a path that does not exist opens the window on the online choice, shows
    // the path with "localhost:" before it, and makes the save fail with a warning.
    setProfile("M", "", "S", "/nao/existe/RZOL.GDB");
    TF_Cad_Gestor w(ctx);
    EXPECT_TRUE(child<QRadioButton>(&w, QStringLiteral("SRZOL_online_RadioButton"))->isChecked());
    EXPECT_FALSE(w.BitBtn1Click());
    EXPECT_EQ(t.dialogs().entries().last().kind, MsgKind::Warning);
    EXPECT_TRUE(t.dialogs().lastText().startsWith(QStringLiteral("não foi possivel acessar a base do RZOL")));
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("RZOL_path_LabeledEdit"))->text(),
              QStringLiteral("localhost:/nao/existe/RZOL.GDB"));
    // Choosing the text files clears the path and saves.
    child<QRadioButton>(&w, QStringLiteral("SRZOL_offline_RadioButton"))->click();
    EXPECT_TRUE(w.BitBtn1Click());
    EXPECT_EQ(stored(), QStringList{QStringLiteral("M||GESTOR|355030|N|")});

    test::shot(w, QStringLiteral("TF_Cad_Gestor_online"));
}
