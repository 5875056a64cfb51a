/*
 * Finds an establishment, fills three financing grids (PAB, MAC, FAEC) with its possible
 * procedures and its stored programming, and keeps the side lists, the totals and the change
 * tracking. confirmaCodigo or Procura_UPS locate the establishment with Localiza_Estabelecimento,
 * load its increments and call Mostra_PQX. Mostra_PQX reads the CBO, service and habilitation
 * lists, builds the possible lists when Modo_Possiveis is set, then reads the stored items under a
 * lock and merges them into those rows or appends them. Rule look-ups all go through m_rules,
 * which the constructor points at an owned cache when none is given and leProgramacao swaps for a
 * narrower source while it runs. After a load, m_salvo and m_base hold copies of the grids, and
 * alterado compares the live grids against m_salvo.
 */
#include "programming/core/EditorPQX.h"
#include "base/Competencia.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "programming/core/ArmazemProgramacao.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/EditorInterno.h"
#include "programming/core/Localiza.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RegrasItens.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

namespace pqx
{

namespace
{
const QStringList kTitulosRej = {QStringLiteral("Financ"), QStringLiteral("Procedimento "), QStringLiteral("Descrição"),
                                 QStringLiteral("Motivo da Rejeição")};
const QStringList kTitulosNaoConv = {QStringLiteral("Financ"), QStringLiteral("Procedimento "),
                                     QStringLiteral("Descrição"), QStringLiteral("Motivo")};
} // namespace

// Levels 1, 2 and 3 give 0, 4 and 8 blanks; any other answer from Nivel_Codigo, an empty one
// included, is indented as a procedure with 14.
int recuoNivel(const QString &code)
{
    const QString n = Nivel_Codigo(code);
    if (n == QLatin1String("1")) return 0;
    if (n == QLatin1String("2")) return 4;
    if (n == QLatin1String("3")) return 8;
    return 14;
}

Money centavos(Money v) { return v.roundedToCents(); }

EditorPQX::EditorPQX(AppContext &ctx, RuleSource *rules)
    : rejeicoes(kTitulosRej), naoConvertidos(kTitulosNaoConv),
      cbo({QStringLiteral("CBO"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Horas")}),
      servicos({QStringLiteral("Serv."), QStringLiteral("Descrição"), QStringLiteral("Class."),
                QStringLiteral("Descrição")}),
      habilitacoes(
          {QStringLiteral("Codigo"), QStringLiteral("Descrição"), QStringLiteral("Inicio"), QStringLiteral("Fim")}),
      m_ctx(ctx)
{
    // The cache is kept in m_ownRules so it lives as long as the editor; a rule source passed in
    // is only pointed to.
    if (!rules) {
        m_ownRules = std::make_unique<RulesCache>(ctx);
        rules = m_ownRules.get();
    }
    m_rules = rules;
}

EditorPQX::~EditorPQX() = default;

// qBound clamps the index, so -1 yields the PAB grid and 5 the FAEC grid instead of reading
// outside the array.
GradeProgramacao &EditorPQX::grade(int g) { return m_grades[qBound(0, g, 2)]; }
const GradeProgramacao &EditorPQX::grade(int g) const { return m_grades[qBound(0, g, 2)]; }

QString EditorPQX::nomeGrade(int g)
{
    switch (g) {
    case G_PAB:
        return QStringLiteral("PAB");
    case G_MAC:
        return QStringLiteral("MAC");
    case G_FAEC:
        return QStringLiteral("FAEC");
    // Any index other than the three financing grids is named "REJ".
    default:
        return QStringLiteral("REJ");
    }
}

QString EditorPQX::competenciaTexto() const
{
    return m_ctx.session.Mes_Atual + QLatin1Char('/') + m_ctx.session.Ano_Atual;
}

// A plain string comparison: "3.05.B" and "3.10.A" pass, "3.04.Z" does not.
bool EditorPQX::regra053() const { return m_ctx.session.Estado_Sistema >= QLatin1String("3.05.A"); }

QString EditorPQX::codigoLinha(int g, int row) const { return grade(g).linha(row).codigo; }

// --- choosing the establishment ------------------------------------------------------------

QString competenciaAtual(const Session &s)
{
    // Year and month are joined year first only when they have four and two characters; otherwise
    // the session's own competence string is used.
    if (s.Ano_Atual.size() == 4 && s.Mes_Atual.size() == 2) return s.Ano_Atual + s.Mes_Atual;
    return s.Competencia_Atual;
}

void EditorPQX::confirmaCodigo(const QString &typed)
{
    // Once an establishment is loaded a typed code is ignored, until limpaJanela clears
    // m_carregado.
    if (m_carregado) return;
    Lote lote(*this);
    const QString code = typed.trimmed();
    codigo = code;
    if (Localiza_Estabelecimento(code)) {
        const QString cmp = competenciaAtual(m_ctx.session);
        m_avisos += m_rules->Carrega_Incremento_Estabelecimento(code, cmp);
        Mostra_PQX(code, cmp);
        return;
    }
    avisa(QStringLiteral("Estabelecimento não Cadastrado"));
    // Cancela clears the code set just above, so an unknown code leaves no establishment behind.
    Cancela();
}

void EditorPQX::Procura_UPS()
{
    Lote lote(*this);
    QString chosen;
    if (procuraUps) {
        mostra(m_ctx.dialogs, avisos()); // the boxes that sent the user to the browse come before it
        chosen = procuraUps().trimmed();
    }
    if (!chosen.isEmpty()) {
        codigo = chosen;
        if (Localiza_Estabelecimento(chosen)) {
            const QString cmp = competenciaAtual(m_ctx.session);
            m_avisos += m_rules->Carrega_Incremento_Estabelecimento(chosen, cmp);
            Mostra_PQX(chosen, cmp);
            return;
        }
    }
    // Reached when the browse returns nothing or a code that is not found.
    codigo.clear();
}

bool EditorPQX::Localiza_Estabelecimento(const QString &code)
{
    nomeFantasia.clear();
    nivelHierarquia.clear();
    Query q(m_ctx.dm.tx());
    // The lookup uses the working competence from CompetenciaTrabalho, not the session competence
    // that is later passed to Mostra_PQX.
    const QString cmp = CompetenciaTrabalho(m_ctx.dm.tx()).le();
    q.add(QStringLiteral("select UPS_ID, UPS_NMFN, UPS_NH, UPS_TP from S_UPS"));
    q.add(Parametros_Texto(QStringLiteral("where UPS_ID = :COD and UPS_CMP = :CMP")));
    q.bind(QStringLiteral("COD"), code).bind(QStringLiteral("CMP"), cmp);
    // When nothing is found, tipoPrestador and dados keep whatever the previous establishment
    // left.
    if (!q.first()) return false;
    codigo = q.str(QStringLiteral("UPS_ID")).trimmed();
    nivelHierarquia = q.str(QStringLiteral("UPS_NH"));
    nomeFantasia = q.str(QStringLiteral("UPS_NMFN")).trimmed();
    tipoPrestador = q.str(QStringLiteral("UPS_TP"));
    q.close();
    // dados is rebuilt from scratch, so habilitation flags of a previous establishment are gone
    // until leEstabelecimento sets them again.
    dados = DadosEstabelecimento();
    dados.encontrado = true;
    dados.tipoPrestador = tipoPrestador;
    dados.nivelHierarquia = nivelHierarquia;
    dados.nomeFantasia = nomeFantasia;
    return true;
}

// --- loading ---------------------------------------------------------------------------------

void EditorPQX::Mostra_PQX(const QString &estab, const QString &cmp)
{
    Lote lote(*this);
    Competencia_Editor = cmp;

    if (!m_ctx.dm.db().isOpen()) m_ctx.dm.Conecta_Banco();
    leEstabelecimento(estab);
    // The grids are emptied before the possible lists fill them, because leProgramacao then merges
    // stored items into the listed rows by code.
    for (GradeProgramacao &g : m_grades)
        g.limpa();
    rejeicoes.limpa();
    if (Modo_Possiveis) listaPossiveis();

    // leProgramacao fails only on a lock conflict, when another transaction holds this
    // establishment's rows; the window is cleared and the user is sent back to the browse.
    if (!leProgramacao(estab)) {
        limpaJanela();
        avisa(QStringLiteral("A Programação desse estabelecimento está sendo alterada por outro usuário!\n\n") +
                  QString(15, QLatin1Char(' ')) +
                  QStringLiteral("Enquanto isso a ficha orçamentária ficará BLOQUEADA.(1)"),
              MsgKind::Warning);
        avisa(QStringLiteral("Por favor, clique em OK e selecione outro estabelecimento"));
        Procura_UPS();
        return;
    }
    for (GradeProgramacao &gr : m_grades)
        for (int r = 1; r < gr.rowCount(); ++r) {
            Linha_Programacao &l = gr.altera(r);
            // Each row for which marcada() is false is given Marca::Desmarcada, so unmarked rows
            // all carry the same mark.
            if (!l.marcada()) l.marca = Marca::Desmarcada;
        }
    Totalizar();
    m_carregado = true;
    // Both snapshots start equal to the grids as loaded; alterado compares against m_salvo from
    // then on.
    m_salvo = m_base = estado();
    m_pendente.reset();
    m_resumo.clear();
    for (int g = 0; g < 3; ++g)
        m_cur[g] = Cursor();
}

EstadoGrades EditorPQX::estado() const
{
    EstadoGrades e;
    for (int g = 0; g < 3; ++g)
        e.linhas[g] = m_grades[g].linhas();
    return e;
}

namespace
{
// The rows that hold a code: an empty entry row added or dropped is no change.
QList<Linha_Programacao> comCodigo(const QList<Linha_Programacao> &linhas)
{
    QList<Linha_Programacao> out;
    for (const Linha_Programacao &l : linhas)
        if (!l.codigo.isEmpty()) out.append(l);
    return out;
}
} // namespace

bool EditorPQX::alterado() const
{
    if (!m_carregado) return false;
    for (int g = 0; g < 3; ++g) {
        const QList<Linha_Programacao> &agora = m_grades[g].linhas();
        // The full comparison runs first; only when it differs are the coded rows compared, so
        // adding or dropping an empty entry row alone is no change.
        if (agora != m_salvo.linhas[g] && comCodigo(agora) != comCodigo(m_salvo.linhas[g])) return true;
    }
    return false;
}

bool EditorPQX::podeSair()
{
    // padraoSim is false, so taking the default answer keeps the editor open.
    return !alterado() ||
           pergunta(QStringLiteral("Deseja sair sem gravar as alterações?"), QStringLiteral("AVISO"), false);
}

bool EditorPQX::pergunta(const QString &texto, const QString &titulo, bool padraoSim)
{
    mostra(m_ctx.dialogs, avisos()); // a message that led to the question comes before it
    return m_ctx.dialogs.askYesNo(texto, titulo, MsgKind::Confirmation, padraoSim);
}

void EditorPQX::leEstabelecimento(const QString &estab)
{
    Transaction &tr = m_ctx.dm.tx();
    // Habilitations are checked against the session's competence when it is set; the CBO and
    // service lists use Competencia_Editor.
    const QString atual =
        m_ctx.session.Competencia_Atual.isEmpty() ? Competencia_Editor : m_ctx.session.Competencia_Atual;
    cbo.beginBatch();
    cbo.limpa();
    {
        Query q(tr);
        q.add(QStringLiteral("select E.EMU_CBO, E.EMU_QT_PR, E.EMU_QT_HR, N.CD_DESC from S_EMU E"));
        q.add(QStringLiteral("left join NVMUX026 N on N.CD_CBO = E.EMU_CBO"));
        q.add(Parametros_Texto(QStringLiteral("where E.EMU_UID = :UID and E.EMU_CMP = :CMP")));
        // Only CBO entries with a positive number of professionals and of hours are listed.
        q.add(QStringLiteral("and E.EMU_QT_PR > 0 and E.EMU_QT_HR > 0 order by E.EMU_CBO"));
        q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), Competencia_Editor);
        q.open();
        // Rows are written from 1 on; row 0 holds the titles.
        int r = 1;
        while (q.next()) {
            cbo.setRowTexts(r++,
                            {q.str(QStringLiteral("EMU_CBO")).trimmed(), q.str(QStringLiteral("CD_DESC")).trimmed(),
                             QString::number(q.integer(QStringLiteral("EMU_QT_PR"))),
                             QString::number(q.integer(QStringLiteral("EMU_QT_HR")))});
        }
    }
    cbo.endBatch();

    servicos.beginBatch();
    servicos.limpa();
    {
        Query q(tr);
        q.add(QStringLiteral("select S.SRV_SR, S.SRV_CSF, A.CDN_DSCR DS, B.CDN_DSCR DC from S_SRV S"));
        q.add(QStringLiteral("left join S_CDN A on A.CDN_TB = '05' and A.CDN_IT = S.SRV_SR"));
        // The classification description is looked up by the service code joined to the
        // classification code.
        q.add(QStringLiteral("left join S_CDN B on B.CDN_TB = '06' and B.CDN_IT = S.SRV_SR || S.SRV_CSF"));
        q.add(Parametros_Texto(QStringLiteral("where S.SRV_UID = :UID and S.SRV_CMP = :CMP")));
        q.add(QStringLiteral("order by S.SRV_SR, S.SRV_CSF"));
        q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), Competencia_Editor);
        q.open();
        int r = 1;
        QSet<QString> vistos; // one row per pair, whatever the third-party column holds
        while (q.next()) {
            const QString sr = q.str(QStringLiteral("SRV_SR")), csf = q.str(QStringLiteral("SRV_CSF"));
            if (vistos.contains(sr + csf)) continue;
            vistos.insert(sr + csf);
            // If either description is missing, both description columns stay blank.
            const bool ambos = !q.isNull(QStringLiteral("DS")) && !q.isNull(QStringLiteral("DC"));
            servicos.setRowTexts(r++, {sr, ambos ? q.str(QStringLiteral("DS")).trimmed() : QString(), csf,
                                       ambos ? q.str(QStringLiteral("DC")).trimmed() : QString()});
        }
    }
    servicos.endBatch();

    habilitacoes.beginBatch();
    habilitacoes.limpa();
    // The four flags are reset before the query, so they are true only for habilitations found
    // now.
    dados.ha0203 = dados.ha3202 = dados.ha3203 = dados.ha3801 = false;
    {
        Query q(tr);
        q.add(QStringLiteral("select H.UPSHA_HA, H.UPSHA_INI, H.UPSHA_FIM, C.CDN_DSCR from S_UPSHA H"));
        q.add(QStringLiteral("left join S_CDN C on C.CDN_TB = '47' and C.CDN_IT = H.UPSHA_HA"));
        q.add(Parametros_Texto(QStringLiteral("where H.UPSHA_UPS = :UPS and H.UPSHA_INI <= :CMP")));
        q.add(Parametros_Texto(QStringLiteral("and H.UPSHA_FIM >= :CMP2 order by H.UPSHA_HA")));
        // Only the first six characters of the establishment code are used for this table; the
        // competence is bound twice, once for each bound of the validity range.
        q.bind(QStringLiteral("UPS"), estab.left(6)).bind(QStringLiteral("CMP"), atual);
        q.bind(QStringLiteral("CMP2"), atual);
        q.open();
        int r = 1;
        while (q.next()) {
            const QString ha = q.str(QStringLiteral("UPSHA_HA"));
            habilitacoes.setRowTexts(r++, {ha, q.str(QStringLiteral("CDN_DSCR")).trimmed(),
                                           q.str(QStringLiteral("UPSHA_INI")), q.str(QStringLiteral("UPSHA_FIM"))});
            if (ha == QLatin1String("0203")) dados.ha0203 = true;
            if (ha == QLatin1String("3202")) dados.ha3202 = true;
            if (ha == QLatin1String("3203")) dados.ha3203 = true;
            if (ha == QLatin1String("3801")) dados.ha3801 = true;
        }
    }
    habilitacoes.endBatch();
}

// Procedure rows of the competence as the possible lists read them, with the part of each
// procedure's eligibility that does not depend on the tab: a procedure listed under several tabs
// (a blank financing type is listed under all three) is looked up once.
struct LinhaPA {
    // Points into ListaPA::tabela, so a LinhaPA is valid only while that table is.
    const LinhaTabelaPA *t;
    bool cnrac = false, eletivaDoc = false;
    std::optional<ChecagemComum> comum; // asked when the first list needs it
};
struct ListaPA {
    TabelaPA tabela; // the rows the lines point to
    std::vector<LinhaPA> linhas;
};

void EditorPQX::listaPossiveis()
{
    ListaPA pa;
    // PA_DOC values that make a procedure elective.
    auto docEletiva = [](const QString &doc) { return doc.size() == 1 && QStringView(u"23489D").contains(doc.at(0)); };
    m_rules->Carrega_Tabelas_Competencia(Competencia_Editor);
    pa.tabela = m_rules->Tabela_Procedimentos(Competencia_Editor);
    pa.linhas.reserve(pa.tabela->size());
    for (const LinhaTabelaPA &t : *pa.tabela) {
        LinhaPA &l = pa.linhas.emplace_back();
        l.t = &t;
        l.cnrac = t.cnrac == QLatin1String("S");
        // A procedure marked "N" as elective is never elective by document, whatever its PA_DOC
        // holds.
        l.eletivaDoc = t.eletiva != QLatin1String("N") && docEletiva(t.doc);
    }
    // The same ListaPA goes to each grid, so the ChecagemComum cached on a row for one grid is
    // reused by the next.
    for (int g = 0; g < 3; ++g)
        listaPossiveisGrade(g, pa);
}

namespace
{
// Whether a procedure-table row belongs to the possible list of a grid; *marca053 for the FAEC rows
// that come in only through detail "053".
bool naLista(int g, const LinhaPA &l, const QString &cmp, bool v305, bool *marca053)
{
    *marca053 = false;
    const QString &c = l.t->ctf;
    if (g == G_PAB)
        return c == QLatin1String("PCA") || c.isEmpty() || (c == QLatin1String("PCF") && cmp < QLatin1String("201407"));
    if (g == G_MAC) return c == QLatin1String("PRD") || c == QLatin1String("PCM") || c.isEmpty();
    const bool base = c == QLatin1String("EST") || c == QLatin1String("REA") || c.isEmpty();
    if (v305) {
        if (base || l.cnrac || l.eletivaDoc) return true;
        *marca053 = l.t->detalhe053;
        return l.t->detalhe053;
    }
    if (base) return true;
    // Without rule 053, FAEC admits CNRAC or elective rows from the unified table's start; before
    // it only three fixed codes.
    if (Competencia::de(cmp) >= Calendario::inicioTabelaUnificada) return l.cnrac || l.eletivaDoc;
    const QString &id = l.t->id;
    return id == QLatin1String("2601101") || id == QLatin1String("2601103") || id == QLatin1String("2601104");
}
} // namespace

void EditorPQX::listaPossiveisGrade(int g, ListaPA &pa)
{
    const QString cmp = Competencia_Editor;
    const QString financ = nomeGrade(g);
    const bool v305 = regra053();
    GradeProgramacao &gr = m_grades[g];
    std::vector<LinhaPA *> linhas;
    // marcas runs parallel to linhas: marcas[i] is the 053 flag of linhas[i].
    std::vector<bool> marcas;
    for (LinhaPA &l : pa.linhas) {
        bool m = false;
        if (naLista(g, l, cmp, v305, &m)) {
            linhas.push_back(&l);
            marcas.push_back(m);
        }
    }
    if (progresso) {
        progresso->setText(QStringLiteral("Procedimentos possíveis ") + financ);
        progresso->setRange(qint64(linhas.size()));
    }
    // Holds the last group, sub-group and form rows seen (levels 1 to 3); they are written only
    // above the first procedure under them that can be programmed, so a group with no programmable
    // procedure never appears.
    struct Pendente {
        QString code, dc;
        Money valor;
        bool set = false;
    } pend[3];
    auto valorDe = [&](const QString &code, bool m053) {
        // A FAEC row that comes in only through detail 053 is priced at zero; PAB and MAC rows use
        // the local "TOTAL" value.
        if (g == G_FAEC) return m053 ? Money() : Valor_Unitario_Programacao(*m_rules, financ, cmp, code, v305);
        return m_rules->Valor_Local_Procedimento(cmp, code, QStringLiteral("TOTAL"));
    };
    ListaRejeicoes rej;
    QList<Linha_Programacao> saida;
    for (size_t i = 0; i < linhas.size(); ++i) {
        LinhaPA &l = *linhas[i];
        const QString &id = l.t->id, &dc = l.t->dc;
        // The bar is moved every 64 rows and set to the end after the loop.
        if (progresso && (i % 64 == 0)) progresso->setValue(qint64(i));
        const QString nivel = Nivel_Codigo(id);
        if (nivel == QLatin1String("1") || nivel == QLatin1String("2") || nivel == QLatin1String("3")) {
            // Level "2" goes to pend[1], and so on.
            const int k = nivel.toInt() - 1;
            pend[k] = {id, dc, valorDe(id, marcas[i]), true};
            // A new group or sub-group ends the pending rows below it.
            for (int j = k + 1; j < 3; ++j)
                pend[j].set = false;
            continue;
        }
        // Rows with no level are skipped; any level other than 1 to 3 is treated as a procedure.
        if (nivel.isEmpty()) continue;
        if (!l.comum) l.comum = Checagem_Comum(*m_rules, id, codigo, cmp, dados);
        // A refused procedure adds no rows; rej goes with the call and is appended to the
        // rejection list at the end.
        if (!Pode_Programar(*l.comum, *m_rules, id, codigo, financ, dc, cmp, dados, rej)) continue;
        auto linha = [&](const QString &code, const QString &desc, int recuo, Money valor) {
            Linha_Programacao l;
            l.codigo = code;
            l.descricao = desc;
            l.recuoCodigo = l.recuoDescricao = recuo;
            l.unitario = centavos(valor);
            return l;
        };
        for (int k = 0; k < 3; ++k) {
            // A pending header is written only when the procedure falls under its prefix; clearing
            // all of them after keeps it from being written twice.
            if (!pend[k].set || !id.startsWith(Prefixo_Agregado(pend[k].code))) continue;
            saida.append(linha(pend[k].code, pend[k].dc, k * 4, pend[k].valor));
        }
        for (auto &p : pend)
            p.set = false;
        Linha_Programacao proc = linha(id, dc, 14, valorDe(id, marcas[i]));
        proc.percentual = centavos(Incremento_Procedimento(*m_rules, financ, id, codigo, cmp));
        saida.append(proc);
    }
    if (progresso) progresso->setValue(qint64(linhas.size()));
    // One title row, the listed rows, and one empty entry row at the end: 10 listed rows give 12.
    gr.setRowCount(int(saida.size()) + 2);
    for (int r = 0; r < saida.size(); ++r)
        gr.altera(r + 1) = saida.at(r);
    acrescentaRejeicoes(rej);
}

void EditorPQX::acrescentaRejeicoes(const ListaRejeicoes &rej)
{
    for (const Rejeicao &r : rej) {
        // Each rejection fills the trailing empty row and a new empty row is appended, so the list
        // always ends with one blank row.
        rejeicoes.setRowTexts(rejeicoes.rowCount() - 1, {r.financiamento, r.codigo, r.descricao, r.mensagem});
        rejeicoes.appendRow();
    }
}

bool EditorPQX::leProgramacao(const QString &estab)
{
    std::vector<ItemIPU> itens;
    try {
        // Locked until the save or the close ends the transaction.
        for (ItemProgramacao &i :
             ArmazemProgramacao(m_ctx.dm.tx()).le(Fatia{Competencia_Editor, {estab}, {}}, Bloqueio::Sim)) {
            ItemIPU it;
            it.pa = i.pa;
            it.tpfin = i.tpfin;
            it.napu = i.napu;
            it.qt = i.quantidade;
            it.vu = i.valorUnitario;
            // An item with no increment is read with 0 %.
            it.pc = i.incremento ? i.incremento->percentual : Money();
            it.status = i.status;
            itens.push_back(std::move(it));
        }
    } catch (const LockConflictError &) {
        return false;
    }

    // Normal mode needs the look-ups of these items only, not of the whole competence.
    std::unique_ptr<RegrasItens> doItens;
    // Declared after doItens, so on every exit, an exception included, m_rules is put back before
    // the RegrasItens it points to is destroyed.
    struct Restaura {
        RuleSource *&alvo;
        RuleSource *antes;
        ~Restaura() { alvo = antes; }
    } restaura{m_rules, m_rules};
    if (!Modo_Possiveis) {
        doItens = std::make_unique<RegrasItens>(*m_rules);
        doItens->carrega(m_ctx.dm.tx(), estab, Competencia_Editor);
        m_rules = doItens.get();
    }

    GradeTexto &nc = naoConvertidos;
    nc.limpa();
    // Maps each code to the first row that holds it in that grid; a repeated code keeps its first
    // row.
    QHash<QString, int> linhasLista[3];
    if (Modo_Possiveis)
        for (int g = 0; g < 3; ++g)
            for (int r = 1; r < m_grades[g].rowCount(); ++r) {
                const QString c = codigoLinha(g, r);
                if (!c.isEmpty() && !linhasLista[g].contains(c)) linhasLista[g].insert(c, r);
            }
    for (const ItemIPU &it : itens) {
        // Excluded and split items never reach the grids; they are listed as not converted.
        if (it.status == STATUS_EXCLUIDO || it.status == STATUS_DESMEMBRADO) {
            const int row = nc.rowCount() - 1;
            nc.setRowTexts(row, {Nome_Financiamento(it.tpfin), it.pa,
                                 m_rules->Descricao_Procedimento(it.pa, QStringLiteral("200712")),
                                 it.status == STATUS_EXCLUIDO ? QStringLiteral("Procedimento EXCLUIDO")
                                                              : QStringLiteral("Procedimento DESMEMBRADO")});
            nc.appendRow();
            continue;
        }
        const int g = it.tpfin.toInt() - 1;
        // tpfin "1" to "3" select grids 0 to 2; any other value, a non-numeric one included, skips
        // the item.
        if (g < 0 || g > 2) continue;
        if (Modo_Possiveis) {
            const int row = linhasLista[g].value(it.pa, -1);
            // In possible mode an item whose code is not listed in its grid is dropped.
            if (row > 0) linhaMesclada(g, row, it);
        } else {
            linhaNormal(g, it);
        }
    }
    return true;
}

Money EditorPQX::incrementoFAEC(const QString &code, Money armazenado, bool *usaCalculado)
{
    Money e = Numero_Incremento(m_rules->Incremento_Estabelecimento(code));
    // With no positive establishment increment, Regra_1016 supplies a fixed percentage.
    if (e.raw() <= 0 && Regra_1016(*m_rules, code, codigo, Competencia_Editor)) e = Money::fromRaw(101600);
    *usaCalculado = e.raw() > 0;
    // The stored percentage is used only when no positive increment was found.
    return *usaCalculado ? e : armazenado;
}

void EditorPQX::linhaNormal(int g, const ItemIPU &it)
{
    const QString cmp = Competencia_Editor;
    const QString financ = nomeGrade(g);
    GradeProgramacao &gr = m_grades[g];
    // Writes into the trailing empty row; appendRow below adds a new one.
    const int row = gr.rowCount() - 1;
    const bool agregado = Eh_Agregado(it.pa);
    // Aggregate codes keep their stored unit value; other codes are priced again from the rules.
    const Money vu = centavos(agregado ? it.vu : Valor_Unitario_Programacao(*m_rules, financ, cmp, it.pa, regra053()));
    Money mostrado = it.pc, usado = it.pc;
    // Applies only to a non-aggregate MAC item stored with 0 %.
    if (g == G_MAC && it.pc.raw() == 0 && !agregado) {
        const Money calc = Incremento_MAC(*m_rules, it.pa, codigo, cmp);
        if (calc.raw() > 0) mostrado = calc; // shown, but the stored 0 % still prices the row
    } else if (g == G_FAEC) {
        bool calc = false;
        // For FAEC the percentage found both shows and prices the row.
        mostrado = usado = incrementoFAEC(it.pa, it.pc, &calc);
    }
    const TotaisItem t = Calcula_Totais(it.qt, vu, usado);
    Linha_Programacao &l = gr.altera(row);
    l.marca = Marca_Status(it.status);
    l.codigo = it.pa;
    l.descricao = m_rules->Descricao_Procedimento(it.pa, cmp);
    // Only PAB descriptions are indented by level.
    if (g == G_PAB) l.recuoDescricao = recuoNivel(it.pa);
    l.quantidade = Quantidade::de(it.qt);
    l.unitario = vu;
    l.orcado = centavos(t.valorOrcado);
    l.apuracao = it.napu.trimmed();
    l.percentual = centavos(mostrado);
    l.valorIncremento = centavos(t.valorIncr);
    l.total = centavos(t.total);
    gr.appendRow();
}

void EditorPQX::linhaMesclada(int g, int row, const ItemIPU &it)
{
    Linha_Programacao &l = m_grades[g].altera(row);
    Money pct = it.pc;
    if (g == G_MAC) {
        // An empty listed percentage counts as 0.
        const Money listado = l.percentual.value_or(Money());
        // The larger of the listed and stored percentages wins: stored 10 and listed 15 give 15,
        // which is shown and prices the row.
        if (listado > pct) pct = listado;
    } else if (g == G_FAEC) {
        bool calc = false;
        pct = incrementoFAEC(it.pa, it.pc, &calc);
    }
    // Unlike linhaNormal, a merged row keeps the stored unit value.
    const Money vu = centavos(it.vu);
    const TotaisItem t = Calcula_Totais(it.qt, vu, centavos(pct));
    l.marca = Marca_Status(it.status);
    l.quantidade = Quantidade::de(it.qt);
    l.unitario = vu;
    l.orcado = centavos(t.valorOrcado);
    l.apuracao = it.napu.trimmed();
    l.percentual = centavos(pct);
    l.valorIncremento = centavos(t.valorIncr);
    l.total = centavos(t.total);
}

// --- display ---------------------------------------------------------------------------------

void EditorPQX::Muda_Cor(int g, int row, const QString &cor)
{
    Linha_Programacao &l = grade(g).altera(row);
    // An unknown colour name leaves the mark unchanged.
    if (cor == QLatin1String("Azul"))
        l.marca = Marca::Programada;
    else if (cor == QLatin1String("Verm"))
        l.marca = Marca::Erro;
    else if (cor == QLatin1String("Cinza"))
        l.marca = Marca::Desmarcada;
}

void EditorPQX::Totalizar()
{
    Money tot[3];
    for (int g = 0; g < 3; ++g) {
        GradeProgramacao &gr = m_grades[g];
        for (int r = 1; r < gr.rowCount(); ++r) {
            const Linha_Programacao &l = gr.linha(r);
            // Only programmed rows count; one without a budgeted value gets zero there, and the
            // totals add the row's total column.
            if (!l.programada()) continue;
            if (!l.orcado) gr.altera(r).orcado = Money();
            tot[g] += l.total.value_or(Money());
        }
    }
    totalPAB = tot[0];
    totalMAC = tot[1];
    totalFAEC = tot[2];
    totalGeral = tot[0] + tot[1] + tot[2];
}

void EditorPQX::Limpa_StringGrid(int g)
{
    // Other grid numbers clear nothing.
    if (g >= G_PAB && g <= G_FAEC)
        grade(g).limpa();
    else if (g == G_REJ)
        rejeicoes.limpa();
    else if (g == G_NAOCONV)
        naoConvertidos.limpa();
}

void EditorPQX::limpaJanela()
{
    codigo.clear();
    nomeFantasia.clear();
    tipoPrestador.clear();
    nivelHierarquia.clear();
    dados = DadosEstabelecimento();
    for (GradeProgramacao &g : m_grades)
        g.limpa();
    for (GradeTexto *t : {&rejeicoes, &naoConvertidos, &cbo, &servicos, &habilitacoes})
        t->limpa();
    for (int g = 0; g < 3; ++g)
        m_cur[g] = Cursor();
    // With m_carregado false, confirmaCodigo accepts a new code again.
    m_carregado = false;
    m_salvo = m_base = estado();
    m_pendente.reset();
    Totalizar();
}

void EditorPQX::Cancela()
{
    Lote lote(*this);
    limpaJanela();
    fechar = true;
}

int EditorPQX::procuraGrupo(int aba, const QString &entrada)
{
    QString e = entrada.trimmed();
    // A single character gets a leading zero, so "3" searches for "03".
    if (e.size() == 1) e.prepend(QLatin1Char('0'));
    if (!e.isEmpty()) {
        if (aba >= G_PAB && aba <= G_FAEC) {
            const GradeProgramacao &gr = grade(aba);
            for (int r = 1; r < gr.rowCount(); ++r)
                if (gr.linha(r).codigo.startsWith(e)) return r;
        } else if (aba == G_REJ || aba == G_NAOCONV) {
            const GradeTexto &gr = aba == G_REJ ? rejeicoes : naoConvertidos;
            for (int r = 1; r < gr.rowCount(); ++r)
                if (gr.cell(C_CODIGO, r).trimmed().startsWith(e)) return r;
        }
    }
    // Reached on an empty entry, an unknown tab or no match.
    avisa(QStringLiteral("Grupo ") + e + QStringLiteral(" não encontrado"));
    return -1;
}

int EditorPQX::localiza(int aba, const QString &texto, int de) const
{
    const QString busca = Texto_Busca(texto);
    if (busca.isEmpty()) return -1;
    // A search of digits only matches a code prefix; otherwise every word must appear in the
    // normalized description.
    bool porCodigo = true;
    for (QChar c : busca)
        porCodigo = porCodigo && c.isDigit();
    const QStringList palavras = busca.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool programacao = aba >= G_PAB && aba <= G_FAEC;
    if (!programacao && aba != G_REJ && aba != G_NAOCONV) return -1;
    const GradeTexto &lista = aba == G_REJ ? rejeicoes : naoConvertidos;
    // Row 0 holds the titles, so rows 1 to rowCount-1 are searched.
    const int linhas = (programacao ? grade(aba).rowCount() : lista.rowCount()) - 1;
    auto acha = [&](int r) {
        const QString code = programacao ? grade(aba).linha(r).codigo : lista.cell(C_CODIGO, r).trimmed();
        if (porCodigo) return !code.isEmpty() && code.startsWith(busca);
        const QString desc = Texto_Busca(programacao ? grade(aba).linha(r).descricao : lista.cell(C_DESCRICAO, r));
        return std::all_of(palavras.begin(), palavras.end(), [&](const QString &p) { return desc.contains(p); });
    };
    for (int i = 0; i < linhas; ++i) {
        // The search starts at de, clamped to the rows, and wraps: with 10 rows and de 7 it tries
        // 7 to 10, then 1 to 6.
        const int r = (qBound(1, de, qMax(1, linhas)) - 1 + i) % linhas + 1;
        if (acha(r)) return r;
    }
    return -1;
}

} // namespace pqx
