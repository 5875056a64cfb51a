// Fields as wide as the widest text they may show; windows as wide as their titles.
#include "ui/gui/Larguras.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace pqx::test
{
namespace
{

TEST(Larguras, FieldsAndTitlesAreNotCut)
{
    QDialog d;
    auto *lay = new QVBoxLayout(&d);
    auto *campo = new QLineEdit(&d);
    lay->addWidget(campo);
    const QString maior = QStringLiteral("9.999.999.999.999,99");
    Largura_Minima_Texto(campo, maior);
    d.setWindowTitle(QStringLiteral("Exclui Procedimentos Inexistentes no orçamento"));
    d.resize(120, 60);
    d.show();
    EXPECT_GE(campo->width(), campo->fontMetrics().horizontalAdvance(maior) + 4);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()));
    // A longer title later widens the window too.
    d.setWindowTitle(d.windowTitle() + QStringLiteral(" e do cadastro de estabelecimentos"));
    EXPECT_GE(d.minimumWidth(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()));
}

} // namespace
} // namespace pqx::test
