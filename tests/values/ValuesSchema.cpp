/*
 * Helpers that create the values tables from the real schema and write rows into them for tests.
 * proced and vpa only build structs with defaults. addProced, addVpa and addComplFederal each run
 * one insert and leave the commit to the caller, while setControl and generateValues commit
 * themselves. generateValues loads a whole competence through two prepared queries that are
 * rebound for each row.
 */
#include "ValuesSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "tests/support/RealSchema.h"

namespace pqx::test
{

void createValuesTables(Transaction &tr)
{
    createRealTables(tr, {QStringLiteral("S_CTR"), QStringLiteral("S_IPU"), QStringLiteral("S_HIST"),
                          QStringLiteral("S_HIST_ITEM"), QStringLiteral("S_VPA"), QStringLiteral("S_PA"),
                          QStringLiteral("S_PROCED"), QStringLiteral("S_COMPL_FEDERAL"),
                          QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("CADMUN"), QStringLiteral("S_CDN"),
                          // the tables the increments of the priced items are read from
                          QStringLiteral("S_PADET"), QStringLiteral("S_PAHA"), QStringLiteral("S_PAIN"),
                          QStringLiteral("S_PAREGR"), QStringLiteral("S_UPS"), QStringLiteral("S_SRV"),
                          QStringLiteral("S_UPSHA"), QStringLiteral("S_UPSAUT"), QStringLiteral("S_ESTAB_INC")});
}

void setControl(Transaction &tr, const QString &cmp, const QString &tipo, const QString &mn)
{
    // Deleting first keeps a single control row, so a second call replaces the first rather than
    // adding to it.
    execSql(tr, QStringLiteral("DELETE FROM S_CTR"));
    execSql(tr, QStringLiteral("INSERT INTO S_CTR (CTR_MVM, CTR_TIPO, CTR_MN, CTR_TAB) VALUES (:A, :B, :C, '4.04.E')"),
            {cmp, tipo, mn});
    tr.commit();
}

void addProced(Transaction &tr, const Proced &p)
{
    // An empty description becomes 'PROCEDIMENTO ' plus the code, e.g. id 030101001 gives
    // 'PROCEDIMENTO 030101001'.
    execSql(tr,
            QStringLiteral("INSERT INTO S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_RUB, PA_ELETIVA, PA_TPREG, "
                           "PA_SA, PA_SH, PA_SP) VALUES (:A, :B, :C, :D, :E, :F, :G, :H, :I, :J, :K)"),
            {p.cmp, p.id, p.dv, p.dc.isEmpty() ? QStringLiteral("PROCEDIMENTO ") + p.id : p.dc, p.ctf, p.rub, p.eletiva,
             p.tpreg, p.sa, p.sh, p.sp});
}

Proced proced(const QString &cmp, const QString &id, const QString &dv, const QString &eletiva, const QString &tpreg,
              double sa, double sh, double sp, const QString &ctf, const QString &rub)
{
    Proced p;
    // Comma operators chain the assignments; dc is left empty, so addProced writes the default
    // description.
    p.cmp = cmp, p.id = id, p.dv = dv, p.eletiva = eletiva, p.tpreg = tpreg;
    p.sa = sa, p.sh = sh, p.sp = sp, p.ctf = ctf, p.rub = rub;
    return p;
}

Vpa vpa(const QString &cmp, const QString &pa, double saG, double shG, double spG, double saF, double shF, double spF)
{
    Vpa v;
    // VPA_TOTAL takes the own SA value: vpa(cmp, pa, 5) writes a total of 5.
    v.cmp = cmp, v.pa = pa, v.total = saG;
    v.saG = saG, v.shG = shG, v.spG = spG, v.saF = saF, v.shF = shF, v.spF = spF;
    return v;
}

void addVpa(Transaction &tr, const Vpa &v)
{
    // VPA_SP and VPA_SA are always 0 here; only the total and the six own and federal columns
    // vary.
    execSql(
        tr,
        QStringLiteral("INSERT INTO S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, VPA_SH_GESTOR, "
                       "VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) VALUES (:A, :B, :C, 0, 0, "
                       ":D, :E, :F, :G, :H, :I)"),
        {v.cmp, v.pa, v.total, v.saG, v.shG, v.spG, v.saF, v.shF, v.spF});
}

void addComplFederal(Transaction &tr, const QString &cmp, const QString &ibge, const QString &proc, const QString &tipo,
                     double sa, double sh, double sp)
{
    // Financing '04' and rubric '040051' are the same for every row this helper writes.
    execSql(tr,
            QStringLiteral("INSERT INTO S_COMPL_FEDERAL (FED_CMPT, FED_IBGE, FED_PROC, FED_TIPO_VALOR, FED_SA, FED_SH, "
                           "FED_SP, FED_FINANC, FED_RUBRICA) VALUES (:A, :B, :C, :D, :E, :F, :G, '04', '040051')"),
            {cmp, ibge, proc, tipo, sa, sh, sp});
}

void generateValues(Transaction &tr, const QString &cmp, int total, int listed)
{
    Query ins(tr);
    ins.add(QStringLiteral("INSERT INTO S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_RUB, PA_ELETIVA, PA_TPREG, "
                           "PA_SA, PA_SH, PA_SP) VALUES (:A, :B, :C, :D, :E, :F, :G, :H, :I, :J, :K)"));
    Query vpa(tr);
    vpa.add(QStringLiteral("INSERT INTO S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                           "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) VALUES (:A, "
                           ":B, :C, 0, 0, :D, 0, 0, 0, 0, 0)"));
    const char *ctfs[] = {"01", "02", "04", "05", "06"};
    for (int i = 0; i < total; ++i) {
        // Codes never end in "000", so each is a single procedure.
        const QString id =
            QStringLiteral("03%1%2").arg(i / 999, 4, 10, QLatin1Char('0')).arg(i % 999 + 1, 3, 10, QLatin1Char('0'));
        const bool shown = i < listed;
        // Rows past `listed` are hospital-only and not elective: the window leaves them out.
        const QString tpreg = shown ? QStringLiteral("01") : QStringLiteral("03");
        // Reference SA runs from 10 to 10 + 499 × 0.37 = 194.63 and repeats every 500 rows; i = 3
        // gives 11.11.
        const double sa = 10 + (i % 500) * 0.37;
        // The check digit is i % 10, e.g. row 13 gets '3'.
        ins.bind(0, cmp).bind(1, id).bind(2, QString::number(i % 10)).bind(3, QStringLiteral("PROC %1").arg(i));
        // ctf cycles through the five values, so row 7 gets '04'.
        ins.bind(4, QLatin1String(ctfs[i % 5])).bind(5, QStringLiteral("0005")).bind(6, QStringLiteral("N"));
        ins.bind(7, tpreg).bind(8, sa).bind(9, shown ? 0.0 : 50.0).bind(10, shown ? 0.0 : 20.0);
        ins.exec();
        // VPA_TOTAL is the reference SA plus 1 and VPA_SA_GESTOR is 1.0, with the other value
        // columns left at 0.
        vpa.bind(0, cmp).bind(1, id).bind(2, sa + 1).bind(3, 1.0);
        vpa.exec();
    }
    tr.commit();
}

} // namespace pqx::test
