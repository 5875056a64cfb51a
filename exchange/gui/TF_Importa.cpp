/*
 * Window for importing a PQX file. Before the file dialog it explains the routine, then shows the
 * logic's lines in a grid with columns 6 to 8 right-aligned. It forwards read, filter and import
 * to the logic. The import turns a lock conflict, an import failure, a cancellation and other
 * failures into separate messages. After a run that completes, it shows the recalculation warnings
 * and whether every pass was applied.
 */
#include "exchange/gui/TF_Importa.h"
#include "db/core/DbError.h"
#include "exchange/gui/FiltroImportacaoWidget.h"
#include "exchange/gui/GradeModel.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/GaugeProgress.h"

#include <QLineEdit>

namespace pqx
{

TF_Importa::TF_Importa(AppContext &ctx, QWidget *parent)
    : ImportacaoJanela(ctx, QStringLiteral("Aplicar Filtro"), parent), m_logica(ctx)
{
    setObjectName(QStringLiteral("TF_Importa"));
    setWindowTitle(QStringLiteral("Importação da PQX"));
    auto *modelo = new GradeModel(Titulos_Grade_Importacao(),
                                  {[this] { return int(m_logica.quantidadeLinhas()); },
                                   [this](int r, int c) { return Celula_Importacao(m_logica.linha(r), c); },
                                   [this](int r) { return m_logica.selecionada(r); }},
                                  {6, 7, 8}, this);
    monta(modelo, QStringLiteral("Arquivo de PQX (*.PQX)|*.PQX"));
}

void TF_Importa::antesDeAbrir()
{
    m_ctx.dialogs.info(QStringLiteral("Esta rotina abre o arquivo selecionado e mostra seu conteudo na tela."));
}

bool TF_Importa::le(const QString &path, Progress &p)
{
    try {
        m_logica.Le_Arquivo(path, p);
    } catch (const Cancelado &) {
        return false;
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        return false;
    }
    m_ctx.dialogs.info(QStringLiteral("OK. Agora defina e aplique o Filtro para Importação \n\n e depois clique no "
                                      "botão IMPORTAR"));
    return true;
}

bool TF_Importa::filtra(bool mostraMensagem)
{
    m_logica.Define_Filtro(m_filtro->item(), m_filtro->codigo(), m_filtro->financiamentos());
    if (!aplicaFiltro([this] { m_logica.Aplica_Filtro(); })) return false;
    // Aplica_FiltroClick passes true, so clicking the apply button confirms success.
    if (mostraMensagem) m_ctx.dialogs.info(QStringLiteral("Filtro aplicado com sucesso."));
    return true;
}

bool TF_Importa::importa(Progress &p)
{
    m_logica.Define_Filtro(m_filtro->item(), m_filtro->codigo(), m_filtro->financiamentos());
    ResultadoImportacaoPqx r;
    try {
        r = m_logica.Importa(p);
    } catch (const LockConflictError &) {
        // A lock conflict gives two warnings, one after the other.
        m_ctx.dialogs.warning(MSG_PQX_BLOQUEADA);
        m_ctx.dialogs.warning(MSG_PQX_IMPOSSIVEL);
        return false;
    } catch (const FalhaImportacao &e) {
        m_ctx.dialogs.error(QStringLiteral("Problemas para importar arquivo"));
        m_ctx.dialogs.error(e.message());
        return false;
    } catch (const Cancelado &) {
        m_ctx.dialogs.warning(QStringLiteral("Importação cancelada. A programação ficou como estava."));
        return false;
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        return false;
    }
    // The recalculation warnings are shown first, whatever the outcome.
    mostra(m_ctx.dialogs, r.recalculo.avisos());
    if (r.recalculo.ok()) {
        m_ctx.dialogs.info(QStringLiteral("Dados importados com sucesso"));
    } else {
        // The rows are in; what the passes left is said, and importing the file again finishes it.
        m_ctx.dialogs.warning(QStringLiteral("Dados importados, mas não foram aplicados na programação ") +
                              r.recalculo.textoPendentes() +
                              QStringLiteral(". Importe o arquivo novamente para concluir."));
    }
    // Returns true even when passes are still pending, because the rows were imported.
    return true;
}

} // namespace pqx
