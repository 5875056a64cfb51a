// Writes the tables of a database made by the program itself (create, then upgrade, through
// pqxzel-cli) as DDL, one statement a line: "TABLE<TAB>statement". Test fixtures build the tables
// they need from this file, so their shape is the program's own and follows every upgrade step.
// Usage: pqxzel-test-schema PQXZEL-CLI OUTPUT
#include "db/core/DataModule.h"
#include "db/core/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace pqx;

namespace
{

int runCli(const QString &cli, const QString &folder, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The settings of this run stay in its own folder, away from the developer's.
    env.insert(QStringLiteral("PQXZEL_INI"), folder + QStringLiteral("/PQXZEL.ini"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(cli, QStringList{QStringLiteral("--db"), folder} + args);
    const bool ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The command's own words only when it failed: a build log has no use for its notices.
    if (!ok) QTextStream(stderr) << p.readAllStandardOutput() << p.readAllStandardError();
    return ok ? 0 : 1;
}

// The type as it is declared, from the catalogue's description of the column's domain.
QString tipo(const Query &q)
{
    const qint64 t = q.integer(QStringLiteral("T")), sub = q.integer(QStringLiteral("SUB"));
    const qint64 escala = -q.integer(QStringLiteral("ESCALA")), precisao = q.integer(QStringLiteral("PRECISAO"));
    const qint64 caracteres = q.isNull(QStringLiteral("CARACTERES")) ? q.integer(QStringLiteral("BYTES"))
                                                                     : q.integer(QStringLiteral("CARACTERES"));
    const auto exato = [&](const char *inteiro) {
        if (sub == 0 && escala == 0) return QString::fromLatin1(inteiro);
        return QStringLiteral("%1(%2,%3)")
            .arg(sub == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precisao)
            .arg(escala);
    };
    switch (t) {
    case 7:
        return exato("SMALLINT");
    case 8:
        return exato("INTEGER");
    case 16:
        return exato("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(caracteres);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(caracteres);
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 261:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(sub);
    default:
        throw std::runtime_error("unknown column type " + std::to_string(t));
    }
}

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

QStringList ddl(Transaction &tr, const QString &tabela)
{
    QStringList colunas;
    Query c(tr);
    c.add(QStringLiteral("select rf.RDB$FIELD_NAME as NOME, rf.RDB$NULL_FLAG as NN, f.RDB$FIELD_TYPE as T,"));
    c.add(QStringLiteral("       f.RDB$FIELD_SUB_TYPE as SUB, f.RDB$FIELD_LENGTH as BYTES,"));
    c.add(QStringLiteral("       f.RDB$CHARACTER_LENGTH as CARACTERES, f.RDB$FIELD_PRECISION as PRECISAO,"));
    c.add(QStringLiteral("       f.RDB$FIELD_SCALE as ESCALA"));
    c.add(QStringLiteral("from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"));
    c.add(QStringLiteral("where rf.RDB$RELATION_NAME = :R order by rf.RDB$FIELD_POSITION"));
    c.bind(QStringLiteral("R"), tabela);
    c.open();
    while (c.next())
        colunas << c.str(QStringLiteral("NOME")).trimmed() + QLatin1Char(' ') + tipo(c) +
                       (c.integer(QStringLiteral("NN")) == 1 ? QStringLiteral(" NOT NULL") : QString());
    c.close();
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
    k.close();
    for (const QStringList &ch : chaves)
        out << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3 (%4)")
                   .arg(tabela, ch[0], ch[1], segmentos(tr, ch[2]).join(QStringLiteral(", ")));

    Query i(tr);
    i.add(QStringLiteral("select RDB$INDEX_NAME as NOME, RDB$UNIQUE_FLAG as U, RDB$INDEX_TYPE as DESCENDENTE"));
    i.add(QStringLiteral("from RDB$INDICES where RDB$RELATION_NAME = :R and coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    i.add(QStringLiteral("and RDB$INDEX_NAME not in (select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS"));
    i.add(QStringLiteral("                           where RDB$INDEX_NAME is not null)"));
    i.add(QStringLiteral("order by RDB$INDEX_NAME"));
    i.bind(QStringLiteral("R"), tabela);
    i.open();
    QList<QStringList> indices;
    while (i.next())
        indices << QStringList{i.str(QStringLiteral("NOME")).trimmed(),
                               i.integer(QStringLiteral("U")) == 1 ? QStringLiteral("UNIQUE ") : QString(),
                               i.integer(QStringLiteral("DESCENDENTE")) == 1 ? QStringLiteral("DESCENDING ")
                                                                             : QString()};
    i.close();
    for (const QStringList &ix : indices)
        out << QStringLiteral("CREATE %1%2INDEX %3 ON %4 (%5)")
                   .arg(ix[1], ix[2], ix[0], tabela, segmentos(tr, ix[0]).join(QStringLiteral(", ")));
    return out;
}

} // namespace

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
    if (runCli(args[1], pasta, {QStringLiteral("create")}) != 0 ||
        runCli(args[1], pasta,
               {QStringLiteral("--user"), QStringLiteral("MESTRE"), QStringLiteral("--password"), QStringLiteral("M"),
                QStringLiteral("upgrade")}) != 0) {
        QTextStream(stderr) << "pqxzel-test-schema: create/upgrade falhou\n";
        return 1;
    }
    try {
        DataModule dm(DbCredentials{QStringLiteral("SYSDBA"), QStringLiteral("masterkey")});
        dm.Define_Pasta_Banco(pasta);
        if (!dm.Conecta_Banco()) throw std::runtime_error(dm.lastError().toStdString());
        Transaction &tr = dm.tx();
        QStringList tabelas;
        {
            Query q(tr, QStringLiteral("select RDB$RELATION_NAME as R from RDB$RELATIONS where "
                                       "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"));
            q.open();
            while (q.next())
                tabelas << q.str(QStringLiteral("R")).trimmed();
        }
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
