#include "ValuesSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"

namespace pqx::test
{

void createValuesTables(Transaction &tr)
{
    QString portaria = QStringLiteral("CREATE TABLE S_PORTARIAPNRF (PROCEDIMENTO CHAR(10), COMP_INI CHAR(6), "
                                      "COMP_FIM CHAR(6), COMPLFEDERAL CHAR(16)");
    for (const char *u : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                          "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        portaria += QStringLiteral(", COMPLFED_%1 VARCHAR(30)").arg(QLatin1String(u));
    portaria += QLatin1Char(')');
    const QString ddl[] = {
        QStringLiteral("CREATE TABLE S_CTR (CTR_MVM VARCHAR(6), CTR_TAB VARCHAR(10), CTR_TIPO CHAR(1), CTR_CODUNI "
                       "VARCHAR(7), CTR_NOME VARCHAR(40), CTR_MN VARCHAR(6), CTR_CNS_ONLINE CHAR(1), CTR_DIR_CNS "
                       "VARCHAR(100))"),
        QStringLiteral("CREATE TABLE S_IPU (IPU_CMP CHAR(6) NOT NULL, IPU_UID CHAR(7) NOT NULL, IPU_PA VARCHAR(9) NOT "
                       "NULL, IPU_TPFIN CHAR(1) NOT NULL, IPU_NAPU CHAR(1), IPU_QT_O INTEGER, IPU_VU_O DOUBLE "
                       "PRECISION, IPU_VL_O DOUBLE PRECISION, IPU_QT_P INTEGER, IPU_VU_P DOUBLE PRECISION, IPU_VL_P "
                       "DOUBLE PRECISION, IPU_QT_A INTEGER, IPU_VU_A DOUBLE PRECISION, IPU_VL_A DOUBLE PRECISION, "
                       "IPU_AUX CHAR(1), IPU_STATUS VARCHAR(1), IPU_PC_INCR DOUBLE PRECISION, IPU_VL_INCR DOUBLE "
                       "PRECISION, IPU_TT_O DOUBLE PRECISION, constraint S_IPU01 primary key (IPU_CMP, IPU_UID, "
                       "IPU_PA, IPU_TPFIN))"),
        QStringLiteral("CREATE TABLE S_VPA (VPA_CMP CHAR(6) NOT NULL, VPA_PA VARCHAR(9) NOT NULL, VPA_TOTAL DOUBLE "
                       "PRECISION, VPA_SP DOUBLE PRECISION, VPA_SA DOUBLE PRECISION, VPA_SA_GESTOR NUMERIC(15,2), "
                       "VPA_SH_GESTOR NUMERIC(15,2), VPA_SP_GESTOR NUMERIC(15,2), VPA_SA_FEDERAL NUMERIC(15,2), "
                       "VPA_SH_FEDERAL NUMERIC(15,2), VPA_SP_FEDERAL NUMERIC(15,2), constraint S_VPA01 primary key "
                       "(VPA_CMP, VPA_PA))"),
        QStringLiteral("CREATE TABLE S_PA (PA_CMP CHAR(6) NOT NULL, PA_ID VARCHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL, "
                       "PA_TOTAL DOUBLE PRECISION, PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_SP DOUBLE PRECISION, PA_SA "
                       "DOUBLE PRECISION, PA_CPX CHAR(4), PA_CTF CHAR(4), PA_AUX CHAR(1), PA_CNRAC VARCHAR(1), "
                       "PA_ELETIVA VARCHAR(1), PA_DOC CHAR(1), PA_PRINC CHAR(1), PA_SECUN CHAR(1), constraint S_PA01 "
                       "primary key (PA_CMP, PA_ID))"),
        QStringLiteral(
            "CREATE TABLE S_PROCED (PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL, "
            "PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_CPX CHAR(4), PA_CTF CHAR(4), PA_IDADEMX INTEGER, "
            "PA_IDADEMN INTEGER, PA_SEXO CHAR(1), PA_QTDMAX INTEGER, PA_ELETIVA CHAR(1), PA_SH DOUBLE "
            "PRECISION, PA_SP DOUBLE PRECISION, PA_SA DOUBLE PRECISION, PA_TPREG VARCHAR(10), constraint "
            "S_PROCED01 primary key (PA_CMP, PA_ID))"),
        QStringLiteral("CREATE TABLE S_COMPL_FEDERAL (FED_CMPT CHAR(6) NOT NULL, FED_IBGE CHAR(6) NOT NULL, FED_PROC "
                       "CHAR(10) NOT NULL, FED_TIPO_VALOR CHAR(2) NOT NULL, FED_SA NUMERIC(6,2), FED_SH NUMERIC(6,2), "
                       "FED_SP NUMERIC(6,2), FED_FINANC CHAR(2), FED_RUBRICA CHAR(6), constraint S_COMPL_FEDERAL01 "
                       "primary key (FED_CMPT, FED_IBGE, FED_PROC, FED_TIPO_VALOR))"),
        portaria,
        QStringLiteral("CREATE INDEX S_PORTARIAPNRF01 ON S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI)"),
        QStringLiteral("CREATE TABLE CADMUN (CODUF CHAR(2) NOT NULL, CODMUNIC CHAR(4) NOT NULL, NOME VARCHAR(40), "
                       "CONDIC CHAR(2), TETO NUMERIC(15,2), AUX CHAR(1), constraint CADMUN01 primary key (CODUF, "
                       "CODMUNIC))"),
        QStringLiteral("CREATE TABLE S_CDN (CDN_TB CHAR(2) NOT NULL, CDN_IT CHAR(10) NOT NULL, CDN_DSCR VARCHAR(60), "
                       "CDN_AUX CHAR(1), constraint S_CDN01 primary key (CDN_TB, CDN_IT))"),
    };
    for (const QString &s : ddl) {
        execSql(tr, s);
        tr.commit();
    }
}

void setControl(Transaction &tr, const QString &cmp, const QString &tipo, const QString &mn)
{
    execSql(tr, QStringLiteral("DELETE FROM S_CTR"));
    execSql(tr, QStringLiteral("INSERT INTO S_CTR (CTR_MVM, CTR_TIPO, CTR_MN, CTR_TAB) VALUES (:A, :B, :C, '4.04.E')"),
            {cmp, tipo, mn});
    tr.commit();
}

void addProced(Transaction &tr, const Proced &p)
{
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
    p.cmp = cmp, p.id = id, p.dv = dv, p.eletiva = eletiva, p.tpreg = tpreg;
    p.sa = sa, p.sh = sh, p.sp = sp, p.ctf = ctf, p.rub = rub;
    return p;
}

Vpa vpa(const QString &cmp, const QString &pa, double saG, double shG, double spG, double saF, double shF, double spF)
{
    Vpa v;
    v.cmp = cmp, v.pa = pa, v.total = saG;
    v.saG = saG, v.shG = shG, v.spG = spG, v.saF = saF, v.shF = shF, v.spF = spF;
    return v;
}

void addVpa(Transaction &tr, const Vpa &v)
{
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
        const double sa = 10 + (i % 500) * 0.37;
        ins.bind(0, cmp).bind(1, id).bind(2, QString::number(i % 10)).bind(3, QStringLiteral("PROC %1").arg(i));
        ins.bind(4, QLatin1String(ctfs[i % 5])).bind(5, QStringLiteral("0005")).bind(6, QStringLiteral("N"));
        ins.bind(7, tpreg).bind(8, sa).bind(9, shown ? 0.0 : 50.0).bind(10, shown ? 0.0 : 20.0);
        ins.exec();
        vpa.bind(0, cmp).bind(1, id).bind(2, sa + 1).bind(3, 1.0);
        vpa.exec();
    }
    tr.commit();
}

} // namespace pqx::test
