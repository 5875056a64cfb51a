// Main-menu items of the import windows and of the consistency of local values.
#include "session/core/MenuActions.h"
#include "imports/core/ConsisteValores.h"
#include "imports/core/KitImport.h"
#include "imports/gui/TFImp_KWT.h"
#include "programming/core/ArmazemProgramacao.h"
#include "ui/core/Dialogs.h"

#include <QApplication>

namespace pqx
{
namespace
{

void abreImportaKit(AppContext &ctx, QWidget *parent)
{
    TFImp_KWT w(ctx, parent);
    w.exec();
}

void abreImportaRegistro(AppContext &ctx, QWidget *parent)
{
    TFImp_SRZOL w(ctx, parent);
    w.exec();
}

void consisteValores(AppContext &ctx, QWidget *)
{
    const QString cmp = Competencia_Trabalho(ctx);
    if (cmp.isEmpty()) {
        ctx.dialogs.error(QStringLiteral("Informe a Competência Atual!"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Consiste_Valores_Tabela(ctx, cmp, QStringLiteral("1"), Tabela_Consistencia(cmp));
    QApplication::restoreOverrideCursor();
}

} // namespace

PQXZEL_MENU_ACTION("UTLKWT", abreImportaKit);
PQXZEL_MENU_ACTION("UTLCNS", abreImportaRegistro);
PQXZEL_MENU_ACTION("CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1", consisteValores);

} // namespace pqx
