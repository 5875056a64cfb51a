#include "programming/core/EditorPQX.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/EditorInterno.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RegrasItens.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QSet>
#include <optional>

namespace pqx
{

namespace
{
const QStringList kTitulosPQX = {QStringLiteral(" "),          QStringLiteral("Procedimento"),
                                 QStringLiteral("Descrição"),  QStringLiteral("Físico"),
                                 QStringLiteral("Médio/Unit"), QStringLiteral("Orçamentário"),
                                 QStringLiteral("Apuração"),   QStringLiteral("% Increm"),
                                 QStringLiteral("R$ increm"),  QStringLiteral("Valor Total")};
const QStringList kTitulosRej = {QStringLiteral("Financ"), QStringLiteral("Procedimento "), QStringLiteral("Descrição"),
                                 QStringLiteral("Motivo da Rejeição")};
const QStringList kTitulosNaoConv = {QStringLiteral("Financ"), QStringLiteral("Procedimento "),
                                     QStringLiteral("Descrição"), QStringLiteral("Motivo")};
} // namespace

const QList<int> &largurasPadrao()
{
    static const QList<int> w = {16, 114, 384, 69, 75, 64, 64, 64, 64, 64};
    return w;
}

QString recuoNivel(const QString &code)
{
    const QString n = Nivel_Codigo(code);
    if (n == QLatin1String("1")) return {};
    if (n == QLatin1String("2")) return QString(4, QLatin1Char(' '));
    if (n == QLatin1String("3")) return QString(8, QLatin1Char(' '));
    return QString(14, QLatin1Char(' '));
}

QString fmtValor(Money v) { return v.format(); }
QString fmtPerc(Money v) { return v.format(); }

Money lePerc(const QString &cell)
{
    // Digits read as hundredths of a percent ("80,00" -> 80).
    const QString d = So_Digitos(cell);
    bool ok = false;
    const qint64 n = d.toLongLong(&ok);
    return ok ? Money::fromCents(n) : Money();
}

EditorPQX::EditorPQX(AppContext &ctx, RuleSource *rules)
    : cbo({QStringLiteral("CBO"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Horas")}),
      servicos({QStringLiteral("Serv."), QStringLiteral("Descrição"), QStringLiteral("Class."),
                QStringLiteral("Descrição")}),
      habilitacoes(
          {QStringLiteral("Codigo"), QStringLiteral("Descrição"), QStringLiteral("Inicio"), QStringLiteral("Fim")}),
      m_ctx(ctx), m_grades{GradeTexto(kTitulosPQX), GradeTexto(kTitulosPQX), GradeTexto(kTitulosPQX),
                           GradeTexto(kTitulosRej), GradeTexto(kTitulosNaoConv)}
{
    if (!rules) {
        m_ownRules = std::make_unique<RulesCache>(ctx);
        rules = m_ownRules.get();
    }
    m_rules = rules;
    larguras = largurasPadrao();
}

EditorPQX::~EditorPQX() = default;

GradeTexto &EditorPQX::grade(int g) { return m_grades[qBound(0, g, 4)]; }
const GradeTexto &EditorPQX::grade(int g) const { return m_grades[qBound(0, g, 4)]; }

QString EditorPQX::nomeGrade(int g)
{
    switch (g) {
    case G_PAB:
        return QStringLiteral("PAB");
    case G_MAC:
        return QStringLiteral("MAC");
    case G_FAEC:
        return QStringLiteral("FAEC");
    default:
        return QStringLiteral("REJ");
    }
}

QString EditorPQX::competenciaTexto() const
{
    return m_ctx.session.Mes_Atual + QLatin1Char('/') + m_ctx.session.Ano_Atual;
}

bool EditorPQX::regra053() const { return m_ctx.session.Estado_Sistema >= QLatin1String("3.05.A"); }

QString EditorPQX::codigoLinha(int g, int row) const { return grade(g).cell(C_CODIGO, row).trimmed(); }

// --- choosing the establishment ------------------------------------------------------------

bool EditorPQX::codigoKeyPress(QChar key)
{
    if (codigoSomenteLeitura) return false;
    if (key == kEnter) {
        confirmaCodigo();
        return false;
    }
    if (key == kBackspace) {
        codigo.chop(1);
        return true;
    }
    if (!key.isDigit() || key.unicode() > 127 || codigo.size() >= 7) return false;
    codigo += key;
    return true;
}

QString competenciaAtual(const Session &s)
{
    if (s.Ano_Atual.size() == 4 && s.Mes_Atual.size() == 2) return s.Ano_Atual + s.Mes_Atual;
    return s.Competencia_Atual;
}

void EditorPQX::confirmaCodigo()
{
    const QString code = codigo.trimmed();
    if (Localiza_Estabelecimento(code)) {
        const QString cmp = competenciaAtual(m_ctx.session);
        m_rules->Carrega_Incremento_Estabelecimento(code, cmp);
        Mostra_PQX(code, cmp);
        return;
    }
    m_ctx.dialogs.info(QStringLiteral("Estabelecimento não Cadastrado"));
    Cancela();
}

void EditorPQX::Procura_UPS()
{
    const QString chosen = procuraUps ? procuraUps().trimmed() : QString();
    if (!chosen.isEmpty()) {
        codigo = chosen;
        if (Localiza_Estabelecimento(chosen)) {
            const QString cmp = competenciaAtual(m_ctx.session);
            m_rules->Carrega_Incremento_Estabelecimento(chosen, cmp);
            Mostra_PQX(chosen, cmp);
            return;
        }
    }
    codigo.clear();
}

bool EditorPQX::Localiza_Estabelecimento(const QString &code)
{
    nomeFantasia.clear();
    nivelHierarquia.clear();
    Query q(m_ctx.dm.tx());
    q.add(QStringLiteral("select UPS_ID, UPS_NMFN, UPS_NH, UPS_TP from S_UPS, S_CTR"));
    q.add(Parametros_Texto(QStringLiteral("where UPS_ID = :COD and UPS_CMP = CTR_MVM")));
    q.bind(QStringLiteral("COD"), code);
    if (!q.first()) return false;
    codigo = q.str(QStringLiteral("UPS_ID")).trimmed();
    nivelHierarquia = q.str(QStringLiteral("UPS_NH"));
    nomeFantasia = q.str(QStringLiteral("UPS_NMFN")).trimmed();
    tipoPrestador = q.str(QStringLiteral("UPS_TP"));
    q.close();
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
    possiveisHabilitado = false;
    codigoSomenteLeitura = true;
    Competencia_Editor = cmp;
    for (int g = 0; g < 5; ++g)
        m_grades[g].beginBatch();
    struct EndBatches {
        GradeTexto *g;
        ~EndBatches()
        {
            for (int i = 0; i < 5; ++i)
                g[i].endBatch();
        }
    } endBatches{m_grades};

    if (!m_ctx.dm.db().isOpen()) m_ctx.dm.Conecta_Banco();
    leEstabelecimento(estab);
    for (int g = 0; g < 4; ++g)
        m_grades[g].limpa();
    if (Modo_Possiveis) listaPossiveis();

    if (!leProgramacao(estab)) {
        limpaJanela();
        m_ctx.dialogs.warning(QStringLiteral("A Programação desse estabelecimento está sendo alterada por outro "
                                             "usuário!\n\n") +
                              QString(15, QLatin1Char(' ')) +
                              QStringLiteral("Enquanto isso a ficha orçamentária ficará BLOQUEADA.(1)"));
        m_ctx.dialogs.info(QStringLiteral("Por favor, clique em OK e selecione outro estabelecimento"));
        Procura_UPS();
        return;
    }
    for (int g = 0; g < 3; ++g)
        for (int r = 1; r < m_grades[g].rowCount(); ++r) {
            const QString m = m_grades[g].cell(C_MARCA, r);
            Muda_Cor(g, r,
                     m == QLatin1String("*")      ? QStringLiteral("Azul")
                     : m == QLatin1String("ERRO") ? QStringLiteral("Verm")
                                                  : QStringLiteral("Cinza"));
        }
    Totalizar();
    cancelarHabilitado = gravarHabilitado = true;
    procuraHabilitada = false;
    aba = G_PAB;
    painel = Painel::PQX;
    for (int g = 0; g < 3; ++g)
        m_cur[g] = Cursor();
}

void EditorPQX::leEstabelecimento(const QString &estab)
{
    Transaction &tr = m_ctx.dm.tx();
    const QString atual =
        m_ctx.session.Competencia_Atual.isEmpty() ? Competencia_Editor : m_ctx.session.Competencia_Atual;
    cbo.beginBatch();
    cbo.limpa();
    {
        Query q(tr);
        q.add(QStringLiteral("select E.EMU_CBO, E.EMU_QT_PR, E.EMU_QT_HR, N.CD_DESC from S_EMU E"));
        q.add(QStringLiteral("left join NVMUX026 N on N.CD_CBO = E.EMU_CBO"));
        q.add(Parametros_Texto(QStringLiteral("where E.EMU_UID = :UID and E.EMU_CMP = :CMP")));
        q.add(QStringLiteral("and E.EMU_QT_PR > 0 and E.EMU_QT_HR > 0 order by E.EMU_CBO"));
        q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), Competencia_Editor);
        q.open();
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
            const bool ambos = !q.isNull(QStringLiteral("DS")) && !q.isNull(QStringLiteral("DC"));
            servicos.setRowTexts(r++, {sr, ambos ? q.str(QStringLiteral("DS")).trimmed() : QString(), csf,
                                       ambos ? q.str(QStringLiteral("DC")).trimmed() : QString()});
        }
    }
    servicos.endBatch();

    habilitacoes.beginBatch();
    habilitacoes.limpa();
    dados.ha0203 = dados.ha3202 = dados.ha3203 = dados.ha3801 = false;
    {
        Query q(tr);
        q.add(QStringLiteral("select H.UPSHA_HA, H.UPSHA_INI, H.UPSHA_FIM, C.CDN_DSCR from S_UPSHA H"));
        q.add(QStringLiteral("left join S_CDN C on C.CDN_TB = '47' and C.CDN_IT = H.UPSHA_HA"));
        q.add(Parametros_Texto(QStringLiteral("where H.UPSHA_UPS = :UPS and H.UPSHA_INI <= :CMP")));
        q.add(Parametros_Texto(QStringLiteral("and H.UPSHA_FIM >= :CMP2 order by H.UPSHA_HA")));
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
        l.eletivaDoc = t.eletiva != QLatin1String("N") && docEletiva(t.doc);
    }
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
    if (cmp >= QLatin1String("200801")) return l.cnrac || l.eletivaDoc;
    const QString &id = l.t->id;
    return id == QLatin1String("2601101") || id == QLatin1String("2601103") || id == QLatin1String("2601104");
}
} // namespace

void EditorPQX::listaPossiveisGrade(int g, ListaPA &pa)
{
    const QString cmp = Competencia_Editor;
    const QString financ = nomeGrade(g);
    const bool v305 = regra053();
    GradeTexto &gr = m_grades[g];
    std::vector<LinhaPA *> linhas;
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
    struct Pendente {
        QString code, dc;
        Money valor;
        bool set = false;
    } pend[3];
    auto valorDe = [&](const QString &code, bool m053) {
        if (g == G_FAEC) return m053 ? Money() : Valor_Unitario_Programacao(*m_rules, financ, cmp, code, v305);
        return m_rules->Valor_Local_Procedimento(cmp, code, QStringLiteral("TOTAL"));
    };
    ListaRejeicoes rej;
    QList<QStringList> saida;
    for (size_t i = 0; i < linhas.size(); ++i) {
        LinhaPA &l = *linhas[i];
        const QString &id = l.t->id, &dc = l.t->dc;
        if (progresso && (i % 64 == 0)) progresso->setValue(qint64(i));
        const QString nivel = Nivel_Codigo(id);
        if (nivel == QLatin1String("1") || nivel == QLatin1String("2") || nivel == QLatin1String("3")) {
            const int k = nivel.toInt() - 1;
            pend[k] = {id, dc, valorDe(id, marcas[i]), true};
            // A new group or sub-group ends the pending rows below it.
            for (int j = k + 1; j < 3; ++j)
                pend[j].set = false;
            continue;
        }
        if (nivel.isEmpty()) continue;
        if (!l.comum) l.comum = Checagem_Comum(*m_rules, id, codigo, cmp, dados);
        if (!Pode_Programar(*l.comum, *m_rules, id, codigo, financ, dc, cmp, dados, rej)) continue;
        for (int k = 0; k < 3; ++k) {
            if (!pend[k].set || !id.startsWith(Prefixo_Agregado(pend[k].code))) continue;
            const QString recuo(k * 4, QLatin1Char(' '));
            saida.append({QString(), recuo + pend[k].code, recuo + pend[k].dc, QString(), fmtValor(pend[k].valor)});
        }
        for (auto &p : pend)
            p.set = false;
        const QString recuo(14, QLatin1Char(' '));
        const Money inc = Incremento_Procedimento(*m_rules, financ, id, codigo, cmp);
        saida.append({QString(), recuo + id, recuo + dc, QString(), fmtValor(valorDe(id, marcas[i])), QString(),
                      QString(), fmtPerc(inc)});
    }
    if (progresso) progresso->setValue(qint64(linhas.size()));
    gr.beginBatch();
    gr.setRowCount(int(saida.size()) + 2);
    for (int r = 0; r < saida.size(); ++r) {
        QStringList t = saida.at(r);
        while (t.size() < 10)
            t << QString();
        gr.setRowTexts(r + 1, t);
    }
    gr.endBatch();
    GradeTexto &rg = m_grades[G_REJ];
    for (const Rejeicao &r : rej) {
        const int row = rg.rowCount() - 1;
        rg.setRowTexts(row, {r.financiamento, r.codigo, r.descricao, r.mensagem});
        rg.appendRow();
    }
}

bool EditorPQX::leProgramacao(const QString &estab)
{
    std::vector<ItemIPU> itens;
    try {
        Query q(m_ctx.dm.tx());
        q.add(QStringLiteral("select IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_PC_INCR, IPU_VL_INCR,"));
        q.add(QStringLiteral("IPU_STATUS from S_IPU"));
        q.add(Parametros_Texto(QStringLiteral("where IPU_UID = :UID and IPU_CMP = :CMP")));
        q.add(QStringLiteral("order by IPU_TPFIN, IPU_PA"));
        q.add(QStringLiteral("for update with lock"));
        q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), Competencia_Editor);
        q.open();
        while (q.next()) {
            ItemIPU it;
            it.pa = q.str(QStringLiteral("IPU_PA")).trimmed();
            it.tpfin = q.str(QStringLiteral("IPU_TPFIN"));
            it.napu = q.str(QStringLiteral("IPU_NAPU"));
            it.qt = q.integer(QStringLiteral("IPU_QT_O"));
            it.vu = Money::fromDouble(q.dbl(QStringLiteral("IPU_VU_O")));
            it.pc = Money::fromDouble(q.dbl(QStringLiteral("IPU_PC_INCR")));
            it.status = q.str(QStringLiteral("IPU_STATUS"));
            itens.push_back(std::move(it));
        }
    } catch (const LockConflictError &) {
        return false;
    }

    // Normal mode needs the look-ups of these items only, not of the whole competence.
    std::unique_ptr<RegrasItens> doItens;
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

    GradeTexto &nc = m_grades[G_NAOCONV];
    nc.limpa();
    QHash<QString, int> linhasLista[3];
    if (Modo_Possiveis)
        for (int g = 0; g < 3; ++g)
            for (int r = 1; r < m_grades[g].rowCount(); ++r) {
                const QString c = codigoLinha(g, r);
                if (!c.isEmpty() && !linhasLista[g].contains(c)) linhasLista[g].insert(c, r);
            }
    for (const ItemIPU &it : itens) {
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
        if (g < 0 || g > 2) continue;
        if (Modo_Possiveis) {
            const int row = linhasLista[g].value(it.pa, -1);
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
    if (e.raw() <= 0 && Regra_1016(*m_rules, code, codigo, Competencia_Editor)) e = Money::fromRaw(101600);
    *usaCalculado = e.raw() > 0;
    return *usaCalculado ? e : armazenado;
}

void EditorPQX::linhaNormal(int g, const ItemIPU &it)
{
    const QString cmp = Competencia_Editor;
    const QString financ = nomeGrade(g);
    GradeTexto &gr = m_grades[g];
    const int row = gr.rowCount() - 1;
    const bool agregado = Eh_Agregado(it.pa);
    QString desc = m_rules->Descricao_Procedimento(it.pa, cmp);
    if (g == G_PAB) desc = recuoNivel(it.pa) + desc;
    const Money vu = agregado ? it.vu : Valor_Unitario_Programacao(*m_rules, financ, cmp, it.pa, regra053());
    Money mostrado = it.pc, usado = it.pc;
    if (g == G_MAC && it.pc.raw() == 0 && !agregado) {
        const Money calc = Incremento_MAC(*m_rules, it.pa, codigo, cmp);
        if (calc.raw() > 0) mostrado = calc; // shown, but the stored 0 % still prices the row
    } else if (g == G_FAEC) {
        bool calc = false;
        mostrado = usado = incrementoFAEC(it.pa, it.pc, &calc);
    }
    const TotaisItem t = Calcula_Totais(it.qt, vu, usado);
    gr.setRowTexts(row, {Marcador_Status(it.status), it.pa, desc, QString::number(it.qt), fmtValor(vu),
                         fmtValor(t.valorOrcado), Rotulo_Nivel_Apuracao(it.napu), fmtPerc(mostrado),
                         fmtValor(t.valorIncr), fmtValor(t.total)});
    gr.appendRow();
}

void EditorPQX::linhaMesclada(int g, int row, const ItemIPU &it)
{
    GradeTexto &gr = m_grades[g];
    Money pct = it.pc;
    if (g == G_MAC) {
        if (gr.cell(C_PERC, row).trimmed().isEmpty()) gr.setCell(C_PERC, row, QStringLiteral("0"));
        const Money listado = lePerc(gr.cell(C_PERC, row));
        if (listado > pct) pct = listado;
    } else if (g == G_FAEC) {
        bool calc = false;
        pct = incrementoFAEC(it.pa, it.pc, &calc);
    }
    const TotaisItem t = Calcula_Totais(it.qt, it.vu, pct);
    gr.setCell(C_MARCA, row, Marcador_Status(it.status));
    gr.setCell(C_FISICO, row, QString::number(it.qt));
    gr.setCell(C_UNITARIO, row, fmtValor(it.vu));
    gr.setCell(C_ORCADO, row, fmtValor(t.valorOrcado));
    gr.setCell(C_APURACAO, row, Rotulo_Nivel_Apuracao(it.napu));
    gr.setCell(C_PERC, row, fmtPerc(pct));
    gr.setCell(C_VLINCR, row, fmtValor(t.valorIncr));
    gr.setCell(C_TOTAL, row, fmtValor(t.total));
}

// --- display ---------------------------------------------------------------------------------

void EditorPQX::Muda_Cor(int g, int row, const QString &cor)
{
    GradeTexto &gr = grade(g);
    if (cor == QLatin1String("Azul"))
        gr.setCell(C_MARCA, row, QStringLiteral("*"));
    else if (cor == QLatin1String("Verm"))
        gr.setCell(C_MARCA, row, QStringLiteral("ERRO"));
    else if (cor == QLatin1String("Cinza"))
        gr.setCell(C_MARCA, row, QStringLiteral(" "));
    else
        return;
    gr.setCor(row, cor);
}

void EditorPQX::Totalizar()
{
    Money tot[3];
    for (int g = 0; g < 3; ++g) {
        GradeTexto &gr = m_grades[g];
        for (int r = 1; r < gr.rowCount(); ++r) {
            if (gr.cell(C_MARCA, r) != QLatin1String("*")) continue;
            if (gr.cell(C_ORCADO, r).isEmpty()) gr.setCell(C_ORCADO, r, QStringLiteral("0"));
            tot[g] += Valor_Moeda(gr.cell(C_TOTAL, r));
        }
    }
    totalPAB = tot[0];
    totalMAC = tot[1];
    totalFAEC = tot[2];
    totalGeral = tot[0] + tot[1] + tot[2];
}

void EditorPQX::Limpa_StringGrid(int g) { grade(g).limpa(); }

void EditorPQX::limpaJanela()
{
    codigo.clear();
    nomeFantasia.clear();
    tipoPrestador.clear();
    nivelHierarquia.clear();
    dados = DadosEstabelecimento();
    painel = Painel::PQX;
    for (int g = 0; g < 5; ++g)
        m_grades[g].limpa();
    cbo.limpa();
    servicos.limpa();
    habilitacoes.limpa();
    for (int g = 0; g < 3; ++g)
        m_cur[g] = Cursor();
    cancelarHabilitado = gravarHabilitado = false;
    procuraHabilitada = true;
    codigoSomenteLeitura = false;
    possiveisHabilitado = true;
    Totalizar();
}

void EditorPQX::Cancela()
{
    limpaJanela();
    fechar = true;
}

void EditorPQX::mostraPainel(Painel p) { painel = (painel == p) ? Painel::PQX : p; }

bool EditorPQX::aumentaFonte()
{
    static const int passos[] = {8, 10, 12, 14, 18, 24};
    if (tamanhoFonte >= 24) return false;
    int novo = 24;
    for (int i = 0; i < 5; ++i)
        if (tamanhoFonte == passos[i]) novo = passos[i + 1];
    tamanhoFonte = novo;
    for (int &w : larguras)
        w += 10;
    return true;
}

bool EditorPQX::diminuiFonte()
{
    static const int passos[] = {24, 18, 14, 12, 10, 8};
    if (tamanhoFonte < 9) return false;
    int novo = 8;
    for (int i = 0; i < 5; ++i)
        if (tamanhoFonte == passos[i]) novo = passos[i + 1];
    tamanhoFonte = novo;
    for (int &w : larguras)
        w = qMax(0, w - 10);
    return true;
}

int EditorPQX::procuraGrupo(const QString &entrada)
{
    QString e = entrada.trimmed();
    if (e.size() == 1) e.prepend(QLatin1Char('0'));
    const GradeTexto &gr = grade(aba);
    if (!e.isEmpty())
        for (int r = 1; r < gr.rowCount(); ++r)
            if (gr.cell(C_CODIGO, r).trimmed().startsWith(e)) return r;
    m_ctx.dialogs.info(QStringLiteral("Grupo ") + e + QStringLiteral(" não encontrado"));
    return -1;
}

} // namespace pqx
