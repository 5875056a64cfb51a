#pragma once
// Every message box, question and file or folder choice goes through this interface, so that
// windows and the command line share the same texts and tests can answer questions.
#include "base/Falha.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pqx
{

enum class MsgKind { Information, Warning, Error, Confirmation };

// How a failure the logic reported is shown: a refusal as a warning, anything else as an error.
inline MsgKind tipoDaFalha(const Falha &f)
{
    return dynamic_cast<const Recusa *>(&f) ? MsgKind::Warning : MsgKind::Error;
}

enum class Answer { Yes, No, Ok, Cancel };

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A message box; title empty means the application's title.
    virtual void message(MsgKind kind, const QString &text, const QString &title = {}) = 0;
    // A Yes/No question; the title is "AVISO" or "Atenção" where the system says so. defaultYes
    // false makes "Não" the answer of a plain Enter, for questions where "Sim" loses or risks work.
    virtual bool askYesNo(const QString &text, const QString &title = {}, MsgKind kind = MsgKind::Confirmation,
                          bool defaultYes = true) = 0;
    // File choices: filter in the "Descrição (*.TXT)|*.TXT" form or Qt's; empty result = cancelled.
    virtual QString openFile(const QString &title, const QString &filter, const QString &dir = {}) = 0;
    virtual QString saveFile(const QString &title, const QString &filter, const QString &dir = {}) = 0;
    virtual QString chooseFolder(const QString &title, const QString &dir = {}) = 0;

    void info(const QString &text, const QString &title = {}) { message(MsgKind::Information, text, title); }
    void warning(const QString &text, const QString &title = {}) { message(MsgKind::Warning, text, title); }
    void error(const QString &text, const QString &title = {}) { message(MsgKind::Error, text, title); }
    // A failure the logic reported, as tipoDaFalha says.
    void falha(const Falha &f, const QString &title = {}) { message(tipoDaFalha(f), f.message(), title); }
};

QString kindName(MsgKind kind); // "Informação", "Aviso", "Erro", "Confirmação"

// Records every message and answers questions from a queue, then from a default.
// Used by tests and by the command line.
class ScriptedDialogs : public Dialogs
{
public:
    struct Entry {
        MsgKind kind;
        QString text;
        QString title;
        bool isQuestion = false;
        bool answer = false;
        bool defaultYes = true; // the button a plain Enter would press
    };

    void message(MsgKind kind, const QString &text, const QString &title = {}) override;
    bool askYesNo(const QString &text, const QString &title = {}, MsgKind kind = MsgKind::Confirmation,
                  bool defaultYes = true) override;
    QString openFile(const QString &title, const QString &filter, const QString &dir = {}) override;
    QString saveFile(const QString &title, const QString &filter, const QString &dir = {}) override;
    QString chooseFolder(const QString &title, const QString &dir = {}) override;

    void queueAnswer(bool yes) { m_answers << (yes ? QStringLiteral("Y") : QStringLiteral("N")); }
    void queueFile(const QString &path) { m_files << path; }
    void setDefaultAnswer(bool yes) { m_default = yes; }
    // Called for every message as it is recorded (the command line prints it).
    void setEcho(std::function<void(const Entry &)> echo) { m_echo = std::move(echo); }

    const QList<Entry> &entries() const { return m_entries; }
    QStringList texts() const;
    QString lastText() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    void clearEntries() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
    QStringList m_answers;
    QStringList m_files;
    bool m_default = false;
    std::function<void(const Entry &)> m_echo;
};

} // namespace pqx
