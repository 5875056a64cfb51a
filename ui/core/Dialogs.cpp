/*
 * Records each message and question as an entry instead of showing it, so tests can read back what
 * was said, and gives each message kind its display name. An echo callback, when set, sees every
 * entry as it is added.
 */
#include "ui/core/Dialogs.h"

namespace pqx
{

QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QStringLiteral("Informação");
    case MsgKind::Warning:
        return QStringLiteral("Aviso");
    case MsgKind::Error:
        return QStringLiteral("Erro");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirmação");
    }
    return {};
}

void ScriptedDialogs::message(MsgKind kind, const QString &text, const QString &title)
{
    m_entries.append({kind, text, title, false, false, true});
    if (m_echo) m_echo(m_entries.last());
}

bool ScriptedDialogs::askYesNo(const QString &text, const QString &title, MsgKind kind, bool defaultYes)
{
    bool yes = m_default;
    // Each question takes one queued answer; only "Y" counts as yes, and an empty queue gives the
    // default.
    if (!m_answers.isEmpty()) yes = m_answers.takeFirst() == QLatin1String("Y");
    m_entries.append({kind, text, title, true, yes, defaultYes});
    if (m_echo) m_echo(m_entries.last());
    return yes;
}

// All three pickers share one queue of paths, so a test queues them in call order; an empty queue
// yields an empty string.
QString ScriptedDialogs::openFile(const QString &, const QString &, const QString &)
{
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::saveFile(const QString &, const QString &, const QString &)
{
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::chooseFolder(const QString &, const QString &)
{
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.text;
    return out;
}

} // namespace pqx
