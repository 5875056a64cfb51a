// Build step: creates PQXZEL.NEW, the empty database that new databases are copied from.
#include "db/core/Database.h"
#include "db/core/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: pqxzel-mktemplate ARQUIVO\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    // The database is built under a ".tmp" name and only renamed to the target after create and
    // close succeed, so a failed run never leaves a half-made template at the target path.
    const QString tmp = target + QStringLiteral(".tmp");
    // A leftover temporary file from an earlier run is removed first so create() starts from no
    // file.
    QFile::remove(tmp);
    try {
        pqx::Database db;
        db.setName(tmp);
        db.setCredentials({QStringLiteral("SYSDBA"), QString()}); // the embedded engine does not check
        db.create();
        db.close();
    } catch (const pqx::DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        QFile::remove(tmp);
        return 1;
    }
    // QFile::rename does not overwrite an existing file, so the old target must go first.
    QFile::remove(target);
    if (!QFile::rename(tmp, target)) return 1;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return 0;
}
