/*
 * Registers the menu entries for managers, financial limits, local values, the values file, the
 * copy of federal values and the consistency check. The consistency entry first requires a working
 * competence. Mostra_Consistencia_Valores then runs the check against that competence's table and
 * shows its messages in a fixed order.
 */
#include "values/gui/ValuesMenu.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "ui/core/Dialogs.h"
#include "values/core/ConsisteValores.h"
#include "values/gui/TF_Cad_Gestor.h"
#include "values/gui/TF_Cad_Limite_Financ.h"
#include "values/gui/TF_cad_val.h"
#include "values/gui/TFrmCopiarVlrFederalPassado.h"
#include "values/gui/TFrmValoresArquivo.h"

#include <QApplication>

namespace pqx
{
namespace
{

void consisteValores(AppContext &ctx, QWidget *)
{
    const QString cmp = Competencia_Trabalho(ctx);
    // Without a working competence the check is not run at all.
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
    // A failed check stops after its error. Otherwise the completion message comes first. A report
    // that was not written is reported but does not stop the recalculation, and the report notice
    // comes last when it is non-empty.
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

void registerValuesMenu(MenuActions &menus)
{
    menus.addModal<TF_Cad_Gestor>(QStringLiteral("CONGES"));
    menus.addModal<TF_Cad_Limite_Financ>(QStringLiteral("CONFIN"));
    // This entry calls FormShow on TF_cad_val before exec, while the export and import dialogs
    // call it in their own constructors.
    menus.add(QStringLiteral("UTLVAL"), [](AppContext &ctx, QWidget *parent) {
        TF_cad_val w(ctx, parent);
        w.FormShow();
        w.exec();
    });
    menus.addModal<TFrmExportarValores>(QStringLiteral("UTLVTP"));
    menus.addModal<TFrmImportarValores>(QStringLiteral("UTLITP"));
    menus.addModal<TFrmCopiarVlrFederalPassado>(QStringLiteral("UTLCOPIA"));
    menus.add(QStringLiteral("CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1"), consisteValores);
}

} // namespace pqx
