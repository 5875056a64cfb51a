#pragma once
// The database every benchmark starts from: a copy of the template beside the program, connected.
#include "base/IniFile.h"
#include "db/core/DataModule.h"
#include "session/core/Settings.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

namespace pqx::bench {

// Null after printing why when the template is missing or the connection fails.
inline std::unique_ptr<DataModule> novoBanco(const QString &folder)
{
    const QString db = DataModule::databaseName(folder);
    if (!QFile::copy(QDir(programFolder()).filePath(QStringLiteral("PQXZEL.NEW")), db)) {
        std::fprintf(stderr, "template PQXZEL.NEW not found beside the program\n");
        return nullptr;
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    auto dm = std::make_unique<DataModule>(loadCredentials());
    dm->Define_Pasta_Banco(folder);
    if (!dm->Conecta_Banco()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm->lastError()));
        return nullptr;
    }
    return dm;
}

} // namespace pqx::bench
