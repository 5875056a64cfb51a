// profile: prints the manager profile, or saves it with the window's checks and messages.
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "session/core/Municipio.h"
#include "values/core/Profile.h"

namespace pqx::cli
{
namespace
{

void print(Env &env, const Profile &p)
{
    // tipoIndex is negative for an unknown type, and then no description is added.
    const int idx = tipoIndex(p.tipo);
    env.out << "Tipo: " << p.tipo << (idx >= 0 ? QStringLiteral(" (%1)").arg(tipoItemText(idx)) : QString())
            << Qt::endl;
    env.out << QStringLiteral("Código RZOL: ") << p.codUni << Qt::endl;
    env.out << "Nome: " << p.nome << Qt::endl;
    env.out << QStringLiteral("Município: ") << p.mn;
    // The municipality name is looked up only when a code is stored.
    if (!p.mn.isEmpty()) env.out << " (" << Nome_Municipio(env.dm->tx(), p.mn) << ")";
    env.out << Qt::endl;
    // "S" prints ON-LINE; any other value prints TXT.
    env.out << "Acesso RZOL: " << (p.cnsOnline == QLatin1String("S") ? "ON-LINE" : "TXT") << Qt::endl;
    env.out << "Arquivo RZOL: " << p.dirCns << Qt::endl;
    env.out << "Competencia: " << p.competencia << Qt::endl;
}

int runProfile(Env &env)
{
    const QString tipo = env.option(QStringLiteral("--tipo"));
    const QString nome = env.option(QStringLiteral("--nome"));
    const QString mn = env.option(QStringLiteral("--municipio"));
    const QString rzol = env.option(QStringLiteral("--rzol"));
    const bool txt = env.flag(QStringLiteral("--txt"));
    if (!env.args.isEmpty()) {
        env.dialogs.error(QStringLiteral("Argumento desconhecido: ") + env.args.first());
        return Usage;
    }
    if (!env.open(QStringLiteral("CONGES"))) return Failed;
    const Profile p = loadProfile(env.dm->tx());
    // Any option or --txt switches from printing to saving.
    const bool saving = !tipo.isEmpty() || !nome.isEmpty() || !mn.isEmpty() || !rzol.isEmpty() || txt;
    if (!saving) {
        // Printing with no stored profile is a failure.
        if (!p.exists) {
            env.dialogs.warning(QStringLiteral("Perfil do gestor não cadastrado"));
            return Failed;
        }
        print(env, p);
        return Done;
    }
    // As the window: the stored profile, with what was given typed over it.
    ProfileInput in;
    in.competencia = p.competencia;
    // A given type is trimmed and uppercased before it is looked up, so " e" becomes "E".
    in.tipo = tipo.isEmpty() ? tipoIndex(p.tipo) : tipoIndex(tipo.trimmed().toUpper());
    // --rzol wins; otherwise the stored code is kept only when the stored type, not the new one,
    // is kTipoEstabelecimento, and is cleared for every other type.
    in.codUni = !rzol.isEmpty() ? rzol.toUpper() : tipoIndex(p.tipo) == kTipoEstabelecimento ? p.codUni : QString();
    in.nome = (nome.isEmpty() ? p.nome : nome).toUpper();
    in.mn = (mn.isEmpty() ? p.mn : mn).trimmed().toUpper();
    // --txt forces text access, and without it the stored setting is kept, so this command cannot
    // switch to on-line access.
    in.online = !txt && p.cnsOnline == QLatin1String("S");
    // The competence and the text-file path are always taken from the stored profile.
    in.path = p.dirCns;
    AppContext ctx = env.ctx();
    ProfileSave r;
    try {
        r = saveProfile(ctx, in);
    } catch (const DbError &e) {
        env.dialogs.error(msg::perfilNaoGravado(e.message()));
        return Failed;
    }
    if (!r.saved) {
        env.dialogs.warning(r.recusa);
        return Failed;
    }
    env.dialogs.info(msg::perfilGravado());
    // The profile is reloaded after the save, so the output shows what saveProfile stored.
    print(env, loadProfile(env.dm->tx()));
    return Done;
}

} // namespace

void addProfileCommands(Commands &c)
{
    c.add(QStringLiteral("profile"),
          QStringLiteral("[--tipo E|M|R|D|C] [--nome NOME] [--municipio CODIGO] [--rzol CODIGO] [--txt]"),
          QStringLiteral("mostra o perfil do gestor; com opções, altera-o e grava"), runProfile)
        .option(QStringLiteral("tipo"), QStringLiteral("E|M|R|D|C"), QStringLiteral("tipo de gestão"))
        .option(QStringLiteral("nome"), QStringLiteral("NOME"), QStringLiteral("nome do gestor"))
        .option(QStringLiteral("municipio"), QStringLiteral("CODIGO"), QStringLiteral("município do gestor"))
        .option(QStringLiteral("rzol"), QStringLiteral("CODIGO"), QStringLiteral("estabelecimento, para o tipo C"))
        .flag(QStringLiteral("txt"), QStringLiteral("acesso ao cadastro pelos arquivos texto"));
}

} // namespace pqx::cli
