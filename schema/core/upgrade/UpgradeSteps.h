#pragma once
// The chain of upgrade steps, one per table version, and the object that runs them.
#include "base/Session.h"
#include "schema/core/upgrade/SchemaEdit.h"
#include "schema/core/upgrade/UpgradeHooks.h"

#include <QList>
#include <QString>

namespace pqx
{

class Transaction;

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
    bool failureText;  // shows "Falha ao gravar: " with the server's text
    bool firstWarning; // the warning shown whatever the programming
    StepResult (Upgrader::*body)();
};

const QList<UpgradeStep> &upgradeSteps();

class Upgrader
{
public:
    Upgrader(AppContext &ctx, const UpgradeHooks &hooks);

    // Reads the marker and whether there is programming; false when the control table is missing.
    bool start();
    const QString &marker() const { return m_marker; }
    bool temProgramacao() const { return m_temProgramacao; }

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

private:
    AppContext &m_ctx;
    const UpgradeHooks &m_hooks;
    Transaction &m_tr;
    SchemaEdit m_ddl;
    QString m_marker;
    bool m_temProgramacao = false;

    void mark(const QString &marker); // writes CTR_TAB in the pending transaction and commits
    void ok(bool always, const QString &text);
    void exec(const QString &sql); // one data statement, committed
    QString readCompetence();
    bool hasProgrammingOf(const QString &cmp);
    bool procedureTableEmpty(const QString &cmp);
    void refreshStatus(); // session values from the control record, then the status bar
    bool readControl();   // marker and programming; false when the control table is missing
};

} // namespace pqx
