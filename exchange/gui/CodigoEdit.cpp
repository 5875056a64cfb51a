/*
 * A line edit for filter codes. Its validator upper-cases every edit and accepts any text. It has
 * a fixed width, and its base colour is yellow while focused and returns to the window colour on
 * losing focus.
 */
#include "exchange/gui/CodigoEdit.h"

#include <QValidator>

namespace pqx
{

namespace
{
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

CodigoEdit::CodigoEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("Codigo_LabeledEdit"));
    setValidator(new UpperCase(this));
    setFixedWidth(110);
}

void CodigoEdit::focusInEvent(QFocusEvent *e)
{
    pinta(Qt::yellow);
    QLineEdit::focusInEvent(e);
}

void CodigoEdit::focusOutEvent(QFocusEvent *e)
{
    pinta(window()->palette().color(QPalette::Window));
    QLineEdit::focusOutEvent(e);
}

void CodigoEdit::pinta(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

} // namespace pqx
