// Menu items of the application shell itself.
#include "session/core/MenuActions.h"
#include "app/gui/TDir_param.h"
#include "app/gui/TF_CeAbout.h"
#include "session/gui/TF_Consulta.h"

namespace pqx
{
namespace
{

void bancoDeDados(AppContext &ctx, QWidget *parent)
{
    TDir_param dlg(ctx, parent);
    dlg.exec();
}

void sobre(AppContext &ctx, QWidget *parent)
{
    TF_CeAbout box(ctx.session, parent);
    box.exec();
}

void sair(AppContext &, QWidget *parent)
{
    if (parent) parent->window()->close();
}

// The national-table browses of the help menu only show the table; the value chosen is not used.
MenuAction consulta(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return [k](AppContext &ctx, QWidget *parent) { Consulta_Tabela(ctx, k, parent); };
}

void procedimentos(AppContext &ctx, QWidget *parent)
{
    const ProcedureDetailsViewer &viewer = procedureDetailsViewer();
    for (;;) {
        const QString value = Consulta_Tabela(ctx, QStringLiteral("PA"), parent);
        if (value.isEmpty() || !viewer) return;
        // Seven-character codes before the unified table of 200801, nine from then on.
        const int len = ctx.session.Competencia_Atual.compare(QLatin1String("200801")) < 0 ? 7 : 9;
        viewer(ctx, parent, ctx.session.Ano_Atual + ctx.session.Mes_Atual, value.left(len));
    }
}

} // namespace

PQXZEL_MENU_ACTION("TIPODEPRESTADOR1", consulta("TPPRS"));
PQXZEL_MENU_ACTION("ATIVIDADEAMBULATORIAL1", consulta("EMA"));
PQXZEL_MENU_ACTION("NIVELHIERARQUICO1", consulta("NH"));
PQXZEL_MENU_ACTION("MUNICIPIOS2", consulta("CADMUN"));
PQXZEL_MENU_ACTION("COMPLEXIDADE1", consulta("CPX"));
PQXZEL_MENU_ACTION("TIPODEFINANCIAMENTO1", consulta("CTF"));
PQXZEL_MENU_ACTION("PROCEDIMENTO1", procedimentos);
PQXZEL_MENU_ACTION("UTLBCO", bancoDeDados);
PQXZEL_MENU_ACTION("SobreoSistema1", sobre);
PQXZEL_MENU_ACTION("Sair1", sair);

} // namespace pqx
