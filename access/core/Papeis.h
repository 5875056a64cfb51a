#pragma once
// The roles of a database on an office server: a few named privilege sets, each covering a group
// of menu items with the SQL privileges on exactly the tables their operations read and write.
// A Firebird 3 attachment holds one role at a time, so a person gets the union of the privileges
// of the roles their grants reach granted to them directly; the roles also exist in the database
// (membership granted too) so that whoever connects with isql sees what each one means.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pqx
{

class Permissions;
class Transaction;

// One privilege on one object: a table ("SELECT", "INSERT", "UPDATE", "DELETE"), a sequence
// ("USAGE"), a procedure ("EXECUTE"), or the database itself ("CREATE TABLE"; objeto empty).
struct Privilegio {
    QString objeto;
    QString direito;
    bool operator==(const Privilegio &o) const { return objeto == o.objeto && direito == o.direito; }
};

struct Papel {
    QString nome;      // the database role
    QString descricao; // what it allows, in the users' words
    QStringList itens; // the menu items whose operations it covers
    QList<Privilegio> privilegios;
};

// Every person in office mode holds this one: what entering the program reads.
QString papelEntrada();
// The roles in a fixed order, the entry role first.
const QList<Papel> &papeis();
const Papel *papel(const QString &nome);
// The role that covers a menu item; empty for the items every person has (always on, menus).
QString papelDoItem(const QString &menuItem);
// The roles a person's grants reach: the entry role, and every role with an item they may use.
QStringList papeisDe(const Permissions &perms);
// The union of the roles' privileges.
QList<Privilegio> privilegiosDosPapeis(const QStringList &nomes);

// The privileges one statement needs, read from its text: the tables it reads (FROM, JOIN) and
// writes (INSERT, UPDATE, DELETE, with the reading their conditions need), the sequences it
// draws from, the procedures it runs, a table it creates or drops. Only names in existentes count
// (the database's objects: a column after EXTRACT(... FROM is none); empty = every name.
QList<Privilegio> privilegiosDoSql(const QString &sql, const QSet<QString> &existentes = {});
// What a statement run for a menu item needs beyond the entry role and the item's role.
QList<Privilegio> foraDoPapel(const QString &menuItem, const QString &sql, const QSet<QString> &existentes = {});

// Whether a program user name can also name a server account: letters without accents, digits
// and "_", starting with a letter, and not a name the server keeps for itself. The reason in
// Portuguese, or empty when it can.
QString motivoNomeInvalidoNoServidor(const QString &usuario);

// The statements that bring the person's privileges to exactly those of the roles their grants
// reach: everything granted to them revoked, then the roles' privileges granted. Run in one
// transaction by the owner or an administrator; running them again changes nothing. existentes:
// the objects the database has (an older database may lack a table); empty = every object named.
// Throws Recusa when the name cannot name a server account.
QStringList comandosDePrivilegios(const QString &usuario, const Permissions &depois,
                                  const QSet<QString> &existentes = {});
// The statements that create the roles the database lacks (existingRoles) and grant each its
// privileges again.
QStringList comandosDosPapeis(const QSet<QString> &papeisExistentes, const QSet<QString> &existentes = {});

// The objects (tables, sequences, procedures) and roles the database has; the two above run on it.
QSet<QString> objetosExistentes(Transaction &tr);
QSet<QString> papeisExistentes(Transaction &tr);
void aplicaPapeis(Transaction &tr);
void aplicaPrivilegios(Transaction &tr, const QString &usuario, const Permissions &depois);

} // namespace pqx
