#pragma once
// The people's accounts on an office's Firebird server. In an office (the database on a server)
// each program user is a server account of the same name: a station logs in with the person's
// own name and password, and holds no database password. The users' administration changes the
// accounts through requests (S_CONTA_PEDIDO) queued in the transaction of its own change and
// served by the server's account service (pqxzel-cli servico-contas), which alone holds the
// administrator's rights. An embedded database keeps the program's own login (Accounts.h).
#include "access/core/Accounts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace pqx
{

class DataModule;
class Permissions;
class Transaction;

// A program name that is also a server account name: a letter, then letters, digits or "_", up
// to 15 characters, and none of the server's own names. Empty when valid, else why not.
QString motivoNomeDeConta(const QString &nome);
inline bool nomeDeContaValido(const QString &nome) { return motivoNomeDeConta(nome).isEmpty(); }
// The name as a quoted identifier for the user-management statements, which take no parameters:
// the one road by which a name enters them. Throws Recusa when the name is not valid.
QString identificadorDeConta(const QString &nome);
// A password as a literal of those statements.
QString literalDeSenha(const QString &senha);
// What SYSUAF keeps, hashed, of a person whose password the server checks: a random text nobody
// knows, so the table holds nothing to guess at.
QString senhaDescartavel();

// The login of an office's station: the name and password become the attach credentials of dm,
// which then opens the database in pasta. "Senha Inválida" when the server refuses them (it says
// no more, whether the name or the password), "Usuário não cadastrado" when the account is no
// program user. Throws DbError when the server cannot be reached.
LoginCheck entraNoServidor(DataModule &dm, const QString &pasta, const QString &usuario, const QString &senha);

// The account carries a one-time password (the migration's): a new one is asked before anything else.
bool precisaTrocarSenha(Transaction &tr);
// "Altera Senha" of an office: the person's own account, with the rules and messages of
// changeOwnPassword; the old password is checked against the one the station logged in with.
QString trocaSenhaNoServidor(DataModule &dm, const QString &senhaAnterior, const QString &novaSenha,
                             const QString &confirmacao, bool *ok = nullptr);

// The database belongs to an office whose account service has been set up (its public key is stored).
bool servicoDeContas(Transaction &tr);
// dm is attached through a server to such a database: the person's password is their account's.
bool contaDoServidor(DataModule &dm);

enum class PedidoConta { Cria, Senha, Remove, Acessos };
// Queues a request in tr's current work (the caller commits it with its own change). The password,
// when there is one, is sealed to the service's key. Returns the request's number.
qint64 pedeAlteracaoDeConta(Transaction &tr, PedidoConta pedido, const QString &usuario, const QString &senha = {});

struct RespostaConta {
    enum Situacao { Feito, Recusado, SemResposta } situacao = SemResposta;
    QString texto; // what to show
};
// Waits up to segundos for the service to serve the requests, telling aoEsperar each second.
RespostaConta esperaPedidos(Transaction &tr, const QList<qint64> &ids, int segundos,
                            const std::function<void(int segundo, int limite)> &aoEsperar = {});

// The privilege statements that bring a person's rights to those of their grants (the roles').
using Privilegios = std::function<QStringList(const QString &usuario, const Permissions &depois)>;

struct ServicoContas {
    QString chavePublica;
    QByteArray chavePrivada;
    Privilegios privilegios;
};
struct Atendimento {
    qint64 id = 0;
    QString tipo, usuario, solicitante;
    bool feito = false;
    QString resposta;
};
// One pass of the service: serves every pending request in order, each in a unit of its own, and
// records the result in its row (the sealed password wiped). Opened by the administrator.
QList<Atendimento> atendePedidos(Transaction &tr, const ServicoContas &servico);

// The set-up: stores the service's public key (replacing one there).
void gravaChavePublica(Transaction &tr, const QString &chavePublica);

struct ContaMigrada {
    QString usuario;
    QString senhaProvisoria; // the one-time password of an account made now; empty otherwise
    QString situacao;        // what was done, in Portuguese
    bool problema = false;
};
// An office's program users without a server account get one, with a one-time password that
// must be changed at the first login, and the privileges of their grants. Accounts made before
// keep their password and get their privileges again. Run by the administrator.
QList<ContaMigrada> migraContas(Transaction &tr, const Privilegios &privilegios);

} // namespace pqx
