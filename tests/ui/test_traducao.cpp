// Qt's own dialogs speak Portuguese once the translation is installed.
#include "ui/gui/Traducao.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace pqx::test
{
namespace
{

TEST(TraducaoQt, FileDialogAndStandardButtonsInPortuguese)
{
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pt_BR.qm");
    if (!QFileInfo::exists(qm)) GTEST_SKIP() << "Qt's translations are not installed: " << qm.toStdString();
    ASSERT_TRUE(Instala_Traducao_Qt(*qApp));

    // Qt's own file dialog, as the program shows it.
    QFileDialog d(nullptr, QStringLiteral("Abrir"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    const auto *lookIn = d.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    const auto *fileName = d.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileName, nullptr);
    EXPECT_NE(fileName->text(), QStringLiteral("File &name:"));
    const auto *box = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
    // The type column of the file dialog, which Qt's translation lacks.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QStringLiteral("Pasta"));
}

} // namespace
} // namespace pqx::test
