#pragma once
// The one rule for a text file that comes from outside (exchange and values files, registry
// files, anything the user points the program at): it is read whole and exactly, or refused with
// a Portuguese message naming the file and the line, and the caller stores nothing from it.
// Checked here, before a layout's own checks:
// - only a regular file is opened: a folder, FIFO, device or socket is refused before opening
//   (a FIFO would block, a device may never end);
// - no line may be longer than the layout's longest: reading stops at the first such line
//   without taking the rest into memory;
// - a NUL byte means the file is not text; a UTF-8 byte-order mark at the start is named as such;
// - the lines end at the first empty line only when nothing but empty lines follows it: lines
//   after a blank one mean a file cut or joined, refused naming the blank line and how many lines
//   follow it.
#include "base/Falha.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace pqx
{

struct TextLayout {
    qsizetype maxLine = 0;      // longest line the layout has, in bytes without its end
    bool blankIsSpaces = false; // a line of blanks (spaces, tabs) alone also counts as empty
};

// A refusal by the rule: the file, the line (0 when the file as a whole) and the reason. Its
// message is "Arquivo <file> recusado; nada foi lido dele.\n\nLinha <n>: <reason>".
class TextRefused : public Falha
{
public:
    TextRefused(const QString &file, int line, const QString &reason);
    const QString &file() const { return m_file; }
    int line() const { return m_line; }
    const QString &reason() const { return m_reason; }

private:
    QString m_file;
    int m_line;
    QString m_reason;
};

// Throws Falha (TextRefused for something that is not a regular file) unless `path` names an
// existing regular file (links followed). Opens nothing, so a FIFO cannot block.
void checkRegularFile(const QString &path);

// Reads the file by the rule and returns its bytes up to the first empty line. Throws Falha.
QByteArray readWholeText(const QString &path, const TextLayout &layout);

// The same rule over bytes already read, `file` naming them in the message. Returns how many of
// the bytes are content (up to the first empty line). Throws TextRefused.
qsizetype checkWholeText(QByteArrayView bytes, const QString &file, const TextLayout &layout);

// Hands the lines one at a time, numbered from 1, up to the first empty one as the layout counts
// it (CR LF, LF and CR each end a line; the last needs none). `line` returns false to stop.
void forEachLine(QByteArrayView bytes, const TextLayout &layout,
                 const std::function<bool(QByteArrayView line, int number)> &line);

} // namespace pqx
