#pragma once
// The grants of one user (ACESSO rows): a row grants its MODULO alone and MODULO+ROTINA+FUNCAO;
// "TUDO" grants everything.
#include <QSet>
#include <QString>

namespace pqx {

class Transaction;

class Permissions {
public:
    static Permissions load(Transaction &tr, const QString &user);
    bool grants(const QString &modulo, const QString &rotina = {}, const QString &funcao = {}) const;
    bool all() const { return m_all; }

private:
    bool m_all = false;
    QSet<QString> m_keys;
};

} // namespace pqx
