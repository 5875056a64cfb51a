/*
 * Rules shared by the increments pass: whether a stored code counts as a single procedure, the
 * warnings shown while the programming rows are locked, and an item's increment percentage.
 */
#include "programming/core/ApplyRules.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RuleSource.h"
#include "ui/core/Dialogs.h"

namespace pqx
{

bool Procedimento_Dos_Incrementos(const QString &pa)
{
    // Seven characters count unless the last two are "00", so "1234512" counts and "1234500" does
    // not. Nine characters count unless the last three are "000". Any other length never counts.
    if (pa.size() == 7) return pa.mid(5, 2) != QLatin1String("00");
    if (pa.size() == 9) return pa.mid(6, 3) != QLatin1String("000");
    return false;
}

QList<Aviso> Avisos_Bloqueio_Programacao()
{
    return {Aviso{MsgKind::Warning,
                  QStringLiteral("A Programação está sendo alterada por outro usuário!\n\n") +
                      QString(15, QLatin1Char(' ')) +
                      QStringLiteral("Enquanto isso a ficha orçamentária ficará BLOQUEADA."),
                  {}},
            Aviso{MsgKind::Warning, QStringLiteral("  Tente executar esta rotina novamente mais tarde"), {}}};
}

Money Percentual_Incremento_Item(RuleSource &rules, const QString &tpfin, const QString &code, const QString &estab,
                                 const QString &cmp)
{
    Money p;
    // For MAC items under rule 0002 or 0004, the rule-table percentage is not read and p stays
    // default-constructed.
    if (!(tpfin == TPFIN_MAC &&
          (rules.Tem_Regra(code, cmp, QStringLiteral("0002")) || rules.Tem_Regra(code, cmp, QStringLiteral("0004")))))
        p = rules.Percentual_Incremento(code, estab, cmp);
    const Money e = Numero_Incremento(rules.Incremento_Estabelecimento(code));
    // A positive establishment increment overrides whatever the rule table gave.
    if (e.raw() > 0) p = e;
    // The fixed raw value applies only when nothing positive was found above and Regra_1016 holds.
    if (p.raw() <= 0 && Regra_1016(rules, code, estab, cmp)) p = Money::fromRaw(101600);
    return p;
}

} // namespace pqx
