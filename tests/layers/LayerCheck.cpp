/*
 * Maps each source path to its layer, holds the table of which layer may include which, and scans
 * a source tree for include lines that break that table. checkLayers walks the files and takes
 * each file's layer with layerOf. It tests each quoted include's layer with mayInclude against
 * table(), and tests the angle-bracket includes of windowless layers with isWidgetHeader. The
 * table and the widget list are function-local statics, built once on first use.
 */
#include "LayerCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace pqx::test
{
namespace
{

// Subsystems bottom to top: each may use the ones before it, never one after it.
const QStringList kSubsystems{QStringLiteral("access"),  QStringLiteral("programming"), QStringLiteral("values"),
                              QStringLiteral("imports"), QStringLiteral("maintenance"), QStringLiteral("exchange"),
                              QStringLiteral("reports")};

// Layer -> the layers it may include (itself included). Bottom to top.
const QHash<QString, QSet<QString>> &table()
{
    // The lambda runs once, on the first call. Each entry is built from entries assigned above it,
    // so moving a line up would read an empty set that operator[] inserts, and that layer would
    // lose what it should inherit.
    static const QHash<QString, QSet<QString>> t = [] {
        QHash<QString, QSet<QString>> m;
        // lineseal and base reach nothing but themselves: neither may include any other layer.
        m[QStringLiteral("lineseal")] = {QStringLiteral("lineseal")};
        m[QStringLiteral("base")] = {QStringLiteral("base")};
        m[QStringLiteral("ui/core")] = m[QStringLiteral("base")] + QSet<QString>{QStringLiteral("ui/core")};
        m[QStringLiteral("db")] = m[QStringLiteral("base")] + QSet<QString>{QStringLiteral("db")};
        m[QStringLiteral("schema")] =
            m[QStringLiteral("db")] + m[QStringLiteral("ui/core")] + QSet<QString>{QStringLiteral("schema")};
        m[QStringLiteral("session")] = m[QStringLiteral("schema")] + QSet<QString>{QStringLiteral("session")};
        // The report painter: Qt Gui, no widgets; the command line writes PDF files through it.
        m[QStringLiteral("ui/paint")] = m[QStringLiteral("ui/core")] + QSet<QString>{QStringLiteral("ui/paint")};
        m[QStringLiteral("ui/gui")] = m[QStringLiteral("ui/paint")] + QSet<QString>{QStringLiteral("ui/gui")};
        m[QStringLiteral("session/gui")] =
            m[QStringLiteral("session")] + m[QStringLiteral("ui/gui")] + QSet<QString>{QStringLiteral("session/gui")};
        // A subsystem's logic uses the session and the logic of the subsystems below it; its windows
        // add the windows below them.
        QSet<QString> core = m[QStringLiteral("session")] + QSet<QString>{QStringLiteral("lineseal")};
        // core and gui grow as the loop walks the subsystems, so each subsystem's entry holds
        // every subsystem before it and itself, never one after it. At imports, core holds access,
        // programming, values and imports, and gui adds their /gui layers; that is why imports/gui
        // may use values/gui but values may not use imports.
        QSet<QString> gui = m[QStringLiteral("session/gui")] + QSet<QString>{QStringLiteral("lineseal")};
        for (const QString &s : kSubsystems) {
            core += s;
            gui += s;
            gui += s + QStringLiteral("/gui");
            m[s] = core;
            m[s + QStringLiteral("/gui")] = gui;
        }
        // After the loop gui holds every subsystem and every subsystem window layer, so app may
        // include every layer built above except cli.
        m[QStringLiteral("app")] = gui + QSet<QString>{QStringLiteral("app")};
        // The command line stands beside the program: all logic, the start-up logic, no window.
        m[QStringLiteral("cli")] = core + m[QStringLiteral("ui/paint")] + QSet<QString>{QStringLiteral("cli")};
        return m;
    }();
    return t;
}

// The logic layers, whose angle-bracket includes are checked for widget headers. lineseal, app and
// every /gui layer are absent, so their angle-bracket includes are never checked.
bool withoutWidgets(const QString &layer)
{
    return layer == QLatin1String("base") || layer == QLatin1String("ui/core") || layer == QLatin1String("db") ||
           layer == QLatin1String("schema") || layer == QLatin1String("session") || kSubsystems.contains(layer) ||
           layer == QLatin1String("cli") || layer == QLatin1String("ui/paint");
}

bool isWidgetHeader(const QString &header)
{
    static const QSet<QString> widgets{QStringLiteral("QApplication"), QStringLiteral("QWidget"),
                                       QStringLiteral("QDialog"),      QStringLiteral("QMainWindow"),
                                       QStringLiteral("QMessageBox"),  QStringLiteral("QLabel"),
                                       QStringLiteral("QPushButton"),  QStringLiteral("QLineEdit"),
                                       QStringLiteral("QTableWidget"), QStringLiteral("QTableView"),
                                       QStringLiteral("QFileDialog"),  QStringLiteral("QProgressBar"),
                                       QStringLiteral("QComboBox"),    QStringLiteral("QCheckBox"),
                                       QStringLiteral("QTabWidget"),   QStringLiteral("QVBoxLayout"),
                                       QStringLiteral("QHBoxLayout"),  QStringLiteral("QGridLayout"),
                                       QStringLiteral("QMenu"),        QStringLiteral("QMenuBar"),
                                       QStringLiteral("QStatusBar"),   QStringLiteral("QListWidget"),
                                       QStringLiteral("QRadioButton"), QStringLiteral("QGroupBox"),
                                       QStringLiteral("QTextEdit"),    QStringLiteral("QPlainTextEdit"),
                                       QStringLiteral("QSpinBox"),     QStringLiteral("QPrintPreviewDialog"),
                                       QStringLiteral("QPrinter")};
    // A header counts as a widget header when it is under the QtWidgets or QtPrintSupport module
    // or is one of the bare class names listed; any other bare name, such as QString, passes.
    return header.startsWith(QLatin1String("QtWidgets/")) || header.startsWith(QLatin1String("QtPrintSupport/")) ||
           widgets.contains(header);
}

} // namespace

QString layerOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    // Fewer than two parts means a bare header name such as QString, or a file at the root;
    // neither has a layer.
    if (parts.size() < 2) return {};
    const QString &top = parts[0];
    // The second part is read only when a third follows, so "cli/Cli.h" is layer cli, while
    // "values/Foo.h" gets no second part and so no layer.
    const QString second = parts.size() > 2 ? parts[1] : QString();
    if (top == QLatin1String("base") || top == QLatin1String("db") || top == QLatin1String("schema") ||
        top == QLatin1String("lineseal") || top == QLatin1String("cli") || top == QLatin1String("app"))
        return top;
    if (top == QLatin1String("ui") || top == QLatin1String("session")) {
        if (second == QLatin1String("gui")) return top + QStringLiteral("/gui");
        // session/core maps to plain session, ui/core keeps its full name; any other second part
        // under ui or session gives no layer.
        if (second == QLatin1String("core")) return top == QLatin1String("ui") ? QStringLiteral("ui/core") : top;
        if (top == QLatin1String("ui") && second == QLatin1String("paint")) return QStringLiteral("ui/paint");
        return {};
    }
    // A subsystem path needs core or gui as its second part; anything else, and any other top
    // folder such as tests, falls through to empty.
    if (kSubsystems.contains(top)) {
        if (second == QLatin1String("gui")) return top + QStringLiteral("/gui");
        if (second == QLatin1String("core")) return top;
    }
    return {};
}

// A layer missing from the table may include nothing, not even itself.
bool mayInclude(const QString &from, const QString &to)
{
    const auto it = table().constFind(from);
    return it != table().constEnd() && it->contains(to);
}

QList<LayerViolation> checkLayers(const QString &root)
{
    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    static const QRegularExpression angled(QStringLiteral("^\\s*#\\s*include\\s*<([^>]+)>"));
    QList<LayerViolation> out;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.c")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting puts the violations in path order whatever order the iterator yields, so callers can
    // index them.
    files.sort();
    for (const QString &abs : files) {
        // Drops the root and the slash after it, which takes root to be given without a trailing
        // slash.
        const QString rel = abs.mid(root.size() + 1);
        const QString from = layerOf(rel);
        // Files outside every layer, such as tests, are not scanned.
        if (from.isEmpty()) continue;
        QFile f(abs);
        if (!f.open(QIODevice::ReadOnly)) continue;
        int lineNo = 0;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            ++lineNo;
            // A quoted include whose path has no layer, such as a header next to the file, is not
            // judged. Angle-bracket includes are judged only in windowless layers and are reported
            // with "widgets" as the target layer.
            if (const auto m = quoted.match(line); m.hasMatch()) {
                const QString inc = m.captured(1);
                const QString to = layerOf(inc);
                if (!to.isEmpty() && !mayInclude(from, to)) out.append({rel, lineNo, inc, from, to});
            } else if (const auto a = angled.match(line); a.hasMatch() && withoutWidgets(from)) {
                if (isWidgetHeader(a.captured(1)))
                    out.append({rel, lineNo, a.captured(1), from, QStringLiteral("widgets")});
            }
        }
    }
    return out;
}

} // namespace pqx::test
