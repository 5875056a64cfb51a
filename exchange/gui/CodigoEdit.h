#pragma once
// The filter code box: upper case, yellow while it has the focus and back to the window colour
// when it loses it.
#include <QLineEdit>

namespace pqx
{

class CodigoEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CodigoEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void pinta(const QColor &c);
};

} // namespace pqx
