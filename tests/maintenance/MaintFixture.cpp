#include "MaintFixture.h"
#include "db/core/Query.h"

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

namespace pqx::test
{

void createMaintenanceTables(Transaction &tr)
{
    static const char *ddl[] = {
        "CREATE TABLE S_CTR (CTR_MVM VARCHAR(6), CTR_TAB VARCHAR(10), CTR_TIPO CHAR(1), CTR_CODUNI VARCHAR(7),"
        " CTR_NOME VARCHAR(40), CTR_MN VARCHAR(6), CTR_CNS_ONLINE CHAR(1), CTR_DIR_CNS VARCHAR(100))",
        "CREATE TABLE S_IPU (IPU_CMP CHAR(6) NOT NULL, IPU_UID CHAR(7) NOT NULL, IPU_PA VARCHAR(9) NOT NULL,"
        " IPU_TPFIN CHAR(1) NOT NULL, IPU_NAPU CHAR(1), IPU_QT_O INTEGER, IPU_VU_O DOUBLE PRECISION,"
        " IPU_VL_O DOUBLE PRECISION, IPU_QT_P INTEGER, IPU_VU_P DOUBLE PRECISION, IPU_VL_P DOUBLE PRECISION,"
        " IPU_QT_A INTEGER, IPU_VU_A DOUBLE PRECISION, IPU_VL_A DOUBLE PRECISION, IPU_AUX CHAR(1),"
        " IPU_STATUS VARCHAR(1), IPU_PC_INCR DOUBLE PRECISION, IPU_VL_INCR DOUBLE PRECISION,"
        " IPU_TT_O DOUBLE PRECISION)",
        "ALTER TABLE S_IPU ADD CONSTRAINT S_IPU01 PRIMARY KEY (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN)",
        "CREATE TABLE S_VPA (VPA_CMP CHAR(6) NOT NULL, VPA_PA VARCHAR(9) NOT NULL, VPA_TOTAL DOUBLE PRECISION,"
        " VPA_SP DOUBLE PRECISION, VPA_SA DOUBLE PRECISION, VPA_SA_GESTOR NUMERIC(15,2),"
        " VPA_SH_GESTOR NUMERIC(15,2), VPA_SP_GESTOR NUMERIC(15,2), VPA_SA_FEDERAL NUMERIC(15,2),"
        " VPA_SH_FEDERAL NUMERIC(15,2), VPA_SP_FEDERAL NUMERIC(15,2))",
        "ALTER TABLE S_VPA ADD CONSTRAINT S_VPA01 PRIMARY KEY (VPA_CMP, VPA_PA)",
        "CREATE TABLE S_COMPL_FEDERAL (FED_CMPT CHAR(6) NOT NULL, FED_IBGE CHAR(6) NOT NULL,"
        " FED_PROC CHAR(10) NOT NULL, FED_TIPO_VALOR CHAR(2) NOT NULL, FED_SA NUMERIC(6,2), FED_SH NUMERIC(6,2),"
        " FED_SP NUMERIC(6,2), FED_FINANC CHAR(2), FED_RUBRICA CHAR(6))",
        "ALTER TABLE S_COMPL_FEDERAL ADD CONSTRAINT S_COMPL_FEDERAL01 PRIMARY KEY (FED_CMPT, FED_IBGE, FED_PROC,"
        " FED_TIPO_VALOR)",
        "CREATE TABLE S_PA (PA_CMP CHAR(6) NOT NULL, PA_ID VARCHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL,"
        " PA_TOTAL DOUBLE PRECISION, PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_SP DOUBLE PRECISION,"
        " PA_SA DOUBLE PRECISION, PA_CPX CHAR(4), PA_CTF CHAR(4), PA_AUX CHAR(1), PA_CNRAC VARCHAR(1),"
        " PA_ELETIVA VARCHAR(1), PA_DOC CHAR(1), PA_PRINC CHAR(1), PA_SECUN CHAR(1))",
        "ALTER TABLE S_PA ADD CONSTRAINT S_PA01 PRIMARY KEY (PA_CMP, PA_ID)",
        "CREATE TABLE S_PROCED (PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL,"
        " PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_CPX CHAR(4), PA_CTF CHAR(4), PA_IDADEMX INTEGER,"
        " PA_IDADEMN INTEGER, PA_SEXO CHAR(1), PA_QTDMAX INTEGER, PA_ELETIVA CHAR(1), PA_SH DOUBLE PRECISION,"
        " PA_SP DOUBLE PRECISION, PA_SA DOUBLE PRECISION, PA_TPREG VARCHAR(10))",
        "ALTER TABLE S_PROCED ADD CONSTRAINT S_PROCED01 PRIMARY KEY (PA_CMP, PA_ID)",
        "CREATE TABLE S_PACBO (PACBO_CMP CHAR(6) NOT NULL, PACBO_PA VARCHAR(9) NOT NULL,"
        " PACBO_CBO CHAR(6) NOT NULL, PACBO_AUX CHAR(1))",
        "ALTER TABLE S_PACBO ADD CONSTRAINT S_PACBO01 PRIMARY KEY (PACBO_CMP, PACBO_PA, PACBO_CBO)",
        "CREATE TABLE S_PATP (PATP_CMP CHAR(6) NOT NULL, PATP_PA VARCHAR(9) NOT NULL, PATP_TP CHAR(2) NOT NULL,"
        " PATP_AUX CHAR(1))",
        "ALTER TABLE S_PATP ADD CONSTRAINT S_PATP01 PRIMARY KEY (PATP_CMP, PATP_PA, PATP_TP)",
        "CREATE TABLE S_PASRV (PASRV_CMP CHAR(6) NOT NULL, PASRV_PA VARCHAR(9) NOT NULL,"
        " PASRV_SRV CHAR(3) NOT NULL, PASRV_CSF CHAR(3) NOT NULL, PASRV_AUX CHAR(1))",
        "ALTER TABLE S_PASRV ADD CONSTRAINT S_PASRV01 PRIMARY KEY (PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF)",
        "CREATE TABLE S_PAREGR (REG_CMP CHAR(6), REG_PA CHAR(9), REG_REGRA CHAR(4))",
        "CREATE INDEX S_PAREGR01 ON S_PAREGR (REG_CMP, REG_PA, REG_REGRA)",
    };
    for (const char *s : ddl) {
        execSql(tr, QString::fromLatin1(s));
        tr.commit();
    }
}

QVariant scalar(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bind(i, params.at(i));
    if (!q.first()) return {};
    const QVariant v = q.value(0);
    q.close();
    return v;
}

int countRows(Transaction &tr, const QString &sql, const QVariantList &params)
{
    return scalar(tr, sql, params).toInt();
}

int runProgram(const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return -1;
    p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void saveShot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("PQXZEL_SHOT_DIR");
    if (dir.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    if (!shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")))
        qWarning("screenshot %s not saved (%dx%d)", qPrintable(name), shot.width(), shot.height());
}

} // namespace pqx::test
