/*
 * Builds the first-generation schema and seed rows, and creates new databases. buildDdl assembles
 * the CREATE TABLE, primary key and index statements once into a static list. Cria_Banco runs that
 * list in one unit of work and commits, then seeds SYSUAF, ACESSO, APLICAC and S_CTR in a second
 * unit. Novo_Banco either asks the server to create the database or copies the template through
 * OutputFile, then connects and calls Cria_Banco. If filling fails after the file exists, it
 * disconnects and removes the file. Every failure reaches the caller as a Falha whose text is
 * meant for the user.
 */
#include "schema/core/CreateDatabase.h"
#include "base/PasswordHash.h"
#include "base/IniFile.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "base/Falha.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace pqx
{

namespace
{

// Three money triples (programmed, produced, approved) shared by S_IPU and S_PRD.
QString valueColumns(const QString &p)
{
    // For p = "IPU" this yields IPU_QT_O INTEGER, IPU_VU_O DOUBLE PRECISION, IPU_VL_O DOUBLE
    // PRECISION, then the same three for P and for A: nine columns in all.
    QStringList cols;
    for (const char *s : {"O", "P", "A"}) {
        const QString k = QString::fromLatin1(s);
        cols << p + QStringLiteral("_QT_") + k + QStringLiteral(" INTEGER")
             << p + QStringLiteral("_VU_") + k + QStringLiteral(" DOUBLE PRECISION")
             << p + QStringLiteral("_VL_") + k + QStringLiteral(" DOUBLE PRECISION");
    }
    return cols.join(QStringLiteral(", "));
}

QString programmingTable(const QString &table, const QString &p)
{
    // The multi-argument arg fills every %2 with the prefix in one pass. For S_IPU the nine value
    // columns sit between IPU_NAPU and IPU_AUX.
    return QStringLiteral("CREATE TABLE %1 (%2_CMP CHAR(6) NOT NULL, %2_UID CHAR(7) NOT NULL, %2_PA CHAR(7) NOT NULL, "
                          "%2_TPFIN CHAR(1) NOT NULL, %2_NAPU CHAR(1), %3, %2_AUX CHAR(1))")
        .arg(table, p, valueColumns(p));
}

QString key(const QString &table, const QString &name, const QString &columns)
{
    // key("S_VPA", "S_VPA01", "VPA_CMP, VPA_PA") gives ALTER TABLE S_VPA ADD CONSTRAINT S_VPA01
    // PRIMARY KEY (VPA_CMP, VPA_PA).
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(table, name, columns);
}

QStringList buildDdl()
{
    // Each key statement follows the CREATE TABLE of its own table, because the constraint needs
    // the table to exist. S_CTR and S_LF get no primary key.
    QStringList d;
    d << QStringLiteral(
        "CREATE TABLE S_CTR (CTR_MVM VARCHAR(6), CTR_TAB VARCHAR(10), CTR_TIPO CHAR(1), CTR_CODUNI VARCHAR(7), "
        "CTR_NOME VARCHAR(40), CTR_MN VARCHAR(6), CTR_CNS_ONLINE CHAR(1), CTR_DIR_CNS VARCHAR(100))");
    d << programmingTable(QStringLiteral("S_IPU"), QStringLiteral("IPU"));
    d << key(QStringLiteral("S_IPU"), QStringLiteral("S_IPU01"), QStringLiteral("IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN"));
    d << programmingTable(QStringLiteral("S_PRD"), QStringLiteral("PRD"));
    d << key(QStringLiteral("S_PRD"), QStringLiteral("S_PRD01"), QStringLiteral("PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN"));
    d << QStringLiteral(
        "CREATE TABLE S_VPA (VPA_CMP CHAR(6) NOT NULL, VPA_PA CHAR(7) NOT NULL, VPA_TOTAL DOUBLE PRECISION, "
        "VPA_SP DOUBLE PRECISION, VPA_SA DOUBLE PRECISION)");
    d << key(QStringLiteral("S_VPA"), QStringLiteral("S_VPA01"), QStringLiteral("VPA_CMP, VPA_PA"));
    // SENHA is wide enough for the stored password hash.
    d << QStringLiteral("CREATE TABLE SYSUAF (USERNAME CHAR(15) NOT NULL, SENHA VARCHAR(45) NOT NULL)");
    d << key(QStringLiteral("SYSUAF"), QStringLiteral("SYSUAF01"), QStringLiteral("USERNAME"));
    d << QStringLiteral(
        "CREATE TABLE ACESSO (USERNAME CHAR(15) NOT NULL, MODULO CHAR(10) NOT NULL, ROTINA CHAR(10) NOT NULL, "
        "FUNCAO CHAR(10) NOT NULL)");
    d << key(QStringLiteral("ACESSO"), QStringLiteral("ACESSO01"), QStringLiteral("USERNAME, MODULO, ROTINA, FUNCAO"));
    d << QStringLiteral(
        "CREATE TABLE APLICAC (MODULO CHAR(10) NOT NULL, ROTINA CHAR(10) NOT NULL, FUNCAO CHAR(10) NOT NULL, "
        "DESCRICAO VARCHAR(40))");
    d << key(QStringLiteral("APLICAC"), QStringLiteral("APLICAC01"), QStringLiteral("MODULO, ROTINA, FUNCAO"));
    d << QStringLiteral("CREATE TABLE S_PA (PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(7) NOT NULL, PA_DV CHAR(1) NOT NULL, "
                        "PA_TOTAL DOUBLE PRECISION, PA_DC VARCHAR(60), PA_RUB CHAR(4), PA_SP DOUBLE PRECISION, "
                        "PA_SA DOUBLE PRECISION, PA_CPX CHAR(4), PA_CTF CHAR(4), PA_AUX CHAR(1))");
    d << key(QStringLiteral("S_PA"), QStringLiteral("S_PA01"), QStringLiteral("PA_CMP, PA_ID"));
    d << QStringLiteral(
        "CREATE TABLE S_UPS (UPS_CMP CHAR(6) NOT NULL, UPS_ID CHAR(7) NOT NULL, UPS_UNIDADE_ID VARCHAR(31) NOT NULL, "
        "UPS_RZSC VARCHAR(60), UPS_NMFN VARCHAR(60), UPS_IN_FJ CHAR(1), UPS_CGCCPF VARCHAR(14), "
        "UPS_LOGR VARCHAR(40), UPS_NUM VARCHAR(10), UPS_COMPL VARCHAR(20), UPS_BAIRRO VARCHAR(20), "
        "UPS_TELE VARCHAR(13), UPS_CEP VARCHAR(8), UPS_MN CHAR(6), UPS_DS CHAR(4), UPS_RS CHAR(4), "
        "UPS_TP CHAR(2), UPS_NH CHAR(2))");
    d << key(QStringLiteral("S_UPS"), QStringLiteral("S_UPS01"), QStringLiteral("UPS_CMP, UPS_ID"));
    // Secondary index on the competence and UPS_UNIDADE_ID, next to the S_UPS01 key on competence
    // and id.
    d << QStringLiteral("CREATE INDEX S_UPS02 ON S_UPS (UPS_CMP, UPS_UNIDADE_ID)");
    d << QStringLiteral("CREATE TABLE S_CDN (CDN_TB CHAR(2) NOT NULL, CDN_IT CHAR(10) NOT NULL, CDN_DSCR VARCHAR(40), "
                        "CDN_AUX CHAR(1))");
    d << key(QStringLiteral("S_CDN"), QStringLiteral("S_CDN01"), QStringLiteral("CDN_TB, CDN_IT"));
    d << QStringLiteral(
        "CREATE TABLE S_PANH (PANH_CMP CHAR(6) NOT NULL, PANH_PA CHAR(7) NOT NULL, PANH_NH CHAR(2) NOT NULL, "
        "PANH_AUX CHAR(1))");
    d << key(QStringLiteral("S_PANH"), QStringLiteral("S_PANH01"), QStringLiteral("PANH_CMP, PANH_PA, PANH_NH"));
    d << QStringLiteral(
        "CREATE TABLE S_PACBO (PACBO_CMP CHAR(6) NOT NULL, PACBO_PA CHAR(7) NOT NULL, PACBO_CBO CHAR(6) NOT NULL, "
        "PACBO_AUX CHAR(1))");
    d << key(QStringLiteral("S_PACBO"), QStringLiteral("S_PACBO01"), QStringLiteral("PACBO_CMP, PACBO_PA, PACBO_CBO"));
    d << QStringLiteral(
        "CREATE TABLE S_RUB (RUB_ID CHAR(4) NOT NULL, RUB_DC VARCHAR(40), RUB_AUX CHAR(1), RUB_TOTAL CHAR(2))");
    d << key(QStringLiteral("S_RUB"), QStringLiteral("S_RUB01"), QStringLiteral("RUB_ID"));
    d << QStringLiteral(
        "CREATE TABLE S_PATP (PATP_CMP CHAR(6) NOT NULL, PATP_PA CHAR(7) NOT NULL, PATP_TP CHAR(2) NOT NULL, "
        "PATP_AUX CHAR(1))");
    d << key(QStringLiteral("S_PATP"), QStringLiteral("S_PATP01"), QStringLiteral("PATP_CMP, PATP_PA, PATP_TP"));
    d << QStringLiteral(
        "CREATE TABLE S_PASRV (PASRV_CMP CHAR(6) NOT NULL, PASRV_PA CHAR(7) NOT NULL, PASRV_SRV CHAR(3) NOT NULL, "
        "PASRV_CSF CHAR(3) NOT NULL, PASRV_AUX CHAR(1))");
    d << key(QStringLiteral("S_PASRV"), QStringLiteral("S_PASRV01"),
             QStringLiteral("PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF"));
    d << QStringLiteral(
        "CREATE TABLE S_SRV (SRV_UID CHAR(7) NOT NULL, SRV_CMP CHAR(6) NOT NULL, SRV_SR CHAR(3) NOT NULL, "
        "SRV_CSF CHAR(3) NOT NULL, SRV_TERC VARCHAR(14) NOT NULL)");
    d << key(QStringLiteral("S_SRV"), QStringLiteral("S_SRV01"),
             QStringLiteral("SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, SRV_TERC"));
    d << QStringLiteral(
        "CREATE TABLE S_EMU (EMU_UID CHAR(7) NOT NULL, EMU_CMP CHAR(6) NOT NULL, EMU_CBO CHAR(5) NOT NULL, "
        "EMU_QT_PR INTEGER, EMU_QT_HR INTEGER, EMU_QT_HR_OUT INTEGER)");
    d << key(QStringLiteral("S_EMU"), QStringLiteral("S_EMU01"), QStringLiteral("EMU_UID, EMU_CMP, EMU_CBO"));
    d << QStringLiteral(
        "CREATE TABLE CADMUN (CODUF CHAR(2) NOT NULL, CODMUNIC CHAR(4) NOT NULL, NOME VARCHAR(40), CONDIC CHAR(2), "
        "DTHABIL VARCHAR(6), AUX CHAR(1))");
    d << key(QStringLiteral("CADMUN"), QStringLiteral("CADMUN01"), QStringLiteral("CODUF, CODMUNIC"));
    d << QStringLiteral(
        "CREATE TABLE LVMUXKWT1 (CNPJ_PREST CHAR(14) NOT NULL, COD_CBO CHAR(5) NOT NULL, NOME_PREST CHAR(60), "
        "QTD_PROF INTEGER, QTD_HORAS INTEGER)");
    d << key(QStringLiteral("LVMUXKWT1"), QStringLiteral("LVMUXKWT01"), QStringLiteral("CNPJ_PREST, COD_CBO"));
    d << QStringLiteral(
        "CREATE TABLE NVMUX041 (CD_SERV CHAR(3) NOT NULL, CD_CLASS CHAR(3) NOT NULL, SEQUENCIAL INTEGER NOT NULL, "
        "CD_CBO CHAR(5) NOT NULL)");
    d << key(QStringLiteral("NVMUX041"), QStringLiteral("NVMUX41"),
             QStringLiteral("CD_SERV, CD_CLASS, SEQUENCIAL, CD_CBO"));
    d << QStringLiteral(
        "CREATE TABLE NVMUX026 (CD_CBO CHAR(5) NOT NULL, CD_DESC CHAR(60) NOT NULL, CD_IT CHAR(1) NOT NULL)");
    d << key(QStringLiteral("NVMUX026"), QStringLiteral("NVMUX26"), QStringLiteral("CD_CBO"));
    d << QStringLiteral(
        "CREATE TABLE S_LF (LF_CMP CHAR(6) NOT NULL, LF_MN CHAR(6) NOT NULL, LF_FONTE CHAR(2) NOT NULL, "
        "LF_VALOR DOUBLE PRECISION NOT NULL, LF_RUBRICA CHAR(4) NOT NULL, LF_TPFIN CHAR(1) NOT NULL)");
    return d;
}

// The fields point at string literals of kAplicac, which live for the whole program.
struct AplicacRow {
    const char *modulo, *rotina, *funcao, *descricao;
};

// The options that permissions can name; a level that does not apply is one blank.
const AplicacRow kAplicac[] = {
    {"TUDO", " ", " ", "Todas as Opcoes do Sistema"},
    {"CON", " ", " ", "Configuracao"},
    {"CON", "GES", " ", "Perfil do usuario"},
    {"CON", "FIN", " ", "Limite financeiro"},
    {"CON", "USU", " ", "Usuarios"},
    {"CON", "SEN", " ", "Alterar senha"},
    {"UTL", " ", " ", "Manutencao"},
    {"UTL", "CMP", " ", "Alterar competencia"},
    {"UTL", "KWT", " ", "Importar tabelas nacionais do KWT"},
    {"UTL", "CNS", " ", "Importar base padrao TXT do SRZOL"},
    {"UTL", "IMP", " ", "Importar acomp.fisico orcamentario KWT"},
    {"UTL", "VAL", " ", "Valores vigentes dos procedimentos"},
    {"UTL", "SKN", " ", "Aparencia do sistema"},
    {"UTL", "BKP", " ", "Backup/Restore da base"},
    {"UTL", "BCO", " ", "Banco de dados"},
    {"ORC", " ", " ", "Programacao"},
    {"ORC", "CAD", " ", "Elaborar PQX"},
    {"ORC", "IMP", " ", "Importar PQX"},
    {"ORC", "EXP", " ", "Exportar PQX"},
    {"ORC", "KWT", " ", "Exportar PQX para o KWT"},
    {"REL", " ", " ", "Relatorios"},
    {"REL", "LFP", " ", "Limite financeiro x programacao"},
    {"REL", "ESP", " ", "Espelho da PQX"},
    {"REL", "ACO", " ", "Acompanhamento fisico orcamentario"},
    {"HLP", " ", " ", "Ajuda"},
    {"HLP", "CON", " ", "Consultas"},
    {"HLP", "CON", "CNS", "RZOL"},
    {"HLP", "CON", "TAB", "Tabelas Nacionais"},
};

// Expects the tables of firstGenerationDdl to exist already, and runs in the caller's transaction.
void insertSeedRows(Transaction &tr, const QDate &today)
{
    // ROTINA and FUNCAO are NOT NULL, so a level that does not apply is stored as one blank rather
    // than NULL.
    const QString blank = QStringLiteral(" ");
    // The first password is known to the administrator and kept only as its hash.
    execSql(tr, QStringLiteral("INSERT INTO SYSUAF (USERNAME, SENHA) VALUES (:USERNAME, :SENHA)"),
            {QStringLiteral("MESTRE"), hashPassword(QStringLiteral("M"))});
    // MESTRE gets the TUDO entry, the first row of kAplicac.
    execSql(tr,
            QStringLiteral(
                "INSERT INTO ACESSO (USERNAME, MODULO, ROTINA, FUNCAO) VALUES (:USERNAME, :MODULO, :ROTINA, :FUNCAO)"),
            {QStringLiteral("MESTRE"), QStringLiteral("TUDO"), blank, blank});
    // One statement is prepared once and rebound for each of the 28 rows of kAplicac.
    Query q(tr);
    q.setSql(QStringLiteral(
        "INSERT INTO APLICAC (MODULO, ROTINA, FUNCAO, DESCRICAO) VALUES (:MODULO, :ROTINA, :FUNCAO, :DESCRICAO)"));
    for (const AplicacRow &r : kAplicac) {
        q.bind(QStringLiteral("MODULO"), QString::fromLatin1(r.modulo));
        q.bind(QStringLiteral("ROTINA"), QString::fromLatin1(r.rotina));
        q.bind(QStringLiteral("FUNCAO"), QString::fromLatin1(r.funcao));
        q.bind(QStringLiteral("DESCRICAO"), QString::fromLatin1(r.descricao));
        q.exec();
    }
    // CTR_MVM gets today's year and month as six characters (yyyyMM), which fits VARCHAR(6).
    // CTR_TAB records table version 1.00.A, and CTR_CNS_ONLINE starts as N.
    execSql(tr,
            QStringLiteral(
                "INSERT INTO S_CTR (CTR_MVM, CTR_TAB, CTR_CNS_ONLINE) VALUES (:CTR_MVM, :CTR_TAB, :CTR_CNS_ONLINE)"),
            {today.toString(QStringLiteral("yyyyMM")), QStringLiteral("1.00.A"), QStringLiteral("N")});
}

} // namespace

const QStringList &firstGenerationDdl()
{
    // Built on the first call only. Every later call returns the same list.
    static const QStringList ddl = buildDdl();
    return ddl;
}

QStringList Cria_Banco(AppContext &ctx, const QDate &today)
{
    Transaction &tr = ctx.dm.tx();
    {
        // The DDL is committed in its own unit before the seed rows are written. A failure while
        // seeding rolls back only the seed unit, and the tables stay.
        UnitOfWork uow(tr);
        Query q(tr);
        for (const QString &statement : firstGenerationDdl()) {
            // add appends to the query text, so each statement starts from a cleared query.
            q.clear();
            q.add(statement);
            q.exec();
        }
        q.clear();
        uow.commit();
    }
    // The first UnitOfWork has already left scope here, so this second one starts fresh on the
    // same transaction.
    UnitOfWork uow(tr);
    insertSeedRows(tr, today);
    uow.commit();
    // On success the only warning returned is the new-database reminder.
    return {kLembreteBancoNovo};
}

QString defaultTemplatePath() { return dataFolder() + QStringLiteral("/PQXZEL.NEW"); }

namespace
{
QStringList novoBancoNoServidor(AppContext &ctx, const QString &folder)
{
    const QString target = DataModule::databaseName(folder);
    ctx.dm.Define_Pasta_Banco(folder);
    // A successful connection means the database already exists on the server. The connection is
    // closed again and the call refuses.
    if (ctx.dm.Conecta_Banco()) {
        ctx.dm.Desconecta_Banco();
        throw Falha(QStringLiteral("Arquivo PQXZEL.GDB já existe!"));
    }
    try {
        // The server creates the database; no template file is involved in this branch.
        ctx.dm.db().create();
    } catch (const DbError &e) {
        throw Falha(QStringLiteral("Erro ao conectar ao banco :") + target + QLatin1Char('\n') + e.message());
    }
    try {
        return Cria_Banco(ctx);
    } catch (const DbError &e) {
        // A database that was created but could not be filled is discarded, so that the folder can
        // be used for another attempt.
        ctx.dm.discardDatabase();
        throw Falha(e.message());
    }
}
} // namespace

QStringList Novo_Banco(AppContext &ctx, const QString &folder, const QString &templatePath)
{
    // A folder with a server part takes the server branch, and templatePath is then not used.
    if (!serverOf(folder).isEmpty()) return novoBancoNoServidor(ctx, folder);
    const QString source = templatePath;
    const QString target = DataModule::databaseName(folder);
    // Refusing an existing target before anything else leaves an existing database untouched.
    if (QFileInfo::exists(target)) throw Falha(QStringLiteral("Arquivo PQXZEL.GDB já existe!"));
    if (!QFileInfo::exists(source))
        throw Falha(QStringLiteral("Arquivo ") + source + QStringLiteral(" não encontrado!"));
    try {
        // The copy appears under the database's name only when whole.
        QFile in(source);
        // An unreadable template is reported as an OutputError, so it reaches the user through the
        // same catch and message as a failed copy.
        if (!in.open(QIODevice::ReadOnly)) throw OutputError(target, OutputStep::Create, EACCES);
        // The database holds the users' password hashes: no one else reads it.
        OutputFile out(target, OutputFile::Readers::OwnerOnly);
        out.create();
        while (!in.atEnd()) {
            // Copies in chunks of 1 << 20 = 1048576 bytes, so a large template is never held in
            // memory at once.
            const QByteArray chunk = in.read(1 << 20);
            // An empty read only fails the copy when the device reports an error, and it is then
            // turned into EIO.
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                throw OutputError(target, OutputStep::Write, EIO);
            out.put(chunk);
        }
        // Until commit the copy is not under the database's name. An exception before this point
        // leaves no PQXZEL.GDB behind.
        out.commit();
    } catch (const OutputError &e) {
        throw Falha(QStringLiteral("Erro ao copiar o Arquivo ") + source + QStringLiteral(" para ") + target +
                    QStringLiteral(" (") + e.cause() + QLatin1Char(')'));
    }
    // An installed template may be read-only; the copy must be writable.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);

    // A copy that could not be filled would block the next attempt and hold no tables.
    auto discard = [&] {
        ctx.dm.Desconecta_Banco();
        QFile::remove(target);
    };

    // The folder is tried first as a plain path. For example, /data/pqx is retried as
    // Localhost:/data/pqx when that fails.
    ctx.dm.Define_Pasta_Banco(folder);
    bool connected = ctx.dm.Conecta_Banco();
    if (!connected) {
        ctx.dm.Define_Pasta_Banco(QStringLiteral("Localhost:") + folder);
        connected = ctx.dm.Conecta_Banco();
    }
    if (!connected) {
        // Neither connection worked, so the copied file is removed before the failure is reported.
        discard();
        throw Falha(QStringLiteral("Erro ao conectar ao banco :") + target);
    }
    try {
        // On success the database stays connected and Cria_Banco's warnings go back to the caller.
        return Cria_Banco(ctx);
    } catch (const DbError &e) {
        // A DbError in either unit of Cria_Banco disconnects and deletes the copy, even when the
        // DDL had already been committed.
        discard();
        throw Falha(e.message());
    }
}

} // namespace pqx
