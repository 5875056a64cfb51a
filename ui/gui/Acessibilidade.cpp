/*
 * Installs a QAccessible factory that gives QComboBox and QFontComboBox objects a ComboAcessivel
 * interface; for any other class the factory returns nullptr, leaving Qt's default interface. The
 * interface reports the chosen or typed text as Value. It exposes the popup list and, when the
 * combo is editable, its line edit as children, plus two actions that both toggle the popup.
 */
#include "ui/gui/Acessibilidade.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace pqx
{

namespace
{

class ComboAcessivel : public QAccessibleWidget
{
public:
    explicit ComboAcessivel(QComboBox *c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        // The name comes from the accessible name or the label whose buddy the combo is; the
        // chosen item is the value.
        if (t == QAccessible::Value)
            return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded only while the dropdown list is visible.
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.editable = combo()->isEditable();
        return s;
    }

    // The list that drops down, and the text field of an editable combo.
    int childCount() const override { return combo()->isEditable() && combo()->lineEdit() ? 2 : 1; }

    // child and indexOfChild share one numbering: 0 is the list view and 1 the line edit of an
    // editable combo; any other index gives nullptr, and any other object gives -1.
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0 && combo()->view()) return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable() && combo()->lineEdit())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *c) const override
    {
        if (!c) return -1;
        if (combo()->view() && c->object() == combo()->view()) return 0;
        if (combo()->isEditable() && c->object() == combo()->lineEdit()) return 1;
        return -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &name) override
    {
        // Both actions toggle the popup, closing an open list and opening a closed one; other
        // names do nothing.
        if (name == showMenuAction() || name == pressAction()) {
            if (combo()->view() && combo()->view()->isVisible())
                combo()->hidePopup();
            else
                combo()->showPopup();
        }
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *fabrica(const QString &classname, QObject *object)
{
    // Matched by class name, so other QComboBox subclasses keep Qt's default interface;
    // qobject_cast guards against an object of another type.
    if (classname == QLatin1String("QComboBox") || classname == QLatin1String("QFontComboBox"))
        if (auto *c = qobject_cast<QComboBox *>(object)) return new ComboAcessivel(c);
    return nullptr;
}

} // namespace

void Instala_Acessibilidade()
{
    static bool feito = false;
    if (feito) return;
    feito = true;
    QAccessible::installFactory(fabrica);
}

} // namespace pqx
