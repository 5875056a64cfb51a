// Saving the editor's grids back to the stored programming.
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Historico.h"
#include "programming/core/EditorInterno.h"
#include "programming/core/EditorPQX.h"
#include "programming/core/LinhaProgramacao.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/SubstituicaoFatia.h"
#include "ui/core/Dialogs.h"

#include <QSet>
#include <algorithm>

namespace pqx
{

namespace
{
// A row of a PAB grid that cannot be saved ends the whole save.
struct ErroLinhaPAB : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ValoresLinha {
    qint64 qt = 0;
    Money vu, vl, pc, vlIncr, tt;
    QString napu, status;
};

// The stored item of a programmed row; false when its quantity is missing or out of the column's range.
bool leValores(const Linha_Programacao &l, ValoresLinha &v, QString *erro)
{
    const qint64 q = l.quantidade.valor();
    if (!l.quantidade.temValor() || q > 2147483647LL) {
        *erro = QStringLiteral("'") + l.quantidade.texto() + QStringLiteral("' não é um valor inteiro válido");
        return false;
    }
    v.qt = q;
    v.vu = centavos(l.unitario.value_or(Money()));
    v.vl = v.vu * v.qt;
    v.napu = l.apuracao;
    v.status = l.marca == Marca::Erro ? STATUS_ERRO : STATUS_PROGRAMADO;
    v.pc = centavos(l.percentual.value_or(Money()));
    v.vlIncr = centavos(l.valorIncremento.value_or(Money()));
    v.tt = centavos(l.total.value_or(Money()));
    return true;
}
} // namespace

QString Resumo_Gravacao(const QString &estab, const int gravados[3], Money total, qint64 excluidos, int recusados)
{
    const int itens = gravados[0] + gravados[1] + gravados[2];
    QString s = QStringLiteral("Programação de %1 gravada: %2 %3 (PAB %4, MAC %5, FAEC %6), total R$ %7")
                    .arg(estab)
                    .arg(itens)
                    .arg(itens == 1 ? QStringLiteral("item") : QStringLiteral("itens"))
                    .arg(gravados[0])
                    .arg(gravados[1])
                    .arg(gravados[2])
                    .arg(total.format());
    if (excluidos > 0)
        s += QStringLiteral("; %1 %2").arg(excluidos).arg(excluidos == 1 ? QStringLiteral("excluído")
                                                                         : QStringLiteral("excluídos"));
    if (recusados > 0)
        s += QStringLiteral("; %1 %2").arg(recusados).arg(recusados == 1 ? QStringLiteral("não gravado")
                                                                         : QStringLiteral("não gravados"));
    return s;
}

void EditorPQX::Grava()
{
    Lote lote(*this);
    m_resumo.clear();
    if (codigo.trimmed().isEmpty()) {
        avisa(QStringLiteral("Por favor, selecione um Estabelecimento"));
        return;
    }
    // What is being typed is taken first, so that an implausible amount is asked about.
    if (!terminaEdicao()) return;
    if (!pergunta(QStringLiteral("Deseja salvar o Orçamento ?"), QStringLiteral("AVISO"))) return;
    Transaction &tr = m_ctx.dm.tx();
    const QString estab = codigo.trimmed();
    const QString cmp = Competencia_Editor;
    try {
        UnitOfWork uow(tr); // the rows locked at loading are released by its end, kept or not
        // The marked rows become the establishment's items; a stored item no row brings is deleted.
        std::vector<ItemProgramacao> itens;
        std::vector<int> grade, ordem;    // per item: its grid and its place among the marked rows
        QHash<ChaveItem, size_t> posicao; // a code given twice: the later row's values win
        OpcoesSubstituicao op;
        op.mantemAcompanhamento = true;
        std::vector<std::pair<int, QString>> erros; // shown in row order once the items are written
        int gravados[3] = {0, 0, 0}, recusados = 0, marcadas = 0;
        QSet<qsizetype> falhos;
        const auto mensagem = [&](int g, bool alterando) {
            return alterando ? (g == G_MAC ? QStringLiteral("Erro ao alterar orçamento MAC ")
                                           : QStringLiteral("Erro ao alterar orçamento FAEC: "))
                             : QStringLiteral("Erro ao incluir orçamento ") + nomeGrade(g) + QStringLiteral(": ");
        };
        for (int g = 0; g < 3; ++g) {
            const GradeProgramacao &gr = m_grades[g];
            const QString fin = QString::number(g + 1);
            for (int r = 1; r < gr.rowCount(); ++r) {
                const Linha_Programacao &linha = gr.linha(r);
                if (!linha.marcada()) continue;
                const int n = marcadas++;
                ValoresLinha v;
                QString erro;
                if (!leValores(linha, v, &erro)) {
                    // A row of a PAB grid that cannot be saved ends the whole save; another one
                    // leaves its stored item as it was.
                    if (g == G_PAB) throw ErroLinhaPAB(erro.toStdString());
                    op.preserva.insert(ChaveItem{estab, linha.codigo, fin});
                    ++recusados;
                    erros.emplace_back(n, mensagem(g, true) + erro);
                    continue;
                }
                ItemProgramacao it;
                it.uid = estab;
                it.pa = linha.codigo;
                it.tpfin = fin;
                it.napu = v.napu;
                it.status = v.status;
                it.quantidade = v.qt;
                it.valorUnitario = v.vu;
                it.valorOrcado = v.vl;
                it.incremento = IncrementoItem{v.pc, v.vlIncr, v.tt};
                ++gravados[g];
                if (auto p = posicao.find(it.chave()); p != posicao.end()) {
                    itens[*p] = std::move(it);
                    continue;
                }
                posicao.insert(it.chave(), itens.size());
                itens.push_back(std::move(it));
                grade.push_back(g);
                ordem.push_back(n);
            }
        }
        op.aoFalhar = [&](qsizetype i, OpcoesSubstituicao::Acao acao, const DbError &e) {
            const int g = grade[size_t(i)];
            if (g == G_PAB) return false;
            --gravados[g];
            ++recusados;
            falhos.insert(i);
            erros.emplace_back(ordem[size_t(i)], mensagem(g, acao == OpcoesSubstituicao::Acao::Altera) + e.message());
            return true;
        };
        ArmazemProgramacao armazem(tr);
        armazem.registraComo(Origem_Usuario(m_ctx, OperacaoHistorico::GravacaoEditor, cmp, estab));
        const ResultadoSubstituicao res = armazem.substituicao(Fatia{cmp, {estab}, {}})->aplica(itens, op);
        std::stable_sort(erros.begin(), erros.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        for (const auto &[n, texto] : erros)
            avisa(texto, MsgKind::Error);
        uow.commit();
        Money total; // of the programmed items written, as the totals bar counts them
        for (size_t i = 0; i < itens.size(); ++i)
            if (!falhos.contains(qsizetype(i)) && itens[i].status == STATUS_PROGRAMADO)
                total += itens[i].incremento->total;
        m_resumo = Resumo_Gravacao(estab, gravados, total, res.excluidos, recusados);
    } catch (const std::exception &) {
        avisa(QStringLiteral("Problemas ao Gravar a Programação Orçamentária"), MsgKind::Error);
    }
    Cancela();
}

bool EditorPQX::Exclui_Programacao(bool pab, bool mac, bool faec)
{
    Lote lote(*this);
    const bool tipos[3] = {pab, mac, faec};
    if (codigo.trimmed().isEmpty() || Competencia_Editor.isEmpty() || !(pab || mac || faec)) {
        avisa(QStringLiteral("Campos RZOL e COMPETENCIA tem que estar preenchido\n\ne pelo menos um tipo "
                             "de financiamento selecionado"));
        return false;
    }
    QStringList linhas{QStringLiteral("ESSA OPÇÃO IRÁ EXCLUIR, DEFINITIVAMENTE, DA PROGRAMAÇÃO:")};
    QStringList lista;
    for (int g = 0; g < 3; ++g) {
        linhas << (tipos[g] ? QStringLiteral("Procedimentos ") + nomeGrade(g) : QString());
        if (tipos[g]) lista << QString::number(g + 1);
    }
    linhas << QString() << QStringLiteral("Você tem certeza que é isso mesmo que quer?");
    const bool exclui = pergunta(linhas.join(QLatin1Char('\n')));
    if (exclui) {
        Transaction &tr = m_ctx.dm.tx();
        try {
            UnitOfWork uow(tr);
            ArmazemProgramacao armazem(tr);
            armazem.registraComo(
                Origem_Usuario(m_ctx, OperacaoHistorico::Exclusao, Competencia_Editor, codigo.trimmed()));
            armazem.excluiEstabelecimento(Competencia_Editor, codigo.trimmed(), lista);
            uow.commitRetaining(); // the establishment stays open in the editor, its rows locked
        } catch (const DbError &) {
            avisa(QStringLiteral("Problemas para Excluir Programação"), MsgKind::Error);
            Totalizar();
            return false;
        }
        for (int g = 0; g < 3; ++g) {
            if (!tipos[g]) continue;
            GradeProgramacao &gr = m_grades[g];
            if (!Modo_Possiveis) {
                gr.limpa();
                continue;
            }
            for (int r = 1; r < gr.rowCount(); ++r) {
                Linha_Programacao &l = gr.altera(r);
                l.quantidade = Quantidade();
                l.orcado = std::nullopt;
                l.apuracao.clear();
                l.marca = Marca::Desmarcada;
                if (g == G_FAEC) { // its code, description and unit value go too
                    l.codigo.clear();
                    l.descricao.clear();
                    l.unitario = std::nullopt;
                }
            }
        }
        if (pab && mac && faec) rejeicoes.limpa();
        // The deleted types (no marked row left) match the database again; other edits stay unsaved.
        for (int g = 0; g < 3; ++g)
            if (tipos[g]) m_salvo.linhas[g] = m_grades[g].linhas();
        m_base = estado(); // what was deleted cannot be undone
        m_pendente.reset();
    }
    Totalizar();
    return exclui;
}

} // namespace pqx
