/*
 * Manages the Firebird server accounts of an office's program users. A station logs in by
 * attaching with the person's own name and password (entraNoServidor) and changes that password
 * itself (trocaSenhaNoServidor). The users' administration queues requests in S_CONTA_PEDIDO
 * inside its own transaction (pedeAlteracaoDeConta) and polls their rows (esperaPedidos). The
 * administrator's service serves them through atendePedidos, aplica and registra, each request in
 * its own unit of work. Only accounts carrying the kMarca tag are altered or dropped, and
 * migraContas gives existing program users accounts marked with a one-time password.
 */
#include "access/core/ContasServidor.h"
#include "access/core/Permissions.h"
#include "access/core/UserAdmin.h"
#include "base/Falha.h"
#include "base/PasswordHash.h"
#include "base/Selo.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Database.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace pqx
{

namespace
{
// The server's answer to a name or password it does not know (isc_login).
constexpr long kLoginRecusado = 335544472L;

// Accounts the service made carry this tag: it never touches another (SYSDBA, the database's
// owner, accounts of other programs).
const QString kMarca = QStringLiteral("PQXZEL");
// A one-time password: the person chooses a new one at the first login.
const QString kTrocaSenha = QStringLiteral("TROCA_SENHA");

// Gives the PED_TIPO text stored for a request; aplica compares these same texts to choose what to
// run.
QString tipoDe(PedidoConta p)
{
    switch (p) {
    case PedidoConta::Cria:
        return QStringLiteral("CRIA");
    case PedidoConta::Senha:
        return QStringLiteral("SENHA");
    case PedidoConta::Remove:
        return QStringLiteral("REMOVE");
    case PedidoConta::Acessos:
        return QStringLiteral("ACESSOS");
    }
    return {};
}

// Empty when the service was never set up. The catalogue is asked first, so a database without
// S_CONTA_SERVICO answers empty instead of failing on the missing table.
QString chavePublicaGravada(Transaction &tr)
{
    {
        Query t(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'S_CONTA_SERVICO'"));
        if (!t.first()) return {};
    }
    // Any row with a key serves; gravaChavePublica keeps only one.
    Query q(tr, QStringLiteral("select first 1 SRV_CHAVE from S_CONTA_SERVICO where SRV_CHAVE is not null"));
    return q.first() ? q.str(QStringLiteral("SRV_CHAVE")).trimmed() : QString();
}

// existe: SEC$USERS has the name; nossa: the account also carries the kMarca attribute.
struct Conta {
    bool existe = false;
    bool nossa = false;
};

Conta contaNoServidor(Transaction &tr, const QString &nome)
{
    Conta c;
    Query q(tr);
    // The correlated count is above zero only when the account has the tag, so one row tells both
    // facts.
    q.add(QStringLiteral("select u.SEC$USER_NAME, (select count(*) from SEC$USER_ATTRIBUTES a"));
    q.add(QStringLiteral("  where a.SEC$USER_NAME = u.SEC$USER_NAME and a.SEC$KEY = :MARCA) as NOSSA"));
    q.add(QStringLiteral("from SEC$USERS u where u.SEC$USER_NAME = :NOME"));
    q.bind(QStringLiteral("MARCA"), kMarca).bind(QStringLiteral("NOME"), nome);
    if (q.first()) {
        c.existe = true;
        c.nossa = q.integer(QStringLiteral("NOSSA")) > 0;
    }
    return c;
}

bool usuarioDoPrograma(Transaction &tr, const QString &nome)
{
    Query q(tr);
    q.add(QStringLiteral("select 1 from SYSUAF where USERNAME = :USERNAME"));
    q.bind(QStringLiteral("USERNAME"), nome);
    return q.first();
}

void aplicaPrivilegios(Transaction &tr, const Privilegios &privilegios, const QString &nome, const Permissions &p)
{
    // An empty Privilegios function sends no statement.
    if (!privilegios) return;
    for (const QString &sql : privilegios(nome, p))
        execSql(tr, sql);
}

// Six characters (kPasswordMaxLen) drawn by the system generator from 32 symbols gives 32^6 =
// 1,073,741,824 possibilities. Only upper-case letters and digits are used, so the text already
// meets the password field's rule.
QString senhaProvisoria()
{
    // No letters or digits that read alike (O/0, I/1).
    static const QString kLetras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString s;
    for (int i = 0; i < kPasswordMaxLen; ++i)
        s += kLetras.at(int(QRandomGenerator::system()->bounded(quint32(kLetras.size()))));
    return s;
}

} // namespace

// 32 letters from A to Z drawn by the system generator, far longer than the kPasswordMaxLen a
// field accepts.
QString senhaDescartavel()
{
    QString s;
    for (int i = 0; i < 32; ++i)
        s += QChar(u'A' + QRandomGenerator::system()->bounded(26));
    return s;
}

QString motivoNomeDeConta(const QString &nome)
{
    static const QRegularExpression kNome(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    // Examples: "ANA_MARIA" passes. "ANA MARIA" (blank), "ana" (lower case) and "1ANA" (digit
    // first) fail the pattern, and a 16-character name fails on length.
    if (nome.isEmpty() || nome.size() > kUserNameMaxLen || !kNome.match(nome).hasMatch())
        return QStringLiteral("Nome de usuário inválido para o servidor: use uma letra seguida de letras sem acento, "
                              "dígitos ou _ (até %1 caracteres, sem espaços).")
            .arg(kUserNameMaxLen);
    // Checked after the pattern, since these three names match it.
    if (nome == QLatin1String("SYSDBA") || nome == QLatin1String("PUBLIC") || nome == QLatin1String("NONE"))
        return QStringLiteral("O nome %1 é reservado pelo servidor.").arg(nome);
    return {};
}

QString identificadorDeConta(const QString &nome)
{
    // The check comes first, so every name that reaches the quoting has passed motivoNomeDeConta.
    if (const QString motivo = motivoNomeDeConta(nome); !motivo.isEmpty()) throw Recusa(motivo);
    // Quoted, the name is taken as written: no word of the language can stand in its place.
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

QString literalDeSenha(const QString &senha)
{
    QString s = senha;
    // Example: O'K becomes 'O''K', the doubled quote standing for one quote inside the literal.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

LoginCheck entraNoServidor(DataModule &dm, const QString &pasta, const QString &usuario, const QString &senha)
{
    LoginCheck r;
    const QString nome = usuario.trimmed();
    // A name the server could not take never reaches it, and gets the same message as an unknown
    // account.
    if (!nomeDeContaValido(nome)) {
        r.result = LoginResult::UnknownUser;
        r.message = msg::usuarioNaoCadastrado();
        return r;
    }
    // The folder and credentials are set before open, which attaches with them.
    dm.Define_Pasta_Banco(pasta);
    dm.db().setCredentials({nome, senha, {}});
    try {
        dm.db().open();
    } catch (const DbError &e) {
        // Only the login refusal becomes WrongPassword; any other DbError, such as an unreachable
        // server, goes to the caller.
        if (e.code() != kLoginRecusado) throw;
        r.result = LoginResult::WrongPassword;
        r.message = msg::senhaInvalida();
        return r;
    }
    // An account of the server that no program user owns (SYSDBA, the owner) is not a login.
    bool nossa = false;
    {
        // CURRENT_USER is the attached account, so the tag is read for the person who just logged
        // in.
        ReadScope leitura(dm.tx());
        Query q(dm.tx());
        q.add(QStringLiteral("select 1 from SEC$USER_ATTRIBUTES"));
        q.add(QStringLiteral("where SEC$USER_NAME = CURRENT_USER and SEC$KEY = :MARCA"));
        q.bind(QStringLiteral("MARCA"), kMarca);
        nossa = q.first();
    }
    if (!nossa) {
        // The attachment just made is closed before reporting, leaving dm without a connection.
        dm.Desconecta_Banco();
        r.result = LoginResult::UnknownUser;
        r.message = msg::usuarioNaoCadastrado();
        return r;
    }
    r.result = LoginResult::Ok;
    return r;
}

bool precisaTrocarSenha(Transaction &tr)
{
    ReadScope leitura(tr);
    Query q(tr);
    q.add(QStringLiteral("select 1 from SEC$USER_ATTRIBUTES"));
    q.add(QStringLiteral("where SEC$USER_NAME = CURRENT_USER and SEC$KEY = :CHAVE"));
    q.bind(QStringLiteral("CHAVE"), kTrocaSenha);
    // True when the current account has a kTrocaSenha attribute, which migraContas sets on the
    // accounts it creates.
    return q.first();
}

QString trocaSenhaNoServidor(DataModule &dm, const QString &senhaAnterior, const QString &novaSenha,
                             const QString &confirmacao, bool *ok)
{
    if (ok) *ok = false;
    if (novaSenha.isEmpty()) return QStringLiteral("Nova Senha é obrigatória.");
    if (novaSenha == senhaAnterior) return QStringLiteral("Nova Senha deve ser diferente da Anterior.");
    if (novaSenha != confirmacao) return QStringLiteral("Nova Senha diferente da Verificação.");
    // The new password must already be in the field's form. "abc1" cleans to "ABC1" and is
    // refused, as is any text longer than kPasswordMaxLen or holding a refused character.
    if (cleanPassword(novaSenha) != novaSenha) return QStringLiteral("Senha inválida.");
    DbCredentials c = dm.db().credentials();
    // Compared with the password the station attached with; the server is not asked.
    if (senhaAnterior != c.password) return QStringLiteral("Senha Anterior Inválida.");
    // Read before the unit of work, so the statement below knows whether to drop the one-time tag.
    const bool provisoria = precisaTrocarSenha(dm.tx());
    UnitOfWork uow(dm.tx());
    // The statement takes no parameters; the password stands in it as a literal.
    execSql(dm.tx(), QStringLiteral("ALTER CURRENT USER SET PASSWORD ") + literalDeSenha(novaSenha) +
                         (provisoria ? QStringLiteral(" TAGS (DROP ") + kTrocaSenha + QLatin1Char(')') : QString()));
    // The new password and the dropped tag go in one statement, so both take effect at this
    // commit.
    uow.commit();
    // The next attach of this station (a reconnection) uses the new one.
    c.password = novaSenha;
    // The stored credentials change only after the commit has gone through.
    dm.db().setCredentials(c);
    if (ok) *ok = true;
    return QStringLiteral("Senha Alterada !");
}

bool servicoDeContas(Transaction &tr)
{
    ReadScope leitura(tr);
    return !chavePublicaGravada(tr).isEmpty();
}

bool contaDoServidor(DataModule &dm)
{
    // Short-circuits: the catalogue is queried only when dm is open and serverOf finds a server in
    // the database name.
    return dm.db().isOpen() && !serverOf(dm.db().name()).isEmpty() && servicoDeContas(dm.tx());
}

qint64 pedeAlteracaoDeConta(Transaction &tr, PedidoConta pedido, const QString &usuario, const QString &senha)
{
    // Called for its throw only; the quoted name is not used here.
    identificadorDeConta(usuario); // refuses a name the service could not take
    QVariant selada;
    // With no password, selada stays an invalid QVariant and is bound as it is.
    if (!senha.isEmpty()) {
        ReadScope leitura(tr);
        const QString chave = chavePublicaGravada(tr);
        if (chave.isEmpty())
            throw Falha(QStringLiteral("O serviço de contas do servidor não foi preparado: execute office-server.sh "
                                       "no servidor."));
        // Sealed to the stored public key; aplica opens it with the service's key pair.
        selada = sela(senha.toUtf8(), chave);
    }
    Query q(tr);
    q.add(QStringLiteral("insert into S_CONTA_PEDIDO (PED_TIPO, PED_USUARIO, PED_SENHA)"));
    q.add(QStringLiteral("values (:TIPO, :USUARIO, :SENHA) returning PED_ID"));
    q.bind(QStringLiteral("TIPO"), tipoDe(pedido))
        .bind(QStringLiteral("USUARIO"), usuario)
        .bind(QStringLiteral("SENHA"), selada);
    q.exec();
    // PED_ID comes back through the RETURNING clause of the insert just executed.
    return q.integer(QStringLiteral("PED_ID"));
}

RespostaConta esperaPedidos(Transaction &tr, const QList<qint64> &ids, int segundos,
                            const std::function<void(int, int)> &aoEsperar)
{
    RespostaConta r;
    // An empty list has nothing to wait for and counts as done at once.
    if (ids.isEmpty()) {
        r.situacao = RespostaConta::Feito;
        return r;
    }
    constexpr int kPorSegundo = 4;
    // Passes 0 to segundos*4 run 250 ms apart, the first without a pause. With segundos = 10 there
    // are 41 reads over about 10 s, and aoEsperar is called at passes 4, 8 … 40 with seconds 1 to
    // 10.
    for (int volta = 0; volta <= segundos * kPorSegundo; ++volta) {
        if (volta > 0) {
            if (volta % kPorSegundo == 0 && aoEsperar) aoEsperar(volta / kPorSegundo, segundos);
            QThread::msleep(1000 / kPorSegundo);
        }
        QStringList recusas;
        int pendentes = 0;
        {
            // Each pass reads in a ReadScope of its own.
            ReadScope leitura(tr);
            Query q(tr);
            q.add(QStringLiteral("select PED_SITUACAO, PED_RESPOSTA from S_CONTA_PEDIDO where PED_ID = :ID"));
            for (const qint64 id : ids) {
                q.bind(QStringLiteral("ID"), id);
                // A row not found counts neither as pending nor as refused, so it cannot hold the
                // wait.
                if (!q.first()) continue; // not committed: nothing waits for it
                const QString s = q.str(QStringLiteral("PED_SITUACAO")).trimmed();
                // P is pending and F done; any other state, such as the R that registra writes,
                // counts as a refusal and brings its PED_RESPOSTA.
                if (s == QLatin1String("P"))
                    ++pendentes;
                else if (s != QLatin1String("F"))
                    recusas << q.str(QStringLiteral("PED_RESPOSTA")).trimmed();
                q.close();
            }
        }
        // One pending request keeps the loop going, even when others are already refused.
        if (pendentes > 0) continue;
        if (!recusas.isEmpty()) {
            r.situacao = RespostaConta::Recusado;
            r.texto = QStringLiteral("O servidor não alterou a conta: ") + recusas.join(QStringLiteral("; "));
        } else {
            r.situacao = RespostaConta::Feito;
            r.texto = QStringLiteral("Conta do servidor atualizada.");
        }
        return r;
    }
    // Reached only when the last pass still found pending requests.
    r.situacao = RespostaConta::SemResposta;
    r.texto = QStringLiteral("O serviço de contas do servidor não respondeu em %1 segundos; a alteração da conta "
                             "fica aguardando por ele (veja no servidor: systemctl status pqxzel-contas).")
                  .arg(segundos);
    return r;
}

namespace
{
// One pending row as atendePedidos reads it; selada holds PED_SENHA.
struct Pedido {
    qint64 id = 0;
    QString tipo, usuario, selada, solicitante;
};

// Applies one request in tr's work; empty when done, else why it was refused.
QString aplica(Transaction &tr, const Pedido &p, const ServicoContas &servico)
{
    // The requester must be a program user whose stored permissions open the CONUSU item, checked
    // with an empty Session.
    if (!usuarioDoPrograma(tr, p.solicitante) ||
        !menuItemAllowed(Permissions::load(tr, p.solicitante), Session{}, QStringLiteral("CONUSU")))
        return QStringLiteral("o solicitante %1 não tem acesso à administração de usuários").arg(p.solicitante);
    // Throws Recusa for an invalid name before any statement runs.
    const QString conta = identificadorDeConta(p.usuario);
    const Conta c = contaNoServidor(tr, p.usuario);
    // An account of the same name without the kMarca tag is never altered.
    if (c.existe && !c.nossa)
        return QStringLiteral("já existe no servidor uma conta %1 que não é do programa").arg(p.usuario);
    const bool noPrograma = usuarioDoPrograma(tr, p.usuario);
    QString senha;
    if (p.tipo == QLatin1String("CRIA") || p.tipo == QLatin1String("SENHA")) {
        // The opened bytes are wiped as soon as they have been copied into senha.
        QByteArray aberta = abreSelo(p.selada, servico.chavePublica, servico.chavePrivada);
        senha = QString::fromUtf8(aberta);
        apaga(aberta);
        // An empty or malformed result means the seal did not open with this key pair; a valid
        // password equals its own cleaned form.
        if (senha.isEmpty() || cleanPassword(senha) != senha)
            return QStringLiteral("a senha não pôde ser aberta pelo serviço (chave diferente da do servidor)");
        if (!noPrograma) return QStringLiteral("o usuário %1 não está cadastrado no programa").arg(p.usuario);
    }
    if (p.tipo == QLatin1String("CRIA")) {
        // An existing account of ours gets the password and is reactivated instead of created
        // again.
        if (c.existe)
            execSql(tr, QStringLiteral("ALTER USER ") + conta + QStringLiteral(" PASSWORD ") + literalDeSenha(senha) +
                            QStringLiteral(" ACTIVE"));
        else
            execSql(tr, QStringLiteral("CREATE USER ") + conta + QStringLiteral(" PASSWORD ") + literalDeSenha(senha) +
                            QStringLiteral(" USING PLUGIN Srp TAGS (") + kMarca + QStringLiteral(" = '1')"));
        // Privileges follow the user's permissions as the program stores them now.
        aplicaPrivilegios(tr, servico.privilegios, p.usuario, Permissions::load(tr, p.usuario));
    } else if (p.tipo == QLatin1String("SENHA")) {
        if (!c.existe) return QStringLiteral("o usuário %1 não tem conta no servidor").arg(p.usuario);
        execSql(tr, QStringLiteral("ALTER USER ") + conta + QStringLiteral(" PASSWORD ") + literalDeSenha(senha));
    } else if (p.tipo == QLatin1String("ACESSOS")) {
        if (!noPrograma || !c.existe) return QStringLiteral("o usuário %1 não tem conta no servidor").arg(p.usuario);
        aplicaPrivilegios(tr, servico.privilegios, p.usuario, Permissions::load(tr, p.usuario));
    } else if (p.tipo == QLatin1String("REMOVE")) {
        // Only once the program's user is gone; a request left by a rolled-back deletion does nothing.
        if (noPrograma) return QStringLiteral("o usuário %1 ainda está cadastrado no programa").arg(p.usuario);
        // Privileges outlive the account: a name used again must not find them.
        aplicaPrivilegios(tr, servico.privilegios, p.usuario, Permissions());
        // The privilege reset above runs whether or not the account exists; the drop only when it
        // does.
        if (c.existe) execSql(tr, QStringLiteral("DROP USER ") + conta);
    } else {
        // A PED_TIPO not listed here is recorded as refused, not skipped.
        return QStringLiteral("pedido desconhecido: %1").arg(p.tipo);
    }
    return {};
}

void registra(Transaction &tr, qint64 id, bool feito, const QString &resposta)
{
    Query u(tr);
    u.add(QStringLiteral("update S_CONTA_PEDIDO set PED_SITUACAO = :SITUACAO, PED_RESPOSTA = :RESPOSTA,"));
    u.add(QStringLiteral("  PED_SENHA = NULL, PED_ATENDIDO = CURRENT_TIMESTAMP where PED_ID = :ID"));
    // The answer is cut to 200 characters, and the sealed password is cleared whether the request
    // was done or refused.
    u.bind(QStringLiteral("SITUACAO"), feito ? QStringLiteral("F") : QStringLiteral("R"))
        .bind(QStringLiteral("RESPOSTA"), resposta.left(200))
        .bind(QStringLiteral("ID"), id);
    u.exec();
}
} // namespace

QList<Atendimento> atendePedidos(Transaction &tr, const ServicoContas &servico)
{
    QList<Pedido> pendentes;
    {
        // All pending requests are read first, in PED_ID order, so a request queued during this
        // pass waits for the next one.
        ReadScope leitura(tr);
        Query q(tr);
        q.add(QStringLiteral("select PED_ID, PED_TIPO, PED_USUARIO, PED_SENHA, PED_SOLICITANTE"));
        q.add(QStringLiteral("from S_CONTA_PEDIDO where PED_SITUACAO = 'P' order by PED_ID"));
        q.open();
        while (q.next())
            pendentes.append(
                {q.integer(0), q.str(1).trimmed(), q.str(2).trimmed(), q.str(3).trimmed(), q.str(4).trimmed()});
    }
    QList<Atendimento> feitos;
    for (const Pedido &p : pendentes) {
        Atendimento a{p.id, p.tipo, p.usuario, p.solicitante, false, {}};
        QString motivo;
        try {
            // Each request has its own unit of work: the statements of a refused one are not
            // committed, and one request's outcome does not touch the others.
            UnitOfWork uow(tr);
            motivo = aplica(tr, p, servico);
            if (motivo.isEmpty()) {
                registra(tr, p.id, true, QStringLiteral("feito"));
                uow.commit();
                a.feito = true;
                a.resposta = QStringLiteral("feito");
            }
        } catch (const Falha &e) {
            // A Falha becomes the refusal reason. Any other exception leaves the loop, and the
            // requests after it stay pending.
            motivo = e.message();
        }
        if (!a.feito) {
            // The refusal is recorded in a fresh unit of work, apart from the one whose work was
            // not committed.
            UnitOfWork uow(tr);
            registra(tr, p.id, false, motivo);
            uow.commit();
            a.resposta = motivo;
        }
        feitos.append(a);
    }
    return feitos;
}

void gravaChavePublica(Transaction &tr, const QString &chavePublica)
{
    UnitOfWork uow(tr);
    // Delete then insert in one unit, so the table ends with exactly one key.
    execSql(tr, QStringLiteral("delete from S_CONTA_SERVICO"));
    execSql(tr, QStringLiteral("insert into S_CONTA_SERVICO (SRV_CHAVE) values (:CHAVE)"), {chavePublica});
    uow.commit();
}

QList<ContaMigrada> migraContas(Transaction &tr, const Privilegios &privilegios)
{
    QStringList usuarios;
    {
        ReadScope leitura(tr);
        // Every program user that listUsers returns, handled in turn.
        usuarios = listUsers(tr);
    }
    QList<ContaMigrada> r;
    for (const QString &nome : usuarios) {
        ContaMigrada m;
        m.usuario = nome;
        // A name the server cannot take is reported and skipped; nothing is written for it.
        if (const QString motivo = motivoNomeDeConta(nome); !motivo.isEmpty()) {
            m.problema = true;
            m.situacao = QStringLiteral("sem conta no servidor: ") + motivo +
                         QStringLiteral(" Cadastre-o de novo com um nome aceito e apague o antigo.");
            r.append(m);
            continue;
        }
        // One unit per user, committed only at the end of its success path; the continue below
        // leaves it uncommitted.
        UnitOfWork uow(tr);
        const QString conta = identificadorDeConta(nome);
        const Conta c = contaNoServidor(tr, nome);
        if (c.existe && !c.nossa) {
            m.problema = true;
            m.situacao = QStringLiteral("sem conta do programa: já existe no servidor uma conta com esse nome que não "
                                        "é do programa");
            r.append(m);
            continue;
        }
        if (!c.existe) {
            m.senhaProvisoria = senhaProvisoria();
            // Both tags are set: kMarca makes the account the service's, and kTrocaSenha makes
            // precisaTrocarSenha ask for a new password at the first login.
            execSql(tr, QStringLiteral("CREATE USER ") + conta + QStringLiteral(" PASSWORD ") +
                            literalDeSenha(m.senhaProvisoria) + QStringLiteral(" USING PLUGIN Srp TAGS (") + kMarca +
                            QStringLiteral(" = '1', ") + kTrocaSenha + QStringLiteral(" = '1')"));
            // The server checks the password now; the program's hash of the old one goes.
            execSql(tr, QStringLiteral("update SYSUAF set SENHA = :SENHA where USERNAME = :USERNAME"),
                    {hashPassword(senhaDescartavel()), nome});
            m.situacao = QStringLiteral("conta criada; senha provisória, a trocar na primeira entrada");
        } else {
            m.situacao = QStringLiteral("conta já existia; senha mantida");
        }
        // Runs for new and already existing accounts alike, from the permissions the program
        // stores.
        aplicaPrivilegios(tr, privilegios, nome, Permissions::load(tr, nome));
        uow.commit();
        r.append(m);
    }
    return r;
}

} // namespace pqx
