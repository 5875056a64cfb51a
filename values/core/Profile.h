#pragma once
// The manager profile: who runs this installation (S_CTR's profile columns) and how the
// establishment registry is reached.
#include "base/Session.h"

#include <QString>

namespace pqx
{

class Transaction;

// Types in the order of the window's radio group: "E", "M", "R", "D", "C".
constexpr int kTipoEstabelecimento = 4;
int tipoIndex(const QString &ctrTipo); // -1 for an empty or unknown type
QString tipoCode(int index);           // "" when out of range
QString tipoItemText(int index);       // "Secretaria Estadual de Saúde"...
QString tipoLabelText(int index);      // "Secretaria Estadual da Saúde"...; "Tipo de Gestor" for -1

struct Profile {
    bool exists = false; // S_CTR has a row
    QString competencia; // CTR_MVM
    QString tipo, codUni, nome, mn, cnsOnline, dirCns;
};

Profile loadProfile(Transaction &tr);

struct ProfileInput {
    int tipo = -1; // index in the radio group
    QString codUni, nome, mn;
    bool online = false; // registry read on line from RZOL.GDB
    QString path;        // RZOL.GDB
    QString competencia; // CTR_MVM as read when the profile was loaded
};

enum class ProfileField { None, Tipo, CodUni, Nome, Municipio, Path };

struct ProfileSave {
    bool saved = false;
    QString recusa;                          // why the input was refused (a warning), empty when it was not
    ProfileField focus = ProfileField::None; // where the window puts the focus after a refusal
    QString path;                            // the path as tried ("localhost:" may have been put in front)
    QString rzolCompetencia;                 // competence found in the registry database, for its label
};

// The checks, the registry check and the write. A refused input comes back in recusa; the saved
// profile is committed; a database error throws DbError and leaves the database as it was.
ProfileSave saveProfile(AppContext &ctx, const ProfileInput &in);

namespace msg
{
inline QString perfilGravado() { return QStringLiteral("Informações Gravadas com Sucesso"); }
inline QString perfilNaoGravado(const QString &falha)
{
    return QStringLiteral("Problemas para Conectar com o Banco de Dados\n") + falha;
}
} // namespace msg

// A refusal message of the municipality field, or empty when the code names a municipality.
QString checkMunicipio(Transaction &tr, const QString &code, QString *name = nullptr);

namespace msg
{
inline QString municipioInvalido() { return QStringLiteral("Por Favor, Digite um Municipio válido"); }
inline QString competenciaRzolInacessivel() { return QStringLiteral("Competencia RZOL inacessivel"); }
} // namespace msg

} // namespace pqx
