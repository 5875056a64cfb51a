/*
 * Shows the working month as a header, a column of step items and the financing chart. Each
 * ItemPasso is a focusable frame that draws one step with a colour for its state. On Enter, Space
 * or a left click it emits aberto with the step's item, and PainelMesWidget forwards that signal
 * as its own. mostra reuses the item widgets across refreshes; mostraFalha hides them and the
 * chart, and the next mostra shows them again.
 */
#include "app/gui/PainelMesWidget.h"
#include "app/gui/GraficoFinanciamento.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
QString marca(EstadoPasso e)
{
    // Informativo, and any value outside the enum, falls through to the information sign.
    switch (e) {
    case EstadoPasso::Feito:
        return QStringLiteral("✔");
    case EstadoPasso::Pendente:
        return QStringLiteral("⚠");
    case EstadoPasso::Informativo:
        break;
    }
    return QStringLiteral("ℹ");
}

QLabel *rotulo(QWidget *parent, const char *nome)
{
    auto *l = new QLabel(parent);
    // The style sheets select on this object name, as QLabel#Titulo and QLabel#Acao.
    l->setObjectName(QString::fromLatin1(nome));
    l->setWordWrap(true);
    // Plain text, so step and municipality texts are never read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

ItemPasso::ItemPasso(QWidget *parent) : QFrame(parent)
{
    // StrongFocus lets Tab reach each item, so Enter can open it without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFrameStyle(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 4, 8, 4);
    l->setSpacing(1);
    m_titulo = rotulo(this, "Titulo");
    m_situacao = rotulo(this, "Situacao");
    m_acao = rotulo(this, "Acao");
    QFont f = m_titulo->font();
    f.setBold(true);
    m_titulo->setFont(f);
    l->addWidget(m_titulo);
    l->addWidget(m_situacao);
    l->addWidget(m_acao);
}

void ItemPasso::mostra(const PassoPainel &p)
{
    setObjectName(p.nome);
    m_item = p.item;
    QString titulo =
        marca(p.estado) + QLatin1Char(' ') + p.titulo + QStringLiteral(" - ") + Nome_Estado_Passo(p.estado);
    if (p.data.isValid()) titulo += QStringLiteral(" em ") + Data_Painel(p.data);
    m_titulo->setText(titulo);
    m_situacao->setText(p.situacao);
    // The action line shows only for a pending step that has an action; otherwise it is hidden and
    // empty.
    const bool devido = p.estado == EstadoPasso::Pendente && !p.acao.isEmpty();
    m_acao->setText(devido ? p.acao + QStringLiteral(" (Enter abre)") : QString());
    m_acao->setVisible(devido);
    const char *cor = p.estado == EstadoPasso::Feito      ? "#1e7b34"
                      : p.estado == EstadoPasso::Pendente ? "#a15c00"
                                                          : "#1f4e79";
    // pqx--ItemPasso is how a Qt style sheet names the class pqx::ItemPasso. The state's colour
    // fills the left border and the title.
    setStyleSheet(QStringLiteral("pqx--ItemPasso { background: #ffffff; border: 1px solid #c8ced6; "
                                 "border-left: 5px solid %1; border-radius: 3px; }"
                                 "pqx--ItemPasso:focus { background: #fff6d5; border: 2px solid #1f4e79; "
                                 "border-left: 5px solid %1; }"
                                 "QLabel#Titulo { color: %1; } QLabel#Acao { color: #7a3e00; }")
                      .arg(QLatin1String(cor)));
    // What a screen reader says on reaching the item.
    QString falado = p.titulo + QStringLiteral(": ") + Nome_Estado_Passo(p.estado);
    if (p.data.isValid()) falado += QStringLiteral(" em ") + Data_Painel(p.data);
    falado += QStringLiteral(". ") + p.situacao;
    if (devido) falado += QStringLiteral(". ") + p.acao;
    setAccessibleName(falado);
    setToolTip(devido ? p.acao : p.situacao);
}

void ItemPasso::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit aberto(m_item);
        return;
    default:
        QFrame::keyPressEvent(e);
    }
}

void ItemPasso::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the frame, after pressing inside and dragging out, opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        // The item takes focus first, so the highlighted item is the one that opens.
        setFocus(Qt::MouseFocusReason);
        emit aberto(m_item);
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

PainelMesWidget::PainelMesWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Painel_Mes"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("pqx--PainelMesWidget { background: #eef2f6; border-radius: 6px; }"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 10, 12, 12);
    m_cabecalho = rotulo(this, "Cabecalho_Painel");
    QFont f = m_cabecalho->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_cabecalho->setFont(f);
    raiz->addWidget(m_cabecalho);
    auto *corpo = new QHBoxLayout;
    m_passos = new QVBoxLayout;
    m_passos->setSpacing(4);
    auto *coluna = new QVBoxLayout;
    coluna->addLayout(m_passos);
    coluna->addStretch(1);
    // The steps get five parts of the width to the chart's four, and the stretch under them keeps
    // the items at the top.
    corpo->addLayout(coluna, 5);
    m_grafico = new GraficoFinanciamento(this);
    corpo->addWidget(m_grafico, 4);
    raiz->addLayout(corpo, 1);
}

void PainelMesWidget::mostra(const PainelMes &p)
{
    m_painel = p;
    QString cab = QStringLiteral("O mês de trabalho: competência ") + Competencia_Painel(p.cmp);
    if (!p.municipio.isEmpty()) cab += QStringLiteral(" - ") + p.municipio;
    m_cabecalho->setText(cab);
    // Items kept from one refresh to the next, so the focus stays where it was.
    while (m_itens.size() < p.passos.size()) {
        auto *it = new ItemPasso(this);
        // The signal is connected to a signal, so the panel re-emits the item's value unchanged.
        connect(it, &ItemPasso::aberto, this, &PainelMesWidget::aberto);
        m_passos->addWidget(it);
        m_itens << it;
    }
    for (qsizetype i = 0; i < m_itens.size(); ++i) {
        m_itens[i]->setVisible(i < p.passos.size());
        if (i < p.passos.size()) m_itens[i]->mostra(p.passos[i]);
    }
    // The chart is shown again in case mostraFalha hid it.
    m_grafico->setVisible(true);
    m_grafico->mostra(p.financiamentos);
}

void PainelMesWidget::mostraFalha(const QString &texto)
{
    m_cabecalho->setText(QStringLiteral("Não foi possível ler a situação da competência: ") + texto);
    // The items are hidden, not deleted, so the next mostra reuses them.
    for (ItemPasso *it : m_itens)
        it->hide();
    m_grafico->hide();
}

} // namespace pqx
