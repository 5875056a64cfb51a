#include "ui/gui/Larguras.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

namespace pqx
{

void Largura_Minima_Texto(QLineEdit *campo, const QString &maisLargo)
{
    QStyleOptionFrame opt;
    opt.initFrom(campo);
    opt.lineWidth = campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, campo);
    const QMargins m = campo->textMargins();
    // The line edit keeps two pixels of its own on each side of the text.
    const int texto = campo->fontMetrics().horizontalAdvance(maisLargo) + m.left() + m.right() + 4 + 2;
    const QSize s =
        campo->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(texto, campo->fontMetrics().height()), campo);
    campo->setMinimumWidth(std::max(campo->minimumWidth(), s.width()));
}

int Largura_Titulo(const QWidget *janela)
{
    // Window managers draw titles in a bold face of about the application's size, beside an icon
    // and up to three buttons.
    QFont f = QApplication::font();
    f.setBold(true);
    const int largura = QFontMetrics(f).horizontalAdvance(janela->windowTitle()) + 160;
    const QScreen *tela = janela->screen() ? janela->screen() : QApplication::primaryScreen();
    return tela ? std::min(largura, tela->availableGeometry().width()) : largura;
}

bool TitulosInteiros::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->isWindow() && !w->windowTitle().isEmpty() && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip) {
            const int minimo = Largura_Titulo(w);
            // A window of fixed size keeps it.
            if (w->minimumWidth() < minimo && w->maximumWidth() >= minimo) w->setMinimumWidth(minimo);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pqx
