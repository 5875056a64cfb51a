/*
 * Maps a programmed procedure's table financing code to the financing type it belongs under, and
 * formats the report line written when a type changes.
 */
#include "programming/core/AjustaTipoFinanc.h"
#include "base/Helpers.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/RulesCache.h"

namespace pqx
{

QString Novo_Tipo_Financiamento(RuleSource &rules, const QString &cmp, const QString &pa, const QString &uid)
{
    // Codes that are not single procedures, and this one code, return empty, meaning their type is
    // left alone.
    if (!Eh_Procedimento(pa) || pa == QLatin1String("1703101")) return {};
    if (rules.Eh_CNRAC(pa, cmp) || rules.Eh_Eletiva(cmp, pa)) return {};
    // Any one of these rules on the procedure in this competence leaves its type to the user.
    for (const char *r : {"0002", "0005", "0004", "0010", "0012"})
        if (rules.Tem_Regra(pa, cmp, QLatin1String(r))) return {};
    // Trimmed before comparing, so "PRD " still maps to TPFIN_MAC. Any code not listed below gives
    // "0".
    const QString ctf = rules.Financiamento_Procedimento(cmp, pa, uid).trimmed();
    if (ctf == QLatin1String("PCA") || ctf == QLatin1String("PCF")) return TPFIN_PAB;
    if (ctf == QLatin1String("PRD") || ctf == QLatin1String("PCM")) return TPFIN_MAC;
    if (ctf == QLatin1String("EST") || ctf == QLatin1String("REA")) return TPFIN_FAEC;
    return QStringLiteral("0");
}

QString Nome_Tipo_Relatorio(const QString &tpfin)
{
    const QString n = Nome_Financiamento(tpfin);
    // A code that Nome_Financiamento returns no name for is printed as the code itself.
    return n.isEmpty() ? tpfin : n;
}

QString Linha_Relatorio_Tipo_Financ(const QString &cmp, const QString &uid, const QString &pa, const QString &de,
                                    const QString &para)
{
    return QStringLiteral("Alteração na Programação: Competência: ") + cmp + QStringLiteral(" - RZOL: ") + uid +
           QStringLiteral(" - Proc: ") + pa + QStringLiteral(" - Tipo de Financiamento: De: ") +
           Nome_Tipo_Relatorio(de) + QStringLiteral(" para: ") + Nome_Tipo_Relatorio(para);
}

} // namespace pqx
