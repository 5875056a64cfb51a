#include "cli/Cli.h"
#include "db/core/StopSignals.h"
#include "session/core/Settings.h"
#include "base/IniFile.h"

namespace pqx::cli {
namespace {
QList<Command> &registry()
{
    static QList<Command> r;
    return r;
}
LoginHook &loginHook()
{
    static LoginHook h;
    return h;
}
QList<std::function<void(Env &)>> &afterConnect()
{
    static QList<std::function<void(Env &)>> h;
    return h;
}
} // namespace

void registerCommand(Command c) { registry().append(std::move(c)); }

int statusCancelado()
{
    const int sig = Sinal_Recebido();
    return sig ? Status_Sinal(sig) : 1;
}

int fimComRecalculo(Env &env, const QString &sucesso, const QString &feito, const ResultadoRecalculo &r)
{
    const std::vector<Passo> pendentes = r.pendentes();
    if (pendentes.empty()) {
        env.dialogs.info(sucesso);
        return 0;
    }
    QStringList comandos;
    bool cancelado = false;
    for (const Passo p : pendentes) {
        comandos << QStringLiteral("pqxzel-cli ") + (p == Passo::Valores             ? QStringLiteral("apply-values")
                                                     : p == Passo::TipoFinanciamento ? QStringLiteral("apply-financing")
                                                                                     : QStringLiteral("apply-increments"));
        cancelado = cancelado || r.de(p).situacao == SituacaoPasso::Cancelado;
    }
    env.dialogs.warning(feito + QStringLiteral(", mas não foram aplicados ") + r.textoPendentes() +
                        QStringLiteral(" na programação. Para concluir, execute ") +
                        comandos.join(QStringLiteral(" e ")) + QLatin1Char('.'));
    return cancelado ? statusCancelado() : 1;
}
const QList<Command> &commands() { return registry(); }
void setLoginHook(LoginHook hook) { loginHook() = std::move(hook); }
void addAfterConnectHook(std::function<void(Env &)> hook) { afterConnect().append(std::move(hook)); }

bool Env::connect()
{
    if (dm && dm->db().isOpen()) return true;
    if (!dm) dm = std::make_unique<DataModule>(loadCredentials());
    bool ok = false;
    if (!dbFolder.isEmpty()) {
        dm->Define_Pasta_Banco(dbFolder);
        ok = dm->Conecta_Banco();
        if (!ok) {
            const QString direct = dm->lastError();
            dm->Define_Pasta_Banco(QStringLiteral("localhost:") + dbFolder);
            ok = dm->Conecta_Banco();
            if (!ok) err << "Erro: ERRO ao conectar com o arquivo " << DataModule::databaseName(dbFolder) << ": " << direct << Qt::endl;
        }
    } else {
        err << "Erro: pasta do banco de dados não informada (--db PASTA)" << Qt::endl;
    }
    if (ok) {
        session.Pasta_Banco = dbFolder;
        for (auto &h : afterConnect()) h(*this);
    }
    return ok;
}

bool Env::open(const QString &menuItem)
{
    if (!connect()) return false;
    if (loginHook()) return loginHook()(*this, menuItem);
    return true;
}

QString Env::option(const QString &name, const QString &def)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size()) return def;
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool Env::flag(const QString &name)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0) return false;
    args.remove(i);
    return true;
}

} // namespace pqx::cli
