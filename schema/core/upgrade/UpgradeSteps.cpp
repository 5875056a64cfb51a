/*
 * Defines the ordered chain of upgrade steps and the Upgrader that runs one step at a time on the
 * data module's transaction. The caller compares each step's guard with the marker stored in S_CTR
 * and runs the body of every step whose guard compares above it. Each body edits the schema
 * through SchemaEdit or exec(), may unpack and load update files through carga(), and then calls
 * mark() to write its marker and commit. It reports through ok() or aviso(). runStep puts a
 * warning and an optional backup window before each body and wraps the body in a UnitOfWork. It
 * turns database errors, loader failures and other exceptions into Failed, and lets Cancelado
 * through. Notices reach the avisar callback as they are made; m_causa keeps the sentence of the
 * latest failure for the caller.
 */
#include "schema/core/upgrade/UpgradeSteps.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/ReferenceTables.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/TotaisProgramacao.h"
#include "schema/core/updates/UpdateLoads.h"
#include "ui/core/Dialogs.h"

namespace pqx
{
namespace
{

// Success texts of the steps; kOk and kOkBang differ only by the final mark, and each step picks
// one.
const QString kOk = QStringLiteral("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO");
const QString kOkBang = QStringLiteral("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO!");
const QString kImporteBdkwt =
    QStringLiteral("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO!\nImporte o BDKWT da competência novamente!");
const QString kAvisoBdkwt = QStringLiteral("ATENÇÃO : Atualizar o BDKWT DA COMPETENCIA ATUAL");
const QString kEncerrado = QStringLiteral("O sistema será encerrado");
// Passed as the pedido of a notice, the request the window gathers once however many notices
// repeat it.
const QString kPedidoRzol = QStringLiteral("Importe o TXT RZOL da competência novamente!");
const QString kPrecisa200801 = QStringLiteral("O PQXZEL precisa estar na competencia janeiro/2008");
const QString kImportar200801 =
    QStringLiteral("Obrigatório importar tabelas nacionais do KWTSUS para a competencia janeiro/2008");
// %1 receives the version the database keeps: m_versaoSeParar when the caller set one, else the
// current marker.
const QString kSemConversao = QStringLiteral(
    "A mudança para a Tabela Unificada precisa das janelas de troca de competência, importação das tabelas nacionais "
    "e conversão da programação, que não estão disponíveis nesta versão do PQX-ZEL.\n"
    "A mudança para a Tabela Unificada não foi feita; o banco de dados ficou na versão %1. O sistema será encerrado.");

// The 27 federal units in the column order of the complement table.
const char *const kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                            "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Builds COMPLFED_AC, COMPLFED_AL, ... COMPLFED_TO, one column per entry of kUfs in that order (27
// in all). step304A and step305A add and drop the complement columns by this list.
QStringList ufColumns()
{
    QStringList cols;
    for (const char *uf : kUfs)
        cols << QStringLiteral("COMPLFED_") + QLatin1String(uf);
    return cols;
}

// Joins the columns into one clause. For example, {A, B} with CHAR(16) gives "ADD A CHAR(16), ADD
// B CHAR(16)", so all of them are added by a single ALTER TABLE. An empty list gives an empty
// clause.
QString addColumnsClause(const QStringList &cols, const QString &type)
{
    QStringList parts;
    for (const QString &c : cols)
        parts << QStringLiteral("ADD %1 %2").arg(c, type);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Built once, on the first call. Order matters: the caller walks the list from the start, skips
// each entry whose guard does not compare above the marker, and starts again from the first entry
// after a Restart. The second and third strings are the from and to versions shown in runStep's
// backup warning. Guards compare as QStrings: "1.00.D" < "2.00" holds because '1' < '2', and
// "2.00" < "2.00.A" holds because the shorter string is a prefix.
const QList<UpgradeStep> &upgradeSteps()
{
    using U = Upgrader;
    // guard, title, stop, "Falha ao gravar", first warning, body
    static const QList<UpgradeStep> steps{
        {"1.00.B", "1.00.A", "1.00.B", false, false, true, &U::step100B},
        {"1.00.C", "1.00.B", "1.00.C", false, false, false, &U::step100C},
        {"1.00.D", "1.00.C", "1.00.D", false, false, false, &U::step100D},
        // This step writes "2.00", which compares below "2.00.A": guarded by its own marker so that
        // a database left at "2.00" goes on from "2.00.B" instead of converting again.
        {"2.00", "1.00.D", "2.00.A", false, true, false, &U::step200A},
        // The import of the national tables and the conversion that end the move: a database
        // left at "2.00" (import refused, or left empty) comes back here, never to the move itself.
        {"2.00.A", "2.00", "2.00.A", false, true, false, &U::step200AImport},
        {"2.00.B", "2.00.A", "2.00.B", false, true, false, &U::step200B},
        {"2.00.C", "2.00.B", "2.00.C", true, true, false, &U::step200C},
        {"2.00.D", "2.00.C", "2.00.D", true, true, false, &U::step200D},
        {"2.00.E", "2.00.D", "2.00.E", true, true, false, &U::step200E},
        {"2.00.F", "2.00.E", "2.00.F", true, true, false, &U::step200F},
        {"2.00.G", "2.00.F", "2.00.G", true, true, false, &U::step200G},
        {"2.00.H", "2.00.G", "2.00.H", true, true, false, &U::step200H},
        {"3.00.A", "2.00.H", "3.00.A", true, true, false, &U::step300A},
        {"3.01.A", "3.00.A", "3.01.B", true, false, false, &U::step301A},
        {"3.02.A", "3.01.A", "3.02.A", true, false, false, &U::step302A},
        {"3.03.A", "3.02.A", "3.03.A", true, false, false, &U::step303A},
        {"3.04.A", "3.03.A", "3.04.A", true, false, false, &U::step304A},
        {"3.05.A", "3.04A", "3.05.A", true, false, false, &U::step305A},
        {"3.05.B", "3.05.A", "3.05.B", false, false, false, &U::step305B},
        {"4.00.A", "3.05.B", "4.00.A", false, false, false, &U::step400A},
        {"4.01.B", "4.00.A", "4.00.B", false, false, false, &U::step401B},
        {"4.02.C", "4.01.B", "4.02.C", false, false, false, &U::step402C},
        {"4.03.D", "4.02.C", "4.03.D", false, false, false, &U::step403D},
        {"4.04.E", "4.03.D", "4.04.E", false, false, false, &U::step404E},
        {"5.00.A", "4.04.E", "5.00.A", false, false, false, &U::step500A},
        {"5.01.A", "5.00.A", "5.01.A", true, false, false, &U::step501A},
        {"5.01.B", "5.01.A", "5.01.B", true, false, false, &U::step501B},
        {"5.01.C", "5.01.B", "5.01.C", true, false, false, &U::step501C},
        {"5.01.D", "5.01.C", "5.01.D", true, false, false, &U::step501D},
    };
    return steps;
}

// Every step, its SchemaEdit and its queries share the data module's one transaction; avisar is
// kept to pass each notice on.
Upgrader::Upgrader(AppContext &ctx, const UpgradeHooks &hooks, AvisosAtualizacao avisar)
    : m_ctx(ctx), m_hooks(hooks), m_tr(ctx.dm.tx()), m_ddl(m_tr), m_avisar(std::move(avisar))
{
}

// With no receiver the notice is dropped. The callers that record m_causa still do so before
// calling here.
void Upgrader::aviso(MsgKind tipo, const QString &texto, const QString &pedido)
{
    if (!m_avisar) return;
    AvisoAtualizacao a;
    a.tipo = tipo;
    a.texto = texto;
    a.pedido = pedido;
    m_avisar(a);
}

// Records the sentence the caller reads as the cause, and shows it as an error.
void Upgrader::falha(const QString &texto)
{
    m_causa = texto;
    aviso(MsgKind::Error, texto);
}

// False when S_CTR or S_IPU is missing; the caller then stops with the sentence left in m_causa.
bool Upgrader::start()
{
    if (!readControl()) {
        falha(QStringLiteral("Este banco de dados não tem as tabelas do PQX-ZEL (S_CTR, S_IPU). "
                             "Abra ou crie outro banco!"));
        return false;
    }
    return true;
}

// Reads the marker and whether S_IPU has any row, then commits the read. It runs again after the
// backup window, so a restored database's values replace the ones held. An empty S_CTR gives an
// empty marker, which compares below every guard, so the whole chain would run.
bool Upgrader::readControl()
{
    UnitOfWork uow(m_tr);
    if (!m_ddl.hasTable(QStringLiteral("S_CTR")) || !m_ddl.hasTable(QStringLiteral("S_IPU"))) return false;
    {
        Query q(m_tr, QStringLiteral("SELECT CTR_TAB FROM S_CTR"));
        m_marker = q.first() ? q.str(QStringLiteral("CTR_TAB")).trimmed() : QString();
    }
    {
        Query q(m_tr);
        q.add(QStringLiteral("select *"));
        q.add(QStringLiteral("from   S_IPU"));
        m_temProgramacao = q.first();
    }
    uow.commit();
    // The session's system state follows the marker, so the status bar shows the version just
    // read.
    m_ctx.session.Estado_Sistema = m_marker;
    return true;
}

// Order: optional first warning, then the backup warning and window with a re-read of the control
// table, then the body inside a UnitOfWork.
StepResult Upgrader::runStep(const UpgradeStep &step)
{
    if (step.firstWarning)
        aviso(MsgKind::Warning, QStringLiteral("ATENÇÃO : O sistema irá atualizar a Versão do Banco de Dados"));
    // A database with no S_IPU rows goes straight to the body, with no backup warning or window.
    if (m_temProgramacao) {
        aviso(MsgKind::Warning,
              QStringLiteral("ATENÇÃO : O sistema irá atualizar a Versão do Banco de Dados (de %1 para %2)\n"
                             "Faça um backup antes da conversão")
                  .arg(QLatin1String(step.from), QLatin1String(step.to)));
        if (m_hooks.offerBackup) {
            const QString before = m_marker;
            m_hooks.offerBackup(m_ctx);
            // The window may have restored a backup: the database's own marker decides what is left.
            if (!readControl()) {
                m_causa.clear();
                return StepResult::Abort;
            }
            // A changed marker means a restore. Restart makes the caller walk the chain again from
            // the first step; for example, a restore back to "1.00.D" reruns every step guarded
            // above it.
            refreshStatus();
            if (m_marker != before) return StepResult::Restart;
        }
    }
    // Cleared so that a cause left from the backup path does not carry into this step's result.
    m_causa.clear();
    try {
        // A step commits its own work as it goes; what a failed step left pending is undone.
        UnitOfWork uow(m_tr);
        // Reset for each step. carga() sets it when a loader reports a missing file, and ok() then
        // gives the missing-file warning instead of the success notice.
        m_faltouArquivo = false;
        const StepResult r = (this->*step.body)();
        // Done, Abort and Restart commit what the body left pending; only Failed leaves it to the
        // UnitOfWork.
        if (r != StepResult::Failed) uow.commit();
        return r;
    } catch (const Cancelado &) {
        throw; // the whole upgrade stops
    } catch (const DbError &e) {
        // A statement of the step itself: said only by the steps that say so.
        if (step.failureText) falha(QStringLiteral("Falha ao gravar: ") + e.message());
        // A step without failureText fails without a notice here. m_causa stays empty and the
        // caller uses its general problems sentence.
        return StepResult::Failed;
    } catch (const Falha &f) {
        // What a loader said: a file the user can put back is a warning, anything else an error.
        m_causa = f.message();
        // tipoDaFalha chooses warning or error. m_causa is set directly because falha() would
        // always show the text as an error.
        aviso(tipoDaFalha(f), f.message());
        return StepResult::Failed;
    } catch (const std::exception &e) {
        // Same as the DbError branch, but for any other standard exception, using its what() text.
        if (step.failureText) falha(QStringLiteral("Falha ao gravar: ") + QString::fromUtf8(e.what()));
        return StepResult::Failed;
    }
}

// Writes the marker and commits it together with whatever the body left pending, so the marker and
// the data land in the same commit. After that the in-memory marker, the list of versions written
// and the session follow it, and the status bar is refreshed.
void Upgrader::mark(const QString &marker)
{
    {
        Query q(m_tr, QStringLiteral("UPDATE S_CTR SET CTR_TAB = :CTR_TAB"));
        q.bind(QStringLiteral("CTR_TAB"), marker);
        q.exec();
    }
    // Runs before the commit, so its change joins the same commit as the marker.
    Marca_Tabelas_Referencia(m_tr);
    m_tr.commit();
    Tabelas_Referencia_Gravadas(m_tr.database()); // a step may have loaded reference tables
    m_marker = marker;
    m_passos << marker;
    m_ctx.session.Estado_Sistema = marker;
    refreshStatus();
}

// With always false, the notice is shown only when S_IPU had rows at the latest read of the
// control table.
void Upgrader::ok(bool always, const QString &text, const QString &pedido)
{
    // A step that went on without one of its files did not succeed: its warning stands alone.
    if (m_faltouArquivo) {
        aviso(MsgKind::Warning,
              QStringLiteral("Banco de dados na versão %1, sem os dados do arquivo não encontrado.").arg(m_marker));
        return;
    }
    if (always || m_temProgramacao) aviso(MsgKind::Information, text, pedido);
}

// An empty string from a loader means its file was found. Otherwise the text is both the warning
// and its request, and the flag turns the step's ok() into the missing-file warning. The step
// still writes its marker.
void Upgrader::carga(const QString &faltou)
{
    if (faltou.isEmpty()) return;
    m_faltouArquivo = true;
    aviso(MsgKind::Warning, faltou, faltou);
}

// The counterpart of SchemaEdit::run for data statements. Each one is committed at once, so an
// UPDATE stays even if the step stops later, and a rerun does it again.
void Upgrader::exec(const QString &sql)
{
    {
        Query q(m_tr, sql);
        q.exec();
    }
    m_tr.commit();
}

// Session values are refreshed first, so the status bar reads the new ones.
void Upgrader::refreshStatus()
{
    if (m_hooks.refreshSessionValues) m_hooks.refreshSessionValues(m_ctx);
    if (m_hooks.refreshStatus) m_hooks.refreshStatus(m_ctx);
}

// Returns an empty string when S_CTR has no row. Callers commit after reading.
QString Upgrader::readCompetence()
{
    Query q(m_tr, QStringLiteral("SELECT CTR_MVM FROM S_CTR"));
    return q.first() ? q.str(QStringLiteral("CTR_MVM")).trimmed() : QString();
}

// FIRST 1 stops at one matching row; the result is true when any item of that competence exists.
bool Upgrader::hasProgrammingOf(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("SELECT FIRST 1 IPU_CMP FROM S_IPU WHERE IPU_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

// True when S_PA holds no procedure for the competence, which is what the import of the national
// tables fills.
bool Upgrader::procedureTableEmpty(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("SELECT FIRST 1 PA_ID FROM S_PA WHERE PA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    return !q.first();
}

// ---- 1.00.x -------------------------------------------------------------------------------

StepResult Upgrader::step100B()
{
    // Recreating discards any rows an earlier attempt left. readdColumn empties IPU_STATUS, which
    // the UPDATE then sets to '0' on every row.
    m_ddl.recreateTable(QStringLiteral("S_DEPARA"),
                        QStringLiteral("(ORIGEM VARCHAR(10), DESTINO VARCHAR(10), CMP_INI CHAR(6), CMP_FIM CHAR(6))"));
    m_ddl.readdColumn(QStringLiteral("S_IPU"), QStringLiteral("IPU_STATUS"), QStringLiteral("VARCHAR(1)"));
    exec(QStringLiteral("UPDATE S_IPU SET IPU_STATUS = '0'"));
    mark(QStringLiteral("1.00.B"));
    ok(false, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step100C()
{
    m_ddl.recreateTable(QStringLiteral("S_TABUNIF"),
                        QStringLiteral("(COD VARCHAR(10), DESCRICAO VARCHAR(165), TOTAL DOUBLE PRECISION)"));
    // The seed stays pending so that it is committed together with the marker.
    Insere_Tabunif(m_ctx);
    // mark() commits the seed and the marker together.
    mark(QStringLiteral("1.00.C"));
    ok(false, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step100D()
{
    // Each entry gives the table, its primary key, the key's columns, and the CBO column widened
    // to VARCHAR(6); the key is dropped and rebuilt around the change.
    struct Cbo {
        const char *table, *key, *keyColumns, *column;
    };
    static const Cbo tables[] = {
        {"LVMUXKWT1", "LVMUXKWT01", "CNPJ_PREST, COD_CBO", "COD_CBO"},
        {"NVMUX026", "NVMUX26", "CD_CBO", "CD_CBO"},
        {"NVMUX041", "NVMUX41", "CD_SERV, CD_CLASS, SEQUENCIAL, CD_CBO", "CD_CBO"},
        {"S_EMU", "S_EMU01", "EMU_UID, EMU_CMP, EMU_CBO", "EMU_CBO"},
    };
    for (const Cbo &t : tables)
        m_ddl.retypeKeyColumn(QLatin1String(t.table), QLatin1String(t.key), QLatin1String(t.keyColumns),
                              QLatin1String(t.column), QStringLiteral("VARCHAR(6)"));
    mark(QStringLiteral("1.00.D"));
    ok(false, kOk);
    return StepResult::Done;
}

// ---- 2.00.x -------------------------------------------------------------------------------

StepResult Upgrader::step200A()
{
    const QString jan2008 = QStringLiteral("200801");
    // The competence is read and the read committed before any question or window.
    QString cmp = readCompetence();
    m_tr.commit();

    // Without programming, the competence checks and the windows are skipped and only the schema
    // changes below run.
    if (m_temProgramacao) {
        // The road needs windows that a build may lack: refuse before anything is changed.
        if (!m_hooks.openRollover || !m_hooks.importNationalTables || !m_hooks.convertToUnifiedTable) {
            // Abort rather than Failed: the chain stops and the caller throws, so a run on a copy
            // is undone.
            falha(kSemConversao.arg(m_versaoSeParar.isEmpty() ? m_marker : m_versaoSeParar));
            return StepResult::Abort;
        }

        // Programming of 200712 still waiting: go back one month so that it can be rolled over.
        if (cmp == jan2008 && !hasProgrammingOf(jan2008)) {
            // When the stored competence is jan2008 but no item has it, the competence is set back
            // to the one written here. The next check then asks for the rollover window to bring
            // it forward.
            exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '200712'"));
            cmp = QStringLiteral("200712");
            refreshStatus();
        }

        // The rollover window may close without changing the competence. The competence is read
        // again after it, and the check below catches that case.
        if (cmp != jan2008) {
            aviso(MsgKind::Warning, kPrecisa200801);
            if (!m_ctx.dialogs.askYesNo(QStringLiteral("Deseja alterar a competencia agora?"))) {
                aviso(MsgKind::Information, kEncerrado);
                m_causa = kPrecisa200801;
                return StepResult::Abort;
            }
            m_hooks.openRollover(m_ctx);
            cmp = readCompetence();
            m_tr.commit();
            refreshStatus();
        }
        if (cmp != jan2008) {
            falha(QStringLiteral("A competencia tem que ser 200801. O sistema será encerrado."));
            return StepResult::Abort;
        }
    }

    // From here on the schema changes run for every database, with or without programming; IPU_PA
    // widens to VARCHAR(9) within its key.
    m_ddl.retypeKeyColumn(QStringLiteral("S_IPU"), QStringLiteral("S_IPU01"),
                          QStringLiteral("IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN"), QStringLiteral("IPU_PA"),
                          QStringLiteral("VARCHAR(9)"));
    // readdColumn drops each of the three columns when present, so their values start empty.
    for (const char *col : {"IPU_PC_INCR", "IPU_VL_INCR", "IPU_TT_O"})
        m_ddl.readdColumn(QStringLiteral("S_IPU"), QLatin1String(col), QStringLiteral("DOUBLE PRECISION"));

    struct Key {
        const char *table, *key, *keyColumns, *column;
    };
    // The same widening for each table keyed on the procedure code, with the key dropped and
    // rebuilt.
    static const Key keys[] = {
        {"S_PA", "S_PA01", "PA_CMP, PA_ID", "PA_ID"},
        {"S_PRD", "S_PRD01", "PRD_CMP, PRD_UID, PRD_PA, PRD_TPFIN", "PRD_PA"},
        {"S_VPA", "S_VPA01", "VPA_CMP, VPA_PA", "VPA_PA"},
        {"S_PACBO", "S_PACBO01", "PACBO_CMP, PACBO_PA, PACBO_CBO", "PACBO_PA"},
        {"S_PASRV", "S_PASRV01", "PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF", "PASRV_PA"},
        {"S_PATP", "S_PATP01", "PATP_CMP, PATP_PA, PATP_TP", "PATP_PA"},
        {"S_PANH", "S_PANH01", "PANH_CMP, PANH_PA, PANH_NH", "PANH_PA"},
    };
    for (const Key &k : keys)
        m_ddl.retypeKeyColumn(QLatin1String(k.table), QLatin1String(k.key), QLatin1String(k.keyColumns),
                              QLatin1String(k.column), QStringLiteral("VARCHAR(9)"));

    // These tables are recreated on every run of the step, so a rerun starts them empty.
    m_ddl.recreateTable(QStringLiteral("S_PAHA"),
                        QStringLiteral("(PAHA_CMP CHAR(6) NOT NULL, PAHA_PA VARCHAR(9) NOT NULL, "
                                       "PAHA_GRP CHAR(2) NOT NULL, PAHA_HA CHAR(4) NOT NULL)"));
    m_ddl.addPrimaryKey(QStringLiteral("S_PAHA"), QStringLiteral("S_PAHA01"),
                        QStringLiteral("PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA"));
    // The two tables share one shape, with the prefix placed in each name. For example, UPSHA
    // gives table S_UPSHA with columns UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM and key
    // S_UPSHA01.
    for (const char *prefix : {"UPSAUT", "UPSHA"}) {
        const QString p = QLatin1String(prefix);
        m_ddl.recreateTable(QStringLiteral("S_") + p,
                            QStringLiteral("(%1_UPS CHAR(6) NOT NULL, %1_HA CHAR(4) NOT NULL, %1_INI CHAR(6) NOT NULL, "
                                           "%1_FIM CHAR(6) NOT NULL)")
                                .arg(p));
        m_ddl.addPrimaryKey(QStringLiteral("S_") + p, QStringLiteral("S_") + p + QStringLiteral("01"),
                            QStringLiteral("%1_UPS, %1_HA, %1_INI, %1_FIM").arg(p));
    }
    m_ddl.recreateTable(QStringLiteral("S_PAIN"),
                        QStringLiteral("(PAIN_CMP CHAR(6) NOT NULL, PAIN_PA VARCHAR(9) NOT NULL, "
                                       "PAIN_HA CHAR(4) NOT NULL, PAIN_IN DOUBLE PRECISION, "
                                       "PAIN_AUX CHAR(1))"));
    m_ddl.addPrimaryKey(QStringLiteral("S_PAIN"), QStringLiteral("S_PAIN01"),
                        QStringLiteral("PAIN_CMP, PAIN_PA, PAIN_HA"));

    // On the next walk, "2.00" < "2.00" is false, so this step is skipped, while "2.00" < "2.00.A"
    // holds, so the import step runs.
    mark(QStringLiteral("2.00"));
    ok(false, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step200AImport()
{
    const QString cmp = readCompetence();
    m_tr.commit();
    // A database with no programming needs no import or conversion: it is marked with no notice.
    if (!m_temProgramacao) {
        mark(QStringLiteral("2.00.A"));
        return StepResult::Done;
    }
    if (!m_hooks.importNationalTables || !m_hooks.convertToUnifiedTable) {
        falha(kSemConversao.arg(m_versaoSeParar.isEmpty() ? m_marker : m_versaoSeParar));
        return StepResult::Abort;
    }

    // The read is committed before the question and the import window.
    if (procedureTableEmpty(cmp)) {
        m_tr.commit();
        aviso(MsgKind::Warning, kImportar200801);
        if (!m_ctx.dialogs.askYesNo(QStringLiteral("Deseja importar agora?"))) {
            aviso(MsgKind::Information, kEncerrado);
            m_causa = kImportar200801;
            return StepResult::Abort;
        }
        m_hooks.importNationalTables(m_ctx);
    }
    // Checked again after the import window, which may have loaded nothing.
    const bool stillEmpty = procedureTableEmpty(cmp);
    m_tr.commit();
    if (stillEmpty) {
        falha(QStringLiteral("Obrigatório importar tabelas nacionais do KWTSUS. O sistema será encerrado."));
        return StepResult::Abort;
    }
    // The conversion runs only once the procedure table has rows for the competence; no ok()
    // notice follows the mark.
    m_hooks.convertToUnifiedTable(m_ctx);
    mark(QStringLiteral("2.00.A"));
    return StepResult::Done;
}

StepResult Upgrader::step200B()
{
    // Both columns are dropped and added again, so the UPDATE below gives every procedure 'N',
    // even on a rerun.
    m_ddl.readdColumn(QStringLiteral("S_PA"), QStringLiteral("PA_CNRAC"), QStringLiteral("VARCHAR(01)"));
    m_ddl.readdColumn(QStringLiteral("S_PA"), QStringLiteral("PA_ELETIVA"), QStringLiteral("VARCHAR(01)"));
    exec(QStringLiteral("UPDATE S_PA SET PA_CNRAC = 'N', PA_ELETIVA = 'N'"));
    mark(QStringLiteral("2.00.B"));
    // The marker is committed before the eletiva check below, which applies only to the one
    // competence tested there.
    ok(true, kOk);

    const QString cmp = readCompetence();
    if (cmp == QLatin1String("200809")) {
        Query q(m_tr);
        q.add(QStringLiteral("Select   PA_ELETIVA"));
        q.add(QStringLiteral("from     S_PA"));
        q.add(QStringLiteral("Where    PA_ELETIVA  =:ELETIVA"));
        q.bind(QStringLiteral("ELETIVA"), QStringLiteral("S"));
        const bool any = q.first();
        // The query is closed and its read committed before any notice goes out.
        q.close();
        m_tr.commit();
        if (!any)
            aviso(MsgKind::Information,
                  QStringLiteral("ATENÇÃO : Para atualizar informações sobre Projeto Cirurgia Eletiva, importar as "
                                 "tabelas nacionais do KWT da Competencia 200809"),
                  QStringLiteral("Para atualizar informações sobre Projeto Cirurgia Eletiva, importar as tabelas "
                                 "nacionais do KWT da Competencia 200809"));
    }
    m_tr.commit();
    return StepResult::Done;
}

StepResult Upgrader::step200C()
{
    static const char *const cols[][2] = {
        {"PACTO", "VARCHAR(1)"},      {"PLENO_ORIG", "VARCHAR(1)"}, {"ENVIA", "VARCHAR(1)"},
        {"CIB_KJS", "VARCHAR(1)"},    {"ENVIA_RZOL", "VARCHAR(1)"}, {"TP_MAC", "VARCHAR(1)"},
        {"INI_PACTO", "VARCHAR(6)"},  {"FIM_PACTO", "VARCHAR(6)"},  {"INICIB_KJS", "VARCHAR(6)"},
        {"FIMCIB_KJS", "VARCHAR(6)"},
    };
    // Column by column, so that a step cut short half-way completes on the next start.
    for (const auto &c : cols)
        m_ddl.addColumnIfAbsent(QStringLiteral("CADMUN"), QLatin1String(c[0]), QLatin1String(c[1]));
    mark(QStringLiteral("2.00.C"));
    ok(true, kOk);
    // Given whether or not the database has programming, with a request the window collects.
    aviso(MsgKind::Information,
          QStringLiteral("ATENÇÃO : Para atualizar informações sobre gestao de municipios, importar as tabelas "
                         "nacionais do KWT desta Competencia"),
          QStringLiteral("Para atualizar informações sobre gestao de municipios, importar as tabelas nacionais do KWT "
                         "desta Competencia"));
    return StepResult::Done;
}

StepResult Upgrader::step200D()
{
    // On a rerun only the marker and the notice remain to be done.
    m_ddl.addColumnIfAbsent(QStringLiteral("S_UPS"), QStringLiteral("UPS_PT511"), QStringLiteral("VARCHAR(1)"));
    mark(QStringLiteral("2.00.D"));
    ok(true, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step200E()
{
    // The table is created only when absent. Its key is then dropped when present and added again,
    // so either case ends with the same key.
    m_ddl.createTableIfAbsent(
        QStringLiteral("S_PROCED"),
        QStringLiteral("(PA_CMP CHAR(6) NOT NULL, PA_ID CHAR(9) NOT NULL, PA_DV CHAR(1) NOT NULL, PA_DC VARCHAR(60), "
                       "PA_RUB CHAR(4), PA_CPX CHAR(4), PA_CTF CHAR(4), PA_IDADEMX INTEGER, PA_IDADEMN INTEGER, "
                       "PA_SEXO CHAR(1), PA_QTDMAX INTEGER, PA_ELETIVA CHAR(1), PA_SH DOUBLE PRECISION, "
                       "PA_SP DOUBLE PRECISION, PA_SA DOUBLE PRECISION, PA_TPREG VARCHAR(10))"));
    m_ddl.dropConstraintIfPresent(QStringLiteral("S_PROCED"), QStringLiteral("S_PROCED01"));
    m_ddl.addPrimaryKey(QStringLiteral("S_PROCED"), QStringLiteral("S_PROCED01"), QStringLiteral("PA_CMP, PA_ID"));

    // PAHA_GRP, created as CHAR(2) by step200A, widens to VARCHAR(4) within its key.
    m_ddl.retypeKeyColumn(QStringLiteral("S_PAHA"), QStringLiteral("S_PAHA01"),
                          QStringLiteral("PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA"), QStringLiteral("PAHA_GRP"),
                          QStringLiteral("VARCHAR(4)"));

    const QStringList vpaCols{QStringLiteral("VPA_SA_GESTOR"),  QStringLiteral("VPA_SH_GESTOR"),
                              QStringLiteral("VPA_SP_GESTOR"),  QStringLiteral("VPA_SA_FEDERAL"),
                              QStringLiteral("VPA_SH_FEDERAL"), QStringLiteral("VPA_SP_FEDERAL")};
    // Only the first column is checked: the six are added by one committed statement, so either
    // all exist or none do.
    if (!m_ddl.hasColumn(QStringLiteral("S_VPA"), vpaCols.first()))
        m_ddl.run(QStringLiteral("ALTER TABLE S_VPA ") + addColumnsClause(vpaCols, QStringLiteral("NUMERIC(15,2)")));

    m_ddl.createTableIfAbsent(QStringLiteral("S_COMPL_FEDERAL"),
                              QStringLiteral("(FED_CMPT CHAR(6) NOT NULL, FED_IBGE CHAR(6) NOT NULL, "
                                             "FED_PROC CHAR(10) NOT NULL, FED_TIPO_VALOR CHAR(2) NOT NULL, "
                                             "FED_SA NUMERIC(6,2), FED_SH NUMERIC(6,2), FED_SP NUMERIC(6,2), "
                                             "FED_FINANC CHAR(2), FED_RUBRICA CHAR(6))"));
    // The same drop-and-add of the key as for S_PROCED above.
    m_ddl.dropConstraintIfPresent(QStringLiteral("S_COMPL_FEDERAL"), QStringLiteral("S_COMPL_FEDERAL01"));
    m_ddl.addPrimaryKey(QStringLiteral("S_COMPL_FEDERAL"), QStringLiteral("S_COMPL_FEDERAL01"),
                        QStringLiteral("FED_CMPT, FED_IBGE, FED_PROC, FED_TIPO_VALOR"));
    mark(QStringLiteral("2.00.E"));
    ok(true, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step200F()
{
    m_ddl.createTableIfAbsent(QStringLiteral("S_PAREGR"), QStringLiteral("(REG_CMP CHAR(6) NOT NULL, REG_PA CHAR(9) "
                                                                         "NOT NULL, REG_REGRA CHAR(4) NOT NULL)"));
    // The index name is checked, so a rerun skips it.
    m_ddl.createIndexIfAbsent(QStringLiteral("S_PAREGR01"), QStringLiteral("S_PAREGR"),
                              QStringLiteral("REG_CMP, REG_PA, REG_REGRA"));
    mark(QStringLiteral("2.00.F"));
    ok(true, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step200G()
{
    m_ddl.addColumnIfAbsent(QStringLiteral("S_PA"), QStringLiteral("PA_DOC"), QStringLiteral("CHAR(1)"));
    mark(QStringLiteral("2.00.G"));
    ok(true, kImporteBdkwt, kPedidoBdkwt);
    return StepResult::Done;
}

StepResult Upgrader::step200H()
{
    // Recreated empty on each run; the notice below asks the user to import the RZOL file again.
    m_ddl.recreateTable(
        QStringLiteral("S_PROFTERC"),
        QStringLiteral("(COD_RZOL CHAR(7), COD_CNS CHAR(15), COD_CBO CHAR(6), ORIGEM CHAR(1), "
                       "CGHORAOUTR CHAR(3), CG_HORAAMB CHAR(3), DT_INIATIV CHAR(8), DT_FIMATIV CHAR(8), "
                       "CG_OUT INTEGER, CG_AMB INTEGER)"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_PROFTERC01"), QStringLiteral("S_PROFTERC"),
                              QStringLiteral("COD_RZOL, COD_CBO"));
    // An index on the existing table S_SRV, created only when absent.
    m_ddl.createIndexIfAbsent(QStringLiteral("S_SRV02"), QStringLiteral("S_SRV"), QStringLiteral("SRV_TERC, SRV_CMP"));
    mark(QStringLiteral("2.00.H"));
    ok(true, QStringLiteral("OK. BANCO DE DADOS ATUALIZADO COM SUCESSO!\nImporte o TXT RZOL da competência novamente!"),
       kPedidoRzol);
    return StepResult::Done;
}

// ---- 3.0x ---------------------------------------------------------------------------------

StepResult Upgrader::step300A()
{
    // Recreated empty, then filled by the initial complement loader, so a rerun loads again from
    // empty.
    m_ddl.recreateTable(QStringLiteral("S_PORTARIAPNRF"), QStringLiteral("(PROCEDIMENTO CHAR(10), COMP_INI CHAR(6), "
                                                                         "COMP_FIM CHAR(6), COMPLFEDERAL CHAR(16))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_PORTARIAPNRF01"), QStringLiteral("S_PORTARIAPNRF"),
                              QStringLiteral("PROCEDIMENTO, COMP_INI"));
    // The loader returns an empty string when its file was found.
    carga(Carrega_Complemento_Inicial(m_ctx, upd::kComplementoInicial));
    mark(QStringLiteral("3.00.A"));
    ok(true, kOkBang);
    return StepResult::Done;
}

StepResult Upgrader::step301A()
{
    // The loader does the writing; mark() then commits what is pending together with the marker.
    Insere_Complemento_3_01_A(m_ctx);
    mark(QStringLiteral("3.01.A"));
    ok(true, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step302A()
{
    Altera_Complemento_3_02_A(m_ctx);
    mark(QStringLiteral("3.02.A"));
    ok(true, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step303A()
{
    Altera_Complemento_3_03_A(m_ctx);
    mark(QStringLiteral("3.03.A"));
    ok(true, kOk);
    return StepResult::Done;
}

StepResult Upgrader::step304A()
{
    const QStringList cols = ufColumns();
    // The first column is checked alone because all 27 are added in one statement.
    if (!m_ddl.hasColumn(QStringLiteral("S_PORTARIAPNRF"), cols.first()))
        m_ddl.run(QStringLiteral("ALTER TABLE S_PORTARIAPNRF ") + addColumnsClause(cols, QStringLiteral("CHAR(16)")));
    QStringList sets;
    for (const QString &c : cols)
        sets << c + QStringLiteral(" = '0'");
    // One UPDATE built as COMPLFED_AC = '0', COMPLFED_AL = '0', ... for all 27 columns; exec()
    // commits it at once.
    exec(QStringLiteral("UPDATE S_PORTARIAPNRF SET ") + sets.join(QStringLiteral(", ")));
    // Rows with COMP_FIM '999999' are closed at the competence written here before the loader adds
    // its own rows.
    exec(QStringLiteral("UPDATE S_PORTARIAPNRF SET COMP_FIM = '202508' WHERE COMP_FIM = '999999'"));
    // A missing package ends the step: the loader would only say it again.
    Desempacota(m_ctx, upd::kPacoteComplUF);
    carga(Carrega_Complemento_UF(m_ctx, upd::kComplementoUF, QStringLiteral("202509")));
    mark(QStringLiteral("3.04.A"));
    ok(true, kImporteBdkwt, kPedidoBdkwt);
    return StepResult::Done;
}

StepResult Upgrader::step305A()
{
    // Whichever of the 27 columns exist are dropped in one statement and all are added again as
    // VARCHAR(30), so their stored values are lost; the loader below runs again afterwards.
    const QStringList cols = ufColumns();
    QStringList drops;
    for (const QString &c : cols)
        if (m_ddl.hasColumn(QStringLiteral("S_PORTARIAPNRF"), c)) drops << QStringLiteral("DROP ") + c;
    if (!drops.isEmpty()) m_ddl.run(QStringLiteral("ALTER TABLE S_PORTARIAPNRF ") + drops.join(QStringLiteral(", ")));
    // Unconditional: the statement above has just dropped every one of the columns that existed.
    m_ddl.run(QStringLiteral("ALTER TABLE S_PORTARIAPNRF ") + addColumnsClause(cols, QStringLiteral("VARCHAR(30)")));

    m_ddl.createTableIfAbsent(QStringLiteral("S_PADET"),
                              QStringLiteral("(DET_CMP CHAR(6), DET_PA CHAR(9), DET_COD CHAR(3))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_PADET01"), QStringLiteral("S_PADET"),
                              QStringLiteral("DET_CMP, DET_PA"));
    // PA_SECUN is added only on the path where PA_PRINC has just been added.
    if (!m_ddl.hasColumn(QStringLiteral("S_PA"), QStringLiteral("PA_PRINC"))) {
        m_ddl.run(QStringLiteral("ALTER TABLE S_PA ADD PA_PRINC CHAR(1)"));
        m_ddl.addColumnIfAbsent(QStringLiteral("S_PA"), QStringLiteral("PA_SECUN"), QStringLiteral("CHAR(1)"));
    }
    Desempacota(m_ctx, upd::kPacoteComplUF);
    carga(Carrega_Complemento_UF(m_ctx, upd::kComplementoUF, QStringLiteral("202509")));
    mark(QStringLiteral("3.05.A"));
    ok(true, kOkBang);
    // Shown with the error kind even though the step went through, carrying the BDKWT request.
    aviso(MsgKind::Error, kAvisoBdkwt, kPedidoBdkwt);
    return StepResult::Done;
}

StepResult Upgrader::step305B()
{
    // No schema change here, only the package and the load again. Without an ok() call, a missing
    // file shows only carga's warning.
    Desempacota(m_ctx, upd::kPacoteComplUF);
    carga(Carrega_Complemento_UF(m_ctx, upd::kComplementoUF, QStringLiteral("202509")));
    mark(QStringLiteral("3.05.B"));
    aviso(MsgKind::Error, kAvisoBdkwt, kPedidoBdkwt);
    return StepResult::Done;
}

// ---- 4.0x and 5.00 ------------------------------------------------------------------------

StepResult Upgrader::step400A()
{
    // Both tables are recreated empty, so a rerun loads the increments from scratch.
    m_ddl.recreateTable(QStringLiteral("S_ESTAB_INC"), QStringLiteral("(CO_IBGE CHAR(6), CO_RZOL CHAR(7), "
                                                                      "NU_INCREMENTO VARCHAR(30), COMP_INI CHAR(6), "
                                                                      "COMP_FIM CHAR(6))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_ESTAB_INC01"), QStringLiteral("S_ESTAB_INC"),
                              QStringLiteral("CO_RZOL, COMP_INI, COMP_FIM"));
    m_ddl.recreateTable(QStringLiteral("S_PROC_ESTAB_INC"),
                        QStringLiteral("(CO_PROCEDIMENTO CHAR(10), COMP_INI CHAR(6), COMP_FIM CHAR(6), "
                                       "CO_RUBRICA CHAR(6), CKD_PROCEDIMENTO VARCHAR(30))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_PROC_ESTAB_INC01"), QStringLiteral("S_PROC_ESTAB_INC"),
                              QStringLiteral("CO_PROCEDIMENTO, COMP_INI, COMP_FIM"));
    // Without the package the loaders would find no file and still succeed: the step would be
    // marked done with no increments loaded.
    Desempacota(m_ctx, upd::kPacoteIncremento);
    carga(Carrega_Incremento_Estab(m_ctx, upd::kIncrementoEstab, QStringLiteral("202511")));
    // This loader takes no competence.
    carga(Carrega_Proc_Incremento(m_ctx, upd::kProcIncremento));
    mark(QStringLiteral("4.00.A"));
    ok(true, kOkBang);
    return StepResult::Done;
}

StepResult Upgrader::step401B()
{
    // A second increment package, loaded into the same table by the same loader.
    Desempacota(m_ctx, upd::kPacoteIncremento02);
    carga(Carrega_Incremento_Estab(m_ctx, upd::kIncrementoEstab02, QStringLiteral("202511")));
    mark(QStringLiteral("4.01.B"));
    ok(true, kOkBang);
    return StepResult::Done;
}

StepResult Upgrader::step402C()
{
    const QString t = QStringLiteral("S_CDN");
    // Two flags decide where a run cut short resumes. With both columns present, the copy may be
    // partial, so CDN_IT_NOVO is dropped and rebuilt. With only CDN_IT_NOVO present, CDN_IT is
    // already gone and only the rename and the key remain. With only CDN_IT present, the rebuild
    // starts fresh.
    bool hasIt = m_ddl.hasColumn(t, QStringLiteral("CDN_IT"));
    const bool hasNovo = m_ddl.hasColumn(t, QStringLiteral("CDN_IT_NOVO"));
    // A rebuild cut short before CDN_IT was dropped starts over; after it, it only finishes.
    if (hasIt && hasNovo) m_ddl.run(QStringLiteral("ALTER TABLE S_CDN DROP CDN_IT_NOVO"));
    if (hasIt) {
        // The default lets the column be added while the table has rows; it goes right after the copy.
        m_ddl.run(QStringLiteral("ALTER TABLE S_CDN ADD CDN_IT_NOVO VARCHAR(10) DEFAULT '' NOT NULL"));
        // TRIM removes the blanks around the old value (for example 'AB  ' becomes 'AB'), and
        // exec() commits the copy before CDN_IT is dropped.
        exec(QStringLiteral("UPDATE S_CDN SET CDN_IT_NOVO = TRIM(CDN_IT)"));
        m_ddl.run(QStringLiteral("ALTER TABLE S_CDN ALTER COLUMN CDN_IT_NOVO DROP DEFAULT"));
        // The key covers CDN_IT, so it goes before that column is dropped.
        m_ddl.dropConstraintIfPresent(t, QStringLiteral("S_CDN01"));
        m_ddl.run(QStringLiteral("ALTER TABLE S_CDN DROP CDN_IT"));
    }
    // Runs on every path; when CDN_IT_NOVO is missing it throws DbError and runStep returns
    // Failed.
    m_ddl.run(QStringLiteral("ALTER TABLE S_CDN ALTER COLUMN CDN_IT_NOVO TO CDN_IT"));
    // Asked again because the path without CDN_IT skipped the drop above.
    m_ddl.dropConstraintIfPresent(t, QStringLiteral("S_CDN01"));
    m_ddl.run(QStringLiteral("ALTER TABLE S_CDN ADD CONSTRAINT S_CDN01 PRIMARY KEY(CDN_TB,CDN_IT)"));
    mark(QStringLiteral("4.02.C"));
    ok(true, kOkBang);
    return StepResult::Done;
}

StepResult Upgrader::step403D()
{
    // mark() commits the correction together with the marker.
    Corrige_Incremento_Estab_4_03_D(m_ctx);
    mark(QStringLiteral("4.03.D"));
    ok(true, kOkBang);
    return StepResult::Done;
}

StepResult Upgrader::step404E()
{
    // Unpacking comes first, so a missing package throws before the DELETE and nothing is changed.
    Desempacota(m_ctx, upd::kPacoteAnexo);
    // Rows of an earlier attempt cut short would otherwise be closed by the loader and loaded twice.
    exec(QStringLiteral("DELETE FROM S_PORTARIAPNRF WHERE COMP_INI = '202605'"));
    carga(Carrega_Complemento_UF(m_ctx, upd::kComplementoAnexo, QStringLiteral("202605")));
    mark(QStringLiteral("4.04.E"));
    ok(true, kOkBang);
    return StepResult::Done;
}

StepResult Upgrader::step500A()
{
    Desempacota(m_ctx, upd::kPacoteIncremento2026);
    // The same rerun rule as step404E: rows starting at the new period are deleted and open-ended
    // rows are closed before the load. A rerun therefore neither duplicates rows nor closes the
    // ones it loaded itself.
    exec(QStringLiteral("DELETE FROM S_ESTAB_INC WHERE COMP_INI = '202605'"));
    exec(QStringLiteral("UPDATE S_ESTAB_INC SET COMP_FIM = '202604' WHERE COMP_FIM = '999999'"));
    carga(Carrega_Incremento_Estab(m_ctx, upd::kIncrementoEstab2026, QStringLiteral("202605")));
    mark(QStringLiteral("5.00.A"));
    ok(true, kOkBang);
    return StepResult::Done;
}

// The history of what users changed in the programming and the values: one header a user's action
// (or batch) and its items. Its tables are written only by the stores, in the unit of work of the
// change they record.
StepResult Upgrader::step501A()
{
    // The key is declared inside the CREATE, so a rerun skips the table and its key together.
    m_ddl.createTableIfAbsent(QStringLiteral("S_HIST"),
                              QStringLiteral("(HIS_ID INTEGER NOT NULL, HIS_DATA TIMESTAMP NOT NULL, "
                                             "HIS_USUARIO VARCHAR(15), HIS_OPERACAO SMALLINT NOT NULL, "
                                             "HIS_CMP CHAR(6), HIS_UID VARCHAR(7), HIS_ITENS INTEGER, "
                                             "HIS_OBS VARCHAR(120), CONSTRAINT S_HIST01 PRIMARY KEY (HIS_ID))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_HIST02"), QStringLiteral("S_HIST"),
                              QStringLiteral("HIS_CMP, HIS_DATA"));
    // Old and new of each change: quantity, unit and budget value for programming; the own SA/SH/SP
    // (or the single value, in VU) for values. NULL where there was nothing before or after.
    m_ddl.createTableIfAbsent(
        QStringLiteral("S_HIST_ITEM"),
        QStringLiteral("(HIT_HIS INTEGER NOT NULL, HIT_UID VARCHAR(7), HIT_PA VARCHAR(10), HIT_TPFIN CHAR(1), "
                       "HIT_QT_ANT INTEGER, HIT_QT_NOVA INTEGER, HIT_VU_ANT DOUBLE PRECISION, "
                       "HIT_VU_NOVO DOUBLE PRECISION, HIT_VL_ANT DOUBLE PRECISION, HIT_VL_NOVO DOUBLE PRECISION, "
                       "HIT_SA_ANT DOUBLE PRECISION, HIT_SA_NOVO DOUBLE PRECISION, HIT_SH_ANT DOUBLE PRECISION, "
                       "HIT_SH_NOVO DOUBLE PRECISION, HIT_SP_ANT DOUBLE PRECISION, HIT_SP_NOVO DOUBLE PRECISION, "
                       "HIT_DETALHE VARCHAR(60))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_HIST_ITEM01"), QStringLiteral("S_HIST_ITEM"),
                              QStringLiteral("HIT_HIS"));
    {
        // The catalogue is asked first so that a rerun does not create the sequence again.
        Query q(m_tr, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'S_HIST_GEN'"));
        const bool tem = q.first();
        q.close();
        if (!tem) m_ddl.run(QStringLiteral("CREATE SEQUENCE S_HIST_GEN"));
    }
    mark(QStringLiteral("5.01.A")); // no notice: nothing for the user to do
    return StepResult::Done;
}

// When the month's work was last done and what it found: one row per competence and kind of work,
// replaced by each run (session/core/Etapas.h).
StepResult Upgrader::step501B()
{
    // The primary key on competence and kind keeps a single row per pair.
    m_ddl.createTableIfAbsent(
        QStringLiteral("S_ETAPA"),
        QStringLiteral("(ETA_CMP CHAR(6) NOT NULL, ETA_TIPO SMALLINT NOT NULL, "
                       "ETA_DATA TIMESTAMP NOT NULL, ETA_USUARIO VARCHAR(15), ETA_QTD INTEGER, "
                       "ETA_RESUMO VARCHAR(200), CONSTRAINT S_ETAPA01 PRIMARY KEY (ETA_CMP, ETA_TIPO))"));
    mark(QStringLiteral("5.01.B")); // no notice: nothing for the user to do
    return StepResult::Done;
}

// The stored totals of the programming, which the month's panel reads instead of every item: made
// from the items already stored; from here on the programming store keeps them with each write.
StepResult Upgrader::step501C()
{
    m_ddl.createTableIfAbsent(kTabelaTotaisProgramacao, Colunas_Totais_Programacao());
    // Runs on the same transaction; mark() commits its writes together with the marker, and a
    // rerun computes them again.
    RecalculoTotais(m_tr).todas();
    mark(QStringLiteral("5.01.C")); // no notice: nothing for the user to do
    return StepResult::Done;
}

// The server's account requests (access/core/ContasServidor.h): a station queues a change of a
// person's server account in the transaction of its own change; the account service serves it.
// The requester is set by the trigger, so no station can name another; a new password travels
// sealed to the service's public key, kept in S_CONTA_SERVICO.
StepResult Upgrader::step501D()
{
    m_ddl.createTableIfAbsent(
        QStringLiteral("S_CONTA_PEDIDO"),
        QStringLiteral("(PED_ID INTEGER NOT NULL, PED_TIPO VARCHAR(10) NOT NULL, PED_USUARIO VARCHAR(31) NOT NULL, "
                       "PED_SENHA VARCHAR(120), PED_SOLICITANTE VARCHAR(63), PED_DATA TIMESTAMP, "
                       "PED_SITUACAO CHAR(1), PED_RESPOSTA VARCHAR(200), PED_ATENDIDO TIMESTAMP, "
                       "CONSTRAINT S_CONTA_PEDIDO01 PRIMARY KEY (PED_ID))"));
    m_ddl.createIndexIfAbsent(QStringLiteral("S_CONTA_PEDIDO02"), QStringLiteral("S_CONTA_PEDIDO"),
                              QStringLiteral("PED_SITUACAO"));
    m_ddl.createTableIfAbsent(QStringLiteral("S_CONTA_SERVICO"), QStringLiteral("(SRV_CHAVE VARCHAR(64))"));
    {
        // The catalogue is asked first so that a rerun does not create the sequence again.
        Query q(m_tr, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'S_CONTA_PEDIDO_GEN'"));
        const bool tem = q.first();
        q.close();
        if (!tem) m_ddl.run(QStringLiteral("CREATE SEQUENCE S_CONTA_PEDIDO_GEN"));
    }
    // CREATE OR ALTER replaces the trigger on a rerun. Before each insert it overwrites the id,
    // requester, date, state, answer and served time, whatever the insert sent, so every request
    // starts as 'P' with no answer.
    m_ddl.run(QStringLiteral("CREATE OR ALTER TRIGGER S_CONTA_PEDIDO_BI FOR S_CONTA_PEDIDO "
                             "ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                             "NEW.PED_ID = NEXT VALUE FOR S_CONTA_PEDIDO_GEN; "
                             "NEW.PED_SOLICITANTE = CURRENT_USER; NEW.PED_DATA = CURRENT_TIMESTAMP; "
                             "NEW.PED_SITUACAO = 'P'; NEW.PED_RESPOSTA = NULL; NEW.PED_ATENDIDO = NULL; END"));
    // The trigger draws the number for requesters who hold no right on the sequence.
    m_ddl.run(QStringLiteral("GRANT USAGE ON SEQUENCE S_CONTA_PEDIDO_GEN TO TRIGGER S_CONTA_PEDIDO_BI"));
    // A public key: every station reads it to seal a password and to know it is in an office.
    m_ddl.run(QStringLiteral("GRANT SELECT ON S_CONTA_SERVICO TO PUBLIC"));
    mark(QStringLiteral("5.01.D")); // no notice: nothing for the user to do
    return StepResult::Done;
}

} // namespace pqx
