#pragma once
// What a window must give a keyboard and screen-reader user: a name in words for every control
// that takes the focus (as the accessibility interface reports it), combo boxes named by their label rather
// than by their chosen item, a buddy for every label that stands next to an input, and no label or
// button text cut at its width.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace pqx::test
{

// Widgets that are parts of another control (a combo's edit, a spin box's edit, a view's
// scroll bars or corner): the screen reader meets them through their owner.
inline bool parteDeOutro(const QWidget *w)
{
    // The viewport of a scrolled view (a graphics view's, for one) is heard as the view.
    if (auto *sa = qobject_cast<const QAbstractScrollArea *>(w->parentWidget()))
        if (sa->viewport() == w) return true;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)) return true;
        if (qobject_cast<const QAbstractItemView *>(p)) return true;
        if (p->isWindow()) break;
    }
    return false;
}

inline bool eEntrada(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

inline QString semMarca(QString t)
{
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

inline int larguraTexto(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// The faults found in the shown window w, one line each, naming the control.
inline QStringList faltasDeAcesso(QWidget &w)
{
    QStringList faltas;
    auto nome = [](const QWidget *c) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(c->metaObject()->className()), c->objectName());
    };
    const QList<QWidget *> todos = w.findChildren<QWidget *>();
    QList<QWidget *> entradas;
    for (QWidget *c : todos) {
        if (!c->isVisibleTo(&w) || c->window() != &w || parteDeOutro(c)) continue;
        if (eEntrada(c)) entradas << c;
        if (!(c->focusPolicy() & Qt::TabFocus)) continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(c);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty()) {
            faltas << QStringLiteral("sem nome: ") + nome(c);
            continue;
        }
        // "..." or "A+" read aloud says nothing of what the control does.
        const QString falado = iface->text(QAccessible::Name);
        if (std::count_if(falado.begin(), falado.end(), [](QChar ch) { return ch.isLetterOrNumber(); }) < 2)
            faltas << QStringLiteral("nome sem palavra: ") + nome(c) + QStringLiteral(" \"") + falado +
                          QStringLiteral("\"");
        // A combo is announced by what it is for, not by the item it shows.
        if (auto *cb = qobject_cast<QComboBox *>(c)) {
            QString rotulo = cb->accessibleName();
            for (const QLabel *l : w.findChildren<QLabel *>())
                if (rotulo.isEmpty() && l->buddy() == cb) rotulo = semMarca(l->text());
            if (rotulo.trimmed().isEmpty())
                faltas << QStringLiteral("combo sem rótulo: ") + nome(c);
            else if (iface->text(QAccessible::Name).trimmed() != rotulo.trimmed())
                faltas << QStringLiteral("combo anunciado por \"") + iface->text(QAccessible::Name) +
                              QStringLiteral("\" em vez do rótulo: ") + nome(c);
        }
    }
    for (QWidget *c : todos) {
        if (!c->isVisibleTo(&w) || c->window() != &w || parteDeOutro(c)) continue;
        if (auto *l = qobject_cast<QLabel *>(c)) {
            const QString t = l->text();
            if (t.isEmpty() || Qt::mightBeRichText(t) || !l->pixmap().isNull()) continue;
            // An input that starts just right of the label, on its line, is the one it names.
            if (!l->buddy()) {
                const QRect lr(l->mapTo(&w, QPoint(0, 0)), l->size());
                for (QWidget *e : entradas) {
                    const QRect er(e->mapTo(&w, QPoint(0, 0)), e->size());
                    const bool mesmaLinha = er.top() < lr.center().y() && er.bottom() > lr.center().y();
                    const bool aDireita = er.left() >= lr.right() - 2 && er.left() - lr.right() <= 16;
                    const bool abaixo =
                        er.top() >= lr.bottom() - 2 && er.top() - lr.bottom() <= 8 && qAbs(er.left() - lr.left()) <= 8;
                    if ((mesmaLinha && aDireita) || abaixo) {
                        faltas << QStringLiteral("rótulo sem parceiro: ") + nome(l) + QStringLiteral(" junto de ") +
                                      nome(e);
                        break;
                    }
                }
            }
            if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
            const int cabe = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
            if (larguraTexto(l->fontMetrics(), semMarca(t)) > cabe)
                faltas << QStringLiteral("texto cortado: ") + nome(l) + QStringLiteral(" ") + t;
        } else if (auto *b = qobject_cast<QAbstractButton *>(c)) {
            const QString t = semMarca(b->text());
            if (t.isEmpty()) continue;
            int precisa;
            if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
                precisa = b->sizeHint().width();
            } else if (qobject_cast<QPushButton *>(b)) {
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.text = b->text();
                opt.icon = b->icon();
                opt.iconSize = b->iconSize();
                const int icone = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                precisa = larguraTexto(b->fontMetrics(), t) + icone +
                          2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2;
            } else {
                continue;
            }
            if (precisa > b->width()) faltas << QStringLiteral("texto cortado: ") + nome(b) + QStringLiteral(" ") + t;
        }
    }
    return faltas;
}

} // namespace pqx::test
