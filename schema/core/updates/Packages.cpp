// Unpacking of the password-protected update packages into the private unpack folder.
#include "schema/core/updates/PacoteAtualizacao.h"
#include "schema/core/updates/UpdateKeys.h"
#include "schema/core/updates/UpdateLoads.h"
#include "schema/core/updates/ValueCodec.h"

#include "base/IniFile.h"
#include "base/OutputFile.h"
#include "base/Falha.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

// Looks the package name up in the PACOTES section of the keys file. A missing file or an empty
// entry yields nullopt, with the reason put in *why when why is given. The password is passed on
// as Latin-1 bytes.
std::optional<QByteArray> packagePassword(const QString &package, QString *why)
{
    const QString path = keysFilePath();
    const IniFile ini(path);
    if (!ini.exists()) {
        if (why) *why = QStringLiteral("arquivo de chaves não encontrado: %1").arg(path);
        return std::nullopt;
    }
    const QString pwd = ini.read(QStringLiteral("PACOTES"), package);
    if (pwd.isEmpty()) {
        if (why) *why = QStringLiteral("senha do pacote %1 não configurada em %2").arg(package, path);
        return std::nullopt;
    }
    return pwd.toLatin1();
}

// Every member is read into memory through Le_Pacote before any is saved, so a wrong password or a
// damaged member writes nothing. The members are then saved one by one into unpackFolder() under
// their own names. A missing package throws Recusa; every other failure throws Falha.
void Desempacota(AppContext &, const QString &name)
{
    const QString fileName = name + QStringLiteral(".tmp");
    const QString path = QDir(updateFolder()).filePath(fileName);
    if (!QFileInfo::exists(path))
        throw Recusa(QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o ") + fileName);
    const auto fail = [](const QString &why) {
        return Falha(QStringLiteral("Erro ao descompactar o arquivo: ") + why);
    };
    QString why;
    const auto password = packagePassword(name, &why);
    if (!password) throw fail(why);
    QList<MembroPacote> members;
    why = Le_Pacote(path, *password, members);
    if (!why.isEmpty()) throw fail(QStringLiteral("%1 (%2)").arg(why, fileName));
    for (const MembroPacote &m : members) {
        try {
            OutputFile::save(QDir(unpackFolder()).filePath(m.nome), m.dados);
        } catch (const OutputError &e) {
            throw fail(e.message());
        }
    }
}

} // namespace pqx
