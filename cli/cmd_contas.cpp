// The server side of an office's accounts, run by office-server.sh as root with the settings of
// /etc/pqxzel/servidor.ini (the database's owner, administrator of the server's accounts):
// contas-preparar (the service's keys), migra-contas (accounts for the program users there
// already were) and servico-contas (serves the stations' requests).
#include "access/core/ContasServidor.h"
#include "access/core/Papeis.h"
#include "base/IniFile.h"
#include "base/OutputFile.h"
#include "base/Selo.h"
#include "cli/Cli.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/StopSignals.h"
#include "db/core/UnitOfWork.h"
#include "maintenance/core/UpgradeServices.h"
#include "schema/core/upgrade/Upgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace pqx::cli
{
namespace
{

// The key path comes from --chave first, then from [CONTAS] CHAVE in the ini file (trimmed), and
// last from the fixed default path.
QString arquivoDaChave(Env &env)
{
    QString c = env.option(QStringLiteral("chave"));
    if (c.isEmpty()) c = IniFile(iniFilePath()).read(QStringLiteral("CONTAS"), QStringLiteral("CHAVE")).trimmed();
    return c.isEmpty() ? QStringLiteral("/etc/pqxzel/contas.chave") : c;
}

// The private key, base64 in a file only its owner reads; empty (message printed) when unusable.
QByteArray leChave(Env &env, const QString &arquivo)
{
    QFile f(arquivo);
    // The file is opened first, so a missing or unreadable file reports the system's own error
    // text.
    if (!f.open(QIODevice::ReadOnly)) {
        env.err << "Erro: não foi possível ler a chave do serviço de contas " << arquivo << ": " << f.errorString()
                << Qt::endl;
        return {};
    }
    // Any group or other read or write bit refuses the key. For example, mode 640 has ReadGroup
    // and is refused, while 600 passes.
    if (QFileInfo(arquivo).permissions() &
        (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        env.err << "Erro: a chave do serviço de contas " << arquivo
                << " pode ser lida por outros usuários desta máquina: deixe-a só para o dono (chmod 600)" << Qt::endl;
        return {};
    }
    // The file is decoded strictly, so any invalid base64 byte rejects the whole file. The encoded
    // text is wiped right after decoding.
    QByteArray texto = f.readAll().trimmed();
    const auto r = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    apaga(texto);
    // A key is accepted only when it decodes and a public key can be derived from it.
    if (!r || chavePublicaDe(r.decoded).isEmpty()) {
        env.err << "Erro: o arquivo " << arquivo << " não contém uma chave do serviço de contas" << Qt::endl;
        return {};
    }
    return r.decoded;
}

// Returns a callable that captures tr by reference, so it must not outlive the transaction. Each
// call reads the existing objects again before building the privilege commands for a user.
Privilegios privilegiosDoBanco(Transaction &tr)
{
    return [&tr](const QString &usuario, const Permissions &depois) {
        return comandosDePrivilegios(usuario, depois, objetosExistentes(tr));
    };
}

// Runs in this order: bring the database to the current version, get or create the key, store the
// public key, grant the owner the administrators' role, then apply the roles.
int runPreparar(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    // The key path is resolved before connecting, so the connection cannot change it.
    const QString arquivo = arquivoDaChave(env);
    if (!env.connect()) return Failed;
    Transaction &tr = env.dm->tx();
    // The stations' accounts cannot change the tables: the server's set-up brings the database to
    // this version, as the owner.
    {
        AppContext ctx = env.ctx();
        ResultadoAtualizacao r;
        try {
            // An upgrade fails in two ways: a thrown FalhaAtualizacao, or a failed step named in
            // passoFalho. Both end with exit 1.
            r = Atualiza_Banco(ctx, upgradeServices());
        } catch (const FalhaAtualizacao &f) {
            return falhou(env, f);
        }
        if (!r.passoFalho.isEmpty()) {
            env.err << "Erro: " << r.passoFalho << Qt::endl;
            return Failed;
        }
        // The version line prints only when the version changed. The upgrade's requests print as
        // warnings and do not fail the command.
        if (r.versaoAntes != r.versaoDepois)
            env.out << "Banco de dados atualizado da versão " << r.versaoAntes << " para a versão " << r.versaoDepois
                    << "." << Qt::endl;
        for (const QString &p : r.pedidos())
            env.out << "Aviso: " << p << Qt::endl;
    }
    QByteArray privada;
    QString publica;
    // An existing key is reused, so requests the stations sealed to its public key can still be
    // opened. A new key is saved for the owner only, as base64 with a trailing newline.
    if (QFileInfo::exists(arquivo)) {
        privada = leChave(env, arquivo);
        if (privada.isEmpty()) return Failed;
        publica = chavePublicaDe(privada);
        env.out << "Chave do serviço de contas: " << arquivo << " (já existia)" << Qt::endl;
    } else {
        ParDeChaves par = novoParDeChaves();
        QByteArray texto = par.privada.toBase64() + '\n';
        OutputFile::save(arquivo, texto, OutputFile::Mode::Replace, OutputFile::Readers::OwnerOnly);
        // The encoded text is wiped once saved, and par.privada once it has been copied into
        // privada.
        apaga(texto);
        privada = par.privada;
        apaga(par.privada);
        publica = par.publica;
        env.out << "Chave do serviço de contas criada: " << arquivo << " (só o dono lê)" << Qt::endl;
    }
    // The private key only served to derive the public one, so it is wiped before the public key
    // is written.
    apaga(privada);
    gravaChavePublica(tr, publica);
    env.out << "Chave pública gravada no banco." << Qt::endl;
    // The owner manages the server's accounts only under the administrators' role, which it must
    // hold in its own database too.
    QString usuario, dono;
    {
        ReadScope leitura(tr);
        // Reads the connected user and the database owner. Both are trimmed because the system
        // tables pad names with spaces.
        Query q(tr, QStringLiteral("select CURRENT_USER as U, (select RDB$OWNER_NAME from RDB$RELATIONS where "
                                   "RDB$RELATION_NAME = 'RDB$DATABASE') as D from RDB$DATABASE"));
        q.first();
        usuario = q.str(QStringLiteral("U")).trimmed();
        dono = q.str(QStringLiteral("D")).trimmed();
    }
    // The grant runs only when connected as the owner and the owner is not SYSDBA. Connected as
    // SYSDBA, or as any other user, it is skipped.
    if (usuario == dono && usuario != QLatin1String("SYSDBA")) {
        UnitOfWork uow(tr);
        execSql(tr, QStringLiteral("GRANT RDB$ADMIN TO ") + identificadorDeConta(usuario));
        uow.commit();
        env.out << "Papel de administrador do banco dado ao dono " << usuario << "." << Qt::endl;
    }
    {
        // The roles are applied and committed in their own unit of work, apart from the grant.
        UnitOfWork uow(tr);
        aplicaPapeis(tr);
        uow.commit();
    }
    env.out << "Papéis do banco conferidos." << Qt::endl;
    return Done;
}

int runMigra(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    if (!env.connect()) return Failed;
    Transaction &tr = env.dm->tx();
    // migra-contas needs the account service that contas-preparar sets up.
    if (!servicoDeContas(tr)) {
        env.err << "Erro: o serviço de contas deste banco não foi preparado (pqxzel-cli contas-preparar)" << Qt::endl;
        return Failed;
    }
    const QList<ContaMigrada> contas = migraContas(tr, privilegiosDoBanco(tr));
    // criadas counts accounts that received a provisional password, and problemas counts users
    // flagged with a problem.
    int criadas = 0, problemas = 0;
    for (const ContaMigrada &m : contas) {
        env.out << m.usuario << ": " << m.situacao;
        if (!m.senhaProvisoria.isEmpty()) {
            env.out << " - senha provisória: " << m.senhaProvisoria;
            ++criadas;
        }
        env.out << Qt::endl;
        if (m.problema) ++problemas;
    }
    // Provisional passwords appear only in this output, so the notice tells the operator to hand
    // each one over now.
    if (criadas > 0)
        env.out << "As senhas provisórias aparecem só agora e não ficam guardadas: entregue cada uma à sua pessoa, "
                   "que escolhe outra ao entrar."
                << Qt::endl;
    // Any problem gives a warning with the counts and exit 1. For example, 2 of 10 users without
    // an account gives "2 de 10".
    if (problemas > 0) {
        env.dialogs.warning(QStringLiteral("%1 de %2 usuários do programa ficaram sem conta no servidor (veja acima).")
                                .arg(problemas)
                                .arg(contas.size()));
        return Failed;
    }
    env.out << "Contas do servidor conferidas: " << contas.size() << " usuários, " << criadas << " contas criadas."
            << Qt::endl;
    return Done;
}

int runServico(Env &env)
{
    if (!env.args.isEmpty()) return env.usage();
    bool ok = false;
    // The interval defaults to 1 second. "0", "61" or a non-number gives Usage.
    const int intervalo = env.option(QStringLiteral("intervalo"), QStringLiteral("1")).toInt(&ok);
    if (!ok || intervalo < 1 || intervalo > 60) {
        env.err << "Erro: --intervalo: de 1 a 60 segundos" << Qt::endl;
        return Usage;
    }
    const bool umaVez = env.flag(QStringLiteral("uma-vez"));
    ServicoContas servico;
    // The key is read and checked before connecting, so a bad key fails without touching the
    // database.
    servico.chavePrivada = leChave(env, arquivoDaChave(env));
    if (servico.chavePrivada.isEmpty()) return Failed;
    servico.chavePublica = chavePublicaDe(servico.chavePrivada);
    if (!env.connect()) return Failed;
    Transaction &tr = env.dm->tx();
    servico.privilegios = privilegiosDoBanco(tr);
    // Requests sealed to another key could never be opened here.
    {
        ReadScope leitura(tr);
        Query q(tr, QStringLiteral("select first 1 SRV_CHAVE from S_CONTA_SERVICO"));
        // No service row, or a stored public key different from the one derived here, refuses the
        // key and wipes it.
        if (!q.first() || q.str(QStringLiteral("SRV_CHAVE")).trimmed() != servico.chavePublica) {
            env.err << "Erro: a chave " << arquivoDaChave(env)
                    << " não é a do banco; execute pqxzel-cli contas-preparar com ela" << Qt::endl;
            apaga(servico.chavePrivada);
            return Failed;
        }
    }
    // With --uma-vez the banner is omitted, so the output holds only the request lines.
    if (!umaVez) env.out << "Serviço de contas atendendo " << env.dm->db().name() << Qt::endl;
    int falhasSeguidas = 0;
    for (;;) {
        try {
            // Reconnects when an earlier failure closed the connection. A failed reconnect becomes
            // a DbError, so the same handler retries.
            if (!env.dm->db().isOpen() && !env.connect()) throw DbError(env.dm->lastError());
            for (const Atendimento &a : atendePedidos(tr, servico))
                env.out << "Pedido " << a.id << " (" << a.tipo << " " << a.usuario << ", de " << a.solicitante
                        << "): " << a.resposta << Qt::endl;
            // The counter resets after a good pass, so the next outage is reported again.
            falhasSeguidas = 0;
        } catch (const DbError &e) {
            if (umaVez) {
                apaga(servico.chavePrivada);
                // With --uma-vez the error is rethrown to the caller after the key is wiped.
                throw;
            }
            // The server restarting is no reason to stop: try again, saying so once.
            if (falhasSeguidas++ == 0) env.err << "Erro: " << e.message() << " (tentando de novo)" << Qt::endl;
            // Disconnecting makes the next pass reconnect through the isOpen check above.
            env.dm->Desconecta_Banco();
        }
        // Flushing after each pass makes the lines appear at once when stdout is not a terminal.
        env.out.flush();
        if (umaVez || Sinal_Recebido()) break;
        // Sleeps in 100 ms steps, intervalo × 10 of them (5 seconds gives 50), checking for a stop
        // signal at each step. A stop therefore ends the wait within about 100 ms.
        for (int i = 0; i < intervalo * 10 && !Sinal_Recebido(); ++i)
            QThread::msleep(100);
        if (Sinal_Recebido()) break;
    }
    apaga(servico.chavePrivada);
    // A stop asked for by the system (systemctl stop) is the service's normal end.
    return Done;
}

} // namespace

// Both contas-preparar and servico-contas resolve --chave through arquivoDaChave, so they share
// the same default key path.
void addAccountCommands(Commands &c)
{
    c.add(QStringLiteral("contas-preparar"), QString(),
          QStringLiteral("prepara o serviço de contas do servidor: a chave (criada se faltar) e os papéis do banco"),
          runPreparar)
        .option(QStringLiteral("chave"), QStringLiteral("ARQUIVO"),
                QStringLiteral("chave privada do serviço (padrão [CONTAS] CHAVE do PQXZEL.ini ou "
                               "/etc/pqxzel/contas.chave)"));
    c.add(QStringLiteral("migra-contas"), QString(),
          QStringLiteral("cria no servidor as contas dos usuários do programa que ainda não têm (senha provisória)"),
          runMigra);
    c.add(QStringLiteral("servico-contas"), QString(),
          QStringLiteral("atende os pedidos de contas das estações (criar, senha, acessos, apagar) até ser parado"),
          runServico)
        .option(QStringLiteral("chave"), QStringLiteral("ARQUIVO"), QStringLiteral("chave privada do serviço"))
        .option(QStringLiteral("intervalo"), QStringLiteral("SEGUNDOS"),
                QStringLiteral("espera entre as consultas (padrão 1)"))
        .flag(QStringLiteral("uma-vez"), QStringLiteral("atende os pedidos que houver e termina"));
}

} // namespace pqx::cli
