#pragma once
// The tables the values window, the values file and its import read, in their final form, and
// small helpers to fill them.
#include <QString>

namespace pqx
{
class Transaction;
}

namespace pqx::test
{

void createValuesTables(Transaction &tr); // commits

// Control record: competence, installation type and municipality.
void setControl(Transaction &tr, const QString &cmp, const QString &tipo, const QString &mn);

struct Proced {
    QString cmp, id, dv, dc, ctf = QStringLiteral("06"), rub, eletiva = QStringLiteral("N"),
                             tpreg = QStringLiteral("01");
    double sa = 0, sh = 0, sp = 0;
};
void addProced(Transaction &tr, const Proced &p);
Proced proced(const QString &cmp, const QString &id, const QString &dv, const QString &eletiva = QStringLiteral("N"),
              const QString &tpreg = QStringLiteral("01"), double sa = 0, double sh = 0, double sp = 0,
              const QString &ctf = QStringLiteral("06"), const QString &rub = {});

struct Vpa {
    QString cmp, pa;
    double total = 0, saG = 0, shG = 0, spG = 0, saF = 0, shF = 0, spF = 0;
};
void addVpa(Transaction &tr, const Vpa &v);
// Own complements (SA, SH, SP) then federal ones.
Vpa vpa(const QString &cmp, const QString &pa, double saG, double shG = 0, double spG = 0, double saF = 0,
        double shF = 0, double spF = 0);

void addComplFederal(Transaction &tr, const QString &cmp, const QString &ibge, const QString &proc, const QString &tipo,
                     double sa, double sh, double sp);

// Generated competence of the stated size: `listed` procedures the values window lists out of
// `total` in the table, each with a local value row. Commits.
void generateValues(Transaction &tr, const QString &cmp, int total, int listed);

} // namespace pqx::test
