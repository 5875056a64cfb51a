// The shell's commands through the real command line.
#include "tests/support/TestDb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pqx::test;

namespace
{
// Runs the built pqxzel-cli with args, waits up to 120 seconds, and hands back its standard output
// and error decoded as UTF-8 along with its exit code; output read before a timeout is still
// returned.
int run(const QStringList &args, QString *out, QString *err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops any login from the test's own environment so that only --user and --password can log
    // in; the checks without them below depend on it.
    env.remove("PQXZEL_USER");
    env.remove("PQXZEL_PASSWORD");
    p.setProcessEnvironment(env);
    p.start(binDir() + "/pqxzel-cli", args);
    p.waitForFinished(120000);
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}
} // namespace

TEST(ShellCommandLine, MenusAfterLoginAndStatusInfo)
{
    QTemporaryDir dir;
    // Set in this process, so each run() inherits it through systemEnvironment(); it keeps the
    // configuration inside the temporary folder and is unset at the end.
    qputenv("PQXZEL_INI", QFile::encodeName(dir.path() + "/PQXZEL.ini"));
    QString out, err;
    ASSERT_EQ(run({"--db", dir.path(), "create"}, &out, &err), 0) << err.toStdString();

    // With no login, and then with a wrong password, menus must fail without printing a single
    // item.
    EXPECT_NE(run({"--db", dir.path(), "menus"}, &out, &err), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_NE(run({"--db", dir.path(), "--user", "MESTRE", "--password", "X", "menus"}, &out, &err), 0);
    EXPECT_TRUE(out.isEmpty());

    // MESTRE with password M is the login that works on a freshly created database.
    ASSERT_EQ(run({"--db", dir.path(), "--user", "MESTRE", "--password", "M", "menus"}, &out, &err), 0)
        << err.toStdString();
    // menus prints one item name per line, so the first line is the first item of the tree.
    const QStringList items = out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(items.value(0), "CON");
    EXPECT_TRUE(items.contains("HLPCONTAB"));
    EXPECT_TRUE(items.contains("Sair1"));
    EXPECT_FALSE(items.contains("UTLCOPIA")); // the competence of a new database is not 201212

    ASSERT_EQ(run({"--db", dir.path(), "--user", "MESTRE", "--password", "M", "info"}, &out, &err), 0);
    QStringList names;
    // info prints "Name: value" lines, so the text before the first ": " is the field name.
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        names << line.section(": ", 0, 0);
    for (const char *name : {"Competencia_Atual", "Estado_Sistema", "Tipo_Gestao", "Municipio_Instalacao",
                             "Versao_Sistema", "Condicao_Gestao", "Competencia_Corte_Compl", "Versao_BDKWT"})
        EXPECT_TRUE(names.contains(name)) << name;
    // These three values are the ones a database just made by create holds.
    EXPECT_TRUE(out.contains("Estado_Sistema: 1.00.A\n"));
    EXPECT_TRUE(out.contains(QString::fromUtf8("Versao_BDKWT: Não Encontrado no Cadastro\n")));
    EXPECT_TRUE(out.contains("Competencia_Corte_Compl: 201207\n"));
    qunsetenv("PQXZEL_INI");
}

// A command that paints runs offscreen without a word from Qt about the session it lacks.
TEST(ShellCommandLine, PaintingCommandsPrintNoQtWarnings)
{
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no runtime folder and no platform chosen, the command has to pick an offscreen platform
    // by itself; run() is not used because it keeps the caller's environment.
    env.remove("XDG_RUNTIME_DIR");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(binDir() + "/pqxzel-cli", {"--db", dir.path(), "report", "limits", "--cmp", "202601", "--mun", "355030",
                                       "--pdf", dir.filePath("x.pdf")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_FALSE(err.contains("XDG_RUNTIME_DIR")) << err.toStdString();
    // The folder holds no database, so the command fails, but the first thing on standard error
    // must be its own message rather than a Qt warning.
    EXPECT_TRUE(err.startsWith("Erro: ")) << err.toStdString();
}

// Every command declares its options: "--help" answers from them, and a wrong command line is a
// usage error (2) before anything is opened.
TEST(ShellCommandLine, HelpAndUsageErrors)
{
    QString out, err;
    ASSERT_EQ(run({"--help"}, &out, &err), 0);
    // Takes the block after the "Comandos:" heading up to the first blank line; a line like "
    // create   summary" yields the name create and a non-empty summary.
    const QString commandsPart = out.section("\nComandos:\n", 1).section("\n\n", 0, 0);
    QStringList names;
    for (const QString &line : commandsPart.split('\n', Qt::SkipEmptyParts)) {
        names << line.simplified().section(' ', 0, 0);
        EXPECT_FALSE(line.simplified().section(' ', 1).isEmpty()) << "no summary: " << line.toStdString();
    }
    for (const char *name : {"create", "info", "upgrade", "import-kit", "export-pqx", "import-pqx", "export-kwt",
                             "consist", "report", "values-export", "fix-unregistered", "compare-tables"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_TRUE(out.contains(QString::fromUtf8("Saída: 0 concluído, 1 falhou, 2 uso incorreto")));
    for (const QString &name : names) {
        // Each command listed in the general help must answer its own --help with exit 0 and a
        // usage line naming it.
        ASSERT_EQ(run({name, "--help"}, &out, &err), 0) << name.toStdString();
        EXPECT_TRUE(out.startsWith("Uso: pqxzel-cli [opções globais] " + name)) << out.toStdString();
        EXPECT_TRUE(out.contains("  -h, --help")) << name.toStdString();
    }
    ASSERT_EQ(run({"export-pqx", "-h"}, &out, &err), 0);
    EXPECT_TRUE(out.contains("--filtro <TIPO> <CODIGO>")) << out.toStdString();
    EXPECT_TRUE(out.contains("--todos"));

    // Each wrong command line is paired with a fragment that its error message must contain.
    const struct {
        QStringList args;
        const char *message;
    } usage[] = {
        {{}, "Uso: pqxzel-cli"},
        {{"bogus"}, "comando desconhecido: bogus"},
        {{"--bogus", "info"}, "opção desconhecida: --bogus"},
        {{"info", "--bogus"}, "opção desconhecida: --bogus"},
        {{"info", "extra"}, "uso: pqxzel-cli info"},
        {{"export-pqx", "a.pqx", "--filtro", "ESTAB"}, "--filtro pede TIPO CODIGO"},
        {{"export-pqx", "a.pqx", "--filtro", "BAIRRO", "1"}, "filtro inválido: BAIRRO"},
        {{"export-pqx", "a.pqx"}, "informe --todos ou --filtro"},
        {{"import-pqx", "a.pqx", "--todos", "--financ"}, "Erro:"},
        {{"rollover", "202613"}, "AAAAMM"},
    };
    for (const auto &u : usage) {
        // A usage error exits with 2 and prints nothing on standard output.
        EXPECT_EQ(run(u.args, &out, &err), 2) << u.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(u.message)))
            << u.args.join(' ').toStdString() << ": " << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
}
