/*
 * Holds the pure decision functions that both rule sources call once they have gathered the facts.
 * Date cut-offs compare competence text with fixed literals or go through Competencia::de against
 * Calendario marks. The habilitation, increment, service, occupation, provider type, management,
 * financing, CNRAC and elective decisions each take plain values or callbacks. The callbacks (tem,
 * autorizada, estabTem, casa) let the caller decide how a fact is looked up, while the rule itself
 * stays here. Decide_Incremento hands its two chosen percentages to Compoe_Incrementos.
 */
#include "programming/core/RuleDecisions.h"
#include "base/Competencia.h"
#include "programming/core/RuleSource.h"

namespace pqx
{

namespace
{
// Exact comparison with no trimming; callers trim where needed.
bool isOneOf(const QString &v, std::initializer_list<const char *> set)
{
    for (const char *s : set)
        if (v == QLatin1String(s)) return true;
    return false;
}
} // namespace

// Competences compare as text of the same width. For example, "200810" >= "200809" is true.
bool Regra_Servico_Vigente(const QString &cmp) { return cmp >= QLatin1String("200809"); }
// Only that single competence qualifies.
bool CBO_Por_Quatro_Digitos(const QString &cmp) { return cmp == QLatin1String("200809"); }
bool CBO_Apenas_Advertencia(const QString &cmp) { return cmp < QLatin1String("200809"); }
bool Tipo_Prestador_Vigente(const QString &cmp) { return cmp < QLatin1String("201501"); }
// Only rule 0004 has a start; every other rule is always in force.
bool Regra_Vigente(const QString &rule, const QString &cmp)
{
    return !(rule == QLatin1String("0004") && cmp < QLatin1String("201409"));
}
bool Isencao_3802_3806_Vigente(const QString &cmp) { return cmp >= QLatin1String("202507"); }
// Both ends are exclusive.
bool Periodo_Sem_Eletivas(const QString &cmp)
{
    return Competencia::de(cmp) > Calendario::fimFederalAntesPt90 &&
           Competencia::de(cmp) < Calendario::inicioEletivasPt90;
}
bool CNRAC_Por_Codigo(const QString &cmp) { return Competencia::de(cmp) < Calendario::inicioTabelaUnificada; }
bool Habilitacao_1515_3805_Vigente(const QString &cmp) { return cmp >= QLatin1String("202603"); }
bool Incremento_Estabelecimento_Vigente(const QString &cmp) { return cmp >= QLatin1String("202511"); }

bool Eh_Habilitacao_3802_3806(const QString &ha) { return isOneOf(ha, {"3802", "3803", "3804", "3805", "3806"}); }
bool Classificacao_Servico_0505(const QString &csf) { return isOneOf(csf, {"006", "007"}); }

bool So_3802_3806(const ExigenciasHabilitacao &req)
{
    // An empty list is not "only 3802-3806", so the exemption needs at least one requirement.
    if (req.isEmpty()) return false;
    for (const ExigenciaHabilitacao &r : req)
        if (!Eh_Habilitacao_3802_3806(r.habilitacao)) return false;
    return true;
}

bool Decide_Habilitacao(const ExigenciasHabilitacao &req, const QString &cmp, bool temAlguma, const TemHabilitacao &tem,
                        const TemHabilitacao &autorizada)
{
    // A procedure with no requirement passes.
    if (req.isEmpty()) return true;
    // Groups are runs of consecutive rows with the same grupo, so req must arrive ordered by
    // group. For example, with A:{x,y} and B:{z}, holding only z fails A and passes B.
    if (temAlguma) {
        qsizetype i = 0;
        while (i < req.size()) {
            const QString grp = req.at(i).grupo;
            bool all = true;
            // There is no early exit, because the loop must still move i past the rest of the
            // group.
            for (; i < req.size() && req.at(i).grupo == grp; ++i)
                if (!tem(req.at(i).habilitacao)) all = false;
            if (all) return true;
        }
    }
    // When no whole group is held, the exemption is tried next and authorisations last.
    if (Isencao_3802_3806_Vigente(cmp) && So_3802_3806(req)) return true;
    for (const ExigenciaHabilitacao &r : req)
        if (autorizada(r.habilitacao)) return true;
    return false;
}

bool Caso_0505(bool regra0002, bool tem0505, bool servico131) { return regra0002 && tem0505 && servico131; }

Money Decide_Incremento(const IncrementosProcedimento &rows, const TemHabilitacao &tem, bool regra0002, bool caso0505)
{
    // With rule 0002 outside the 0505 case, habilitation 0505 is left out of the others.
    const bool sem0505 = regra0002 && !caso0505;
    Money a, b;
    // Only habilitations the establishment holds count. For example, 2701 at 10, 2702 at 20 and
    // 3001 at 5 give a = 20 and b = 5.
    for (const auto &row : rows) {
        if (!tem(row.first)) continue;
        if (row.first == QLatin1String("2701") || row.first == QLatin1String("2702"))
            a = std::max(a, row.second);
        else if (!(row.first == QLatin1String("0505") && sem0505))
            b = std::max(b, row.second);
    }
    return Compoe_Incrementos(a, b);
}

bool Decide_Servico(const QString &cmp, const QStringList &exigidos, bool estabTemServico,
                    const std::function<bool(const QString &)> &estabTem)
{
    // Before the cut-off, or with nothing required, the check passes.
    if (!Regra_Servico_Vigente(cmp) || exigidos.isEmpty()) return true;
    // Without any service the establishment cannot match a pair.
    if (!estabTemServico) return false;
    for (const QString &p : exigidos)
        if (estabTem(p)) return true;
    return false;
}

bool CBO_Corresponde(const QString &aceito, const QString &tem, const QString &cmp)
{
    // An exact match, or only in 200809 the first four characters. For example, "225125" and
    // "225130" match then.
    return aceito == tem || (CBO_Por_Quatro_Digitos(cmp) && aceito.left(4) == tem.left(4));
}

bool Decide_CBO(bool dispensa, bool exige, bool estabTem, const std::function<bool()> &casa)
{
    // Any of the three flags skips the match, which casa computes only when needed.
    if (dispensa || !exige || !estabTem) return true;
    return casa();
}

bool Decide_Tipo_Prestador(const QString &cmp, const QStringList &aceitos, const QString &tipo)
{
    if (!Tipo_Prestador_Vigente(cmp) || aceitos.isEmpty()) return true;
    for (const QString &t : aceitos)
        if (t == QLatin1String("00") || t == tipo) return true;
    return false;
}

bool Decide_Gestao_Tabela(bool encontrado, const QString &cpx, const QString &ctf)
{
    return encontrado && (cpx.trimmed() == QLatin1String("AB") || ctf.trimmed() == QLatin1String("PCF"));
}

QString Decide_Financiamento(bool caso0505, bool encontrado, const QString &ctf)
{
    // The 0505 case wins over the table lookup.
    if (caso0505) return QStringLiteral("EST");
    return encontrado ? ctf : QStringLiteral("ERRO");
}

bool Decide_CNRAC(const QString &code, const QString &cmp, const QString &paCnrac)
{
    // Before the cut-off the stored CNRAC flag is ignored and only the three codes count.
    if (CNRAC_Por_Codigo(cmp)) return isOneOf(code, {"2601101", "2601103", "2601104"});
    return paCnrac.trimmed() == QLatin1String("S");
}

bool Decide_Eletiva(const QString &cmp, bool encontrado, const QString &paEletiva, const QString &paDoc)
{
    if (Periodo_Sem_Eletivas(cmp) || !encontrado) return false;
    // Elective when PA_ELETIVA is not "N" and PA_DOC is one of the listed values, both trimmed.
    return paEletiva.trimmed() != QLatin1String("N") && isOneOf(paDoc.trimmed(), {"2", "3", "4", "8", "9", "D"});
}

} // namespace pqx
