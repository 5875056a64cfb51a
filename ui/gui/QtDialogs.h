#pragma once
#include "ui/core/Dialogs.h"

class QWidget;

namespace pqx
{

// Turns "Desc (*.TXT)|*.TXT|Outro|*.X" into Qt's filter form, with both letter cases of each
// pattern, since file names here are found regardless of case.
QString toQtFilter(const QString &filter);

class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void message(MsgKind kind, const QString &text, const QString &title = {}) override;
    bool askYesNo(const QString &text, const QString &title = {}, MsgKind kind = MsgKind::Confirmation,
                  bool defaultYes = true) override;
    QString openFile(const QString &title, const QString &filter, const QString &dir = {}) override;
    QString saveFile(const QString &title, const QString &filter, const QString &dir = {}) override;
    QString chooseFolder(const QString &title, const QString &dir = {}) override;

private:
    QWidget *m_parent;
};

} // namespace pqx
