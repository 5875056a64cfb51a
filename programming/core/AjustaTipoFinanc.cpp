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

// The new type, or "0" when the row stays as it is.
QString novoTipo(RuleSource &rules, const Item &it)
{
    if (Eh_Procedimento(it.pa) && rules.Descricao_Procedimento(it.pa, it.cmp) == MSG_PROC_NAO_ENCONTRADO)
        return QStringLiteral("0");
    const QString t = Novo_Tipo_Financiamento(rules, it.cmp, it.pa, it.uid);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace

QString Novo_Tipo_Financiamento(RuleSource &rules, const QString &cmp, const QString &pa, const QString &uid)
{
    if (!Eh_Procedimento(pa) || pa == QLatin1String("1703101")) return {};
    if (rules.Eh_CNRAC(pa, cmp) || rules.Eh_Eletiva(cmp, pa)) return {};
    for (const char *r : {"0002", "0005", "0004", "0010", "0012"})
        if (rules.Tem_Regra(pa, cmp, QLatin1String(r))) return {};
    const QString ctf = rules.Financiamento_Procedimento(cmp, pa, uid).trimmed();
    if (ctf == QLatin1String("PCA") || ctf == QLatin1String("PCF")) return TPFIN_PAB;
    if (ctf == QLatin1String("PRD") || ctf == QLatin1String("PCM")) return TPFIN_MAC;
    if (ctf == QLatin1String("EST") || ctf == QLatin1String("REA")) return TPFIN_FAEC;
    return QStringLiteral("0");
}

QString Nome_Tipo_Relatorio(const QString &tpfin)
{
    const QString n = Nome_Financiamento(tpfin);
    return n.isEmpty() ? tpfin : n;
}

QString Linha_Relatorio_Tipo_Financ(const QString &cmp, const QString &uid, const QString &pa, const QString &de,
                                    const QString &para)
{
    return QStringLiteral("Alteração na Programação: Competência: ") + cmp + QStringLiteral(" - RZOL: ") + uid +
           QStringLiteral(" - Proc: ") + pa + QStringLiteral(" - Tipo de Financiamento: De: ") +
           Nome_Tipo_Relatorio(de) + QStringLiteral(" para: ") + Nome_Tipo_Relatorio(para);
}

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
            log << Linha_Relatorio_Tipo_Financ(it.cmp, it.uid, it.pa, it.tpfin, novo);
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
