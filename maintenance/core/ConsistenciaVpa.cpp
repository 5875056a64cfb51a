// The values half of the consistency check: the manager's own and federal parts of the local
// values, and the federal complement recorded for the other municipalities of the federal unit.
#include "base/Competencia.h"
#include "db/core/Query.h"
#include "schema/core/updates/ValueCodec.h"
#include "maintenance/core/ConsistenciaInterna.h"
#include "ui/core/Progress.h"
#include "values/core/FederalRules.h"
#include "values/core/ValuesFile.h"

namespace pqx
{
namespace
{

// Refusal texts shared by the federal rules. The two 100% texts are also used by the fixed
// four-code rule below, whatever the elective mark.
const QString kFederalNaoInformar = QStringLiteral("Valor Federal Eletivo nao deve ser informado neste proced.");
const QString kFederalSH100 = QStringLiteral("Valor Federal S.H. nao deve ser superior a 100% do WOKLIB");
const QString kFederalSP100 = QStringLiteral("Valor Federal S.P. nao deve ser superior a 100% do WOKLIB");

// One row under check. codigo joins PA_ID and PA_DV. The ref values are the table's PA_SA, PA_SH
// and PA_SP. percMaximo stays empty when the query has no COMPLFEDERAL column.
struct Linha {
    QString municipio, financ, codigo, descricao, eletiva, percMaximo;
    Money proprioSA, proprioSH, proprioSP, federalSA, federalSH, federalSP, refSA, refSH, refSP;
};

// Competences are six-digit year-month strings, so plain string comparison orders them. Thresholds
// are tested newest first and the first match wins: "202503" gets the second text and "202412" the
// third.
QString mensagemEletiva(const QString &c)
{
    if (c >= QLatin1String("202509"))
        return QStringLiteral("Vlr.Federal Eletiva invalido, conforme PRT TRUV/TZ 3.245 09 set. 2025.");
    if (c >= QLatin1String("202501"))
        return QStringLiteral("Vlr.Federal Eletiva invalido, conforme PRT TRUV/TZ 2324/2024.");
    return QStringLiteral("Vlr.Federal Eletiva invalido-PT/GM 1.340 29/06/12, art.5, paragrafo 2");
}

// Financing of a unified-table procedure by its PA_CTF.
QString financiamentoValores(const QString &ctf)
{
    // The code is trimmed first. Anything other than 02, 04, 05 or 06, an empty code included,
    // counts as PAB.
    const QString f = ctf.trimmed();
    if (f == QLatin1String("02") || f == QLatin1String("04")) return QStringLiteral("FAEC");
    if (f == QLatin1String("05") || f == QLatin1String("06")) return QStringLiteral("MAC");
    return QStringLiteral("PAB");
}

bool federalValido(const Linha &l, const QString &c)
{
    // Hands the row's maximum percentage, federal parts and reference parts to
    // Valor_Federal_Valido in the order that function takes them.
    return Valor_Federal_Valido(l.percMaximo, l.refSH, l.refSP, c, l.federalSA, l.refSA, l.federalSP, l.federalSH);
}

// Rules on the federal parts, shared by the local values and the other municipalities.
void regrasFederais(const Linha &l, const QString &c, const std::function<void(const QString &)> &add)
{
    // The elective mark depends on the competence: up to 201507 it is "2" or "3", afterwards "S".
    // Any other value counts as not elective in that period.
    const bool el23 = l.eletiva == QLatin1String("2") || l.eletiva == QLatin1String("3");
    const bool elS = l.eletiva == QLatin1String("S");
    // Only the hospital parts (S.H. plus S.P.) decide whether a non-elective row wrongly carries
    // federal values; a federal ambulatorial part alone adds no message here.
    const Money hospital = l.federalSH + l.federalSP;
    if (c <= QLatin1String("201507")) {
        if (!el23 && hospital.raw() > 0) add(kFederalNaoInformar);
        if (el23 && !federalValido(l, c)) add(mensagemEletiva(c));
    } else {
        if (!elS && hospital.raw() > 0) add(kFederalNaoInformar);
        // The 100% caps apply to elective rows only up to 202308. A federal S.H. of 150 against a
        // WOKLIB S.H. of 100 gives kFederalSH100 in 202307, but nothing from this block in 202309.
        if (elS && c <= QLatin1String("202308")) {
            if (l.federalSH > l.refSH) add(kFederalSH100);
            if (l.federalSP > l.refSP) add(kFederalSP100);
        }
        if (elS && !federalValido(l, c)) add(mensagemEletiva(c));
    }
    static const QStringList semFederal = {QStringLiteral("0405050097"), QStringLiteral("0405050100"),
                                           QStringLiteral("0405050119"), QStringLiteral("0405050372")};
    // For these four codes, from 201908 to 202302, any positive federal part is refused whatever
    // the elective mark, so a row may receive the same text twice.
    if (c > QLatin1String("201907") && c < QLatin1String("202303") && semFederal.contains(l.codigo)) {
        if (l.federalSA.raw() > 0) add(kFederalNaoInformar);
        if (l.federalSH.raw() > 0) add(kFederalSH100);
        if (l.federalSP.raw() > 0) add(kFederalSP100);
    }
}

// Appends messages in a fixed order: negative own parts, own hospital parts before federal
// electives began, FAEC own parts up to 201509, the federal rules, and finally own hospital parts
// without a WOKLIB reference.
void regrasProprias(const Linha &l, const QString &c, const std::function<void(const QString &)> &add)
{
    if (l.proprioSA.raw() < 0) add(QStringLiteral("Valor proprio Ambulatorial NEGATIVO"));
    if (l.proprioSP.raw() < 0) add(QStringLiteral("Valor proprio S.P. NEGATIVO"));
    if (l.proprioSH.raw() < 0) add(QStringLiteral("Valor proprio S.H. NEGATIVO"));
    // This boundary is compared as a Competencia value, unlike the string thresholds around it.
    if (Competencia::de(c) <= Calendario::inicioEletivasFederais) {
        if (l.proprioSP.raw() > 0) add(QStringLiteral("Vlr.proprio S.P. nao deve ser Inf.nesta compt."));
        if (l.proprioSH.raw() > 0) add(QStringLiteral("Vlr.proprio S.H. nao deve ser Inf.nesta compt."));
    }
    if (l.financ == QLatin1String("FAEC") && c <= QLatin1String("201509")) {
        if (l.proprioSA.raw() > 0) add(QStringLiteral("Valor proprio Ambulatorial FAEC Informado"));
        if (l.proprioSP.raw() > 0) add(QStringLiteral("Valor proprio S.P. FAEC Informado"));
        if (l.proprioSH.raw() > 0) add(QStringLiteral("Valor proprio S.H. FAEC Informado"));
    }
    regrasFederais(l, c, add);
    if (c > QLatin1String("201507")) {
        if (l.proprioSP.raw() > 0 && l.refSP.raw() == 0)
            add(QStringLiteral("Valor proprio S.P. nao deve ser informado sem valor de referencia WOKLIB"));
        if (l.proprioSH.raw() > 0 && l.refSH.raw() == 0)
            add(QStringLiteral("Valor proprio S.H. nao deve ser informado sem valor de referencia WOKLIB"));
    }
}

// The ordinance join and column of the maximum percentage, from 202501; the column name comes
// from the table's own fixed list, never from outside input.
void juntaPortaria(Query &q, const QString &c)
{
    // Before 202501 neither the join nor the column is added, so the query has no COMPLFEDERAL
    // field and the callers leave percMaximo empty.
    if (c < QLatin1String("202501")) return;
    q.add(QStringLiteral("left outer join S_PORTARIAPNRF P on P.COMP_INI <= A.PA_CMP and P.COMP_FIM >= A.PA_CMP"));
    q.add(QStringLiteral("  and P.PROCEDIMENTO = A.PA_ID || A.PA_DV"));
}

QString colunaPortaria(const QString &c, const QString &municipio)
{
    if (c < QLatin1String("202501")) return {};
    // The column chosen depends on both the competence and the municipality. The leading comma
    // appends it to the select list.
    return QStringLiteral(", P.") + Coluna_Percentual_Maximo(c, municipio) + QStringLiteral(" as COMPLFEDERAL");
}

// A null cell gives a default Money; any other value is converted through double.
Money valor(const Query &q, int i) { return q.isNull(i) ? Money() : Money::fromDouble(q.value(i).toDouble()); }

// The row as the values file writer reads it, so the check reports every refusal of the file.
ValoresProcedimentoVTP paraArquivo(const Linha &l, const QString &c)
{
    // municipio, financ and descricao are not copied. The writer's check sees only the code, the
    // mark, the maximum, the competence and the three value triples.
    ValoresProcedimentoVTP v;
    v.codigo = l.codigo;
    v.eletiva = l.eletiva;
    v.maximo = l.percMaximo;
    v.competenciaValor = c;
    v.proprioSA = l.proprioSA, v.proprioSH = l.proprioSH, v.proprioSP = l.proprioSP;
    v.federalSA = l.federalSA, v.federalSH = l.federalSH, v.federalSP = l.federalSP;
    v.refSA = l.refSA, v.refSH = l.refSH, v.refSP = l.refSP;
    return v;
}

} // namespace

// Makes two passes over competence c. The first covers the installation's own values in S_VPA; the
// second covers the federal complement in S_COMPL_FEDERAL. Each row can add several findings to
// out, in the order the rules run. A cancel throws Cancelado and leaves what was already added.
void Consiste_VPA(AppContext &ctx, Transaction &tr, Progress &progress, const QString &c, ListaAchados &out)
{
    const QString mn = ctx.session.Municipio_Instalacao;
    // The file rules and the codec keys are fetched once and used by both passes.
    const QString regrasArquivo = Competencia_Regras_VTP(ctx, c);
    // The maximum percentages, from 202501, are stored encoded.
    const ValueCodecKeys chaves = c >= QLatin1String("202501") ? Chaves_Valores() : ValueCodecKeys{};
    auto maximo = [&](const Query &q, int i, const QString &codigo) {
        if (q.isNull(i)) return QString();
        return Percentual_Maximo(q.value(i).toString(), c, codigo, chaves);
    };
    // The returned closure captures the row by reference, so it is used only inside the loop
    // iteration that owns that row.
    auto achado = [&out](const Linha &l) {
        return [&out, &l](const QString &msg) {
            out.append({l.financ, l.municipio, l.codigo, l.descricao, msg, false});
        };
    };
    {
        Query q(tr);
        q.add(QStringLiteral("select A.PA_ID, A.PA_DV, A.PA_DC, A.PA_CTF, A.PA_ELETIVA, A.PA_SA, A.PA_SH, A.PA_SP,"));
        q.add(QStringLiteral("  B.VPA_SA_GESTOR, B.VPA_SH_GESTOR, B.VPA_SP_GESTOR,"));
        q.add(QStringLiteral("  B.VPA_SA_FEDERAL, B.VPA_SH_FEDERAL, B.VPA_SP_FEDERAL") + colunaPortaria(c, mn));
        q.add(QStringLiteral("from S_VPA B join S_PROCED A on A.PA_CMP = B.VPA_CMP and A.PA_ID = B.VPA_PA"));
        juntaPortaria(q, c);
        q.add(QStringLiteral("where B.VPA_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), c);
        q.open();
        // True only from 202501, when colunaPortaria added the field; only then is column 14 read.
        const bool temPortaria = q.fieldIndex(QStringLiteral("COMPLFEDERAL")) >= 0;
        while (q.next()) {
            if (progress.cancelled()) throw Cancelado{};
            Linha l;
            l.municipio = mn;
            l.codigo = q.value(0).toString().trimmed() + q.value(1).toString().trimmed();
            l.descricao = q.value(2).toString().trimmed();
            l.financ = financiamentoValores(q.value(3).toString());
            l.eletiva = q.value(4).toString().trimmed();
            l.refSA = valor(q, 5), l.refSH = valor(q, 6), l.refSP = valor(q, 7);
            l.proprioSA = valor(q, 8), l.proprioSH = valor(q, 9), l.proprioSP = valor(q, 10);
            l.federalSA = valor(q, 11), l.federalSH = valor(q, 12), l.federalSP = valor(q, 13);
            if (temPortaria) l.percMaximo = maximo(q, 14, l.codigo);
            regrasProprias(l, c, achado(l));
            // A row refused by the file writer reports that refusal too, even if the rules above
            // already flagged it.
            if (const QString recusa = Recusa_Valores_VTP(paraArquivo(l, c), regrasArquivo); !recusa.isEmpty())
                achado(l)(recusa);
        }
    }

    // The second pass is skipped for municipal management ("M") and for competences 201601 to
    // 201705.
    if (ctx.session.Tipo_Gestao == QLatin1String("M") || (c > QLatin1String("201512") && c < QLatin1String("201706")))
        return;
    Query q(tr);
    q.add(QStringLiteral("select F.FED_IBGE, A.PA_ID, A.PA_DV, A.PA_DC, A.PA_ELETIVA, A.PA_SA, A.PA_SH, A.PA_SP,"));
    q.add(QStringLiteral("  F.FED_SA, F.FED_SH, F.FED_SP") + colunaPortaria(c, mn));
    q.add(QStringLiteral("from S_COMPL_FEDERAL F"));
    q.add(QStringLiteral("join S_PROCED A on A.PA_CMP = F.FED_CMPT and A.PA_ID || A.PA_DV = F.FED_PROC"));
    juntaPortaria(q, c);
    // Other municipalities are picked by the two-character state prefix of the installation's IBGE
    // code.
    q.add(QStringLiteral("where F.FED_CMPT = :CMP and substring(F.FED_IBGE from 1 for 2) = :UF"));
    q.bind(QStringLiteral("CMP"), c).bind(QStringLiteral("UF"), mn.left(2));
    q.open();
    const bool temPortaria = q.fieldIndex(QStringLiteral("COMPLFEDERAL")) >= 0;
    while (q.next()) {
        if (progress.cancelled()) throw Cancelado{};
        Linha l;
        l.municipio = q.value(0).toString().trimmed();
        // Complement rows are always reported as FAEC and carry no own values, so only the federal
        // rules run on them.
        l.financ = QStringLiteral("FAEC");
        l.codigo = q.value(1).toString().trimmed() + q.value(2).toString().trimmed();
        l.descricao = q.value(3).toString().trimmed();
        l.eletiva = q.value(4).toString().trimmed();
        l.refSA = valor(q, 5), l.refSH = valor(q, 6), l.refSP = valor(q, 7);
        l.federalSA = valor(q, 8), l.federalSH = valor(q, 9), l.federalSP = valor(q, 10);
        if (temPortaria) l.percMaximo = maximo(q, 11, l.codigo);
        regrasFederais(l, c, achado(l));
        if (const QString recusa = Recusa_Complemento_VTP(l.municipio, l.codigo, l.eletiva, c, l.federalSA, l.federalSH,
                                                          l.federalSP, l.refSA, l.refSH, l.refSP, regrasArquivo);
            !recusa.isEmpty())
            achado(l)(recusa);
    }
}

} // namespace pqx
