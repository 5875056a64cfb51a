// The "Histórico" window maps its filter onto the history's logic and shows the chosen entry's items.
#include "EditorFixture.h"
#include "db/core/UnitOfWork.h"
#include "programming/gui/TF_Historico.h"
#include "ui/gui/StringGrid.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace pqx::test
{
namespace
{

class HistoryWindow : public EditorDb
{
protected:
    // Writes one entry for the establishment with one type-1 item going from antes to depois at
    // unit 2. For example, 3 and 4 give totals 6,00 and 8,00.
    void registra(OperacaoHistorico op, const char *estab, const char *pa, qint64 antes, qint64 depois)
    {
        UnitOfWork uow(t.tx());
        RegistroHistorico h(t.tx(), Origem_Usuario(ctx, op, QStringLiteral("202603"), QString::fromLatin1(estab)));
        h.programacao(QString::fromLatin1(estab), QString::fromLatin1(pa), QStringLiteral("1"),
                      ValoresItemHistorico{antes, Money::fromUnits(2), Money::fromUnits(2 * antes)},
                      ValoresItemHistorico{depois, Money::fromUnits(2), Money::fromUnits(2 * depois)});
        h.conclui();
        uow.commit();
    }
};

TEST_F(HistoryWindow, OpenedForAnEstablishmentFiltersAndExports)
{
    t.session().LM_USERNAME = QStringLiteral("ANA");
    registra(OperacaoHistorico::GravacaoEditor, "1234567", "030101001", 1, 2);
    registra(OperacaoHistorico::ImportacaoPqx, "7654321", "030101001", 5, 6);
    registra(OperacaoHistorico::GravacaoEditor, "1234567", "030101002", 3, 4);

    // Opened with establishment 1234567, the window shows only the two entries of that
    // establishment, leaving out the 7654321 import.
    TF_Historico w(ctx, QStringLiteral("202603"), QStringLiteral("1234567"));
    // The editor's establishment only, newest first; the newest entry's items below.
    ASSERT_EQ(w.entradas().size(), 2u);
    EXPECT_EQ(w.gradeEntradas()->cell(1, 1), QStringLiteral("ANA"));
    // The items grid starts on the newest entry, the third one written, so it shows 030101002
    // going from 3 to 4.
    EXPECT_EQ(w.gradeItens()->cell(1, 1), QStringLiteral("030101002"));
    EXPECT_EQ(w.gradeItens()->cell(3, 1), QStringLiteral("3"));
    EXPECT_EQ(w.gradeItens()->cell(4, 1), QStringLiteral("4"));
    w.gradeEntradas()->setCurrentCell(1, 0); // the older entry
    EXPECT_EQ(w.gradeItens()->cell(1, 1), QStringLiteral("030101001"));

    // Another establishment and an operation chosen, then "Filtrar".
    w.findChild<QLineEdit *>(QStringLiteral("Estab_Edit"))->setText(QStringLiteral("7654321"));
    auto *op = w.findChild<QComboBox *>(QStringLiteral("Operacao_Combo"));
    op->setCurrentIndex(op->findText(Nome_Operacao(OperacaoHistorico::ImportacaoPqx)));
    // The filter is rebuilt from the edited controls only when Filtrar is clicked, and it now
    // keeps the single import.
    w.findChild<QPushButton *>(QStringLiteral("Filtrar_Btn"))->click();
    ASSERT_EQ(w.entradas().size(), 1u);
    EXPECT_EQ(w.entradas().front().operacao, OperacaoHistorico::ImportacaoPqx);

    const QString csv = t.folder() + QStringLiteral("/h.csv");
    // The queued file name answers the save dialog that Exportar opens.
    t.dialogs().queueFile(csv);
    w.findChild<QPushButton *>(QStringLiteral("Exportar_Btn"))->click();
    EXPECT_EQ(t.dialogs().lastText(), QStringLiteral("Histórico gravado em %1: 1 linha(s).").arg(csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two newlines: the heading and the one item line.
    EXPECT_EQ(f.readAll().count('\n'), 2);
    // Without the users' administration grant the clearing is off.
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("Limpar_Btn"))->isEnabled());
}

} // namespace
} // namespace pqx::test
