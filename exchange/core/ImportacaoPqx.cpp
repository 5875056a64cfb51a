/*
 * Reads a programming exchange file into compact lines whose texts are kept as numbers, checks
 * each line against the registry when the file's competence is the working one, lets a filter
 * choose lines, and writes the chosen ones in one transaction before recomputing values.
 * Le_Arquivo must run first: it fills m_linhas, m_textos and m_cmp, which linha, Aplica_Filtro and
 * Importa all read. Checking goes one part of establishments at a time, so the rules cache holds
 * only that part's registry data. Rejections are gathered as pending pairs and put in the file's
 * order at the end. Importa runs Aplica_Filtro itself, then builds each item from its line number
 * only when the writing asks for it.
 */
#include "exchange/core/ImportacaoPqx.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "session/core/CopiaSeguranca.h"
#include "base/ImportError.h"
#include "db/core/Attachments.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Historico.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/RulesCache.h"
#include "programming/core/SubstituicaoFatia.h"
#include "schema/core/upgrade/Upgrade.h"
#include "session/core/Etapas.h"
#include "session/core/Relatorio.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QFileInfo>
#include <algorithm>

namespace pqx
{

QStringList Titulos_Grade_Importacao()
{
    return {QStringLiteral("SELEC"),
            QStringLiteral("Competencia"),
            QStringLiteral("RZOL"),
            QStringLiteral("Procedimento"),
            QStringLiteral("Tipo Financiamento"),
            QStringLiteral("Nível Apuração"),
            QStringLiteral("Quantidade Orçada"),
            QStringLiteral("Valor Unitário/Médio"),
            QStringLiteral("Valor Orçado"),
            QStringLiteral("STATUS")};
}

// Column numbers follow Titulos_Grade_Importacao; any other column gives an empty cell.
QString Celula_Importacao(const LinhaImportacao &l, int coluna)
{
    switch (coluna) {
    case 0:
        return l.selecionada ? QStringLiteral("SELEC") : QString();
    case 1:
        return l.cmp;
    case 2:
        return l.uid;
    case 3:
        return l.pa;
    case 4:
        return l.financiamento;
    case 5:
        return l.nivel;
    case 6:
        return QString::number(l.quantidade);
    case 7:
        return l.valorUnitario.format(2);
    case 8:
        return l.valorOrcado.format(2);
    case 9:
        return l.erro ? QStringLiteral("ERRO") : QString();
    default:
        return {};
    }
}

ImportacaoPqx::ImportacaoPqx(AppContext &ctx) : m_ctx(ctx) {}
ImportacaoPqx::~ImportacaoPqx() = default;
ImportacaoPqx::ImportacaoPqx(ImportacaoPqx &&) noexcept = default;

// Each bool adds 0 or 1 to the count.
qsizetype ImportacaoPqx::selecionadas() const
{
    qsizetype n = 0;
    for (const Linha &l : m_linhas)
        n += l.selecionada;
    return n;
}

// The same text always gets the same number, and a new text gets the next index of m_textos: for
// example, "A", "B", "A" give 0, 1, 0. One numbering is shared by uid, pa, tpfin and napu, so
// checaEmPartes sizes grupoDe by m_textos.
quint32 ImportacaoPqx::texto(const QString &t)
{
    const auto it = m_indices.constFind(t);
    if (it != m_indices.cend()) return *it;
    const quint32 n = quint32(m_textos.size());
    m_textos.append(t);
    m_indices.insert(t, n);
    return n;
}

// The full line is rebuilt by looking up each number in m_textos, and the competence is always the
// file's single m_cmp.
LinhaImportacao ImportacaoPqx::linha(qsizetype i) const
{
    const Linha &c = m_linhas[size_t(i)];
    LinhaImportacao l;
    l.numero = int(c.numero);
    l.cmp = m_cmp;
    l.uid = m_textos[c.uid];
    l.pa = m_textos[c.pa];
    l.tpfin = m_textos[c.tpfin];
    l.napu = m_textos[c.napu];
    l.quantidade = c.quantidade;
    l.valorUnitario = c.valorUnitario;
    l.valorOrcado = c.valorOrcado;
    l.financiamento = Nome_Financiamento_Arquivo(l.tpfin);
    l.nivel = Rotulo_Nivel_Apuracao(l.napu);
    if (l.nivel.isEmpty()) l.nivel = l.napu; // shown and stored as it came
    l.erro = c.erro;
    l.selecionada = c.selecionada;
    return l;
}

// The rejection is recorded against m_atual, not the line passed in, so m_atual must name the line
// being checked. Each distinct message is stored once, and the pending entry keeps only its index.
void ImportacaoPqx::rejeita(const LinhaImportacao &, const QString &mensagem)
{
    qsizetype m = m_mensagens.indexOf(mensagem);
    if (m < 0) {
        m = m_mensagens.size();
        m_mensagens << mensagem;
    }
    m_pendentes.push_back({m_atual, quint32(m)});
}

// An unknown establishment or procedure stops the checks with one more rejection. An invalid
// financing code is recorded and checking goes on. Each of the four compatibility checks that
// fails adds its own rejection, so one line can collect up to five.
void ImportacaoPqx::checaLinha(LinhaImportacao &l)
{
    RulesCache &r = *m_rules;
    const DadosEstabelecimento dados = r.Dados_Estabelecimento(l.uid, l.cmp);
    if (!dados.encontrado) {
        rejeita(l, QStringLiteral("Estabelecimento não Cadastrado"));
        l.erro = true;
        return;
    }
    if (l.financiamento == QLatin1String("ERRO")) {
        rejeita(l, QStringLiteral("Tipo de Financiamento Inválido"));
        l.erro = true;
    }
    if (r.Descricao_Procedimento(l.pa, l.cmp) == MSG_PROC_NAO_ENCONTRADO) {
        rejeita(l, QStringLiteral("Código de Procedimento Inexistente"));
        l.erro = true;
        return;
    }
    const bool servico = r.Compativel_Servico(l.pa, l.uid, l.cmp);
    if (!servico) rejeita(l, QStringLiteral("Procedimento Exige Serviço/Classificação Não Cadastrado"));
    const bool cbo = r.Compativel_CBO(l.pa, l.uid, l.cmp, servico);
    if (!cbo) rejeita(l, QStringLiteral("Procedimento Exige CBO Não Cadastrado"));
    const bool hab = r.Compativel_Habilitacao(l.pa, l.uid, l.cmp);
    if (!hab) rejeita(l, QStringLiteral("Procedimento Exige Habilitação Não Cadastrada"));
    const bool tp = r.Compativel_Tipo_Prestador(l.pa, l.uid, l.cmp, dados.tipoPrestador);
    if (!tp) rejeita(l, QStringLiteral("Procedimento Incompativel com Tipo de Prestador"));
    if (!(servico && cbo && hab && tp)) l.erro = true;
}

// Every field that describes the previous file is cleared first, so a refused file never mixes
// with the one before it.
void ImportacaoPqx::Le_Arquivo(const QString &path, Progress &progress)
{
    // The financing filter goes back to all three names, so a filter chosen for another file does
    // not carry over.
    m_financ = {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
    m_rejeicoes.reinicia();
    m_linhas = {};
    m_textos.clear();
    m_indices.clear();
    m_cmp.clear();
    m_arquivo.clear();
    // Whatever is refused below leaves no line behind.
    struct Limpa {
        ImportacaoPqx &imp;
        bool feito = false;
        ~Limpa()
        {
            if (feito) return;
            imp.m_linhas = {};
            imp.m_textos.clear();
            imp.m_indices.clear();
            imp.m_cmp.clear();
        }
    } limpa{*this};
    {
        // The file's bytes live only while its lines are read.
        const QByteArray bytes = Le_Bytes_Importacao(path, kLayoutPqx);
        progress.setText(QStringLiteral("Aguarde, lendo arquivo ") + path);
        // The estimate is one line per kTamanhoLinhaPqx plus 2 bytes. If that length were 98, a
        // 1,000,000-byte file would reserve 10,001 lines.
        m_linhas.reserve(size_t(bytes.size() / (kTamanhoLinhaPqx + 2) + 1));
        const QString erro = Le_Linhas_PQX(bytes, path, [this](LinhaPqx &&p) {
            // The first line's competence becomes the file's. Other lines' competences are not
            // kept, so linha() reports every line with the first one's.
            if (m_linhas.empty()) m_cmp = p.cmp;
            Linha l;
            l.numero = quint32(p.numero);
            l.uid = texto(p.uid);
            l.pa = texto(p.pa);
            l.tpfin = texto(p.tpfin);
            l.napu = texto(p.napu);
            l.quantidade = p.quantidade;
            l.valorUnitario = p.valorUnitario;
            l.valorOrcado = p.valorOrcado;
            m_linhas.push_back(l);
        });
        if (!erro.isEmpty()) throw Falha(erro);
    }
    if (m_linhas.empty())
        throw Recusa(QStringLiteral("ARQUIVO ") + path + QStringLiteral(" VAZIO!!\n\nNADA A IMPORTAR !!"));
    // The reserve was only an estimate.
    m_linhas.shrink_to_fit();
    const QString cmp = m_cmp;
    QString atual;
    Transaction &tr = m_ctx.dm.tx();
    {
        UnitOfWork uow(tr);
        // The competence has a procedure table when at least one S_PA row carries it. Only then is
        // the working competence read, in the same unit of work.
        Query q(tr, QStringLiteral("select first 1 PA_ID from S_PA where PA_CMP = cast(:CMP as varchar(6))"));
        q.bind(QStringLiteral("CMP"), cmp);
        const bool temTabela = q.first();
        q.close();
        if (temTabela) atual = CompetenciaTrabalho(tr).le();
        // Committed before the refusal is thrown, so the read unit of work is closed either way.
        uow.commit();
        if (!temTabela)
            throw Recusa(QStringLiteral("Tabela de Procedimentos VAZIA para a competência ") + cmp +
                         QStringLiteral("\n\nExecute a importação das Tabelas Nacionais do KWT"));
    }

    const qsizetype n = qsizetype(m_linhas.size());
    progress.setText(QStringLiteral("Aguarde, consistindo com cadastro"));
    progress.setRange(n);
    // When the competences differ, no line is checked. One report row carrying only the competence
    // and the message fills the open row, and every line is marked erro, so a chosen line is
    // written with STATUS_ERRO.
    if (cmp != atual) {
        m_rejeicoes.adiciona({QString(), cmp, QString(), QString(), MSG_COMPETENCIA_DIFERENTE}, false);
        for (Linha &l : m_linhas)
            l.erro = true;
    } else {
        m_rules = std::make_unique<RulesCache>(m_ctx);
        try {
            UnitOfWork uow(tr);
            checaEmPartes(cmp, progress);
            uow.commit();
        } catch (...) {
            m_rejeicoes.reinicia();
            m_pendentes = {};
            throw;
        }
        progress.setValue(n);
    }
    limpa.feito = true;
    m_arquivo = path;
}

// The lines are grouped by establishment with a counting sort. For uids A, B, A, C the result is
// uids [A,B,C], porGrupo [2,1,1], inicio [0,2,3,4] and ordem [0,2,1,3].
void ImportacaoPqx::checaEmPartes(const QString &cmp, Progress &progress)
{
    // The establishments in the order the file first names them, and the lines of each in the
    // file's order.
    std::vector<qint32> grupoDe(size_t(m_textos.size()), -1);
    QStringList uids;
    std::vector<quint32> porGrupo;
    for (const Linha &l : m_linhas) {
        qint32 &g = grupoDe[l.uid];
        if (g < 0) {
            g = qint32(uids.size());
            uids << m_textos[l.uid];
            porGrupo.push_back(0);
        }
        ++porGrupo[size_t(g)];
    }
    std::vector<quint32> inicio(porGrupo.size() + 1, 0);
    for (size_t g = 0; g < porGrupo.size(); ++g)
        inicio[g + 1] = inicio[g] + porGrupo[g];
    std::vector<quint32> ordem(m_linhas.size());
    {
        // proximo starts at each group's first slot and advances as that group's lines are placed,
        // which keeps the file's order within a group.
        std::vector<quint32> proximo(inicio.begin(), inicio.end() - 1);
        for (size_t i = 0; i < m_linhas.size(); ++i)
            ordem[proximo[size_t(grupoDe[m_linhas[i].uid])]++] = quint32(i);
    }
    // The registry data of the establishments a part at a time, in one query per table each part:
    // a whole state's occupations would otherwise all stay in memory together.
    constexpr qsizetype kPorVez = 5000;
    qsizetype feitas = 0;
    // A part of up to 5000 establishments is preloaded, then its lines are checked: the lines
    // between inicio[g0] and inicio[g1] of ordem. Its occupations are then forgotten before the
    // next part.
    for (qsizetype g0 = 0; g0 < uids.size(); g0 += kPorVez) {
        const qsizetype g1 = std::min(uids.size(), g0 + kPorVez);
        m_rules->Precarrega_Estabelecimentos(cmp, uids.mid(g0, g1 - g0));
        for (quint32 k = inicio[size_t(g0)]; k < inicio[size_t(g1)]; ++k) {
            m_atual = ordem[k];
            LinhaImportacao l = linha(m_atual);
            checaLinha(l);
            // Only the error flag goes back to the compact line; the rebuilt line is discarded.
            m_linhas[m_atual].erro = l.erro;
            // Progress and the cancel check run once every 256 lines, at feitas 0, 256, 512 before
            // the increment.
            if ((feitas++ & 255) == 0) {
                progress.setValue(feitas);
                progress.stopIfCancelled();
            }
        }
        m_rules->Esquece_Ocupacoes();
    }
    // The rejections in the file's order; a line's own keep the order they were found in.
    std::stable_sort(m_pendentes.begin(), m_pendentes.end(),
                     [](const Pendente &a, const Pendente &b) { return a.linha < b.linha; });
    for (const Pendente &p : m_pendentes) {
        const Linha &c = m_linhas[p.linha];
        // Each report row is made from the compact line: financing name, file competence,
        // establishment, procedure and the stored message.
        m_rejeicoes.adiciona({Nome_Financiamento_Arquivo(m_textos[c.tpfin]), m_cmp, m_textos[c.uid], m_textos[c.pa],
                              m_mensagens[p.mensagem]});
    }
    m_pendentes = {};
    progress.setValue(qsizetype(m_linhas.size()));
}

// Nothing is chosen until Aplica_Filtro runs.
void ImportacaoPqx::Define_Filtro(std::optional<ItemFiltro> item, const QString &codigo,
                                  const QSet<QString> &financiamentos)
{
    m_item = item;
    m_codigo = codigo;
    m_financ = financiamentos;
}

void ImportacaoPqx::Aplica_Filtro()
{
    // The selection is read in its own unit of work. A missing filter item throws Recusa here,
    // before any line is touched.
    UnitOfWork uow(m_ctx.dm.tx());
    const Selecao s = Selecao_Importacao(m_ctx.dm.tx(), m_item, m_codigo);
    uow.commit();
    // Decided once per financing code and establishment, not once per line.
    QHash<quint32, bool> tipo, estab;
    // A line is chosen only when its code names a financing type among the checked names and its
    // establishment is in the selection. For example, code "2" gives MAC and counts only if MAC is
    // checked. Lines marked erro can still be chosen.
    for (Linha &l : m_linhas) {
        auto t = tipo.constFind(l.tpfin);
        if (t == tipo.cend()) {
            const QString f = Nome_Financiamento_Arquivo(m_textos[l.tpfin]);
            t = tipo.insert(l.tpfin, f != QLatin1String("ERRO") && m_financ.contains(f));
        }
        auto e = estab.constFind(l.uid);
        if (e == estab.cend()) e = estab.insert(l.uid, s.contem(m_textos[l.uid]));
        l.selecionada = *t && *e;
    }
}

ResultadoImportacaoPqx ImportacaoPqx::Importa(Progress &progress)
{
    Aplica_Filtro();
    const qsizetype quantas = selecionadas();
    // Refused before any copy or write.
    if (quantas == 0) throw Recusa(MSG_NADA_A_IMPORTAR);
    const QString cmp = m_cmp;
    QSet<QString> estabs;
    // The chosen lines by number; each item is made from its line when the writing asks for it.
    std::vector<quint32> escolhidas;
    escolhidas.reserve(size_t(quantas));
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].selecionada) {
            escolhidas.push_back(quint32(i));
            estabs.insert(m_textos[m_linhas[i].uid]);
        }
    // The financing types replaced: those checked (rows of other types are never chosen).
    const Fatia fatia{cmp, QStringList(estabs.cbegin(), estabs.cend()), Codigos_Financiamento(m_financ)};

    // Deletion and insertion in one transaction: any failure leaves the stored rows as they were.
    ItemProgramacao feito;
    // One ItemProgramacao is reused, so the returned reference holds only until the next call. The
    // level name is turned back into its code, and the raw napu is kept when there is none.
    const auto item = [&](qsizetype k) -> const ItemProgramacao & {
        const LinhaImportacao l = linha(escolhidas[size_t(k)]);
        const QString napu = Codigo_Nivel_Apuracao(l.nivel);
        feito.uid = l.uid;
        feito.pa = l.pa;
        feito.tpfin = Tipo_Financiamento(l.financiamento);
        feito.napu = napu.isEmpty() ? l.napu : napu;
        feito.status = l.erro ? STATUS_ERRO : STATUS_PROGRAMADO;
        feito.quantidade = l.quantidade;
        feito.valorUnitario = l.valorUnitario;
        feito.valorOrcado = l.valorOrcado;
        return feito;
    };
    // Keys compare numbers from m_textos, which is the same as comparing the texts.
    const auto chave = [&](qsizetype k) {
        const Linha &l = m_linhas[escolhidas[size_t(k)]];
        return std::array<quint32, 3>{l.uid, l.pa, l.tpfin};
    };
    // The rules the check read are let go before the stored slice is read, so that a state's file
    // does not hold both; the passes after the write read what they need again.
    m_rules.reset();
    // Every establishment of the file replaced at once: worth a copy to go back to.
    if (m_item == ItemFiltro::Todos) Faz_Copia_Seguranca(m_ctx, OperacaoCopia::ImportacaoPqx, progress);
    {
        // Locks, writes and the step record share this unit of work; leaving the block without
        // commit writes nothing.
        UnitOfWork uow(m_ctx.dm.tx());
        // The items of the imported establishments are locked, so that another user may work on
        // other establishments meanwhile; a lock refused propagates as it is, before anything is
        // written.
        ArmazemProgramacao armazem(m_ctx.dm.tx());
        // The history names the establishment only when exactly one is replaced.
        armazem.registraComo(Origem_Usuario(m_ctx, OperacaoHistorico::ImportacaoPqx, fatia.cmp,
                                            fatia.estabs.size() == 1 ? fatia.estabs.front() : QString()));
        const std::unique_ptr<SubstituicaoFatia> subst = armazem.substituicao(fatia);
        try {
            progress.setText(QStringLiteral("Aguarde, gravando PQX no Banco de Dados"));
            progress.setRange(quantas);
            OpcoesSubstituicao op;
            // Progress and the cancel check run every 512 items. Returning false stops the
            // writing, aplica reports it incomplete, and Cancelado leaves the unit of work
            // uncommitted.
            op.continua = [&](qsizetype i) {
                if ((i & 511) != 0) return true;
                progress.setValue(i);
                return !progress.cancelled();
            };
            if (!subst->aplica(quantas, item, op).completa) throw Cancelado();
            // The step is recorded inside the same transaction, with the file name without its
            // directory.
            Registra_Etapa(m_ctx.dm.tx(), cmp, Etapa::ImportaPqx, m_ctx.session.LM_USERNAME, qint64(quantas),
                           QFileInfo(m_arquivo).fileName());
            uow.commit();
        } catch (const ConnectionLostError &e) {
            throw FalhaImportacao(e.message()); // no line of the file is to blame
        } catch (const Falha &e) {
            // A key already stored that the file does not repeat: another import of the same
            // establishments committed it after this one read them.
            const qsizetype i = subst->atual();
            // On a duplicate key or lock conflict at item i, its establishment, procedure and
            // financing key is compared with items 0 to i−1. If no earlier chosen line repeats it,
            // the clash did not come from the file, so the simultaneous-import message is given
            // instead of a line.
            if (i >= 0 &&
                (dynamic_cast<const DuplicateKeyError *>(&e) || dynamic_cast<const LockConflictError *>(&e))) {
                const auto k = chave(i);
                bool repetida = false;
                for (qsizetype j = 0; j < i && !repetida; ++j)
                    repetida = chave(j) == k;
                if (!repetida) throw FalhaImportacao(MSG_IMPORTACAO_SIMULTANEA);
            }
            // The item the writing stopped at names the line of the file.
            if (subst->atual() < 0) throw FalhaImportacao(e.message());
            const LinhaImportacao atual = linha(escolhidas[size_t(subst->atual())]);
            throw FalhaImportacao(QStringLiteral("CMPT ") + atual.cmp + QStringLiteral(" RZOL ") + atual.uid +
                                  QStringLiteral(" PROC ") + atual.pa + QStringLiteral(" NVL ") + atual.napu +
                                  QStringLiteral("\n\n") + e.message());
        }
    }
    progress.setValue(quantas);

    ResultadoImportacaoPqx r;
    r.gravadas = quantas;
    // m_rules was let go before the write, so a new cache is made for the recompute.
    if (!m_rules) m_rules = std::make_unique<RulesCache>(m_ctx);
    PassosRecalculo passos;
    passos.regras = m_rules.get();
    passos.estabs = fatia.estabs; // the items of other establishments did not change
    passos.antes = [&](Passo p) {
        progress.setText(p == Passo::Valores             ? QStringLiteral("Aguarde, aplicando tabela Local de Valores")
                         : p == Passo::TipoFinanciamento ? QStringLiteral("Aguarde, ajustando Tipo de Financiamento")
                                                         : QStringLiteral("Aguarde, aplicando incremento de acordo com "
                                                                          "as Habilitações"));
    };
    // Also kept in m_recalculo for recalculo().
    r.recalculo = m_recalculo = Recalcula_Programacao(m_ctx, cmp, passos);
    return r;
}

QString ImportacaoPqx::Grava_Rejeicoes(const QString &escolhido)
{
    // m_arquivo is set only by a read that finished, so it names the last file accepted.
    return Grava_Relatorio_Rejeicoes(m_arquivo, m_rejeicoes, escolhido);
}

} // namespace pqx
