/*
 * Checks the layer rules three ways. The real source tree, found through PQXZEL_SOURCE_DIR, must
 * give no violation. layerOf and mayInclude must answer a fixed set of paths and pairs. A small
 * tree written to a temporary folder must give exactly the violations planted in it, in path
 * order, with their files, lines and includes.
 */
#include "LayerCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx::test;

namespace
{

// Builds one line per violation for the failure message; the last three fields go into one arg
// call, which fills its placeholders in a single pass.
QString describe(const QList<LayerViolation> &list)
{
    QString s;
    for (const LayerViolation &v : list)
        s += QStringLiteral("%1:%2 includes \"%3\" (%4 may not use %5)\n")
                 .arg(v.file)
                 .arg(v.line)
                 .arg(v.include, v.fromLayer, v.toLayer);
    return s;
}

void writeFile(const QString &root, const QString &rel, const QByteArray &text)
{
    // Creates the parent folders first. QFile closes and flushes when it leaves scope, so the file
    // is complete before the tree is scanned.
    const QString path = root + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Layers, NoFileOfTheTreeIncludesUpward)
{
    const auto violations = checkLayers(QStringLiteral(PQXZEL_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << describe(violations).toStdString();
}

TEST(Layers, TableOfLayers)
{
    struct Case {
        const char *path;
        const char *layer;
    } paths[] = {{"base/Helpers.h", "base"},
                 {"ui/core/Dialogs.h", "ui/core"},
                 {"ui/gui/StringGrid.h", "ui/gui"},
                 {"db/core/Query.h", "db"},
                 {"schema/core/upgrade/Upgrade.h", "schema"},
                 {"session/core/MenuTree.h", "session"},
                 {"session/gui/TF_Consulta.h", "session/gui"},
                 {"values/core/Profile.h", "values"},
                 {"imports/gui/X.h", "imports/gui"},
                 {"app/gui/TF_GAMENU.h", "app"},
                 {"cli/Cli.h", "cli"},
                 {"tests/support/TestDb.h", ""},
                 {"QString", ""}};
    // The paths need not exist, since layerOf reads only the text; paths under tests and a bare
    // header fall outside every layer.
    for (const Case &c : paths)
        EXPECT_EQ(layerOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.layer)) << c.path;

    // Pairs on both sides of each boundary: a subsystem may use any subsystem below it and itself
    // but never one above, a /gui layer adds the windows below it, and cli has all logic but no
    // windows.
    struct Use {
        const char *from, *to;
        bool allowed;
    } uses[] = {{"db", "base", true},
                {"db", "ui/core", false},
                {"db", "session", false},
                {"schema", "ui/core", true},
                {"schema", "session", false},
                {"session", "schema", true},
                {"values", "values", true},
                {"values", "ui/gui", false},
                {"values/gui", "ui/gui", true},
                {"ui/gui", "db", false},
                {"base", "ui/core", false},
                {"cli", "values/gui", false},
                {"cli", "reports", true},
                {"app", "reports/gui", true},
                {"lineseal", "base", false},
                // Subsystems in their order: access, programming, values, imports, maintenance,
                // exchange, reports.
                {"programming", "access", true},
                {"programming", "values", false},
                {"imports", "programming", true},
                {"imports", "values", true},
                {"values", "imports", false},
                {"values/gui", "imports/gui", false},
                {"imports/gui", "values/gui", true},
                {"values", "exchange", false},
                {"maintenance", "values", true},
                {"maintenance/gui", "reports/gui", false},
                {"exchange/gui", "maintenance/gui", true},
                {"exchange", "maintenance", true},
                {"reports/gui", "exchange/gui", true},
                {"reports", "exchange/gui", false},
                {"programming/gui", "values", false},
                {"access", "programming", false}};
    for (const Use &u : uses)
        EXPECT_EQ(mayInclude(QString::fromLatin1(u.from), QString::fromLatin1(u.to)), u.allowed)
            << u.from << " -> " << u.to;
}

TEST(Layers, AnUpwardIncludeOrAWidgetInLogicIsReportedWithFileAndInclude)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.path(), QStringLiteral("db/core/Query.cpp"),
              "#include \"db/core/Query.h\"\n#include \"base/Money.h\"\n#include \"session/core/MenuTree.h\"\n");
    writeFile(dir.path(), QStringLiteral("programming/core/Model.cpp"), "#include \"values/core/Profile.h\"\n");
    writeFile(dir.path(), QStringLiteral("values/core/Rules.cpp"), "#include <QString>\n#include <QMessageBox>\n");
    writeFile(dir.path(), QStringLiteral("values/gui/Win.cpp"),
              "#include <QMessageBox>\n#include \"app/gui/TF_GAMENU.h\"\n");
    // Query.cpp may include db and base but not session (its third line), and programming may not
    // use values above it. values logic may take QString but not QMessageBox; values/gui may take
    // QMessageBox but not app. Sorted paths give this order.
    const auto v = checkLayers(dir.path());
    ASSERT_EQ(v.size(), 4) << describe(v).toStdString();
    EXPECT_EQ(v[0].file, QStringLiteral("db/core/Query.cpp"));
    EXPECT_EQ(v[0].line, 3);
    EXPECT_EQ(v[0].include, QStringLiteral("session/core/MenuTree.h"));
    EXPECT_EQ(v[1].file, QStringLiteral("programming/core/Model.cpp"));
    EXPECT_EQ(v[1].toLayer, QStringLiteral("values"));
    EXPECT_EQ(v[2].file, QStringLiteral("values/core/Rules.cpp"));
    EXPECT_EQ(v[2].include, QStringLiteral("QMessageBox"));
    EXPECT_EQ(v[3].file, QStringLiteral("values/gui/Win.cpp"));
    EXPECT_EQ(v[3].include, QStringLiteral("app/gui/TF_GAMENU.h"));
}
