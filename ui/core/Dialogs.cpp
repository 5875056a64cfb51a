#include "ui/core/Dialogs.h"

#include <utility>

namespace pqx {

QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information: return QStringLiteral("Informação");
    case MsgKind::Warning: return QStringLiteral("Aviso");
    case MsgKind::Error: return QStringLiteral("Erro");
    case MsgKind::Confirmation: return QStringLiteral("Confirmação");
    }
    return {};
}

void ScriptedDialogs::message(MsgKind kind, const QString &text, const QString &title)
{
    m_entries.append({kind, text, title, false, false});
    if (m_echo) m_echo(m_entries.last());
}

bool ScriptedDialogs::askYesNo(const QString &text, const QString &title, MsgKind kind)
{
    bool yes = m_default;
    if (!m_answers.isEmpty()) yes = m_answers.takeFirst() == QLatin1String("Y");
    m_entries.append({kind, text, title, true, yes});
    if (m_echo) m_echo(m_entries.last());
    return yes;
}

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
    for (const Entry &e : m_entries) out << e.text;
    return out;
}

void DialogosRetidos::message(MsgKind kind, const QString &text, const QString &title)
{
    m_retidas.append({kind, text, title});
}

bool DialogosRetidos::askYesNo(const QString &text, const QString &title, MsgKind kind)
{
    return m_alvo.askYesNo(text, title, kind);
}

QString DialogosRetidos::openFile(const QString &title, const QString &filter, const QString &dir)
{
    return m_alvo.openFile(title, filter, dir);
}

QString DialogosRetidos::saveFile(const QString &title, const QString &filter, const QString &dir)
{
    return m_alvo.saveFile(title, filter, dir);
}

QString DialogosRetidos::chooseFolder(const QString &title, const QString &dir)
{
    return m_alvo.chooseFolder(title, dir);
}

QStringList DialogosRetidos::textos() const
{
    QStringList out;
    for (const Retida &r : m_retidas) out << r.text;
    return out;
}

void DialogosRetidos::entrega()
{
    const QList<Retida> retidas = std::exchange(m_retidas, {});
    for (const Retida &r : retidas) m_alvo.message(r.kind, r.text, r.title);
}

} // namespace pqx
