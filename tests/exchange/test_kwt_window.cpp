// The export window and its name dialog: the list of exportable establishments, a cancelled name
// dialog, and the name field that takes only eight letters or digits.
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "exchange/gui/TF_EXP_PQX.h"
#include "exchange/gui/TF_Nome_Arquivo_Exportacao.h"
#include "tests/maintenance/ConsistFixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace pqx::test
{
namespace
{

// Sends one key press per character straight to the widget, so the field's own input rules filter
// the typing character by character.
void digita(QWidget *w, const QString &texto)
{
    for (QChar c : texto) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &k);
    }
}

TEST_F(ConsistDb, NameFieldRefusesANinthCharacterAndPunctuation)
{
    QTemporaryDir dir;
    TF_Nome_Arquivo_Exportacao d(ctx, dir.path());
    auto *edit = d.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    ASSERT_TRUE(edit);
    // Space, hyphen and point are dropped and typing stops at eight characters: "PQX 2026-03.x"
    // keeps "PQX20260".
    digita(edit, QStringLiteral("PQX 2026-03.x"));
    EXPECT_EQ(edit->text(), QStringLiteral("PQX20260"));
    edit->clear();
    digita(edit, QStringLiteral("ABCDEFGHI"));
    EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGH"));
    // OK accepts the eight-character name, and nome() returns it.
    d.OKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.nome(), QStringLiteral("ABCDEFGH"));
}

TEST_F(ConsistDb, ExportWindowListsExportableEstablishmentsAndACancelledNameWritesNothing)
{
    row("S_CTR", "CTR_MVM, CTR_TIPO, CTR_MN", {kCmp, QStringLiteral("M"), QStringLiteral("355030")});
    ups(QStringLiteral("1000001"));
    ups(QStringLiteral("1000002"));
    ipu(QStringLiteral("1000001"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"));
    // 1000001 has a clean item and 1000002 only one in error, so the list should hold 1000001
    // alone.
    ipu(QStringLiteral("1000002"), QStringLiteral("030101001"), QStringLiteral("2"), QStringLiteral("4"), 1, 10,
        QStringLiteral("E"));
    commit();
    // The kit version matches competence 202603, so the window gets past its opening steps.
    t.session().Versao_BDKWT = QStringLiteral("202603");
    TF_EXP_PQX w(ctx);
    // The consistency check always succeeds, and the name chooser cancels while counting its
    // calls.
    w.abreConsistencia = [] { return true; };
    int nomes = 0;
    w.escolheNome = [&nomes] {
        ++nomes;
        return std::optional<EscolhaArquivo>();
    };
    w.FormShow();
    auto *lista = w.findChild<QListWidget *>(QStringLiteral("Estabelecimentos_CheckListBox"));
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->count(), 1);
    EXPECT_TRUE(lista->item(0)->text().startsWith(QStringLiteral("1000001")));
    w.filtro()->logica().Marca_Todos(true);
    t.dialogs().clearEntries();
    // Exporting asks for the name once. The cancel leaves no programming file and shows only the
    // not-generated message.
    w.ExportarClick();
    EXPECT_EQ(nomes, 1);
    EXPECT_FALSE(w.resultado().programacao);
    EXPECT_EQ(t.dialogs().texts(), QStringList{MSG_PQX_NAO_GERADO});
}

} // namespace
} // namespace pqx::test
