/*
 * Decides whether a procedure code can be programmed on an establishment's PAB, MAC or FAEC grid,
 * and what unit value and increment it then carries. Checagem_Comum asks the RuleSource for four
 * compatibility answers in one pass. Pode_Programar turns each failed answer into a rejection row
 * and decides whether the code is refused, while Financiamento_Aba checks the code's financing
 * type against the tab. The value and Incremento functions pick their source by financing type,
 * competence and rule conditions, and Verifica_Capacidade limits the quantity of medical
 * consultations. Every lookup goes through the RuleSource passed in; the only state kept here is
 * constant texts.
 */
#include "programming/core/Eligibility.h"
#include "base/Competencia.h"
#include "base/Session.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RuleDecisions.h"

#include <QRegularExpression>

namespace pqx
{

namespace
{
// True only when v equals one of the listed texts exactly; an empty list gives false.
bool isOneOf(const QString &v, std::initializer_list<const char *> set)
{
    for (const char *s : set)
        if (v == QLatin1String(s)) return true;
    return false;
}
const QString kPAB = QStringLiteral("PAB");
const QString kMAC = QStringLiteral("MAC");
const QString kFAEC = QStringLiteral("FAEC");
// Texts of the rejection rows, shared by every row that carries them.
const QString MSG_REJ_SERVICO = QStringLiteral("Procedimento Exige Serviço/Classificação Não Cadastrado");
const QString MSG_REJ_HABILITACAO = QStringLiteral("Procedimento Exige Habilitação Não Cadastrada");
const QString MSG_REJ_CBO_ADVERTENCIA = QStringLiteral("ADVERTENCIA: Procedimento Exige CBO Não Cadastrado");
const QString MSG_REJ_CBO = QStringLiteral("Procedimento Exige CBO Não Cadastrado");
const QString MSG_REJ_TIPO_PRESTADOR = QStringLiteral("Procedimento Incompativel com Tipo de Prestador");
} // namespace

// The CBO check is given the service result, so it must run after Compativel_Servico. Keeping the
// four answers lets a caller reuse them for several financing types through the second
// Pode_Programar.
ChecagemComum Checagem_Comum(RuleSource &src, const QString &code, const QString &estab, const QString &cmp,
                             const DadosEstabelecimento &dados)
{
    ChecagemComum c;
    c.servico = src.Compativel_Servico(code, estab, cmp);
    c.habilitacao = src.Compativel_Habilitacao(code, estab, cmp);
    c.cbo = src.Compativel_CBO(code, estab, cmp, c.servico);
    c.tipoPrestador = src.Compativel_Tipo_Prestador(code, estab, cmp, dados.tipoPrestador);
    return c;
}

// Runs Checagem_Comum itself, so each call queries the four checks again.
bool Pode_Programar(RuleSource &src, const QString &code, const QString &estab, const QString &financ,
                    const QString &descricao, const QString &cmp, const DadosEstabelecimento &dados,
                    ListaRejeicoes &rejeicoes)
{
    return Pode_Programar(Checagem_Comum(src, code, estab, cmp, dados), src, code, estab, financ, descricao, cmp, dados,
                          rejeicoes);
}

bool Pode_Programar(const ChecagemComum &comum, RuleSource &src, const QString &code, const QString &estab,
                    const QString &financ, const QString &descricao, const QString &cmp,
                    const DadosEstabelecimento &dados, ListaRejeicoes &rejeicoes)
{
    bool ok = true;
    // Every failed check appends a rejection row, but only checks with counts set make the answer
    // false. A code can therefore pass and still leave a warning row.
    auto reject = [&](const QString &msg, bool counts) {
        rejeicoes.append({financ, code, descricao, msg});
        if (counts) ok = false;
    };
    if (!comum.servico) reject(MSG_REJ_SERVICO, true);
    if (!comum.habilitacao) reject(MSG_REJ_HABILITACAO, true);
    if (!comum.cbo) {
        // When CBO_Apenas_Advertencia holds for the competence, a missing CBO only adds a warning
        // row and does not refuse the code.
        if (CBO_Apenas_Advertencia(cmp))
            reject(MSG_REJ_CBO_ADVERTENCIA, false);
        else
            reject(MSG_REJ_CBO, true);
    }
    if (!comum.tipoPrestador) reject(MSG_REJ_TIPO_PRESTADOR, true);
    // Applies only to code 1703101 before the unified table starts. Hierarchy levels 03, 04, 06,
    // 07 and 08 refuse it on PAB, levels 01, 02 and 05 refuse it on MAC, and any other level
    // passes both.
    if (code == QLatin1String("1703101") && Competencia::de(cmp) < Calendario::inicioTabelaUnificada) {
        const QString nh = dados.nivelHierarquia;
        if (financ == kPAB && isOneOf(nh, {"03", "04", "06", "07", "08"}))
            reject(QStringLiteral(
                       "De acordo com o Nível de Hierarquia, este procedimento deve ser programado na ABA MAC "),
                   true);
        if (financ == kMAC && isOneOf(nh, {"01", "02", "05"}))
            reject(QStringLiteral(
                       "De acordo com o Nível de Hierarquia, este procedimento deve ser programado na ABA PAB "),
                   true);
    }
    // The message ends with the session's Condicao_Gestao in parentheses.
    if (!src.Compativel_Gestao(code, cmp, financ))
        reject(QStringLiteral("Procedimento Incompativel com gestao da secretaria. (") +
                   src.ctx().session.Condicao_Gestao + QStringLiteral(")"),
               true);
    // Regra_1016 overrides every counting rejection, but the rows already appended stay in the
    // list.
    if (!ok && Regra_1016(src, code, estab, cmp)) ok = true;
    return ok;
}

ResultadoAba Financiamento_Aba(RuleSource &src, const QString &financ, const QString &code, const QString &estab,
                               const QString &cmp, const DadosEstabelecimento &dados)
{
    ResultadoAba r;
    // Aggregate codes are refused outright. Codes that Exige_So_3802_3806 does not bind are
    // accepted. Any other code must meet one of the alternatives below.
    if (financ == kFAEC) {
        if (Eh_Agregado(code)) {
            r.mensagem = MSG_FAEC_AGREGADO;
            return r;
        }
        if (!src.Exige_So_3802_3806(code, cmp)) {
            r.aceito = true;
            return r;
        }
        const QString ctf = src.Financiamento_Procedimento(cmp, code, estab).trimmed();
        QString msg =
            QStringLiteral("Programção FAEC, Estabelecimento:") + estab + QStringLiteral("\n Procedimento ") + code;
        struct Alt {
            std::function<bool()> holds;
            const char *line;
        };
        // The alternatives are tried in this order, so later rule lookups are skipped as soon as
        // one holds.
        const Alt alts[] = {
            {[&] { return ctf == QLatin1String("EST"); }, " - Não tem o tipo de financiamento."},
            {[&] { return src.Eh_CNRAC(code, cmp); }, " - Não é CNRAC."},
            {[&] { return src.Eh_Eletiva(cmp, code); }, " - Não é ELETIVA."},
            {[&] { return src.Tem_Regra(code, cmp, QStringLiteral("0005")); }, " - Não possui Regra Cond 0005."},
            {[&] { return (dados.ha3202 || dados.ha3203) && src.Tem_Regra(code, cmp, QStringLiteral("0010")); },
             " - Estabelecimento não possui Habilitações 3202, 3203 com Regra Cond 0010."},
            {[&] { return dados.ha0203 && src.Tem_Regra(code, cmp, QStringLiteral("0004")); },
             " - Estabelecimento não possui Habilitação 0203 com Regra Cond 0004"},
            {[&] { return dados.ha3801 && src.Tem_Regra(code, cmp, QStringLiteral("0012")); },
             " - Estabelecimento não possui Habilitações 3801 com Regra Cond 0012."},
        };
        // Each alternative that fails adds its line, so when all seven fail the message lists
        // every reason under the establishment and code header. If, say, the third holds, the two
        // lines gathered so far are dropped.
        for (const Alt &a : alts) {
            if (a.holds()) {
                r.aceito = true;
                return r;
            }
            msg += QLatin1Char('\n') + QString::fromUtf8(a.line);
        }
        r.mensagem = msg;
        return r;
    }

    // The financing type is trimmed before the comparisons below.
    const QString ctf = src.Financiamento_Procedimento(cmp, code, estab).trimmed();
    if (financ == kPAB) {
        // PCA is always accepted on PAB, and PCF only before 201407. The competence is compared as
        // text, so it must be YYYYMM: "201406" passes, while "201407" gets the message.
        if (ctf == QLatin1String("PCA") || (ctf == QLatin1String("PCF") && cmp < QLatin1String("201407"))) {
            r.aceito = true;
        } else if (ctf == QLatin1String("PCF")) {
            r.mensagem = QStringLiteral("A partir da competencia 07/2014\n\nNão pode programar PAB e Vig.Sanit.\n\n"
                                        "Toda produção sera aprovada sem limite fisico/financeiro");
        } else {
            r.mensagem = QStringLiteral("Procedimento não pertence ao PAB");
        }
        return r;
    }
    if (financ == kMAC) {
        // Code 1703101 belongs to MAC whatever its financing type. EST needs rule condition 0002.
        if (ctf == QLatin1String("PRD") || ctf == QLatin1String("PCM") || code == QLatin1String("1703101") ||
            (ctf == QLatin1String("EST") && src.Tem_Regra(code, cmp, QStringLiteral("0002"))))
            r.aceito = true;
        else
            r.mensagem = QStringLiteral("Procedimento não pertence ao MAC");
        return r;
    }
    // Any other financing text, including an empty one, is refused with it quoted.
    r.mensagem = QStringLiteral("Tipo de financiamento inválido: ") + financ;
    return r;
}

Money Valor_Unitario_Programacao(RuleSource &src, const QString &financ, const QString &cmp, const QString &code,
                                 bool zeroSecundario053)
{
    // With zeroSecundario053 set, a 053 secondary detail is worth zero. Up to fimFaecPelaTabela,
    // FAEC takes the table value. Later FAEC codes, and PAB and MAC, take the local value.
    if (financ == kFAEC) {
        if (zeroSecundario053 && src.Secundario_Detalhe_053(code, cmp)) return Money();
        if (Competencia::de(cmp) <= Calendario::fimFaecPelaTabela)
            return src.Valor_Tabela_Procedimento(cmp, code, QStringLiteral("TOTAL"));
    }
    return src.Valor_Local_Procedimento(cmp, code, QStringLiteral("TOTAL"));
}

Money Numero_Incremento(const QString &text)
{
    bool ok = false;
    // Text that does not parse as a number after trimming gives zero, so invalid text and "0" read
    // alike.
    const double v = text.trimmed().toDouble(&ok);
    return ok ? Money::fromDouble(v) : Money();
}

Money Incremento_MAC(RuleSource &src, const QString &code, const QString &estab, const QString &cmp)
{
    // Rule condition 0002 or 0004 means no increment on MAC.
    if (src.Tem_Regra(code, cmp, QStringLiteral("0002")) || src.Tem_Regra(code, cmp, QStringLiteral("0004")))
        return Money();
    return src.Percentual_Incremento(code, estab, cmp);
}

bool Regra_1016(RuleSource &src, const QString &code, const QString &estab, const QString &cmp)
{
    // All four conditions must hold; the checks that need no lookup come first.
    return Habilitacao_1515_3805_Vigente(cmp) && code.startsWith(QLatin1String("030501")) &&
           src.Estab_Tem_1515_3805(estab, cmp) && src.Proc_Exige_1515_3805(code, cmp);
}

static const Money k1016 = Money::fromRaw(101600);

Money Incremento_FAEC(RuleSource &src, const QString &code, const QString &estab, const QString &cmp)
{
    // A positive establishment increment replaces the percentage. If the result is still zero or
    // negative and Regra_1016 holds, k1016 is used. For example, a percentage of 0 with
    // establishment text "abc" gives 0, and Regra_1016 then yields k1016.
    Money p = src.Percentual_Incremento(code, estab, cmp);
    const Money e = Numero_Incremento(src.Incremento_Estabelecimento(code));
    if (e.raw() > 0) p = e;
    if (p.raw() <= 0 && Regra_1016(src, code, estab, cmp)) p = k1016;
    return p;
}

Money Incremento_Procedimento(RuleSource &src, const QString &financ, const QString &code, const QString &estab,
                              const QString &cmp)
{
    if (financ == kMAC) return Incremento_MAC(src, code, estab, cmp);
    if (financ == kFAEC) return Incremento_FAEC(src, code, estab, cmp);
    // PAB, and any other financing text, use the percentage as it stands.
    return src.Percentual_Incremento(code, estab, cmp);
}

bool Consulta_Medica(const QString &code, const QString &cmp)
{
    // Seven-digit codes under 02012 or 07012 count as consultations in every competence. 030101004
    // counts up to 201006 and 030101007 from 201007, so exactly one of them applies in any month.
    if (code.size() == 7 && (code.startsWith(QLatin1String("02012")) || code.startsWith(QLatin1String("07012"))))
        return true;
    if (code == QLatin1String("030101004")) return cmp <= QLatin1String("201006");
    if (code == QLatin1String("030101007")) return cmp >= QLatin1String("201007");
    return false;
}

ResultadoCapacidade Verifica_Capacidade(qint64 quantidade, int capacidade, const QString &cmp)
{
    ResultadoCapacidade r;
    r.quantidade = quantidade;
    // Within capacity the quantity is kept unchanged, and only zero is refused with a message.
    if (quantidade <= capacidade) {
        if (quantidade == 0) {
            r.aceito = false;
            r.mensagem = QStringLiteral("É necessário informar a quantidade em procedimento de consulta!");
        }
        return r;
    }
    // Above capacity before 201501, the quantity is refused and clamped to the capacity: 50 with a
    // capacity of 40 gives quantity 40. From 201501 the quantity stands and only the alert message
    // is set.
    if (cmp < QLatin1String("201501")) {
        r.aceito = false;
        r.quantidade = capacidade;
        r.mensagem = QStringLiteral("Excedeu Capacidade Instalada, que é de ") + QString::number(capacidade);
        return r;
    }
    r.mensagem = QStringLiteral("Alerta, Esta programação está ultrapassando o parâmetro recomendado pela\n\n"
                                "Portaria GM/TZ nº 1.101/2002 que é de 4 consultas médicas por hora");
    return r;
}

QString Mensagem_Em_Linha(const QString &text)
{
    // Each run of CR and LF characters becomes a single " / ", so "a\r\n\nb" gives "a / b". The
    // expression is static, so it is built once.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QString t = text;
    t.replace(breaks, QStringLiteral(" / "));
    return t;
}

} // namespace pqx
