#pragma once
// Progress of long work (imports, exports, checks). The logic reports through this interface
// between records and polls cancelled(); only the window knows about its gauge, and the command
// line prints a progress line. A cancel makes the operation roll back and throw Cancelado.
#include "base/Falha.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>

namespace pqx
{

class Progress
{
public:
    virtual ~Progress() = default;
    // Maximum of the gauge; 0 means unknown.
    virtual void setRange(qint64 maximum) = 0;
    virtual void setValue(qint64 value) = 0;
    // What is being done now ("Importando S_PA.DBF", ...).
    virtual void setText(const QString &text) = 0;
    // True once the user asked to stop (button, Ctrl-C, signal).
    virtual bool cancelled() const = 0;
    // Throws Cancelado once the user asked to stop: the one way long loops leave early.
    void stopIfCancelled() const
    {
        if (cancelled()) throw Cancelado();
    }
};

// Set by the command line's signal handling and by a window's "Cancelar"; polled by the progress
// objects below so that every long loop stops at the next record.
std::atomic<bool> &cancelRequested();

// Reports nothing; cancelled only when cancelRequested() is set.
class NullProgress : public Progress
{
public:
    void setRange(qint64) override {}
    void setValue(qint64) override {}
    void setText(const QString &) override {}
    bool cancelled() const override { return cancelRequested().load(); }
};

// One line on a stream, rewritten in place, and only when the stream is a terminal.
class TextProgress : public Progress
{
public:
    explicit TextProgress(std::FILE *stream = stderr);
    ~TextProgress() override;
    void setRange(qint64 maximum) override;
    void setValue(qint64 value) override;
    void setText(const QString &text) override;
    bool cancelled() const override { return cancelRequested().load(); }

private:
    void draw();
    std::FILE *m_stream;
    bool m_tty;
    qint64 m_max = 0, m_value = 0;
    int m_lastPercent = -1;
    QString m_text;
    bool m_drawn = false;
};

} // namespace pqx
