#pragma once
// The chain of upgrade steps, one per table version, and the object that runs them.
#include "base/Session.h"
#include "schema/core/upgrade/SchemaEdit.h"
#include "schema/core/upgrade/Upgrade.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "ui/core/Dialogs.h"

#include <QList>
#include <QString>

namespace pqx
{

class Transaction;

// What the notices about the BDKWT ask the user to do.
inline const QString kPedidoBdkwt = QStringLiteral("Importe o BDKWT da competência novamente!");

// Abort: the road needs the user to end the program (a refused rollover or import, or a window
// this build lacks); the chain stops at once and the database keeps what was committed.
// Restart: a backup was restored in the window offered before the step; the chain starts over
// from the restored database's own marker.
enum class StepResult { Done, Failed, Abort, Restart };

class Upgrader;

struct UpgradeStep {
    const char *guard; // the step runs while the marker compares below this text
    const char *from;  // title shown in the warning: (de from para to)
    const char *to;
    bool stop;         // a failure ends the chain
    bool failureText;  // says "Falha ao gravar: " with the server's text
    bool firstWarning; // the warning shown whatever the programming
    StepResult (Upgrader::*body)();
};

const QList<UpgradeStep> &upgradeSteps();

class Upgrader
{
public:
    Upgrader(AppContext &ctx, const UpgradeHooks &hooks, AvisosAtualizacao avisar);

    // Reads the marker and whether there is programming; false when the control table is missing.
    bool start();
    const QString &marker() const { return m_marker; }
    bool temProgramacao() const { return m_temProgramacao; }
    // The markers written so far, in order.
    const QStringList &passos() const { return m_passos; }
    // Why the last step stopped the chain (Abort) or failed: the sentence the user read; empty
    // when nothing was said.
    const QString &causa() const { return m_causa; }

    void aviso(MsgKind tipo, const QString &texto, const QString &pedido = {});
    // The version the database keeps when the chain stops (the upgrade works on a copy); empty
    // when it keeps what the steps reached.
    void setVersaoSeParar(const QString &versao) { m_versaoSeParar = versao; }

    StepResult runStep(const UpgradeStep &step);

    StepResult step100B();
    StepResult step100C();
    StepResult step100D();
    StepResult step200A();
    StepResult step200AImport();
    StepResult step200B();
    StepResult step200C();
    StepResult step200D();
    StepResult step200E();
    StepResult step200F();
    StepResult step200G();
    StepResult step200H();
    StepResult step300A();
    StepResult step301A();
    StepResult step302A();
    StepResult step303A();
    StepResult step304A();
    StepResult step305A();
    StepResult step305B();
    StepResult step400A();
    StepResult step401B();
    StepResult step402C();
    StepResult step403D();
    StepResult step404E();
    StepResult step500A();
    StepResult step501A();
    StepResult step501B();
    StepResult step501C();
    StepResult step501D();

private:
    AppContext &m_ctx;
    const UpgradeHooks &m_hooks;
    Transaction &m_tr;
    SchemaEdit m_ddl;
    AvisosAtualizacao m_avisar;
    QString m_marker;
    QStringList m_passos;
    QString m_causa;
    QString m_versaoSeParar;
    bool m_temProgramacao = false;
    bool m_faltouArquivo = false; // a load of the running step found no file

    void falha(const QString &texto); // an error notice that is the step's cause

    void mark(const QString &marker); // writes CTR_TAB in the pending transaction and commits
    void ok(bool always, const QString &text, const QString &pedido = {});
    void exec(const QString &sql);     // one data statement, committed
    void carga(const QString &faltou); // a file a loader did without: a warning asking to find it
    QString readCompetence();
    bool hasProgrammingOf(const QString &cmp);
    bool procedureTableEmpty(const QString &cmp);
    void refreshStatus(); // session values from the control record, then the status bar
    bool readControl();   // marker and programming; false when the control table is missing
};

} // namespace pqx
