/*
 * Builds the values grid of one competence as text rows indexed by ColVal and rules which cells
 * can change and how rows are coloured, with text helpers for financing, month labels and row
 * search. Before the cut a row has one vigente amount read from S_PA and S_VPA; from the cut on it
 * has reference, own and federal amounts from S_PROCED and S_VPA, plus a maximum percentage from
 * 202501. procura opens the edit that the save later commits and sets consultation mode, while
 * carrega only rereads. Both pass through carregaLinhas, which keeps m_banco and m_lidos for the
 * save's check against another station's changes.
 */
#include "values/core/ValoresVigentes.h"
#include "base/Competencia.h"
#include "values/core/ArmazemValores.h"

#include <QRegularExpression>
#include <algorithm>
#include "session/core/StatusValues.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "schema/core/updates/ValueCodec.h"
#include "programming/core/ProgramModel.h"
#include "ui/core/Dialogs.h"

namespace pqx
{

namespace
{
const QString kZero = QStringLiteral("0,00");
// Index 0 is "JAN"; Numero_Mes, Rotulo_Cmp and Cmp_Do_Rotulo all convert through this order.
const char *kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

QString texto(Money v) { return Texto_Valor(v); }
} // namespace

// Before the cut the financing codes are letter codes, after it two-digit ones; "EST"/"REA" or
// "02"/"04" map to FAEC, "PRD"/"PCM" or "05"/"06" to MAC, and anything else, empty included, to
// PAB.
QString Financiamento_Valor(const QString &ctf, bool antesCorte)
{
    const QString f = ctf.trimmed();
    if (antesCorte) {
        if (f == QLatin1String("EST") || f == QLatin1String("REA")) return QStringLiteral("FAEC");
        if (f == QLatin1String("PRD") || f == QLatin1String("PCM")) return QStringLiteral("MAC");
        return QStringLiteral("PAB");
    }
    if (f == QLatin1String("02") || f == QLatin1String("04")) return QStringLiteral("FAEC");
    if (f == QLatin1String("05") || f == QLatin1String("06")) return QStringLiteral("MAC");
    return QStringLiteral("PAB");
}

QString Numero_Mes(const QString &mes)
{
    // Exact match only: "MAR" gives "03", while "mar" or "MARÇO" give an empty text.
    for (int i = 0; i < 12; ++i)
        if (mes == QLatin1String(kMeses[i])) return QString::number(i + 1).rightJustified(2, QLatin1Char('0'));
    return QString();
}

QString Rotulo_Cmp(const QString &cmp)
{
    // AAAAMM to "MES/AAAA": "202403" becomes "MAR/2024"; a text of another length or with an
    // invalid month comes back unchanged.
    const int m = cmp.mid(4, 2).toInt();
    if (cmp.size() != 6 || m < 1 || m > 12) return cmp;
    return QLatin1String(kMeses[m - 1]) + QLatin1Char('/') + cmp.left(4);
}

QString Cmp_Do_Rotulo(const QString &rotulo)
{
    // Inverse of Rotulo_Cmp: "MAR/2024" gives "202403"; a label whose first three letters are not
    // a month comes back unchanged.
    const QString mes = Numero_Mes(rotulo.left(3));
    if (mes.isEmpty()) return rotulo;
    return rotulo.mid(4, 4) + mes;
}

QStringList Titulos_Valores()
{
    // Sized to ColVal::Count; the first 20 indexes get the fixed titles and Maximo its own, any
    // other column stays empty. The four money groups repeat the same short titles.
    QStringList t(ColVal::Count);
    const char *tit[] = {"Código",   "Descrição", "Financiam", "Vl. Amb.", "Vl. SH",   "Vl. SP", "Tot.Hosp",
                         "Vl. Amb.", "Vl. SH",    "Vl. SP",    "Tot.Hosp", "Vl. Amb.", "Vl. SH", "Vl. SP",
                         "Tot.Hosp", "Vl. Amb.",  "Vl. SH",    "Vl. SP",   "Total",    "Eletiva"};
    for (int i = 0; i < 20; ++i)
        t[i] = QString::fromUtf8(tit[i]);
    t[ColVal::Maximo] = QStringLiteral("% Máximo");
    return t;
}

namespace
{
QString dobrado(const QString &s)
{
    // Decomposes, drops non-spacing marks and case-folds, so "AÇÃO" and "acao" both give "acao".
    QString out;
    for (const QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c.toCaseFolded();
    return out;
}
QString digitos(const QString &s)
{
    QString out;
    for (const QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}
} // namespace

// Returns the first matching row from desde onward, wrapping around: with 10 rows and desde 7 it
// tries 7, 8, 9, then 0 to 6; -1 when nothing matches or the text is blank.
int Procura_Linha_Valor(const QList<QStringList> &linhas, const QString &texto, int desde)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || linhas.isEmpty()) return -1;
    static const QRegularExpression soCodigo(QStringLiteral("^[0-9. -]+$"));
    // A text of only digits, dots, spaces and hyphens is a code: "03.01 01" becomes "030101",
    // which must prefix the digits of the row's code.
    const bool codigo = soCodigo.match(t).hasMatch();
    const QString alvo = codigo ? digitos(t) : QString();
    const QStringList palavras = dobrado(t).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int n = int(linhas.size());
    desde = qBound(0, desde, n - 1);
    for (int k = 0; k < n; ++k) {
        const int i = (desde + k) % n;
        const QStringList &l = linhas.at(i);
        if (codigo) {
            if (digitos(l.value(ColVal::Codigo)).startsWith(alvo)) return i;
            continue;
        }
        const QString d = dobrado(l.value(ColVal::Descricao));
        // Otherwise every word must occur somewhere in the folded description, in any order: "cons
        // medica" finds "Consulta médica".
        if (std::all_of(palavras.begin(), palavras.end(), [&d](const QString &p) { return d.contains(p); })) return i;
    }
    return -1;
}

ValoresVigentes::ValoresVigentes(AppContext &ctx) : m_ctx(ctx) {}

QString ValoresVigentes::corte() const
{
    // The session's cut competence, or one derived from the current competence when the session
    // holds none.
    const QString c = m_ctx.session.Competencia_Corte_Compl;
    return c.isEmpty() ? Competencia_Corte_Compl(m_ctx.session.Competencia_Atual) : c;
}

QStringList ValoresVigentes::competencias()
{
    QStringList out;
    Transaction &tr = m_ctx.dm.tx();
    // Competences known to S_PA, newest first.
    Query q(tr, QStringLiteral("Select Distinct PA_CMP from S_PA order by PA_CMP DESC"));
    q.open();
    while (q.next())
        out << q.str(QStringLiteral("PA_CMP")).trimmed();
    q.close();
    return out;
}

// Opens the competence for editing: the previous edit is dropped and a fresh UnitOfWork started
// before the rows are read, and the save later runs in it. A read error or an empty result drops
// the edit again.
ValoresVigentes::Resultado ValoresVigentes::procura(const QString &cmp)
{
    Transaction &tr = m_ctx.dm.tx();
    m_mensagem = {MsgKind::Information, {}, {}};
    auto erro = [this](const QString &texto) { m_mensagem = {MsgKind::Error, texto, {}}; };
    // Nothing is locked here: the save locks the procedures it changes (see ArmazemValores.h).
    m_edicao.reset();
    m_edicao.emplace(tr, UnitOfWork::Fresh);
    Resultado r;
    try {
        r = carregaLinhas(cmp);
    } catch (const DbError &e) {
        m_edicao.reset();
        m_rows.clear();
        erro(QStringLiteral("Não foi possível ler a tabela de valores da competência %1: %2").arg(cmp, e.message()));
        return Resultado::Erro;
    } catch (const ChavesIndisponiveis &e) {
        m_edicao.reset();
        m_rows.clear();
        erro(e.message());
        return Resultado::Erro;
    }
    if (r == Resultado::SemProcedimentos) {
        m_edicao.reset();
        erro(MSG_SEM_TABELA_VALORES + QStringLiteral(" da competência: ") + cmp);
        return r;
    }
    if (r != Resultado::Ok) return r;
    const QString atual = m_ctx.session.Competencia_Atual;
    // Another competence, or the current one from inicioEletivasFederais with a BDKWT version
    // whose first six characters sort before that competence, makes the grid read-only.
    if (cmp != atual) {
        m_consulta = true;
        m_mensagem = {MsgKind::Information, QStringLiteral("Competência diferente da atual! permite apenas consulta"),
                      QStringLiteral("Informação!")};
    } else if (Competencia::de(cmp) >= Calendario::inicioEletivasFederais &&
               m_ctx.session.Versao_BDKWT.left(6) < Calendario::inicioEletivasFederais.aaaamm()) {
        m_consulta = true;
        m_mensagem = {MsgKind::Information,
                      QStringLiteral("BDKWT Antigo! permite apenas consulta!, Favor Atualizar o BDKWT para a "
                                     "competência"),
                      QStringLiteral("Informação!")};
    }
    return Resultado::Ok;
}

// Rereads the rows under a ReadScope without touching the edit; carregaGrade clears m_consulta and
// only procura sets it again.
ValoresVigentes::Resultado ValoresVigentes::carrega(const QString &cmp)
{
    Resultado r;
    m_mensagem = {MsgKind::Information, {}, {}};
    try {
        ReadScope leitura(m_ctx.dm.tx());
        r = carregaLinhas(cmp);
    } catch (const DbError &e) {
        m_mensagem = {MsgKind::Error, e.message(), {}};
        r = Resultado::Erro;
    } catch (const ChavesIndisponiveis &e) {
        m_rows.clear();
        m_mensagem = {MsgKind::Error, e.message(), {}};
        r = Resultado::Erro;
    }
    return r;
}

ValoresVigentes::Resultado ValoresVigentes::carregaLinhas(const QString &cmp)
{
    // Both maps are cleared first so a failed load leaves no comparison data from an earlier
    // competence.
    m_banco.clear();
    m_lidos.clear();
    const Resultado r = carregaGrade(cmp);
    if (r != Resultado::Ok) return r;
    // m_banco is keyed by the code without digit and m_lidos by the grid's full code; grava
    // compares both against what is stored at save time.
    m_banco = ArmazemValores(m_ctx.dm.tx()).leCompetencia(cmp);
    for (const QStringList &linha : std::as_const(m_rows)) {
        if (linha[ColVal::Codigo].isEmpty()) continue;
        try {
            m_lidos.insert(linha[ColVal::Codigo], valoresDaLinha(linha));
        } catch (const AmountError &) { // the save refuses such a row; it counts as changed here
        }
    }
    return r;
}

ValoresVigentes::Resultado ValoresVigentes::carregaGrade(const QString &cmp)
{
    // Competence, grid and consultation flag are reset before the query; m_antesCorte, a text
    // comparison of AAAAMM values, selects the row layout.
    m_cmp = cmp;
    m_rows.clear();
    m_consulta = false;
    m_antesCorte = cmp < corte();
    Transaction &tr = m_ctx.dm.tx();
    Query q(tr);
    if (m_antesCorte) {
        q.add(QStringLiteral("Select A.PA_ID||'-'||A.PA_DV CODIGO, A.PA_ID, A.PA_DC, A.PA_TOTAL, A.PA_SP, A.PA_SA, "
                             "A.PA_CPX, A.PA_CTF, B.VPA_TOTAL, B.VPA_SP, B.VPA_SA"));
        q.add(QStringLiteral(" from S_PA A"));
        q.add(QStringLiteral("Left Outer Join S_VPA B on B.VPA_CMP = A.PA_CMP AND B.VPA_PA = A.PA_ID"));
        q.add(QStringLiteral("where A.PA_CMP = :CMP"));
        q.add(QStringLiteral("ORDER BY A.PA_CMP,A.PA_ID "));
        q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        while (q.next()) {
            // Rows whose id is not a procedure are skipped.
            if (!Eh_Procedimento(q.str(QStringLiteral("PA_ID")).trimmed())) continue;
            QStringList r(ColVal::Count);
            r[ColVal::Codigo] = q.str(QStringLiteral("CODIGO")).trimmed();
            r[ColVal::Descricao] = q.str(QStringLiteral("PA_DC")).trimmed();
            r[ColVal::Financiamento] = Financiamento_Valor(q.str(QStringLiteral("PA_CTF")), true);
            const Money pt = q.money(QStringLiteral("PA_TOTAL")), vt = q.money(QStringLiteral("VPA_TOTAL"));
            r[ColVal::RefSA] = texto(pt);
            // Columns 4 to 6 and 16 to 18 (SH, SP and hospital total of reference and vigente) are
            // zeroed, since this layout keeps only ambulatory amounts.
            for (int c : {4, 5, 6, 16, 17, 18})
                r[c] = kZero;
            for (int c = ColVal::ProprioSA; c <= ColVal::FederalHosp; ++c)
                r[c] = kZero;
            // Vigente is the stored total when it exceeds the reference, except for FAEC:
            // reference 10,00 with stored 12,00 shows 12,00, with 8,00 shows 10,00, and FAEC
            // always shows 10,00.
            r[ColVal::VigenteSA] = texto(pt < vt && r[ColVal::Financiamento] != QLatin1String("FAEC") ? vt : pt);
            m_rows << r;
        }
        q.close();
        return m_rows.isEmpty() ? Resultado::SemProcedimentos : Resultado::Ok;
    }

    // From 202501 the maximum federal percentage is joined from S_PORTARIAPNRF on the range of
    // competences that covers the row.
    const bool comMaximo = cmp >= QLatin1String("202501");
    std::optional<ValueCodecKeys> keys;
    if (comMaximo) keys = Chaves_Valores(); // the maximum percentages are stored encoded
    q.add(QStringLiteral("Select A.PA_ID, A.PA_DV, A.PA_CMP, A.PA_DC, A.PA_SP, A.PA_SA, A.PA_CPX, A.PA_CTF, A.PA_RUB, "
                         "A.PA_IDADEMX, A.PA_IDADEMN, A.PA_SEXO, A.PA_QTDMAX, A.PA_ELETIVA, A.PA_SH, A.PA_TPREG,"));
    q.add(QStringLiteral(" B.VPA_TOTAL, B.VPA_SP, B.VPA_SA, B.VPA_SA_GESTOR, B.VPA_SH_GESTOR, B.VPA_SP_GESTOR, "
                         "B.VPA_SA_FEDERAL, B.VPA_SH_FEDERAL, B.VPA_SP_FEDERAL"));
    // The column name comes from a fixed list of the table's own columns, never from input.
    if (comMaximo)
        q.add(QStringLiteral(", P.%1 as COMPLFEDERAL")
                  .arg(Coluna_Percentual_Maximo(cmp, m_ctx.session.Municipio_Instalacao)));
    q.add(QStringLiteral(" from S_PROCED A"));
    q.add(QStringLiteral("Left Outer Join S_VPA B on B.VPA_CMP = A.PA_CMP AND B.VPA_PA = A.PA_ID"));
    if (comMaximo)
        q.add(QStringLiteral("Left Outer Join S_PORTARIAPNRF P on P.COMP_INI <= A.PA_CMP AND P.COMP_FIM >= A.PA_CMP "
                             "AND P.PROCEDIMENTO = A.PA_ID||A.PA_DV"));
    q.add(QStringLiteral("where A.PA_CMP = :CMP AND PA_TPREG <> ''"));
    // Three listing rules: between fimFaecPelaTabela and retornoComplementoFederal, both included,
    // every ambulatory or hospital procedure; strictly between fimFederalAntesPt90 and
    // inicioEletivasPt90 every procedure; otherwise ambulatory ones plus elective hospital ones.
    const bool todosHospAmb = Competencia::de(cmp) >= Calendario::fimFaecPelaTabela &&
                              Competencia::de(cmp) <= Calendario::retornoComplementoFederal;
    const bool todos =
        Competencia::de(cmp) > Calendario::fimFederalAntesPt90 && Competencia::de(cmp) < Calendario::inicioEletivasPt90;
    // The listing rules below, also asked of the database so that unlisted rows are not fetched.
    const QString amb = QStringLiteral("(POSITION('01' IN PA_TPREG) > 0 OR POSITION('02' IN PA_TPREG) > 0 OR "
                                       "POSITION('06' IN PA_TPREG) > 0 OR POSITION('07' IN PA_TPREG) > 0 OR "
                                       "POSITION('08' IN PA_TPREG) > 0 OR POSITION('09' IN PA_TPREG) > 0)");
    const QString hosp = QStringLiteral("(POSITION('03' IN PA_TPREG) > 0 OR POSITION('04' IN PA_TPREG) > 0 OR "
                                        "POSITION('05' IN PA_TPREG) > 0)");
    if (todosHospAmb)
        q.add(QStringLiteral("AND (%1 OR %2)").arg(amb, hosp));
    else if (!todos)
        q.add(QStringLiteral("AND (%1 OR (%2 AND A.PA_ELETIVA IN ('S', '2', '3')))").arg(amb, hosp));
    q.add(QStringLiteral("ORDER BY A.PA_CMP,A.PA_ID "));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    const QString atual = m_ctx.session.Competencia_Atual;
    // Decided by the session's current competence, not by cmp: after fimFederalPt2676 and before
    // retornoComplementoFederal the elective column shows "N" on every row, except from after
    // fimFederalAntesPt90 up to 202302.
    const bool eletivaN =
        !(Competencia::de(atual) > Calendario::fimFederalAntesPt90 && atual <= QLatin1String("202302")) &&
        Competencia::de(atual) > Calendario::fimFederalPt2676 &&
        Competencia::de(atual) < Calendario::retornoComplementoFederal;
    while (q.next()) {
        const QString id = q.str(QStringLiteral("PA_ID")).trimmed();
        if (!Eh_Procedimento(id)) continue;
        const QString tpreg = q.str(QStringLiteral("PA_TPREG")).trimmed();
        const QString e = q.str(QStringLiteral("PA_ELETIVA")).trimmed();
        const bool hosp = Eh_Hospitalar(tpreg), amb = Eh_Ambulatorial(tpreg);
        // The same listing rules checked per row, with Eh_Eletiva deciding electives.
        const bool listar = todos || (todosHospAmb ? (amb || hosp) : (amb || (hosp && Eh_Eletiva(e))));
        if (!listar) continue;
        const QString dv = q.str(QStringLiteral("PA_DV")).trimmed();
        QStringList r(ColVal::Count);
        r[ColVal::Codigo] = id + QLatin1Char('-') + dv;
        r[ColVal::Descricao] = q.str(QStringLiteral("PA_DC")).trimmed();
        r[ColVal::Financiamento] = Financiamento_Valor(q.str(QStringLiteral("PA_CTF")), false);
        const Money sa = q.money(QStringLiteral("PA_SA")), sh = q.money(QStringLiteral("PA_SH")),
                    sp = q.money(QStringLiteral("PA_SP"));
        r[ColVal::RefSA] = texto(sa);
        r[ColVal::RefSH] = texto(sh);
        r[ColVal::RefSP] = texto(sp);
        r[ColVal::RefHosp] = texto(sh + sp);
        for (int c = ColVal::ProprioSA; c <= ColVal::FederalHosp; ++c)
            r[c] = kZero;
        const Money gSA = q.money(QStringLiteral("VPA_SA_GESTOR")), gSH = q.money(QStringLiteral("VPA_SH_GESTOR")),
                    gSP = q.money(QStringLiteral("VPA_SP_GESTOR"));
        // Own SA shows only when positive; own SH and SP only when both the stored amount and its
        // reference are positive, so a stored 5,00 over a zero reference shows 0,00.
        if (gSA > Money()) r[ColVal::ProprioSA] = texto(gSA);
        const Money shP = gSH > Money() && sh > Money() ? gSH : Money();
        const Money spP = gSP > Money() && sp > Money() ? gSP : Money();
        r[ColVal::ProprioSH] = texto(shP);
        r[ColVal::ProprioSP] = texto(spP);
        r[ColVal::ProprioHosp] = texto(shP + spP);
        // Federal amounts show only on electives, by the row's type, and Federal_Suspenso zeroes
        // all four federal cells for the procedure in cmp.
        if (Eh_Eletiva(e)) {
            if (amb) r[ColVal::FederalSA] = texto(q.money(QStringLiteral("VPA_SA_FEDERAL")));
            if (hosp) {
                const Money fh = q.money(QStringLiteral("VPA_SH_FEDERAL")),
                            fp = q.money(QStringLiteral("VPA_SP_FEDERAL"));
                r[ColVal::FederalSH] = texto(fh);
                r[ColVal::FederalSP] = texto(fp);
                r[ColVal::FederalHosp] = texto(fh + fp);
            }
            if (Federal_Suspenso(r[ColVal::Codigo], cmp))
                for (int c = ColVal::FederalSA; c <= ColVal::FederalHosp; ++c)
                    r[c] = kZero;
        }
        r[ColVal::Eletiva] = eletivaN ? QStringLiteral("N") : e;
        r[ColVal::TipoRegistro] = tpreg;
        // The maximum is decoded only for rows of 202501 onward whose PA_ELETIVA is exactly "S"; a
        // NULL column reaches Percentual_Maximo as nullopt and an empty result shows "0". Other
        // rows leave Maximo empty.
        if (comMaximo && q.str(QStringLiteral("PA_CMP")) >= QLatin1String("202501") && e == QLatin1String("S")) {
            const std::optional<QString> stored =
                q.isNull(QStringLiteral("COMPLFEDERAL"))
                    ? std::nullopt
                    : std::optional<QString>(q.rawStr(QStringLiteral("COMPLFEDERAL")));
            QString m =
                keys ? Percentual_Maximo(stored, cmp, id + dv, *keys) : (stored ? QStringLiteral("000") : QString());
            r[ColVal::Maximo] = m.isEmpty() ? QStringLiteral("0") : m;
        }
        m_rows << r;
    }
    q.close();
    return m_rows.isEmpty() ? Resultado::SemProcedimentos : Resultado::Ok;
}

bool ValoresVigentes::podeEditar(int col, int row) const
{
    // Nothing is editable in consultation mode, outside the grid, or in the code, description and
    // financing columns; before the cut only the vigente cell is.
    if (m_consulta || row < 0 || row >= m_rows.size() || col <= ColVal::Financiamento) return false;
    const QStringList &r = m_rows.at(row);
    if (m_antesCorte) return col == ColVal::VigenteSA;
    bool local = false;
    // Own cells: SA for any open row, SH and SP from inicioEletivasFederais when their reference
    // is positive; none when FAEC is closed (up to fimFaecPelaTabela) or Tipo_Gestao is "C".
    const bool faecFechado =
        r[ColVal::Financiamento] == QLatin1String("FAEC") && !(Competencia::de(m_cmp) > Calendario::fimFaecPelaTabela);
    if (!faecFechado && m_ctx.session.Tipo_Gestao != QLatin1String("C")) {
        const bool depois = Competencia::de(m_cmp) >= Calendario::inicioEletivasFederais;
        local = col == ColVal::ProprioSA ||
                (col == ColVal::ProprioSH && depois && Le_Valor(r[ColVal::RefSH]).value_or(Money()) > Money()) ||
                (col == ColVal::ProprioSP && depois && Le_Valor(r[ColVal::RefSP]).value_or(Money()) > Money());
    }
    if (local) return true;
    // Federal cells only on electives: hospital rows SH and SP, ambulatory rows SA, and a row that
    // is both or neither SA, SH and SP. Hospital totals are never editable.
    if (!Eh_Eletiva(r[ColVal::Eletiva])) return false;
    const bool hosp = Eh_Hospitalar(r[ColVal::TipoRegistro]), amb = Eh_Ambulatorial(r[ColVal::TipoRegistro]);
    if (hosp == amb) return col >= ColVal::FederalSA && col <= ColVal::FederalSP;
    if (hosp) return col == ColVal::FederalSH || col == ColVal::FederalSP;
    return col == ColVal::FederalSA;
}

void ValoresVigentes::editou(int col, int row)
{
    // Only FederalHosp is recomputed, as SH + SP; when either cell does not parse the total stays
    // as it was.
    if (row < 0 || row >= m_rows.size()) return;
    Q_UNUSED(col);
    QStringList &r = m_rows[row];
    const auto sh = Le_Valor(r[ColVal::FederalSH]), sp = Le_Valor(r[ColVal::FederalSP]);
    if (sh && sp) r[ColVal::FederalHosp] = Texto_Valor(*sh + *sp);
}

int ValoresVigentes::linhaDoCodigo(const QString &codigo) const
{
    QString d = codigo;
    d.removeIf([](QChar c) { return !c.isDigit(); });
    if (d.size() < 9) return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).value(ColVal::Codigo).left(9) == d.left(9)) return i;
    return -1;
}

bool ValoresVigentes::defineValor(int col, int row, Money valor)
{
    // Refused for any cell podeEditar rejects; otherwise the value is stored as text and the
    // federal hospital total follows.
    if (!podeEditar(col, row)) return false;
    m_rows[row][col] = Texto_Valor(valor);
    editou(col, row);
    return true;
}

ValoresVigentes::Cor ValoresVigentes::cor(int row) const
{
    // Later rules override earlier ones: FAEC up to fimFaecPelaTabela is aqua; after the cut MAC
    // with a positive own amount is yellow and later FAEC with one is aqua; the electives checked
    // below become silver or red whatever came before.
    Cor c = Cor::Branco;
    if (row < 0 || row >= m_rows.size()) return c;
    const QStringList &r = m_rows.at(row);
    const QString fin = r[ColVal::Financiamento];
    const bool depois1509 = Competencia::de(m_cmp) > Calendario::fimFaecPelaTabela;
    auto v = [&](int col) { return Le_Valor(r[col]).value_or(Money()); };
    if (fin == QLatin1String("FAEC") && !depois1509) c = Cor::Aqua;
    if (!m_antesCorte) {
        Money proprio = v(ColVal::ProprioSA);
        // From fimFaecPelaTabela the own SH and SP count toward the own amount too.
        if (Competencia::de(m_cmp) >= Calendario::fimFaecPelaTabela)
            proprio += v(ColVal::ProprioSH) + v(ColVal::ProprioSP);
        if (fin == QLatin1String("MAC") && proprio > Money()) c = Cor::Amarelo;
        if (fin == QLatin1String("FAEC") && depois1509 && proprio > Money()) c = Cor::Aqua;
    }
    const QString e = r[ColVal::Eletiva];
    QString m = r[ColVal::Maximo].trimmed();
    bool ok = true;
    Inteiro_Ou_Zero(m, &ok);
    if (!m.isEmpty() && !ok) m = QStringLiteral("0");
    auto valido = [&]() {
        // Unlike valida, the federal SA and reference SA are passed as zero.
        return Valor_Federal_Valido(m, v(ColVal::RefSH), v(ColVal::RefSP), m_cmp, Money(), Money(),
                                    v(ColVal::FederalSP), v(ColVal::FederalSH));
    };
    // Component II/III electives before inicioEletivasFederais, and "S" electives from 202401, are
    // coloured by federal validity.
    if ((e == QLatin1String("2") || e == QLatin1String("3")) &&
        Competencia::de(m_cmp) < Calendario::inicioEletivasFederais)
        c = valido() ? Cor::Prata : Cor::Vermelho;
    if (e == QLatin1String("S") && m_cmp >= QLatin1String("202401")) c = valido() ? Cor::Prata : Cor::Vermelho;
    return c;
}

QString ValoresVigentes::legenda(Legenda l) const
{
    const QString &c = m_cmp;
    // For the elective legend the first threshold met, newest first, picks the text.
    switch (l) {
    case Legenda::Eletiva:
        if (c >= QLatin1String("202509"))
            return QStringLiteral("Eletiva com valores federais, conforme PRT TRUV/TZ 3.245 09 set. 2025.");
        if (c >= QLatin1String("202501"))
            return QStringLiteral("Eletiva com valores federais, conforme PRT TRUV/TZ 3245/2024.");
        if (Competencia::de(c) >= Calendario::inicioEletivasPt90)
            return QStringLiteral("Eletiva com valores federais, conforme PT/GM/TZ 90 de 03/02/2023");
        if (Competencia::de(c) > Calendario::fimFederalPt2676)
            return QStringLiteral("Valores federais, até a compt 12/2015 conforme PT/GM/TZ 2676 de 05/12/2014");
        if (Competencia::de(c) >= Calendario::inicioEletivasFederais)
            return QStringLiteral("Procedimento de Eletiva que aceita valor federal");
        return QStringLiteral("Procedimento Componente 2 e 3 de Eletiva que aceita valor federal");
    case Legenda::Faec:
        return Competencia::de(c) > Calendario::inicioEletivasFederais
                   ? QStringLiteral("Procedimento FAEC com valor unitário Vigente MAIOR que o de referência")
                   : QStringLiteral("Procedimento FAEC não pode ter seu valor unitário alterado");
    case Legenda::Mac:
        return QStringLiteral("Procedimento MAC com valor unitário vigente MAIOR que o valor de referencia");
    }
    return QString();
}

// Drops the edit without commit; the grid rows stay as they are.
void ValoresVigentes::desfaz() { m_edicao.reset(); }

} // namespace pqx
