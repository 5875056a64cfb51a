#pragma once
// The main window's panel: the working competence's steps, each a focusable item that opens its
// window, and a bar chart of the programmed amount of each financing type against its limit.
#include "reports/core/PainelMes.h"

#include <QFrame>
#include <QList>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace pqx
{

class GraficoFinanciamento;

// One step: its title and state, what stands, what to do. Enter, Space or a click opens it.
class ItemPasso : public QFrame
{
    Q_OBJECT
public:
    explicit ItemPasso(QWidget *parent = nullptr);
    void mostra(const PassoPainel &p);
    const QString &item() const { return m_item; }

signals:
    void aberto(const QString &item);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QLabel *m_titulo, *m_situacao, *m_acao;
    QString m_item;
};

class PainelMesWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PainelMesWidget(QWidget *parent = nullptr);
    void mostra(const PainelMes &p);
    // Why the panel could not be read, in its place.
    void mostraFalha(const QString &texto);
    const PainelMes &painel() const { return m_painel; }
    QList<ItemPasso *> itens() const { return m_itens; }
    GraficoFinanciamento *grafico() const { return m_grafico; }

signals:
    void aberto(const QString &item);

private:
    PainelMes m_painel;
    QLabel *m_cabecalho;
    QVBoxLayout *m_passos;
    QList<ItemPasso *> m_itens;
    GraficoFinanciamento *m_grafico;
};

} // namespace pqx
