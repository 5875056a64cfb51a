/*
 * Holds the one program-wide cancel flag and the terminal progress line. TextProgress keeps the
 * range, value and text. Each setter redraws a single line of at most 100 characters, starting
 * with a carriage return so it overwrites the previous one. Nothing is written when the stream is
 * not a terminal.
 */
#include "ui/core/Progress.h"

#include <unistd.h>

namespace pqx
{

std::atomic<bool> &cancelRequested()
{
    // A function-local static, created on first use and shared by every caller.
    static std::atomic<bool> flag{false};
    return flag;
}

TextProgress::TextProgress(std::FILE *stream) : m_stream(stream), m_tty(stream && isatty(fileno(stream))) {}

TextProgress::~TextProgress()
{
    if (m_tty && m_drawn) {
        std::fputs("\n", m_stream);
        std::fflush(m_stream);
    }
}

void TextProgress::setRange(qint64 maximum)
{
    m_max = maximum;
    m_lastPercent = -1;
    draw();
}

void TextProgress::setValue(qint64 value)
{
    m_value = value;
    // Redraw only when the shown percentage changes; a million records must not mean a million writes.
    const int percent = m_max > 0 ? int(m_value * 100 / m_max) : -1;
    // With a known range only a change of percentage redraws. At m_max 2000, values 0 to 19 all
    // show 0%, so only the first of them draws. With an unknown range every value redraws.
    if (percent == m_lastPercent && m_max > 0) return;
    m_lastPercent = percent;
    draw();
}

void TextProgress::setText(const QString &text)
{
    m_text = text;
    m_lastPercent = -1;
    draw();
}

void TextProgress::draw()
{
    if (!m_tty) return;
    QString line = m_text;
    if (m_max > 0)
        line += QStringLiteral(" %1% (%2/%3)").arg(m_lastPercent < 0 ? 0 : m_lastPercent).arg(m_value).arg(m_max);
    else if (m_value > 0)
        line += QStringLiteral(" %1").arg(m_value);
    const QByteArray bytes = line.left(100).toLocal8Bit();
    // Padding to 100 columns wipes out what is left of a longer earlier line.
    std::fprintf(m_stream, "\r%-100s", bytes.constData());
    std::fflush(m_stream);
    m_drawn = true;
}

} // namespace pqx
