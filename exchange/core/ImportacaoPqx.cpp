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
#include "session/core/Relatorio.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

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

qsizetype ImportacaoPqx::selecionadas() const
{
    qsizetype n = 0;
    for (const LinhaImportacao &l : m_linhas)
        n += l.selecionada;
    return n;
}

void ImportacaoPqx::rejeita(const LinhaImportacao &l, const QString &mensagem)
{
    m_rejeicoes.adiciona({l.financiamento, l.cmp, l.uid, l.pa, mensagem});
}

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

void ImportacaoPqx::Le_Arquivo(const QString &path, Progress &progress)
{
    m_financ = {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
    m_rejeicoes.reinicia();
    m_linhas.clear();
    m_arquivo.clear();
    const QByteArray bytes = Le_Bytes_Importacao(path, kLayoutPqx);
    progress.setText(QStringLiteral("Aguarde, lendo arquivo ") + path);
    LeituraPqx lidas = Le_Linhas_PQX(bytes, path);
    if (!lidas.erro.isEmpty()) throw Falha(lidas.erro);
    if (lidas.linhas.isEmpty())
        throw Recusa(QStringLiteral("ARQUIVO ") + path + QStringLiteral(" VAZIO!!\n\nNADA A IMPORTAR !!"));
    const QString cmp = lidas.linhas.first().cmp;
    QString atual;
    Transaction &tr = m_ctx.dm.tx();
    {
        UnitOfWork uow(tr);
        Query q(tr, QStringLiteral("select first 1 PA_ID from S_PA where PA_CMP = cast(:CMP as varchar(6))"));
        q.bind(QStringLiteral("CMP"), cmp);
        const bool temTabela = q.first();
        q.close();
        if (temTabela) atual = CompetenciaTrabalho(tr).le();
        uow.commit();
        if (!temTabela)
            throw Recusa(QStringLiteral("Tabela de Procedimentos VAZIA para a competência ") + cmp +
                         QStringLiteral("\n\nExecute a importação das Tabelas Nacionais do KWT"));
    }

    QList<LinhaImportacao> linhas;
    linhas.reserve(lidas.linhas.size());
    for (LinhaPqx &p : lidas.linhas) {
        LinhaImportacao l;
        static_cast<LinhaPqx &>(l) = std::move(p);
        l.financiamento = Nome_Financiamento_Arquivo(l.tpfin);
        l.nivel = Rotulo_Nivel_Apuracao(l.napu);
        if (l.nivel.isEmpty()) l.nivel = l.napu; // shown and stored as it came
        linhas.append(std::move(l));
    }
    lidas = {}; // the read lines are all moved: their list goes before the checks

    progress.setText(QStringLiteral("Aguarde, consistindo com cadastro"));
    progress.setRange(linhas.size());
    if (cmp != atual) {
        m_rejeicoes.adiciona({QString(), cmp, QString(), QString(), MSG_COMPETENCIA_DIFERENTE}, false);
        for (LinhaImportacao &l : linhas)
            l.erro = true;
    } else {
        m_rules = std::make_unique<RulesCache>(m_ctx);
        try {
            UnitOfWork uow(tr);
            // The registry data of every establishment of the file in one query per table, not
            // several per establishment.
            QStringList uids;
            QSet<QString> vistos;
            for (const LinhaImportacao &l : std::as_const(linhas))
                if (!vistos.contains(l.uid)) {
                    vistos.insert(l.uid);
                    uids << l.uid;
                }
            m_rules->Precarrega_Estabelecimentos(cmp, uids);
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                checaLinha(linhas[i]);
                if ((i & 255) == 0) {
                    progress.setValue(i);
                    progress.stopIfCancelled();
                }
            }
            uow.commit();
        } catch (...) {
            m_rejeicoes.reinicia();
            throw;
        }
        progress.setValue(linhas.size());
    }
    m_linhas = std::move(linhas);
    m_arquivo = path;
}

void ImportacaoPqx::Define_Filtro(std::optional<ItemFiltro> item, const QString &codigo,
                                  const QSet<QString> &financiamentos)
{
    m_item = item;
    m_codigo = codigo;
    m_financ = financiamentos;
}

void ImportacaoPqx::Aplica_Filtro()
{
    UnitOfWork uow(m_ctx.dm.tx());
    const Selecao s = Selecao_Importacao(m_ctx.dm.tx(), m_item, m_codigo);
    uow.commit();
    for (LinhaImportacao &l : m_linhas)
        l.selecionada =
            l.financiamento != QLatin1String("ERRO") && m_financ.contains(l.financiamento) && s.contem(l.uid);
}

ResultadoImportacaoPqx ImportacaoPqx::Importa(Progress &progress)
{
    Aplica_Filtro();
    const qsizetype quantas = selecionadas();
    if (quantas == 0) throw Recusa(MSG_NADA_A_IMPORTAR);
    const QString cmp = m_linhas.first().cmp;
    QSet<QString> estabs;
    for (const LinhaImportacao &l : m_linhas)
        if (l.selecionada) estabs.insert(l.uid);
    // The financing types replaced: those checked (rows of other types are never chosen).
    const Fatia fatia{cmp, QStringList(estabs.cbegin(), estabs.cend()), Codigos_Financiamento(m_financ)};

    // Deletion and insertion in one transaction: any failure leaves the stored rows as they were.
    std::vector<const LinhaImportacao *> escolhidas;
    std::vector<ItemProgramacao> itens;
    escolhidas.reserve(size_t(quantas));
    itens.reserve(size_t(quantas));
    for (const LinhaImportacao &l : m_linhas) {
        if (!l.selecionada) continue;
        const QString napu = Codigo_Nivel_Apuracao(l.nivel);
        escolhidas.push_back(&l);
        ItemProgramacao it;
        it.uid = l.uid;
        it.pa = l.pa;
        it.tpfin = Tipo_Financiamento(l.financiamento);
        it.napu = napu.isEmpty() ? l.napu : napu;
        it.status = l.erro ? STATUS_ERRO : STATUS_PROGRAMADO;
        it.quantidade = l.quantidade;
        it.valorUnitario = l.valorUnitario;
        it.valorOrcado = l.valorOrcado;
        itens.push_back(std::move(it));
    }
    // Every establishment of the file replaced at once: worth a copy to go back to.
    if (m_item == ItemFiltro::Todos) Faz_Copia_Seguranca(m_ctx, OperacaoCopia::ImportacaoPqx, progress);
    {
        UnitOfWork uow(m_ctx.dm.tx());
        // The items of the imported establishments are locked, so that another user may work on
        // other establishments meanwhile; a lock refused propagates as it is, before anything is
        // written.
        ArmazemProgramacao armazem(m_ctx.dm.tx());
        armazem.registraComo(Origem_Usuario(m_ctx, OperacaoHistorico::ImportacaoPqx, fatia.cmp,
                                            fatia.estabs.size() == 1 ? fatia.estabs.front() : QString()));
        const std::unique_ptr<SubstituicaoFatia> subst = armazem.substituicao(fatia);
        try {
            progress.setText(QStringLiteral("Aguarde, gravando PQX no Banco de Dados"));
            progress.setRange(qsizetype(itens.size()));
            OpcoesSubstituicao op;
            op.continua = [&](qsizetype i) {
                if ((i & 511) != 0) return true;
                progress.setValue(i);
                return !progress.cancelled();
            };
            if (!subst->aplica(itens, op).completa) throw Cancelado();
            uow.commit();
        } catch (const ConnectionLostError &e) {
            throw FalhaImportacao(e.message()); // no line of the file is to blame
        } catch (const Falha &e) {
            // A key already stored that the file does not repeat: another import of the same
            // establishments committed it after this one read them.
            const qsizetype i = subst->atual();
            if (i >= 0 &&
                (dynamic_cast<const DuplicateKeyError *>(&e) || dynamic_cast<const LockConflictError *>(&e))) {
                const ChaveItem k = itens[size_t(i)].chave();
                bool repetida = false;
                for (qsizetype j = 0; j < i && !repetida; ++j)
                    repetida = itens[size_t(j)].chave() == k;
                if (!repetida) throw FalhaImportacao(MSG_IMPORTACAO_SIMULTANEA);
            }
            // The item the writing stopped at names the line of the file.
            if (subst->atual() < 0) throw FalhaImportacao(e.message());
            const LinhaImportacao *atual = escolhidas[size_t(subst->atual())];
            throw FalhaImportacao(QStringLiteral("CMPT ") + atual->cmp + QStringLiteral(" RZOL ") + atual->uid +
                                  QStringLiteral(" PROC ") + atual->pa + QStringLiteral(" NVL ") + atual->napu +
                                  QStringLiteral("\n\n") + e.message());
        }
    }
    progress.setValue(qsizetype(itens.size()));

    ResultadoImportacaoPqx r;
    r.gravadas = qsizetype(itens.size());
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
    r.recalculo = m_recalculo = Recalcula_Programacao(m_ctx, cmp, passos);
    return r;
}

QString ImportacaoPqx::Grava_Rejeicoes(const QString &escolhido)
{
    return Grava_Relatorio_Rejeicoes(m_ctx, m_arquivo, m_rejeicoes.linhas(), escolhido);
}

} // namespace pqx
