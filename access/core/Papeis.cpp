/*
 * Defines the database roles matching the program's menu items and turns them into Firebird GRANT
 * and REVOKE statements. kPapeis is expanded once by monta into the static list behind papeis():
 * one role per definition, each right letter a Privilegio, and the entry role given SELECT on the
 * tables the roles name. papeisDe maps a user's permissions to roles through the menu tree.
 * comandosDosPapeis rebuilds every role and comandosDePrivilegios one user's grants, limited to
 * objects the database has; aplicaPapeis and aplicaPrivilegios run them. privilegiosDoSql reads
 * the objects a statement touches, so foraDoPapel can list what an item's SQL needs beyond its
 * role.
 */
#include "access/core/Papeis.h"
#include "access/core/Permissions.h"
#include "base/Falha.h"
#include "db/core/Query.h"
#include "session/core/MenuTree.h"

#include <QMap>
#include <QRegularExpression>
#include <utility>

namespace pqx
{
namespace
{

// What each role's operations read and write: the statements pqxzel-cli prepares for every
// command of the role's items (PQXZEL_RASTRO_SQL), gathered by the roles' test, which fails when
// an operation touches an object outside its role. S = select, I = insert, U = update,
// D = delete; G = usage of a sequence, X = execute a procedure; T = create table (objeto empty).
struct Linha {
    // objeto is the table, sequence or procedure; direitos a string of right letters, each giving
    // one Privilegio.
    const char *objeto, *direitos;
};

// nome is the role's name, itens the menu items that bring it, linhas its rights.
struct Definicao {
    const char *nome, *descricao;
    std::initializer_list<const char *> itens;
    std::initializer_list<Linha> linhas;
};

// clang-format off
const Definicao kPapeis[] = {
    // Filled below: the main window shows every person the month's programming and values.
    // The marker of the reference tables is read by every cache over them.
    {"PQX_ENTRADA", "entrar no programa e ver o painel do mês", {}, {{"G_TABELAS_REF", "G"}}},
    {"PQX_LEITURA", "consultas, relatórios e exportações",
     {"RELLFP", "RELESP", "RELACO", "COMPARATIVOENTRETABELADEPROCEDIMENTODESTACOMPETENCIAEDACOMPETENCIAANTERIOR1", "HLPCON", "HLPCONUPS",
      "HLPCONTAB", "UTLHIS", "ORCEXP", "UTLVTP", "CONSEN"},
     {{"CADMUN", "S"}, {"LVMUXKWT1", "S"}, {"NVMUX026", "S"}, {"NVMUX041", "S"}, {"S_CDN", "S"},
      {"S_COMPL_FEDERAL", "S"}, {"S_DEPARA", "S"}, {"S_EMU", "S"}, {"S_ESTAB_INC", "S"}, {"S_HIST", "S"},
      {"S_HIST_ITEM", "S"}, {"S_IPU", "S"}, {"S_IPU_TOT", "S"}, {"S_LF", "S"}, {"S_PA", "S"}, {"S_PACBO", "S"}, {"S_PADET", "S"},
      {"S_PAHA", "S"}, {"S_PAIN", "S"}, {"S_PANH", "S"}, {"S_PAREGR", "S"}, {"S_PASRV", "S"}, {"S_PATP", "S"},
      {"S_PORTARIAPNRF", "S"}, {"S_PRD", "S"}, {"S_PROCED", "S"}, {"S_PROC_ESTAB_INC", "S"}, {"S_PROFTERC", "S"},
      {"S_RUB", "S"}, {"S_SRV", "S"}, {"S_TABUNIF", "S"}, {"S_UPS", "S"}, {"S_UPSAUT", "S"}, {"S_UPSHA", "S"},
      {"S_VPA", "S"}}},
    // The consistency (also run by the export to the KWT) marks the programming it checks.
    {"PQX_PROGRAMACAO", "elaborar, importar, consistir e corrigir a programação",
     {"ORCCAD", "ORCIMP", "UTLEXC", "UTLCOR", "UTLEPR", "UTLNVL", "UTLCONS", "ORCKWT"},
     {{"S_ETAPA", "SIU"}, {"S_COMPL_FEDERAL", "S"}, {"CADMUN", "S"}, {"S_CDN", "S"}, {"S_EMU", "S"}, {"S_ESTAB_INC", "S"}, {"S_HIST", "SI"},
      {"S_HIST_ITEM", "SI"}, {"S_HIST_GEN", "G"}, {"S_IPU", "SIUD"}, {"S_IPU_TOT", "SIUD"}, {"S_LF", "S"}, {"S_PA", "S"},
      {"S_PACBO", "S"}, {"S_PADET", "S"}, {"S_PAHA", "S"}, {"S_PAIN", "S"}, {"S_PANH", "S"}, {"S_PAREGR", "S"},
      {"S_PASRV", "S"}, {"S_PATP", "S"}, {"S_PORTARIAPNRF", "S"}, {"S_PROCED", "S"}, {"S_PROC_ESTAB_INC", "S"},
      {"S_RUB", "S"}, {"S_SRV", "S"}, {"S_TABUNIF", "S"}, {"S_UPS", "S"}, {"S_UPSAUT", "S"}, {"S_UPSHA", "S"},
      {"S_VPA", "S"}}},
    // The consistency between the national and local values completes the local table; new
    // values are carried into the programming.
    {"PQX_VALORES", "valores dos procedimentos e limites financeiros",
     {"UTLVAL", "UTLITP", "CONFIN", "UTLCOPIA", "CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1"},
     {{"S_ETAPA", "SIU"}, {"S_PROCED", "S"}, {"CADMUN", "S"}, {"S_COMPL_FEDERAL", "SIUD"}, {"S_CTR", "SIU"}, {"S_HIST", "SI"}, {"S_HIST_ITEM", "SI"},
      {"S_HIST_GEN", "G"}, {"S_IPU", "SU"}, {"S_IPU_TOT", "SIUD"}, {"S_LF", "SIUD"}, {"S_PA", "S"}, {"S_PADET", "S"}, {"S_RUB", "S"},
      {"S_TABUNIF", "S"}, {"S_VPA", "SIUD"}}},
    {"PQX_MANUTENCAO", "tabelas nacionais, competência, perfil e manutenção do banco",
     {"UTLKWT", "UTLCNS", "UTLIMP", "UTLCMP", "UTLBKP", "UTLBCO", "CONGES"},
     {{"CADMUN", "SIUD"}, {"LVMUXKWT1", "SIUD"}, {"NVMUX026", "SIUD"}, {"NVMUX041", "SIUD"}, {"S_CDN", "SIUD"},
      {"S_COMPL_FEDERAL", "SIUD"}, {"S_CTR", "SIUD"}, {"S_DEPARA", "SIUD"}, {"S_EMU", "SIUD"},
      {"S_ESTAB_INC", "SIUD"}, {"S_ETAPA", "SIU"}, {"S_IPU", "SIUD"}, {"S_IPU_TOT", "SIUD"}, {"S_LF", "S"}, {"S_PA", "SIUD"},
      {"S_PACBO", "SIUD"}, {"S_PADET", "SIUD"}, {"S_PAHA", "SIUD"}, {"S_PAIN", "SIUD"}, {"S_PANH", "SIUD"},
      {"S_PAREGR", "SIUD"}, {"S_PASRV", "SIUD"}, {"S_PATP", "SIUD"}, {"S_PORTARIAPNRF", "SIUD"},
      {"S_PRD", "SIUD"}, {"S_PROCED", "SIUD"}, {"S_PROC_ESTAB_INC", "SIUD"}, {"S_PROFTERC", "SIUD"},
      {"S_RUB", "SIUD"}, {"S_SRV", "SIUD"}, {"S_TABUNIF", "SIUD"}, {"S_UPS", "SIUD"}, {"S_UPSAUT", "SIUD"},
      {"S_UPSHA", "SIUD"}, {"S_VPA", "SIUD"}, {"G_TABELAS_REF", "G"}, {"S_HIST", "SI"}, {"S_HIST_ITEM", "SI"},
      {"S_HIST_GEN", "G"}, {"", "T"}}},
    {"PQX_USUARIOS", "usuários e seus acessos",
     {"CONUSU"},
     // Clearing old history (only this grant may) is itself recorded.
     {{"ACESSO", "SIUD"}, {"APLICAC", "S"}, {"SYSUAF", "SIUD"}, {"S_HIST", "SID"}, {"S_HIST_ITEM", "SID"},
      {"S_HIST_GEN", "G"}, {"S_CONTA_PEDIDO", "SI"}}},
};
// clang-format on

QString direitoDe(QChar c)
{
    // Turns one letter of a Linha into the word a GRANT uses; an unknown letter gives an empty
    // text.
    switch (c.unicode()) {
    case 'S':
        return QStringLiteral("SELECT");
    case 'I':
        return QStringLiteral("INSERT");
    case 'U':
        return QStringLiteral("UPDATE");
    case 'D':
        return QStringLiteral("DELETE");
    case 'G':
        return QStringLiteral("USAGE");
    case 'X':
        return QStringLiteral("EXECUTE");
    case 'T':
        return QStringLiteral("CREATE TABLE");
    }
    return {};
}

QList<Papel> monta()
{
    QList<Papel> out;
    for (const Definicao &d : kPapeis) {
        Papel p;
        p.nome = QString::fromUtf8(d.nome);
        p.descricao = QString::fromUtf8(d.descricao);
        for (const char *i : d.itens)
            p.itens << QString::fromUtf8(i);
        // Example: {"S_IPU", "SIUD"} gives four privileges on S_IPU: SELECT, INSERT, UPDATE and
        // DELETE.
        for (const Linha &l : d.linhas)
            for (const QChar c : QString::fromLatin1(l.direitos))
                p.privilegios << Privilegio{QString::fromLatin1(l.objeto), direitoDe(c)};
        out << p;
    }
    // Entering reads every table the roles name, but the password hashes and the account requests.
    QList<Privilegio> leitura;
    // Only table rights count, and SYSUAF and S_CONTA_PEDIDO are left out; {"", "T"} has no object
    // and is skipped too. From {"S_IPU", "SIUD"} the entry role gets SELECT on S_IPU, once however
    // many roles name it.
    for (const Papel &p : std::as_const(out))
        for (const Privilegio &x : p.privilegios)
            if (!x.objeto.isEmpty() && x.direito != QLatin1String("USAGE") && x.direito != QLatin1String("EXECUTE") &&
                x.objeto != QLatin1String("SYSUAF") && x.objeto != QLatin1String("S_CONTA_PEDIDO")) {
                const Privilegio ler{x.objeto, QStringLiteral("SELECT")};
                if (!leitura.contains(ler)) leitura << ler;
            }
    // out.first() is PQX_ENTRADA because it is the first definition in kPapeis.
    out.first().privilegios << leitura;
    return out;
}

// Names the server keeps for itself, or that a grant would read as something else.
bool reservado(const QString &nome)
{
    static const QStringList kReservados = {QStringLiteral("SYSDBA"), QStringLiteral("PUBLIC"), QStringLiteral("NONE")};
    // Role names are reserved too, so no user can share a name with a role, and neither can a name
    // with the catalogue prefixes RDB$, SEC$ or MON$.
    return kReservados.contains(nome) || papel(nome) || nome.startsWith(QLatin1String("RDB$")) ||
           nome.startsWith(QLatin1String("SEC$")) || nome.startsWith(QLatin1String("MON$"));
}

QString citado(const QString &nome) { return QLatin1Char('"') + nome + QLatin1Char('"'); }

// The kind of object a privilege names, as a GRANT spells it.
QString alvo(const Privilegio &p)
{
    // Sequences and procedures need their kind before the name in a GRANT; a table or view takes
    // the quoted name alone.
    if (p.direito == QLatin1String("USAGE")) return QStringLiteral("SEQUENCE ") + citado(p.objeto);
    if (p.direito == QLatin1String("EXECUTE")) return QStringLiteral("PROCEDURE ") + citado(p.objeto);
    return citado(p.objeto);
}

// GRANT statements for a set of privileges, the table rights of one table together.
QStringList concede(const QList<Privilegio> &privilegios, const QString &para, const QSet<QString> &existentes)
{
    QMap<QString, QStringList> porAlvo; // ordered, so the statements come out the same each time
    QStringList out;
    for (const Privilegio &p : privilegios) {
        // CREATE TABLE has no object and becomes a plain GRANT CREATE TABLE TO the grantee.
        if (p.objeto.isEmpty()) {
            out << QStringLiteral("GRANT %1 TO %2").arg(p.direito, para);
            continue;
        }
        // An empty existentes filters nothing; otherwise rights on objects the database lacks are
        // dropped.
        if (!existentes.isEmpty() && !existentes.contains(p.objeto)) continue;
        // Rights are grouped by target, so {"S_IPU", "SIUD"} comes out as one GRANT SELECT,
        // INSERT, UPDATE, DELETE ON "S_IPU"; a right repeated for a target is kept once.
        QStringList &d = porAlvo[alvo(p)];
        if (!d.contains(p.direito)) d << p.direito;
    }
    for (auto it = porAlvo.cbegin(); it != porAlvo.cend(); ++it)
        out << QStringLiteral("GRANT %1 ON %2 TO %3").arg(it.value().join(QStringLiteral(", ")), it.key(), para);
    return out;
}

// The words of a statement: names upper-cased, quoted names as written, literals and comments
// dropped, each other character a word of its own.
QStringList palavras(const QString &sql)
{
    // Example: select a."x" from T t where c = 'it''s' -- note gives SELECT, A, ., x, FROM, T, T,
    // WHERE, C, =.
    QStringList out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            for (++i; i < n; ++i)
                if (sql.at(i) == QLatin1Char('\'')) {
                    // A doubled quote inside a literal stands for one quote and does not end it;
                    // an unclosed literal runs to the end of the text.
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the statement.
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('"')) {
            const qsizetype e = sql.indexOf(QLatin1Char('"'), i + 1);
            // A quoted name keeps its case and everything inside it, blanks included; unclosed, it
            // takes the rest of the text.
            out << sql.mid(i + 1, (e < 0 ? n : e) - i - 1);
            i = e < 0 ? n : e + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype s = i;
            // After the first letter or _, digits and $ continue the name, so RDB$RELATIONS stays
            // one word.
            while (i < n &&
                   (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('$')))
                ++i;
            out << sql.mid(s, i - s).toUpper();
        } else {
            out << QString(c);
            ++i;
        }
    }
    return out;
}

// True for a word that can be an object name: it starts with a letter or _. This also holds for a
// quoted name that starts that way.
bool ehNome(const QString &w) { return !w.isEmpty() && (w.at(0).isLetter() || w.at(0) == QLatin1Char('_')); }

} // namespace

QList<Privilegio> privilegiosDoSql(const QString &sql, const QSet<QString> &existentes)
{
    const QStringList w = palavras(sql);
    QList<Privilegio> out;
    // Adds each right in direitos on objeto once. Catalogue objects (RDB$, MON$, SEC$) are
    // ignored, and so are unknown objects when existentes is given; an empty objeto (CREATE TABLE)
    // skips both filters.
    auto poe = [&](const QString &objeto, const char *direitos) {
        if (!objeto.isEmpty()) {
            if (objeto.startsWith(QLatin1String("RDB$")) || objeto.startsWith(QLatin1String("MON$")) ||
                objeto.startsWith(QLatin1String("SEC$")))
                return;
            if (!existentes.isEmpty() && !existentes.contains(objeto)) return;
        }
        for (const char *d = direitos; *d; ++d) {
            const Privilegio p{objeto, direitoDe(QLatin1Char(*d))};
            if (!out.contains(p)) out << p;
        }
    };
    // Out-of-range positions read as empty, so looking behind or ahead needs no bounds checks.
    auto at = [&w](qsizetype i) { return i >= 0 && i < w.size() ? w.at(i) : QString(); };
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QString &x = w.at(i);
        if (x == QLatin1String("INSERT") && at(i + 1) == QLatin1String("INTO")) {
            // UPDATE OR INSERT INTO X reads, updates and inserts X; a plain INSERT INTO only
            // inserts.
            poe(at(i + 2), at(i - 1) == QLatin1String("OR") ? "SIU" : "I");
        } else if (x == QLatin1String("UPDATE") && at(i - 1) != QLatin1String("FOR") &&
                   at(i - 1) != QLatin1String("ON") && ehNome(at(i + 1)) && at(i + 1) != QLatin1String("OR")) {
            // Reached for UPDATE X. The FOR UPDATE of a select, ON UPDATE, and the UPDATE of
            // UPDATE OR INSERT are kept out by the tests above.
            poe(at(i + 1), "SU");
        } else if (x == QLatin1String("DELETE") && at(i + 1) == QLatin1String("FROM")) {
            poe(at(i + 2), "SD");
            ++i; // its FROM is no reading of its own
        } else if (x == QLatin1String("MERGE") && at(i + 1) == QLatin1String("INTO")) {
            poe(at(i + 2), "SIUD");
        } else if (x == QLatin1String("FROM") || x == QLatin1String("JOIN")) {
            // FROM A a, B b: every table of the list, each perhaps with its alias.
            for (qsizetype j = i + 1; ehNome(at(j)); j += 1) {
                // Example: FROM A a, B b WHERE gives SELECT on A, skips the alias a and the comma,
                // gives SELECT on B, skips b and stops at WHERE. The "(" of a subquery is no name,
                // so its own FROM is found later by the outer loop.
                poe(at(j), "S");
                if (at(j + 1) == QLatin1String("AS")) ++j;
                // A following name other than WHERE or JOIN is taken as the alias. With FROM A
                // JOIN B the list stops after A, and the JOIN branch then takes B.
                if (ehNome(at(j + 1)) && at(j + 1) != QLatin1String("WHERE") && at(j + 1) != QLatin1String("JOIN")) ++j;
                if (at(j + 1) != QLatin1String(",")) break;
                ++j;
            }
        } else if (x == QLatin1String("NEXT") && at(i + 1) == QLatin1String("VALUE") &&
                   at(i + 2) == QLatin1String("FOR")) {
            poe(at(i + 3), "G");
        } else if (x == QLatin1String("GEN_ID") && at(i + 1) == QLatin1String("(")) {
            poe(at(i + 2), "G");
        } else if (x == QLatin1String("EXECUTE") && at(i + 1) == QLatin1String("PROCEDURE")) {
            poe(at(i + 2), "X");
        } else if ((x == QLatin1String("CREATE") || x == QLatin1String("RECREATE") || x == QLatin1String("DROP") ||
                    x == QLatin1String("ALTER")) &&
                   at(i + 1) == QLatin1String("TABLE") && i == 0) {
            // Only as the first words of the statement: the T right is added and the rest of the
            // text is not read.
            poe(QString(), "T");
            break;
        }
    }
    return out;
}

QList<Privilegio> foraDoPapel(const QString &menuItem, const QString &sql, const QSet<QString> &existentes)
{
    // The entry role plus the item's role. For an item no role lists, papel("") finds nothing and
    // only the entry role's rights are allowed.
    const QList<Privilegio> permitidos = privilegiosDosPapeis({papelEntrada(), papelDoItem(menuItem)});
    QList<Privilegio> out;
    for (const Privilegio &p : privilegiosDoSql(sql, existentes))
        if (!permitidos.contains(p)) out << p;
    return out;
}

QString papelEntrada() { return QStringLiteral("PQX_ENTRADA"); }

const QList<Papel> &papeis()
{
    // Built on the first call and kept for the program's life, so the pointers papel returns stay
    // valid.
    static const QList<Papel> all = monta();
    return all;
}

const Papel *papel(const QString &nome)
{
    for (const Papel &p : papeis())
        if (p.nome == nome) return &p;
    return nullptr;
}

QString papelDoItem(const QString &menuItem)
{
    // The first role that lists the item; empty when none does.
    for (const Papel &p : papeis())
        if (p.itens.contains(menuItem)) return p.nome;
    return {};
}

QStringList papeisDe(const Permissions &perms)
{
    // The items a grant switches on, each with the menus above it; the competence that gates
    // one item in the window is no concern of the database.
    const GrantFn grants = grantsOf(perms);
    auto alcanca = [&grants](const QString &item) {
        // An item is reached only if it and every menu above it are alwaysOn or granted; an item
        // missing from the menu tree is never reached.
        for (const MenuItem *m = findMenuItem(item); m; m = m->parent.isEmpty() ? nullptr : findMenuItem(m->parent))
            if (!m->alwaysOn && !grants(m->modulo, m->rotina, m->funcao)) return false;
        return findMenuItem(item) != nullptr;
    };
    // The entry role always comes first, whatever the permissions.
    QStringList out{papelEntrada()};
    for (const Papel &p : papeis())
        for (const QString &i : p.itens)
            if (alcanca(i)) {
                if (!out.contains(p.nome)) out << p.nome;
                // One reachable item is enough to give the role; its other items are not checked.
                break;
            }
    return out;
}

QList<Privilegio> privilegiosDosPapeis(const QStringList &nomes)
{
    QList<Privilegio> out;
    // A union in first-seen order; an unknown role name adds nothing.
    for (const QString &n : nomes)
        if (const Papel *p = papel(n))
            for (const Privilegio &x : p->privilegios)
                if (!out.contains(x)) out << x;
    return out;
}

QString motivoNomeInvalidoNoServidor(const QString &usuario)
{
    // A letter, then up to 30 letters, digits or _: 31 characters at most. "ANA MARIA" fails on
    // the blank.
    static const QRegularExpression kNome(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    if (!kNome.match(usuario).hasMatch())
        return QStringLiteral("O nome \"%1\" não serve de usuário no servidor: use só letras sem acento, dígitos e _, "
                              "começando por uma letra.")
            .arg(usuario);
    // Refuses SYSDBA, PUBLIC, NONE and any role name such as PQX_LEITURA.
    if (reservado(usuario))
        return QStringLiteral("O nome \"%1\" é reservado pelo servidor: escolha outro.").arg(usuario);
    return {};
}

QStringList comandosDePrivilegios(const QString &usuario, const Permissions &depois, const QSet<QString> &existentes)
{
    // Throws Recusa for an unusable name before any statement is built.
    if (const QString motivo = motivoNomeInvalidoNoServidor(usuario); !motivo.isEmpty()) throw Recusa(motivo);
    const QString para = QStringLiteral("USER ") + citado(usuario);
    // Whatever was granted before, by anyone, goes: what stays is exactly the roles' union.
    QStringList out{QStringLiteral("REVOKE ALL ON ALL FROM ") + para};
    const QStringList nomes = papeisDe(depois);
    // Membership in each role first, then the same rights granted directly. For a user with only
    // the entry role: REVOKE ALL, GRANT "PQX_ENTRADA", then that role's table grants.
    for (const QString &n : nomes)
        out << QStringLiteral("GRANT %1 TO %2").arg(citado(n), para);
    out << concede(privilegiosDosPapeis(nomes), para, existentes);
    return out;
}

QStringList comandosDosPapeis(const QSet<QString> &papeisExistentes, const QSet<QString> &existentes)
{
    QStringList out;
    for (const Papel &p : papeis()) {
        // Missing roles are created, and every role is emptied with REVOKE ALL and granted its
        // list again, so it ends with exactly its definition.
        if (!papeisExistentes.contains(p.nome)) out << QStringLiteral("CREATE ROLE ") + citado(p.nome);
        const QString para = QStringLiteral("ROLE ") + citado(p.nome);
        out << QStringLiteral("REVOKE ALL ON ALL FROM ") + para;
        out << concede(p.privilegios, para, existentes);
    }
    return out;
}

QSet<QString> objetosExistentes(Transaction &tr)
{
    QSet<QString> out;
    // User tables and views, sequences and procedures; TRIM because the catalogue pads names to
    // the column's width.
    Query q(tr,
            QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                           "union all select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                           "union all select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES "
                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    q.open();
    while (q.next())
        out.insert(q.str(0));
    q.close();
    return out;
}

QSet<QString> papeisExistentes(Transaction &tr)
{
    QSet<QString> out;
    // TRIM for the same padding; system roles are left out.
    Query q(tr, QStringLiteral("select trim(RDB$ROLE_NAME) from RDB$ROLES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    q.open();
    while (q.next())
        out.insert(q.str(0));
    q.close();
    return out;
}

void aplicaPapeis(Transaction &tr)
{
    // Both sets are read before any statement runs, so a role created here is not in
    // papeisExistentes.
    for (const QString &sql : comandosDosPapeis(papeisExistentes(tr), objetosExistentes(tr)))
        execSql(tr, sql);
}

void aplicaPrivilegios(Transaction &tr, const QString &usuario, const Permissions &depois)
{
    // The membership grants name the roles, which a database older than them still lacks.
    const QSet<QString> existentes = papeisExistentes(tr);
    // One missing role is enough to rebuild all roles before the user's grants, which name them.
    for (const Papel &p : papeis())
        if (!existentes.contains(p.nome)) {
            aplicaPapeis(tr);
            break;
        }
    // objetosExistentes is read after any role rebuild, and the user's statements run in order,
    // the REVOKE first.
    for (const QString &sql : comandosDePrivilegios(usuario, depois, objetosExistentes(tr)))
        execSql(tr, sql);
}

} // namespace pqx
