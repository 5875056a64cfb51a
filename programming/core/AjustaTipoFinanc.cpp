#include "session/core/Relatorio.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "base/Helpers.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "schema/core/upgrade/UpgradeHooks.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"

#include <vector>

namespace pqx
{
namespace
{

struct Item {
    QString cmp, uid, pa, tpfin;
};

QString tipoPorFinanciamento(const QString &ctf)
{
    if (ctf == QLatin1String("PCA") || ctf == QLatin1String("PCF")) return QStringLiteral("1");
    if (ctf == QLatin1String("PRD") || ctf == QLatin1String("PCM")) return QStringLiteral("2");
    if (ctf == QLatin1String("EST") || ctf == QLatin1String("REA")) return QStringLiteral("3");
    return QStringLiteral("0");
}

QString nomeTipo(const QString &t)
{
    if (t == QLatin1String("1")) return QStringLiteral("PAB");
    if (t == QLatin1String("2")) return QStringLiteral("MAC");
    if (t == QLatin1String("3")) return QStringLiteral("FAEC");
    return t; // "0" and "E" have no name: the code itself is logged
}

// The new type, or "0" when the row stays as it is.
QString novoTipo(RuleSource &rules, const Item &it)
{
    if (!Eh_Procedimento(it.pa) || it.pa == QLatin1String("1703101")) return QStringLiteral("0");
    if (rules.Descricao_Procedimento(it.pa, it.cmp) == MSG_PROC_NAO_ENCONTRADO) return QStringLiteral("0");
    if (rules.Eh_CNRAC(it.pa, it.cmp) || rules.Eh_Eletiva(it.cmp, it.pa)) return QStringLiteral("0");
    for (const char *r : {"0002", "0005", "0004", "0010", "0012"})
        if (rules.Tem_Regra(it.pa, it.cmp, QLatin1String(r))) return QStringLiteral("0");
    return tipoPorFinanciamento(rules.Financiamento_Procedimento(it.cmp, it.pa, it.uid).trimmed());
}

} // namespace

void Registra_Ajuste_Tipo_Financ(UpgradeHooks &hooks) { hooks.adjustFinancingType = Ajusta_Tipo_Financ_No_S_IPU; }

bool Ajusta_Tipo_Financ_No_S_IPU(AppContext &ctx)
{
    Transaction &tr = ctx.dm.tx();
    try {
        qint64 qtd = 0;
        {
            Query q(tr);
            q.add(QStringLiteral("select count(*) as QTD"));
            q.add(QStringLiteral("from   S_IPU i"));
            q.add(QStringLiteral("Where (i.IPU_TPFIN = '0'"));
            q.add(QStringLiteral("Or     i.IPU_TPFIN = 'E')"));
            qtd = q.first() ? q.integer(QStringLiteral("QTD")) : 0;
        }
        // The rules read columns of later table versions; on an older schema nothing is moved.
        if (qtd == 0 || !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_DOC")) ||
            !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_SECUN")) ||
            !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_CNRAC")) ||
            !tableExists(tr, QStringLiteral("S_PAREGR"))) {
            tr.commit();
            return true;
        }

        std::vector<Item> items;
        {
            Query q(tr, QStringLiteral("SELECT IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN FROM S_IPU "
                                       "WHERE IPU_TPFIN = '0' OR IPU_TPFIN = 'E'"));
            q.open();
            while (q.next())
                items.push_back({q.str(QStringLiteral("IPU_CMP")).trimmed(), q.str(QStringLiteral("IPU_UID")).trimmed(),
                                 q.str(QStringLiteral("IPU_PA")).trimmed(),
                                 q.str(QStringLiteral("IPU_TPFIN")).trimmed()});
        }

        QStringList log;
        RulesCache rules(ctx);
        for (const Item &it : items) {
            const QString novo = novoTipo(rules, it);
            if (novo == QLatin1String("0")) continue;
            {
                Query q(tr, QStringLiteral("SELECT IPU_TPFIN FROM S_IPU WHERE IPU_CMP = :CMP AND IPU_UID = :UID "
                                           "AND IPU_PA = :PA AND IPU_TPFIN = :TP"));
                q.bind(QStringLiteral("CMP"), it.cmp).bind(QStringLiteral("UID"), it.uid);
                q.bind(QStringLiteral("PA"), it.pa).bind(QStringLiteral("TP"), novo);
                if (q.first()) continue; // the item already exists under the right type
            }
            Query u(tr, QStringLiteral("UPDATE S_IPU SET IPU_TPFIN = :NOVO WHERE IPU_CMP = :CMP AND IPU_UID = :UID "
                                       "AND IPU_PA = :PA AND IPU_TPFIN = :TP"));
            u.bind(QStringLiteral("NOVO"), novo)
                .bind(QStringLiteral("CMP"), it.cmp)
                .bind(QStringLiteral("UID"), it.uid);
            u.bind(QStringLiteral("PA"), it.pa).bind(QStringLiteral("TP"), it.tpfin);
            u.exec();
            log << QStringLiteral("Alteração na Programação: Competência: %1 - RZOL: %2 - Proc: %3 - Tipo de "
                                  "Financiamento: De: %4 para: %5")
                       .arg(it.cmp, it.uid, it.pa, nomeTipo(it.tpfin), nomeTipo(novo));
        }
        tr.commit();
        // Written after the commit, so that the file never lists a change that was rolled back.
        for (const QString &line : log)
            Grava_Relatorio(ctx, line, QStringLiteral("PAxIPU.TXT"), false);
        if (!log.isEmpty()) Grava_Relatorio(ctx, QString(88, QLatin1Char('-')), QStringLiteral("PAxIPU.TXT"), false);
        return true;
    } catch (const DbError &) {
        tr.rollbackSilently();
        return false;
    }
}

} // namespace pqx
