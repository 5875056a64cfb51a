#pragma once
// Tables the maintenance operations touch, created as the upgraded schema has them, and small
// helpers to read single values.
#include "db/core/Database.h"

#include <QString>
#include <QVariantList>

class QWidget;

namespace pqx::test
{

void createMaintenanceTables(Transaction &tr);
QVariant scalar(Transaction &tr, const QString &sql, const QVariantList &params = {});
int countRows(Transaction &tr, const QString &sql, const QVariantList &params = {});
// Runs an external program; returns its exit code (-1 when it could not run) and its output.
int runProgram(const QString &program, const QStringList &args, QString *output = nullptr);

// With PQXZEL_SHOT_DIR set, saves a picture of the window there (to look at it under Xvfb).
void saveShot(QWidget &w, const QString &name);

} // namespace pqx::test
