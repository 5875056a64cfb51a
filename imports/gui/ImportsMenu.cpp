// Main-menu items of the import windows and of the consistency of local values.
#include "imports/gui/ImportsMenu.h"
#include "schema/core/CompetenciaTrabalho.h"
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

void consisteValores(AppContext &ctx, QWidget *)
{
    const QString cmp = Competencia_Trabalho(ctx);
    if (cmp.isEmpty()) {
        ctx.dialogs.error(QStringLiteral("Informe a Competência Atual!"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Mostra_Consistencia_Valores(ctx, cmp);
    QApplication::restoreOverrideCursor();
}

} // namespace

void Mostra_Consistencia_Valores(AppContext &ctx, const QString &cmp)
{
    ConsistenciaValores r = Consiste_Valores_Tabela(ctx, cmp, Tabela_Consistencia(cmp));
    if (!r.ok) {
        ctx.dialogs.error(r.falha);
        return;
    }
    ctx.dialogs.info(MSG_CONSISTENCIA_VALORES_CONCLUIDA);
    if (!r.relatorioGravado) ctx.dialogs.error(r.falhaRelatorio);
    Recalcula_Apos_Consistencia(ctx, r);
    mostra(ctx.dialogs, r.recalculo.avisos());
    if (const QString aviso = Aviso_Relatorio_Consistencia(r); !aviso.isEmpty()) ctx.dialogs.info(aviso);
}

void registerImportsMenu(MenuActions &menus)
{
    menus.addModal<TFImp_KWT>(QStringLiteral("UTLKWT"));
    menus.addModal<TFImp_SRZOL>(QStringLiteral("UTLCNS"));
    menus.add(QStringLiteral("CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1"), consisteValores);
}

} // namespace pqx
