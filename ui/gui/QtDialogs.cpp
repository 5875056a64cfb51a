/*
 * Shows the Dialogs calls as Qt message boxes and file dialogs over m_parent. File filters pass
 * through toQtFilter, and an empty title becomes the application's name.
 */
#include "ui/gui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pqx
{

QString toQtFilter(const QString &filter)
{
    // A filter without '|' is taken to be in Qt's form already and is kept as it is.
    if (filter.isEmpty() || !filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Descriptions and patterns come in pairs; a last description without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList pats;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // Adds each pattern as given, in lower case and in upper case, without repeats:
            // "*.TXT" adds "*.TXT" and "*.txt".
            for (const QString &v : {t, t.toLower(), t.toUpper()})
                if (!pats.contains(v)) pats << v;
        }
        QString desc = parts[i];
        const qsizetype paren = desc.indexOf(QLatin1Char('('));
        // The description's own pattern list in parentheses is replaced: "Desc
        // (*.TXT)|*.TXT|Outro|*.X" becomes "Desc (*.TXT *.txt);;Outro (*.X *.x)".
        if (paren >= 0) desc = desc.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, pats.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

static QString titleOr(const QString &t) { return t.isEmpty() ? QApplication::applicationName() : t; }

void QtDialogs::message(MsgKind kind, const QString &text, const QString &title)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MsgKind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == MsgKind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, titleOr(title), text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::askYesNo(const QString &text, const QString &title, MsgKind kind, bool defaultYes)
{
    // Confirmation, and any kind not listed below, keeps the question icon.
    QMessageBox::Icon icon = QMessageBox::Question;
    if (kind == MsgKind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == MsgKind::Error)
        icon = QMessageBox::Critical;
    else if (kind == MsgKind::Information)
        icon = QMessageBox::Information;
    QMessageBox box(icon, titleOr(title), text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Escape and closing the box count as No; only Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::openFile(const QString &title, const QString &filter, const QString &dir)
{
    // Qt returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(m_parent, title, dir, toQtFilter(filter));
}

QString QtDialogs::saveFile(const QString &title, const QString &filter, const QString &dir)
{
    return QFileDialog::getSaveFileName(m_parent, title, dir, toQtFilter(filter));
}

QString QtDialogs::chooseFolder(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(m_parent, title, dir);
}

} // namespace pqx
