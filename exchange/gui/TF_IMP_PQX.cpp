/*
 * Window for importing the follow-up. It adds a title and a caption to the shared layout, builds a
 * grid over ImportacaoAcompanhamento's rows, and forwards read, filter and import to that logic,
 * turning its exceptions into dialogs. Before filtering or importing, it passes the bar's current
 * values through Define_Filtro, so the logic always uses what the bar shows.
 */
#include "exchange/gui/TF_IMP_PQX.h"
#include "exchange/gui/FiltroImportacaoWidget.h"
#include "exchange/gui/GradeModel.h"
#include "ui/gui/GaugeProgress.h"
#include "ui/core/Dialogs.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace pqx
{

TF_IMP_PQX::TF_IMP_PQX(AppContext &ctx, QWidget *parent) : ImportacaoJanela(ctx, QString(), parent), m_logica(ctx)
{
    setObjectName(QStringLiteral("TF_IMP_PQX"));
    setWindowTitle(QStringLiteral("Importação do Acompanhamento Físico Orçamentário do KWT"));
    auto *titulo = new QLabel(QStringLiteral("Importação de Acompanhamento Físico Orçamentário do KWT"), this);
    titulo->setObjectName(QStringLiteral("Titulo_Label"));
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    titulo->setFont(f);
    auto *conteudo = new QLabel(QStringLiteral("Conteúdo do Arquivo"), this);
    // The base layout is filter, pages, gauge, buttons. Inserting at 0 puts the title first, then
    // inserting at 2 puts the caption between the filter and the pages.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->insertWidget(0, titulo);
        box->insertWidget(2, conteudo);
    }
    m_filtro->botaoAplicar()->setEnabled(false); // until a filter item is clicked
    QSet<int> direita;
    // Columns 6 through 14, nine in all, are right-aligned.
    for (int c = 6; c <= 14; ++c)
        direita.insert(c);
    auto *modelo = new GradeModel(Titulos_Grade_Acompanhamento(),
                                  {[this] { return int(m_logica.linhas().size()); },
                                   [this](int r, int c) { return Celula_Acompanhamento(m_logica.linhas().at(r), c); },
                                   [this](int r) { return m_logica.linhas().at(r).selecionada; }},
                                  direita, this);
    monta(modelo, QStringLiteral("Arquivo de PQX (*.IMP)|*.IMP"));
}

bool TF_IMP_PQX::le(const QString &path, Progress &p)
{
    try {
        m_logica.Le_Arquivo(path, p);
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        return false;
    }
    m_ctx.dialogs.info(QStringLiteral("OK. Agora defina e aplique o Filtro para Importação \n\n e depois clique no "
                                      "botão IMPORTAR"));
    return true;
}

bool TF_IMP_PQX::filtra(bool)
{
    // mostraMensagem is ignored, so this window never confirms a successful filter.
    m_logica.Define_Filtro(m_filtro->item(), m_filtro->codigo(), m_filtro->financiamentos());
    return aplicaFiltro([this] { m_logica.Aplica_Filtro(); });
}

bool TF_IMP_PQX::importa(Progress &p)
{
    m_logica.Define_Filtro(m_filtro->item(), m_filtro->codigo(), m_filtro->financiamentos());
    try {
        // Succeeds only when more than zero rows were imported. Zero rows leads to the warning
        // that asks for the filter to be applied.
        if (m_logica.Importa(p) > 0) return true;
        m_ctx.dialogs.warning(QString(21, QLatin1Char(' ')) +
                              QStringLiteral("Nenhuma linha selecionada.\n\nAplique o Filtro para Importação e clique "
                                             "novamnte no botão IMPORTAR"));
    } catch (const Cancelado &) {
        m_ctx.dialogs.warning(QStringLiteral("Importação cancelada. O acompanhamento ficou como estava."));
    } catch (const Recusa &e) {
        m_ctx.dialogs.falha(e); // the filter refused its code
    } catch (const Falha &e) {
        // Any other Falha is shown as an error, with its message after a fixed heading.
        m_ctx.dialogs.error(QStringLiteral("Problemas para importar arquivo\n\n") + e.message());
    }
    return false;
}

} // namespace pqx
