// The consultation and look-up windows drive their logic and paint what it holds.
#include "EditorFixture.h"
#include "values/gui/TFInf_Perc_Valor_Federal.h"
#include "programming/gui/TF_CONS_UPS.h"
#include "tests/support/Keys.h"
#include "values/gui/TF_Sel_Proc_Eletivas.h"
#include "programming/gui/TFrmLocalizaPadrao.h"
#include "session/core/MenuActions.h"
#include "programming/gui/ProgrammingMenu.h"
#include "tests/access/Shot.h"
#include "tests/values/ValuesFixture.h"
#include "ui/gui/StringGrid.h"
#include "tests/support/RealSchema.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// Finds a child by object name and reports a missing one with its name. In that case it still
// returns nullptr.
template <typename T = QLineEdit> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class ConsultaRzol : public EditorDb
{
protected:
    void SetUp() override
    {
        EditorDb::SetUp();
        // The municipality name comes from CADMUN by state code plus municipality code. UPS_MN
        // '355030' matches CODUF 35 with CODMUNIC 5030 and shows SAO PAULO.
        test::createRealTables(t.tx(), {QStringLiteral("CADMUN")});
        row("CADMUN", "CODUF, CODMUNIC, NOME", {"35", "5030", "SAO PAULO"});
        execSql(t.tx(),
                QStringLiteral("update S_UPS set UPS_MN = '355030', UPS_RZSC = 'SECRETARIA MUNICIPAL DE "
                               "SAUDE', UPS_NMFN = 'HOSPITAL MUNICIPAL SAO JOSE', UPS_CGCCPF = "
                               "'46392130000118', UPS_LOGR = 'RUA DOS ANDRADAS', UPS_NUM = '1250', UPS_COMPL = "
                               "'BLOCO B', UPS_BAIRRO = 'CENTRO', UPS_TELE = '1133224455', UPS_CEP = '01208000'"));
        row("S_CDN", "CDN_TB, CDN_IT, CDN_DSCR", {"02", "05", "HOSPITAL GERAL"});
        row("S_CDN", "CDN_TB, CDN_IT, CDN_DSCR", {"05", "121", "SERVICO DE DIAGNOSTICO POR IMAGEM"});
        // The service row joins 121 with SRV_CSF 002 to 121002. The Serv grid then shows the
        // 05/121 and 06/121002 descriptions side by side.
        row("S_CDN", "CDN_TB, CDN_IT, CDN_DSCR", {"06", "121002", "ULTRASONOGRAFIA"});
        row("S_SRV", "SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, SRV_TERC", {kEstab, "202603", "121", "002", ""});
        row("S_EMU", "EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT",
            {kEstab, "202603", "223505", 12, 360, 0});
        row("NVMUX026", "CD_CBO, CD_DESC, CD_IT", {"223505", "ENFERMEIRO", "1"});
        commit();
    }
};

TEST_F(ConsultaRzol, LooksUpByEnterOrSearchAndHidesTheAddressFrom201511)
{
    MenuActions menus;
    registerProgrammingMenu(menus);
    // The consultation must also be reachable from the programming menu.
    EXPECT_TRUE(menus.has(QStringLiteral("HLPCONUPS")));
    // At competence 201510 the address fields are shown. The second window, at 202603, hides them.
    t.session().Competencia_Atual = QStringLiteral("201510");
    {
        TF_CONS_UPS w(ctx);
        w.setWindowState(Qt::WindowNoState);
        w.resize(1100, 560);
        w.show();
        child(w, "codigo_Edit")->setText(QString::fromLatin1(kEstab));
        // Enter in the code field runs the look-up.
        key(child(w, "codigo_Edit"), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(child(w, "Fantasia_Edit")->text(), QStringLiteral("HOSPITAL MUNICIPAL SAO JOSE"));
        EXPECT_EQ(child(w, "NomeMun_Edit")->text(), QStringLiteral("SAO PAULO"));
        EXPECT_EQ(child(w, "Logradouro_Edit")->text(), QStringLiteral("RUA DOS ANDRADAS"));
        EXPECT_TRUE(child(w, "Logradouro_Edit")->isVisible());
        EXPECT_EQ(child(w, "DescTipo_Edit")->text(), QStringLiteral("HOSPITAL GERAL"));
        shot(w, QStringLiteral("tf_cons_ups_201510"));
    }
    t.session().Competencia_Atual = QStringLiteral("202603");
    TF_CONS_UPS w(ctx);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1100, 560);
    w.show();
    EXPECT_FALSE(child(w, "Logradouro_Edit")->isVisible());
    EXPECT_FALSE(child(w, "TipoPrest_Edit")->isVisible());
    EXPECT_TRUE(child(w, "NomeMun_Edit")->isVisible());

    // The search button's choice is looked up without a message.
    w.escolheEstabelecimento = [] { return QString::fromLatin1(kEstab); };
    w.Procura_BitBtnClick();
    EXPECT_EQ(child(w, "Razao_Edit")->text(), QStringLiteral("SECRETARIA MUNICIPAL DE SAUDE"));
    StringGrid *cbo = child<StringGrid>(w, "CBO_StringGrid");
    EXPECT_EQ(cbo->rowTexts(0), (QStringList{"CBO", "Descrição", "Quantidade", "H.Amb.", "H.Out."}));
    EXPECT_EQ(cbo->rowTexts(2), (QStringList{"225125", "MEDICO CLINICO", "2", "40", ""}));
    EXPECT_EQ(cbo->rowCount(), 4); // title, two occupations, the empty last row
    StringGrid *srv = child<StringGrid>(w, "Serv_StringGrid");
    EXPECT_EQ(srv->rowTexts(1),
              (QStringList{"121", "SERVICO DE DIAGNOSTICO POR IMAGEM", "002", "ULTRASONOGRAFIA", ""}));
    EXPECT_EQ(child<StringGrid>(w, "Hab_StringGrid")->rowTexts(1),
              (QStringList{"2701", "HABILITACAO 2701", "200001", "999999"}));
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
    shot(w, QStringLiteral("tf_cons_ups"));
    child<QTabWidget>(w, "Abas")->setCurrentIndex(1);
    shot(w, QStringLiteral("tf_cons_ups_cbo"));
    child<QTabWidget>(w, "Abas")->setCurrentIndex(2);
    shot(w, QStringLiteral("tf_cons_ups_serv"));

    // A code from the search button that is not found clears the code alone, without a message.
    w.escolheEstabelecimento = [] { return QStringLiteral("7654321"); };
    w.Procura_BitBtnClick();
    EXPECT_TRUE(child(w, "codigo_Edit")->text().isEmpty());
    EXPECT_EQ(child(w, "Razao_Edit")->text(), QStringLiteral("SECRETARIA MUNICIPAL DE SAUDE"));
    EXPECT_EQ(cbo->rowCount(), 4);
    EXPECT_TRUE(t.dialogs().entries().isEmpty());

    // An unknown code by Enter: the message, every field cleared, the focus on the code.
    child(w, "codigo_Edit")->setText(QStringLiteral("7654321"));
    // codigoEnter reports false for a code that is not found.
    EXPECT_FALSE(w.codigoEnter());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Estabelecimento não encontrado"));
    EXPECT_TRUE(child(w, "codigo_Edit")->text().isEmpty());
    EXPECT_TRUE(child(w, "Razao_Edit")->text().isEmpty());
    // The cleared CBO grid keeps only its title and the empty last row.
    EXPECT_EQ(cbo->rowCount(), 2);
    // A cancelled search clears the code without a message.
    t.dialogs().clearEntries();
    child(w, "codigo_Edit")->setText(QStringLiteral("12"));
    // An empty code stands for a cancelled search.
    w.escolheEstabelecimento = [] { return QString(); };
    w.Procura_BitBtnClick();
    EXPECT_TRUE(child(w, "codigo_Edit")->text().isEmpty());
    EXPECT_TRUE(t.dialogs().entries().isEmpty());
}

class LookupWindows : public ValuesDb
{
protected:
    AppContext ctx{t.ctx()};
    QTemporaryDir dir;
    void SetUp() override
    {
        ValuesDb::SetUp();
        // All five rows have state code 35. The "0000" row is the one the municipality browse
        // leaves out.
        for (const auto &[mun, nome] : {std::pair{"4850", "SAO CAETANO DO SUL"}, std::pair{"0950", "CAMPINAS"},
                                        std::pair{"4870", "SAO JOSE DOS CAMPOS"}, std::pair{"4780", "SANTOS"},
                                        std::pair{"0000", "SAO PAULO (ESTADO)"}})
            execSql(t.tx(), QStringLiteral("insert into CADMUN (CODUF, CODMUNIC, NOME) values ('35', :B, :C)"),
                    {QString::fromLatin1(mun), QString::fromLatin1(nome)});
        t.tx().commit();
        setCompetencia(QStringLiteral("202401"));
        t.session().Municipio_Instalacao = QStringLiteral("350000");
        // The three 0401 procedures are the ones the browse and the elective list accept. The
        // counts below show 030101001 is not among them.
        proced("202401", "040101001", "0", "S", "03", 0, 480.5, 120.3, "FACECTOMIA COM IMPLANTE DE LENTE INTRA-OCULAR");
        proced("202401", "040101002", "1", "2", "03", 0, 350, 90, "HERNIOPLASTIA INGUINAL (UNILATERAL)");
        proced("202401", "040101003", "2", "S", "03", 0, 600, 210, "COLECISTECTOMIA VIDEOLAPAROSCOPICA");
        proced("202401", "030101001", "2", "N", "01", 10, 0, 0, "CONSULTA MEDICA EM ATENCAO BASICA");
        // Clearing the dialog log means lastText reflects only the messages raised by the test.
        t.dialogs().clearEntries();
    }
};

TEST_F(LookupWindows, BrowseFollowsEveryKeystrokeWithAccentsFolded)
{
    TFrmLocalizaPadrao d(ctx, TipoLocaliza::Municipio, QStringLiteral("35"));
    d.show();
    StringGrid *g = d.grid();
    EXPECT_EQ(g->rowTexts(0), (QStringList{"UF", "Município", "Nome do Município"}));
    EXPECT_EQ(g->rowCount(), 6); // title + five municipalities of the unit, the state row left out
    EXPECT_EQ(g->cell(2, 1), QStringLiteral("CAMPINAS"));
    QLineEdit *procurar = child(d, "Procurar_Edit");
    // Typed text is upper-cased, and accents are folded when matching. "SÃ" therefore keeps four
    // rows below the title.
    typeText(procurar, QStringLiteral("sã"));
    EXPECT_EQ(procurar->text(), QStringLiteral("SÃ"));
    EXPECT_EQ(g->rowCount(), 5); // SANTOS and the three "SAO" contain "SA"
    // "SÃO" folds to "SAO", dropping SANTOS. The three remaining names come in name order.
    typeText(procurar, QStringLiteral("o"));
    const QStringList comTil{g->cell(2, 1), g->cell(2, 2), g->cell(2, 3)};
    EXPECT_EQ(comTil, (QStringList{"SAO CAETANO DO SUL", "SAO JOSE DOS CAMPOS", "SAO PAULO"}));
    EXPECT_EQ(g->rowCount(), 4);
    shot(d, QStringLiteral("localiza_municipio"));
    // The same text without the accent gives the same rows, in the same order.
    procurar->setText(QStringLiteral("SAO"));
    EXPECT_EQ((QStringList{g->cell(2, 1), g->cell(2, 2), g->cell(2, 3)}), comTil);
    // "CODIGO" filters and orders by the municipality code.
    child<QRadioButton>(d, "Codigo_RadioButton")->setChecked(true);
    // With the code option chosen, "48" matches 4850 and 4870, listed in code order.
    procurar->setText(QStringLiteral("48"));
    EXPECT_EQ((QStringList{g->cell(1, 1), g->cell(1, 2)}), (QStringList{"4850", "4870"}));
    // Enter in the grid selects the current row.
    g->setCurrent(0, 1);
    key(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The choice is returned as state code, municipality code and name.
    EXPECT_EQ(d.escolha(), (QStringList{"35", "4850", "SAO CAETANO DO SUL"}));

    // The procedure browse is built for competence 202401, so its rows are the procedures of that
    // competence.
    TFrmLocalizaPadrao p(ctx, TipoLocaliza::Procedimento, QStringLiteral("202401"));
    p.show();
    EXPECT_EQ(p.grid()->rowTexts(0), (QStringList{"Procedimento", "DV", "Nome do Procedimento"}));
    EXPECT_EQ(p.grid()->rowCount(), 4); // the three elective procedures, by name
    EXPECT_EQ(p.grid()->cell(2, 1), QStringLiteral("COLECISTECTOMIA VIDEOLAPAROSCOPICA"));
    shot(p, QStringLiteral("localiza_procedimento"));
}

TEST_F(LookupWindows, PercentageDialogRefusesInOrderAndReturnsWhatWasTyped)
{
    TFInf_Perc_Valor_Federal d(ctx, false);
    d.show();
    EXPECT_EQ(child<QGroupBox>(d, "Comp2_GroupBox")->title(), QStringLiteral("Eletivas"));
    EXPECT_FALSE(child<QGroupBox>(d, "Comp3_GroupBox")->isVisible());
    EXPECT_FALSE(child<QWidget>(d, "Municipio_Panel")->isVisible());
    EXPECT_TRUE(child<QRadioButton>(d, "Relacao_RadioButton")->isVisible());
    // Only digits, blank and "," reach a percentage field.
    child(d, "SA2_Edit")->clear();
    // The letter is dropped as it is typed, turning "3a0,1" into "30,1".
    typeText(child(d, "SA2_Edit"), QStringLiteral("3a0,1"));
    EXPECT_EQ(child(d, "SA2_Edit")->text(), QStringLiteral("30,1"));
    child(d, "SA2_Edit")->setText(QStringLiteral("301"));
    // 301 is above the 300 cap, so the dialog refuses it and moves the focus back to that field.
    EXPECT_FALSE(d.AplicarClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Perc. Amb. inválido! Não deve ser superior a 300%!"));
    EXPECT_EQ(d.focusWidget(), child(d, "SA2_Edit"));
    child(d, "SA2_Edit")->setText(QStringLiteral("300"));
    // With the ambulatory field now valid, the next check to fail is the empty hospital field,
    // showing that the fields are checked in order.
    child(d, "SH2_Edit")->setText(QString());
    EXPECT_FALSE(d.AplicarClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Perc. Hosp. inválido! "));
    EXPECT_EQ(d.focusWidget(), child(d, "SH2_Edit"));
    child(d, "SH2_Edit")->setText(QStringLiteral("150"));
    child(d, "SP2_Edit")->setText(QStringLiteral("200,5"));
    int abriuLista = 0;
    // The hook counts openings of the list instead of showing it.
    d.abreLista = [&] { ++abriuLista; };
    child<QRadioButton>(d, "Relacao_RadioButton")->click();
    EXPECT_EQ(abriuLista, 1);
    shot(d, QStringLiteral("tfinf_perc_valor_federal"));
    EXPECT_TRUE(d.AplicarClick());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const PercentuaisFederais p = d.pedido().percentuais();
    // "300" becomes 30000 cents and "200,5" becomes 20050.
    EXPECT_EQ(p.sa2, Money::fromCents(30000));
    EXPECT_EQ(p.sp2, Money::fromCents(20050));
    EXPECT_TRUE(p.usaLista);
}

TEST_F(LookupWindows, PercentageDialogAsksForTheMunicipalityBeforeComponentThreeWent)
{
    setCompetencia(QStringLiteral("201412"));
    TFInf_Perc_Valor_Federal d(ctx, true);
    d.show();
    EXPECT_EQ(child<QGroupBox>(d, "Comp2_GroupBox")->title(), QStringLiteral("Componente II"));
    EXPECT_TRUE(child<QGroupBox>(d, "Comp3_GroupBox")->isVisible());
    EXPECT_FALSE(child<QRadioButton>(d, "Relacao_RadioButton")->isVisible());
    // No municipality has been given yet, so applying is refused first on that.
    EXPECT_FALSE(d.AplicarClick());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Informe um municipio! "));
    // 359999 matches no inserted municipality, so leaving the field is refused.
    child(d, "MskMun")->setText(QStringLiteral("359999"));
    EXPECT_FALSE(d.MskMunExit());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("MUNICIPIO INVÁLIDO!"));
    // The hook returns state code, municipality code and a padded name. The field gets "35" plus
    // "4850", and the label shows the name trimmed.
    d.escolheMunicipio = [] { return std::optional<QStringList>({"35", "4850", "SAO CAETANO DO SUL  "}); };
    child<QPushButton>(d, "BtnMun")->click();
    EXPECT_EQ(child(d, "MskMun")->text(), QStringLiteral("354850"));
    EXPECT_EQ(child<QLabel>(d, "NomeMun_Label")->text(), QStringLiteral("SAO CAETANO DO SUL"));
    child(d, "SH3_Edit")->setText(QStringLiteral("20"));
    child(d, "SP3_Edit")->setText(QStringLiteral("10"));
    // A component-three professional percentage of 10, below the hospital's 20, is refused. The
    // value 25 later passes.
    EXPECT_FALSE(d.AplicarClick());
    EXPECT_EQ(t.dialogs().lastText(),
              QStringLiteral("O Percentual Profissional Comp.3 é inferior ao Hospitalar Comp.3 !"));
    EXPECT_EQ(d.focusWidget(), child(d, "SP3_Edit"));
    shot(d, QStringLiteral("tfinf_perc_valor_federal_201412"));
    child(d, "SP3_Edit")->setText(QStringLiteral("25"));
    EXPECT_TRUE(d.AplicarClick());
    EXPECT_EQ(d.pedido().campos.municipio, QStringLiteral("354850"));
    EXPECT_FALSE(d.pedido().usaLista); // the choice is not offered before 201706
}

TEST_F(LookupWindows, ElectiveListIncludesChecksAndSaves)
{
    // The list file lives in the fixture's temporary directory, so the window starts with no saved
    // list.
    const QString arquivo = dir.filePath(QStringLiteral("rel_proc_elet_incr_fed.txt"));
    TF_Sel_Proc_Eletivas w(ctx, nullptr, arquivo);
    w.show();
    StringGrid *g = child<StringGrid>(w, "Lista_StringGrid");
    EXPECT_EQ(g->rowTexts(0), (QStringList{"Procedimento", "Descrição", "% Amb.", "% Hosp.", "% Prof."}));
    // The hook returns code, check digit and a padded name. The window's code joins the first two
    // into "0401010021".
    w.escolheProcedimento = [] {
        return std::optional<QStringList>({"040101002", "1", "HERNIOPLASTIA INGUINAL (UNILATERAL)   "});
    };
    child<QPushButton>(w, "BtnProc")->click();
    EXPECT_EQ(w.codigo(), QStringLiteral("0401010021"));
    EXPECT_EQ(child<QLabel>(w, "Descricao_Label")->text(), QStringLiteral("HERNIOPLASTIA INGUINAL (UNILATERAL)"));
    child(w, "SA_Edit")->setText(QStringLiteral("0"));
    child(w, "SH_Edit")->setText(QStringLiteral("120"));
    child(w, "SP_Edit")->setText(QStringLiteral("10"));
    // Leaving the field checks professional against hospital (10 is below 120), then the 300 cap.
    // The value 150,5 passes both.
    EXPECT_FALSE(w.PercentualExit(child(w, "SP_Edit")));
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("O Percentual Profissional é inferior ao Hospitalar!"));
    child(w, "SP_Edit")->setText(QStringLiteral("301"));
    EXPECT_FALSE(w.PercentualExit(child(w, "SP_Edit")));
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Perc. Prof. inválido! Não deve ser superior a 300%!"));
    child(w, "SP_Edit")->setText(QStringLiteral("150,5"));
    w.IncluirClick();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->rowTexts(1), (QStringList{"0401010021", "HERNIOPLASTIA INGUINAL (UNILATERAL)", "0", "120", "150,5"}));

    // A typed code is looked up among the elective procedures by its first nine digits.
    child(w, "MskProc")->setText(QStringLiteral("0301010012"));
    // The first nine digits, 030101001, are not among the elective procedures.
    EXPECT_FALSE(w.MskProcExit());
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("PROCEDIMENTO INVÁLIDO!"));
    child(w, "MskProc")->setText(QStringLiteral("0401010010"));
    EXPECT_TRUE(w.MskProcExit());
    EXPECT_EQ(child<QLabel>(w, "Descricao_Label")->text(),
              QStringLiteral("FACECTOMIA COM IMPLANTE DE LENTE INTRA-OCULAR"));
    child(w, "SA_Edit")->setText(QStringLiteral("0"));
    child(w, "SH_Edit")->setText(QStringLiteral("100"));
    child(w, "SP_Edit")->setText(QStringLiteral("100"));
    w.IncluirClick();
    // A second include of the same code is refused with a message. The grid keeps its title and
    // two rows.
    w.IncluirClick();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("PROCEDIMENTO JÁ INFORMADO!"));
    EXPECT_EQ(g->rowCount(), 3);
    shot(w, QStringLiteral("tf_sel_proc_eletivas"));

    // "Excluir" asks; No keeps the row.
    w.GridDblClick(1);
    EXPECT_EQ(w.codigo(), QStringLiteral("0401010021"));
    t.dialogs().queueAnswer(false);
    // Answering no leaves the grid unchanged. The yes that follows removes the row.
    w.ExcluirClick();
    EXPECT_EQ(g->rowCount(), 3);
    t.dialogs().queueAnswer(true);
    w.ExcluirClick();
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Confirma a exclusão do procedimento na lista?"));
    // The fields still hold the removed row, so including it appends it after the other one.
    w.IncluirClick(); // back, after the other one
    EXPECT_TRUE(w.SalvarClick());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    EXPECT_TRUE(linhas.at(1).startsWith("0401010010;FACECTOMIA")); // sorted by the code
    EXPECT_EQ(linhas.at(2), QByteArray("0401010021;HERNIOPLASTIA INGUINAL (UNILATERAL);0;120;150,5\r"));

    // Reopened, the list comes from the file.
    TF_Sel_Proc_Eletivas outra(ctx, nullptr, arquivo);
    EXPECT_EQ(outra.linhas().size(), 3);
}

} // namespace
} // namespace pqx::test
