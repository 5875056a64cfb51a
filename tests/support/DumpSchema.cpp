// Writes the tables of a database made by the program itself (create, then upgrade, through
// pqxzel-cli) as DDL, one statement a line: "TABLE<TAB>statement". Test fixtures build the tables
// they need from this file, so their shape is the program's own and follows every upgrade step.
// Usage: pqxzel-test-schema PQXZEL-CLI OUTPUT
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

using namespace pqx;

namespace
{

// Runs the CLI once against folder, passing --db first. It returns 0 only if the run finished
// within 300000 ms, exited normally and returned code 0; a timeout counts as a failure.
int runCli(const QString &cli, const QString &folder, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The settings of this run stay in its own folder, away from the developer's.
    env.insert(QStringLiteral("PQXZEL_INI"), folder + QStringLiteral("/PQXZEL.ini"));
    // The offscreen platform lets the CLI start where no display exists.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(cli, QStringList{QStringLiteral("--db"), folder} + args);
    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The command's own words only when it failed: a build log has no use for its notices.
    if (!ok) QTextStream(stderr) << p.readAllStandardOutput() << p.readAllStandardError();
    return ok ? 0 : 1;
}

// Returns an index's column names in key order. Each name is trimmed because the system tables pad
// names with spaces.
QStringList segmentos(Transaction &tr, const QString &indice)
{
    QStringList out;
    Query q(tr, QStringLiteral("select RDB$FIELD_NAME as C from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = :I "
                               "order by RDB$FIELD_POSITION"));
    q.bind(QStringLiteral("I"), indice);
    q.open();
    while (q.next())
        out << q.str(QStringLiteral("C")).trimmed();
    return out;
}

// Rebuilds one table as separate statements: CREATE TABLE first, then its PRIMARY KEY and UNIQUE
// constraints, then its other user indexes, then its TABLE_GEN sequence if one exists. Every later
// statement needs the table, so this order lets the lines be replayed top to bottom.
QStringList ddl(Transaction &tr, const QString &tabela)
{
    // Holds the columns flagged NOT NULL, trimmed so they compare equal with the names from
    // tableColumns.
    QSet<QString> obrigatorias;
    {
        Query n(tr, QStringLiteral("select RDB$FIELD_NAME as NOME from RDB$RELATION_FIELDS "
                                   "where RDB$RELATION_NAME = :R and RDB$NULL_FLAG = 1"));
        n.bind(QStringLiteral("R"), tabela);
        n.open();
        while (n.next())
            obrigatorias.insert(n.str(QStringLiteral("NOME")).trimmed());
    }
    QStringList colunas;
    for (const QString &c : tableColumns(tr, tabela))
        colunas << c + QLatin1Char(' ') + columnType(tr, tabela, c) +
                       (obrigatorias.contains(c) ? QStringLiteral(" NOT NULL") : QString());
    QStringList out{QStringLiteral("CREATE TABLE %1 (%2)").arg(tabela, colunas.join(QStringLiteral(", ")))};

    // Keys, then the other indexes, under their own names.
    Query k(tr, QStringLiteral("select RDB$CONSTRAINT_NAME as NOME, RDB$CONSTRAINT_TYPE as TIPO, RDB$INDEX_NAME as I "
                               "from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = :R and "
                               "RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE') order by RDB$CONSTRAINT_NAME"));
    k.bind(QStringLiteral("R"), tabela);
    k.open();
    QList<QStringList> chaves;
    while (k.next())
        chaves << QStringList{k.str(QStringLiteral("NOME")).trimmed(), k.str(QStringLiteral("TIPO")).trimmed(),
                              k.str(QStringLiteral("I")).trimmed()};
    // The rows are collected and this query is closed before segmentos opens its own query on the
    // same transaction.
    k.close();
    // The constraint type is used as the keyword itself, e.g. "ALTER TABLE T ADD CONSTRAINT PK_T
    // PRIMARY KEY (ID)".
    for (const QStringList &ch : chaves)
        out << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3 (%4)")
                   .arg(tabela, ch[0], ch[1], segmentos(tr, ch[2]).join(QStringLiteral(", ")));

    // The subquery leaves out indexes that back a constraint, since those were already written as
    // keys; system indexes are left out too.
    Query i(tr);
    i.add(QStringLiteral("select RDB$INDEX_NAME as NOME, RDB$UNIQUE_FLAG as U, RDB$INDEX_TYPE as DESCENDENTE"));
    i.add(QStringLiteral("from RDB$INDICES where RDB$RELATION_NAME = :R and coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    i.add(QStringLiteral("and RDB$INDEX_NAME not in (select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS"));
    i.add(QStringLiteral("                           where RDB$INDEX_NAME is not null)"));
    i.add(QStringLiteral("order by RDB$INDEX_NAME"));
    i.bind(QStringLiteral("R"), tabela);
    i.open();
    QList<QStringList> indices;
    // Each prefix keeps its trailing space, so the statement reads "CREATE UNIQUE DESCENDING
    // INDEX" with both flags set and "CREATE INDEX" with neither.
    while (i.next())
        indices << QStringList{i.str(QStringLiteral("NOME")).trimmed(),
                               i.integer(QStringLiteral("U")) == 1 ? QStringLiteral("UNIQUE ") : QString(),
                               i.integer(QStringLiteral("DESCENDENTE")) == 1 ? QStringLiteral("DESCENDING ")
                                                                             : QString()};
    i.close();
    for (const QStringList &ix : indices)
        out << QStringLiteral("CREATE %1%2INDEX %3 ON %4 (%5)")
                   .arg(ix[1], ix[2], ix[0], tabela, segmentos(tr, ix[0]).join(QStringLiteral(", ")));
    // A table's own sequence (TABLE_GEN) comes with it.
    Query g(tr, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = :G"));
    g.bind(QStringLiteral("G"), tabela + QStringLiteral("_GEN"));
    // Only a sequence named exactly TABLE_GEN is emitted; first() is true when the lookup finds a
    // row.
    if (g.first()) out << QStringLiteral("CREATE SEQUENCE %1_GEN").arg(tabela);
    g.close();
    return out;
}

} // namespace

// Exit codes are 2 for wrong arguments, 1 for any failure and 0 for success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "uso: pqxzel-test-schema PQXZEL-CLI SAIDA\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString pasta = dir.path();
    // Creates the database, then upgrades it as MESTRE; the || skips the upgrade once creation
    // fails.
    if (runCli(args[1], pasta, {QStringLiteral("create")}) != 0 ||
        runCli(args[1], pasta,
               {QStringLiteral("--user"), QStringLiteral("MESTRE"), QStringLiteral("--password"), QStringLiteral("M"),
                QStringLiteral("upgrade")}) != 0) {
        QTextStream(stderr) << "pqxzel-test-schema: create/upgrade falhou\n";
        return 1;
    }
    try {
        // Connects directly to the folder the CLI built, so the system tables can be read.
        DataModule dm(DbCredentials{QStringLiteral("SYSDBA"), QStringLiteral("masterkey")});
        dm.Define_Pasta_Banco(pasta);
        if (!dm.Conecta_Banco()) throw std::runtime_error(dm.lastError().toStdString());
        Transaction &tr = dm.tx();
        QStringList tabelas;
        {
            // Only user tables are selected: the system flag is zero and there is no view BLR.
            // Ordering by name keeps the output stable from run to run.
            Query q(tr, QStringLiteral("select RDB$RELATION_NAME as R from RDB$RELATIONS where "
                                       "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"));
            q.open();
            while (q.next())
                tabelas << q.str(QStringLiteral("R")).trimmed();
        }
        // QSaveFile replaces the output only on commit, so a failed run leaves any earlier file in
        // place.
        QSaveFile out(args[2]);
        if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + args[2].toStdString());
        for (const QString &t : tabelas)
            for (const QString &s : ddl(tr, t))
                out.write((t + QLatin1Char('\t') + s + QLatin1Char('\n')).toUtf8());
        tr.commit();
        if (!out.commit()) throw std::runtime_error("cannot write " + args[2].toStdString());
    } catch (const std::exception &e) {
        QTextStream(stderr) << "pqxzel-test-schema: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
