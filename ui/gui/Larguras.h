#pragma once
// Widths that keep text whole: a field as wide as the widest text it may show, and windows as wide
// as their title.
#include <QObject>

class QLineEdit;
class QWidget;

namespace pqx
{

// The field is never narrower than this text in its font (frame and margins included).
void Largura_Minima_Texto(QLineEdit *campo, const QString &maisLargo);

// The width a window needs for its whole title in a title bar (the window manager's buttons
// included), capped at the screen's width.
int Largura_Titulo(const QWidget *janela);

// Installed on the application: every window that is shown (or retitled) is made at least as
// wide as its title.
class TitulosInteiros : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pqx
