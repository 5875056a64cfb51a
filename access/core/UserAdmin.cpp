/*
 * Reads and changes the user tables, SYSUAF for names and password hashes and ACESSO for grant
 * rows. It also builds the option catalogue the administration window marks per user. Each change
 * runs inside a UnitOfWork. When servicoDeContas reports an office account service, the change
 * also queues a server account request in that same unit and hands the request's number to the
 * caller. Codes are trimmed on reading and stored blank as one space on writing.
 */
#include "access/core/UserAdmin.h"
#include "access/core/Accounts.h"
#include "access/core/ContasServidor.h"
#include "base/PasswordHash.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"

namespace pqx
{

namespace
{
// Blank levels are stored as one space.
QString stored(const QString &code) { return code.isEmpty() ? QStringLiteral(" ") : code; }

// commit is reached only when work returns normally, so an exception thrown inside work skips it.
template <typename F> void inTransaction(Transaction &tr, F &&work)
{
    UnitOfWork uow(tr);
    work();
    uow.commit();
}

// The request number is kept only when the caller passed a list to receive it.
void pede(Transaction &tr, PedidoConta pedido, const QString &user, const QString &password, QList<qint64> *pedidos)
{
    const qint64 id = pedeAlteracaoDeConta(tr, pedido, user, password);
    if (pedidos) pedidos->append(id);
}
} // namespace

QStringList listUsers(Transaction &tr)
{
    QStringList users;
    // Names are trimmed because the stored values may carry padding.
    Query q(tr, QStringLiteral("select username from sysuaf order by username"));
    q.open();
    while (q.next())
        users << q.str(QStringLiteral("USERNAME")).trimmed();
    return users;
}

QList<OptionRow> loadOptions(Transaction &tr)
{
    QList<OptionRow> rows;
    // A synthetic first row stands for the whole-system grant and is not read from the catalogue.
    rows.append({QStringLiteral("Todas as Opcoes do Sistema"), QStringLiteral("TUDO"), {}, {}, false});
    Query q(tr);
    q.add(QStringLiteral("select * from aplicac"));
    // The catalogue's own TUDO row is left out so it does not repeat row 0.
    q.add(QStringLiteral(" where modulo <> 'TUDO'"));
    q.open();
    while (q.next()) {
        OptionRow r;
        r.modulo = q.str(QStringLiteral("MODULO")).trimmed();
        r.rotina = q.str(QStringLiteral("ROTINA")).trimmed();
        r.funcao = q.str(QStringLiteral("FUNCAO")).trimmed();
        // The indent shows the level: a function row gets 9 spaces, a routine-only row 6, and a
        // module-only row 3.
        const int indent = !r.funcao.isEmpty() ? 9 : !r.rotina.isEmpty() ? 6 : 3;
        r.descricao = QString(indent, QLatin1Char(' ')) + q.str(QStringLiteral("DESCRICAO"));
        rows.append(r);
    }
    return rows;
}

void markOptions(Transaction &tr, const QString &user, QList<OptionRow> &options)
{
    // Marks are cleared first so a previously shown user's marks do not carry over.
    for (OptionRow &o : options)
        o.marked = false;
    Query q(tr);
    q.add(QStringLiteral("select Modulo,Rotina,Funcao from acesso "));
    q.add(QStringLiteral("where username =:USERNAME"));
    q.bind(QStringLiteral("USERNAME"), user);
    q.open();
    while (q.next()) {
        const QString m = q.str(QStringLiteral("MODULO")).trimmed();
        const QString r = q.str(QStringLiteral("ROTINA")).trimmed();
        const QString f = q.str(QStringLiteral("FUNCAO")).trimmed();
        for (OptionRow &o : options) {
            if (o.modulo != m) continue;
            // A row marks its exact option and also its module's own row. For example, the row
            // CON/USU with a blank function marks CON/USU and CON. A TUDO row marks row 0, whose
            // routine and function are empty.
            if ((o.rotina == r && o.funcao == f) || (o.rotina.isEmpty() && o.funcao.isEmpty())) o.marked = true;
        }
    }
}

void savePermissions(Transaction &tr, const QString &user, const QList<OptionRow> &options, QList<qint64> *pedidos)
{
    // Whether the account service is set up is read before the unit starts.
    const bool servidor = servicoDeContas(tr);
    // One unit: a failure half-way must not leave the user with part of his rows.
    inTransaction(tr, [&] {
        if (servidor) pede(tr, PedidoConta::Acessos, user, {}, pedidos);
        // The old rows are deleted and the marked options inserted again, so the set is replaced
        // rather than merged.
        execSql(tr, QStringLiteral("delete from acesso where username = :USERNAME"), {user});
        Query ins(tr);
        ins.add(QStringLiteral("insert into acesso (USERNAME, MODULO, ROTINA, FUNCAO)"));
        ins.add(QStringLiteral("values (:USERNAME, :MODULO, :ROTINA, :FUNCAO)"));
        QStringList done;
        for (const OptionRow &o : options) {
            if (!o.marked) continue;
            // The '|' separators keep distinct code triples apart, and an option listed twice is
            // inserted once.
            const QString key = o.modulo + QLatin1Char('|') + o.rotina + QLatin1Char('|') + o.funcao;
            if (done.contains(key)) continue;
            done << key;
            // Blank levels go in as one space, which markOptions and Permissions trim back to
            // empty.
            ins.bind(QStringLiteral("USERNAME"), user)
                .bind(QStringLiteral("MODULO"), stored(o.modulo))
                .bind(QStringLiteral("ROTINA"), stored(o.rotina))
                .bind(QStringLiteral("FUNCAO"), stored(o.funcao));
            ins.exec();
        }
    });
}

QString addUser(Transaction &tr, const QString &user, const QString &password, QList<qint64> *pedidos)
{
    const QString name = user.trimmed();
    // What the fields could not have typed is refused the same way.
    if (name.isEmpty() || cleanUserName(name) != name) return QStringLiteral("Usuário inválido.");
    if (password.isEmpty() || cleanPassword(password) != password) return QStringLiteral("Senha inválida.");
    const bool servidor = servicoDeContas(tr);
    if (servidor) {
        // Server account naming rules apply only when the account service is set up.
        if (const QString motivo = motivoNomeDeConta(name); !motivo.isEmpty()) return motivo;
    }
    {
        Query q(tr);
        q.add(QStringLiteral("select username from sysuaf "));
        q.add(QStringLiteral("where username =:USERNAME"));
        q.bind(QStringLiteral("USERNAME"), name);
        // The duplicate check runs before the unit starts, so a refusal writes nothing.
        if (q.first()) return QStringLiteral("Usuário já existe.");
    }
    inTransaction(tr, [&] {
        Query ins(tr);
        ins.add(QStringLiteral("insert into sysuaf (username,senha)"));
        ins.add(QStringLiteral("values (:USERNAME, :SENHA)"));
        // In an office the server checks the password: the table keeps nothing of it.
        ins.bind(QStringLiteral("USERNAME"), name)
            .bind(QStringLiteral("SENHA"), hashPassword(servidor ? senhaDescartavel() : password));
        ins.exec();
        // The create request carries the real password.
        if (servidor) pede(tr, PedidoConta::Cria, name, password, pedidos);
    });
    return {};
}

bool setUserPassword(Transaction &tr, const QString &user, const QString &password, QList<qint64> *pedidos)
{
    if (password.isEmpty() || cleanPassword(password) != password) return false;
    // With the account service only the request is queued, and SYSUAF keeps its hash unchanged.
    if (servicoDeContas(tr)) {
        inTransaction(tr, [&] { pede(tr, PedidoConta::Senha, user, password, pedidos); });
        return true;
    }
    inTransaction(tr, [&] {
        Query u(tr);
        u.add(QStringLiteral("update sysuaf set senha =:SENHA"));
        u.add(QStringLiteral("       where username =:USERNAME"));
        u.bind(QStringLiteral("SENHA"), hashPassword(password)).bind(QStringLiteral("USERNAME"), user);
        u.exec();
    });
    return true;
}

void deleteUser(Transaction &tr, const QString &user, QList<qint64> *pedidos)
{
    // A request is queued only for a name that can be a server account, while both tables are
    // cleared in every case.
    const bool servidor = servicoDeContas(tr) && nomeDeContaValido(user);
    inTransaction(tr, [&] {
        if (servidor) pede(tr, PedidoConta::Remove, user, {}, pedidos);
        execSql(tr, QStringLiteral("delete from sysuaf where username = :USERNAME"), {user});
        execSql(tr, QStringLiteral("delete from acesso where username = :USERNAME"), {user});
    });
}

} // namespace pqx
