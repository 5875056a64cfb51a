// The save of the values window and the updates that only change its grid.
#include "base/Competencia.h"
#include "db/core/DataModule.h"
#include "db/core/ReferenceTables.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/RulesCache.h"
#include "programming/core/Historico.h"
#include "programming/core/RecalculaProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ApplyRules.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "values/core/ArmazemValores.h"
#include "values/core/ImportaValores.h"
#include "values/core/ValoresVigentes.h"

#include <QHash>

namespace pqx
{

namespace
{
// Zero in the grid's text form, written into every money cell that is cleared.
const QString kZero = QStringLiteral("0,00");

// Grid codes carry a check digit after a hyphen; this keeps at most nine characters before it,
// e.g. "030101007-2" gives "030101007", the key used by S_VPA and ArmazemValores.
QString codigoSemDigito(const QString &codigo) { return codigo.section(QLatin1Char('-'), 0, 0).left(9); }
} // namespace

// Checks rows in order and stops at the first bad one, returning its row index and text; rows with
// an empty code are skipped. Before the cut only the vigente cell is checked: it must parse and
// must not be blank.
std::optional<ValoresVigentes::Recusa> ValoresVigentes::valida() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QStringList &r = m_rows.at(i);
        const QString code = r[ColVal::Codigo];
        if (code.isEmpty()) continue;
        if (m_antesCorte) {
            if (!Le_Valor(r[ColVal::VigenteSA]) || r[ColVal::VigenteSA].trimmed().isEmpty())
                return Recusa{i, QStringLiteral("Valor Inválido para o Procedimento ") + code};
            continue;
        }
        std::optional<Money> v[ColVal::Count];
        // Columns 3-5, 7-9 and 11-13 are the SA, SH and SP amounts of the reference, own and
        // federal groups; the hospital totals are not checked because the grid derives them.
        for (int c : {3, 4, 5, 7, 8, 9, 11, 12, 13}) {
            v[c] = Le_Valor(r[c]);
            if (!v[c]) return Recusa{i, QStringLiteral("Valor Invalido para o Procedimento ") + code};
        }
        // A default Money serves as zero for every comparison below.
        const Money z;
        if (*v[ColVal::ProprioSA] < z)
            return Recusa{i, QStringLiteral("Valor Ambulatorial Próprio Inválido para o Procedimento ") + code};
        // After inicioEletivasFederais an own SH or SP must not be negative, and may be positive
        // only when its reference is positive: RefSH 0,00 with ProprioSH 10,00 is refused.
        if (Competencia::de(m_cmp) > Calendario::inicioEletivasFederais) {
            const Money sp = *v[ColVal::ProprioSP], sh = *v[ColVal::ProprioSH];
            if (sp < z || (sp > z && *v[ColVal::RefSP] == z))
                return Recusa{i, QStringLiteral("Valor S.P. Próprio Inválido para o Procedimento ") + code};
            if (sh < z || (sh > z && *v[ColVal::RefSH] == z))
                return Recusa{i, QStringLiteral("Valor S.H. Próprio Inválido para o Procedimento ") + code};
        }
        // A maximum that is not an integer is checked as "0"; an empty one stays empty and reaches
        // Valor_Federal_Valido as such.
        QString m = r[ColVal::Maximo].trimmed();
        bool ok = true;
        Inteiro_Ou_Zero(m, &ok);
        if (!m.isEmpty() && !ok) m = QStringLiteral("0");
        if (!Valor_Federal_Valido(m, *v[ColVal::RefSH], *v[ColVal::RefSP], m_cmp, *v[ColVal::FederalSA],
                                  *v[ColVal::RefSA], *v[ColVal::FederalSP], *v[ColVal::FederalSH]))
            return Recusa{i, QStringLiteral("Valor Federal Inválido para o Procedimento ") + code};
    }
    return std::nullopt;
}

// Expects cells that Le_Valor parses, as valida ensures before a save. Before the cut only total
// is filled; after it total is RefSA plus own SA, e.g. 10,00 + 2,50 = 12,50, and checkedIn throws
// AmountError when the sum leaves the double-precision range.
ValoresLocais ValoresVigentes::valoresDaLinha(const QStringList &r) const
{
    ValoresLocais v;
    if (m_antesCorte) {
        v.total = *Le_Valor(r[ColVal::VigenteSA]);
    } else {
        v.saGestor = *Le_Valor(r[ColVal::ProprioSA]);
        v.shGestor = *Le_Valor(r[ColVal::ProprioSH]);
        v.spGestor = *Le_Valor(r[ColVal::ProprioSP]);
        v.saFederal = *Le_Valor(r[ColVal::FederalSA]);
        v.shFederal = *Le_Valor(r[ColVal::FederalSH]);
        v.spFederal = *Le_Valor(r[ColVal::FederalSP]);
        v.total = (*Le_Valor(r[ColVal::RefSA]) + v.saGestor)
                      .checkedIn(AmountRange::doublePrecision(), QStringLiteral("Valor Vigente"));
    }
    return v;
}

// Validates, writes each listed procedure inside the edit opened by procura, checks the totals,
// commits, then re-prices the programming of the procedures written. Returns false with m_mensagem
// set on refusal, cancel or error, and true once the commit is done even when re-pricing fails.
bool ValoresVigentes::grava(Progress &progress)
{
    m_mensagem = {MsgKind::Information, {}, {}};
    // Consultation mode saves nothing and leaves an empty information message.
    if (m_consulta) return false;
    if (const auto recusa = valida()) {
        m_mensagem = {MsgKind::Error, recusa->texto, {}};
        return false;
    }
    Transaction &tr = m_ctx.dm.tx();
    progress.setText(QStringLiteral("Aguarde, Salvando a tabela de valores"));
    progress.setRange(m_rows.size());
    QStringList alterados; // procedures whose row this save wrote
    try {
        // procura normally opened the edit; when none is open one is started on the same
        // transaction.
        if (!m_edicao) m_edicao.emplace(tr);
        // Only the procedures the grid holds are written: the competence's other rows (procedures the
        // grid does not list) keep their values, which price their programming.
        ArmazemValores valores(tr);
        // atuais holds the stored values as they are now, m_banco as they were when the grid was
        // read; comparing the two detects another station's save in between.
        const QHash<QString, ValoresLocais> atuais = valores.leCompetencia(m_cmp);
        valores.registraComo(Origem_Usuario(m_ctx, OperacaoHistorico::ValoresProcedimento, m_cmp));
        for (int i = 0; i < m_rows.size(); ++i) {
            const QStringList &r = m_rows.at(i);
            if (r[ColVal::Codigo].isEmpty()) continue;
            if (progress.cancelled()) {
                m_edicao.reset();
                return false;
            }
            progress.setValue(i + 1);
            const QString pa = codigoSemDigito(r[ColVal::Codigo]);
            const ValoresLocais v = valoresDaLinha(r);
            // A row another station saved after this window read it: kept as it is when this window
            // did not change it, refused when both did (the last save would silently win).
            const auto agora = atuais.constFind(pa), antes = m_banco.constFind(pa);
            // Changed elsewhere when the procedure exists in only one of the two reads, or in both
            // with different values, e.g. read with own SA 2,00 and now stored as 3,00.
            const bool mudouLa = (agora == atuais.cend()) != (antes == m_banco.cend()) ||
                                 (agora != atuais.cend() && !(*agora == *antes));
            if (mudouLa) {
                const auto lido = m_lidos.constFind(r[ColVal::Codigo]);
                // m_lidos is keyed by the full code with its digit; a row this window left as it
                // read it is skipped, so the other station's value stays.
                if (lido != m_lidos.cend() && *lido == v) continue;
                throw pqx::Recusa(MSG_VALORES_ALTERADOS.arg(r[ColVal::Codigo]));
            }
            // alterados collects only procedures gravaProcedimento reports as written, which
            // limits the re-pricing below.
            if (valores.gravaProcedimento(m_cmp, pa, v)) alterados << pa;
        }
        valores.conclui();
        // Values the programming could not carry are refused before they are kept.
        RulesCache regras(m_ctx);
        // Runs after every row is written and before the commit, so an exception here reaches the
        // handlers below with nothing committed.
        Verifica_Faixa_Totais(tr, m_cmp, regras);
        Marca_Tabelas_Referencia(tr);
        m_edicao->commit();
        m_edicao.reset();
        // Runs only after a successful commit.
        Tabelas_Referencia_Gravadas(tr.database());
    } catch (const LockConflictError &) { // another user saves one of these procedures
        m_edicao.reset();
        m_mensagem = {MsgKind::Error, MSG_VALORES_BLOQUEADOS, QStringLiteral("ERRO")};
        return false;
    } catch (const DbError &) {
        m_edicao.reset();
        m_mensagem = {MsgKind::Error, QStringLiteral("ERRO AO ATUALIZAR VALOR!"), QStringLiteral("ERRO")};
        return false;
    } catch (const AmountError &e) {
        m_edicao.reset();
        m_mensagem = {MsgKind::Error, e.message(), QStringLiteral("ERRO")};
        return false;
    } catch (const pqx::Recusa &e) {
        m_edicao.reset();
        m_mensagem = {MsgKind::Error, e.message(), QStringLiteral("ERRO")};
        return false;
    }
    // Only the items of the procedures saved are re-priced: an editor holding other items does not
    // stop it.
    if (m_cmpPendente != m_cmp) m_pendentes.clear();
    m_cmpPendente = m_cmp;
    m_pendentes += alterados;
    m_pendentes.removeDuplicates();
    m_recalculo = {};
    if (!m_pendentes.isEmpty()) {
        PassosRecalculo passos = Passos_Valores_Programacao(progress);
        passos.procedimentos = m_pendentes;
        m_recalculo = Recalcula_Programacao(m_ctx, m_cmp, passos);
        if (m_recalculo.ok()) m_pendentes.clear();
    }
    // The grid is emptied after every committed save, so the window reloads before editing again,
    // which also refreshes m_banco and m_lidos.
    m_rows.clear();
    if (m_recalculo.ok())
        m_mensagem = {MsgKind::Information, QStringLiteral("Valores gravados!"), QStringLiteral("PQX-ZEL")};
    else
        m_mensagem = {MsgKind::Warning,
                      QStringLiteral("Valores gravados, mas não foram aplicados na programação ") +
                          m_recalculo.textoPendentes() + QStringLiteral(". Grave novamente para concluir."),
                      QStringLiteral("PQX-ZEL")};
    return true;
}

// Asks first; on yes, zeroes the own columns 7 to 10 of rows whose financing was chosen, so the
// vigente value (reference plus own) equals the reference. Federal columns are untouched and
// nothing is written until grava.
bool ValoresVigentes::igualaReferencia(bool pab, bool mac, bool faec)
{
    if (!m_ctx.dialogs.askYesNo(
            QStringLiteral("Essa opção irá colocar o valor vigente igual ao valor de referencia do TZ. CONFIRMA?")))
        return false;
    for (QStringList &r : m_rows) {
        const QString f = r[ColVal::Financiamento];
        if ((pab && f == QLatin1String("PAB")) || (mac && f == QLatin1String("MAC")) ||
            (faec && f == QLatin1String("FAEC")))
            for (int c = ColVal::ProprioSA; c <= ColVal::ProprioHosp; ++c)
                r[c] = kZero;
    }
    return true;
}

// Fills the own and federal cells from another competence's stored values, in the grid only; grava
// must run to keep them. Refused before the cut and for the grid's own competence.
bool ValoresVigentes::copiaDe(const QString &s)
{
    m_mensagem = {MsgKind::Information, {}, {}};
    if (m_antesCorte) {
        m_mensagem = {MsgKind::Error, QStringLiteral("Opção valida a partir da competência Agosto/2012"),
                      QStringLiteral("ERRO")};
        return false;
    }
    if (s == m_cmp) {
        m_mensagem = {MsgKind::Error, QStringLiteral("Informe uma competencia diferente da atual!"),
                      QStringLiteral("ERRO")};
        return false;
    }
    if (!m_ctx.dialogs.askYesNo(
            QStringLiteral("Essa opção irá colocar o valor vigente igual ao valor vigente da comp.") + s +
            QStringLiteral("\rConfirma ?")))
        return false;
    // g and f hold the SA, SH and SP amounts, own and federal, in that order.
    struct Origem {
        Money total, paTotal, g[3], f[3];
    };
    QHash<QString, Origem> origem;
    try {
        Query q(m_ctx.dm.tx());
        q.add(QStringLiteral("SELECT VPA_CMP, VPA_PA,VPA_TOTAL,VPA_SP,VPA_SA,VPA_SA_GESTOR,VPA_SH_GESTOR,"));
        q.add(QStringLiteral("VPA_SP_GESTOR,VPA_SA_FEDERAL,VPA_SH_FEDERAL,VPA_SP_FEDERAL,PA_TOTAL"));
        q.add(QStringLiteral("from S_VPA "));
        q.add(QStringLiteral(" Left Outer Join S_PA on VPA_CMP = PA_CMP AND VPA_PA = PA_ID"));
        q.add(QStringLiteral(" WHERE VPA_CMP = :VPA_CMP "));
        q.bind(QStringLiteral("VPA_CMP"), s);
        q.open();
        while (q.next()) {
            Origem o;
            o.total = q.money(QStringLiteral("VPA_TOTAL"));
            o.paTotal = q.money(QStringLiteral("PA_TOTAL"));
            o.g[0] = q.money(QStringLiteral("VPA_SA_GESTOR"));
            o.g[1] = q.money(QStringLiteral("VPA_SH_GESTOR"));
            o.g[2] = q.money(QStringLiteral("VPA_SP_GESTOR"));
            o.f[0] = q.money(QStringLiteral("VPA_SA_FEDERAL"));
            o.f[1] = q.money(QStringLiteral("VPA_SH_FEDERAL"));
            o.f[2] = q.money(QStringLiteral("VPA_SP_FEDERAL"));
            // Keyed by the trimmed procedure code, which matches codigoSemDigito of a grid code.
            origem.insert(q.str(QStringLiteral("VPA_PA")).trimmed(), o);
        }
        q.close();
    } catch (const DbError &e) {
        m_mensagem = {MsgKind::Error, e.message(), {}};
        return false;
    }
    // A source competence before the cut has no own columns, so its own SA is the stored total
    // minus the reference total: 15,00 - 10,00 = 5,00.
    const bool origemAntes = s < corte();
    for (QStringList &r : m_rows) {
        if (r[ColVal::Codigo].isEmpty()) continue;
        // FAEC rows are left alone until after fimFaecPelaTabela; rows without a source entry also
        // keep their cells.
        if (r[ColVal::Financiamento] == QLatin1String("FAEC") &&
            !(Competencia::de(m_cmp) > Calendario::fimFaecPelaTabela))
            continue;
        const auto it = origem.constFind(codigoSemDigito(r[ColVal::Codigo]));
        if (it == origem.constEnd()) continue;
        const Origem &o = *it;
        r[ColVal::ProprioSA] = Texto_Valor(origemAntes ? o.total - o.paTotal : o.g[0]);
        // Before fimFaecPelaTabela the own SH and SP cells get zero instead of the source amounts.
        const bool antes1509 = Competencia::de(m_cmp) < Calendario::fimFaecPelaTabela;
        r[ColVal::ProprioSH] = antes1509 ? kZero : Texto_Valor(o.g[1]);
        r[ColVal::ProprioSP] = antes1509 ? kZero : Texto_Valor(o.g[2]);
        r[ColVal::ProprioHosp] = Texto_Valor(o.g[1] + o.g[2]);
        // Federal cells are cleared first and refilled only for electives, by whether the row is
        // ambulatory, hospital or both.
        for (int c = ColVal::FederalSA; c <= ColVal::FederalHosp; ++c)
            r[c] = kZero;
        if (Eh_Eletiva(r[ColVal::Eletiva])) {
            if (Eh_Ambulatorial(r[ColVal::TipoRegistro])) r[ColVal::FederalSA] = Texto_Valor(o.f[0]);
            if (Eh_Hospitalar(r[ColVal::TipoRegistro])) {
                r[ColVal::FederalSH] = Texto_Valor(o.f[1]);
                r[ColVal::FederalSP] = Texto_Valor(o.f[2]);
                r[ColVal::FederalHosp] = Texto_Valor(o.f[1] + o.f[2]);
            }
        }
    }
    m_mensagem = {MsgKind::Information, QStringLiteral("Importação Concluida!"), {}};
    return true;
}

QStringList ValoresVigentes::aplicaPercentuais(const PercentuaisFederais &p, const ListaPercentuais &lista)
{
    // Delegates to Aplica_O_Perc_Federal_No_Grid on the grid rows and returns its list.
    return Aplica_O_Perc_Federal_No_Grid(m_rows, p, m_cmp, lista);
}

} // namespace pqx
