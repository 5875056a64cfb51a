// Saving the editor's grids back to the stored programming.
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/EditorInterno.h"
#include "programming/core/EditorPQX.h"
#include "programming/core/LinhaProgramacao.h"
#include "programming/core/ProgramModel.h"
#include "ui/core/Dialogs.h"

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

QString Resumo_Gravacao(const QString &estab, const int gravados[3], qint64 excluidos, int recusados)
{
    const int total = gravados[0] + gravados[1] + gravados[2];
    QString s = QStringLiteral("Programação de %1 gravada: %2 %3 (PAB %4, MAC %5, FAEC %6)")
                    .arg(estab)
                    .arg(total)
                    .arg(total == 1 ? QStringLiteral("item") : QStringLiteral("itens"))
                    .arg(gravados[0])
                    .arg(gravados[1])
                    .arg(gravados[2]);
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
        m_ctx.dialogs.info(QStringLiteral("Por favor, selecione um Estabelecimento"));
        return;
    }
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("Deseja salvar o Orçamento ?"), QStringLiteral("AVISO"))) return;
    Transaction &tr = m_ctx.dm.tx();
    const QString estab = codigo.trimmed();
    const QString cmp = Competencia_Editor;
    try {
        UnitOfWork uow(tr); // the rows locked at loading are released by its end, kept or not
        Query marca(tr);
        marca.add(QStringLiteral("update S_IPU set IPU_AUX = '*'"));
        marca.add(Parametros_Texto(QStringLiteral("where IPU_UID = :UID and IPU_CMP = :CMP")));
        marca.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), cmp);
        marca.exec();

        Query upd(tr);
        upd.add(QStringLiteral("update S_IPU set IPU_QT_O = :QT, IPU_VU_O = :VU, IPU_VL_O = :VL, IPU_NAPU = :NAPU,"));
        upd.add(QStringLiteral("IPU_STATUS = :ST, IPU_PC_INCR = :PC, IPU_VL_INCR = :VI, IPU_TT_O = :TT,"));
        upd.add(QStringLiteral("IPU_AUX = ' ', IPU_TPFIN = :FIN"));
        upd.add(QStringLiteral("where IPU_UID = :UID and IPU_CMP = :CMP and IPU_PA = :PA and IPU_TPFIN = :FIN2"));
        Query ins(tr);
        ins.add(
            QStringLiteral("insert into S_IPU (IPU_UID, IPU_CMP, IPU_PA, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_TPFIN,"));
        ins.add(QStringLiteral("IPU_NAPU, IPU_STATUS, IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O)"));
        ins.add(QStringLiteral("values (:UID, :CMP, :PA, :QT, :VU, :VL, :FIN, :NAPU, :ST, :PC, :VI, :TT)"));

        Query keep(tr);
        keep.add(QStringLiteral("update S_IPU set IPU_AUX = ' '"));
        keep.add(Parametros_Texto(QStringLiteral("where IPU_UID = :UID and IPU_CMP = :CMP and IPU_PA = :PA")));
        keep.add(QStringLiteral("and IPU_TPFIN = :FIN"));

        int gravados[3] = {0, 0, 0}, recusados = 0;
        for (int g = 0; g < 3; ++g) {
            const GradeProgramacao &gr = m_grades[g];
            const QString fin = QString::number(g + 1);
            const QString nome = nomeGrade(g);
            for (int r = 1; r < gr.rowCount(); ++r) {
                const Linha_Programacao &linha = gr.linha(r);
                if (!linha.marcada()) continue;
                const QString pa = linha.codigo;
                ValoresLinha v;
                QString erro;
                bool alterando = true;
                try {
                    if (!leValores(linha, v, &erro)) throw DbError(erro);
                    auto bindAll = [&](Query &q) {
                        q.bind(QStringLiteral("QT"), v.qt).bindMoney(QStringLiteral("VU"), v.vu);
                        q.bindMoney(QStringLiteral("VL"), v.vl).bind(QStringLiteral("NAPU"), v.napu);
                        q.bind(QStringLiteral("ST"), v.status).bindMoney(QStringLiteral("PC"), v.pc);
                        q.bindMoney(QStringLiteral("VI"), v.vlIncr).bindMoney(QStringLiteral("TT"), v.tt);
                        q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), cmp);
                        q.bind(QStringLiteral("PA"), pa).bind(QStringLiteral("FIN"), fin);
                    };
                    bindAll(upd);
                    upd.bind(QStringLiteral("FIN2"), fin);
                    upd.exec();
                    if (upd.rowsAffected() == 0) {
                        alterando = false;
                        bindAll(ins);
                        ins.exec();
                    }
                    ++gravados[g];
                } catch (const DbError &e) {
                    if (g == G_PAB) throw ErroLinhaPAB(e.what());
                    ++recusados;
                    const QString msg =
                        alterando ? (g == G_MAC ? QStringLiteral("Erro ao alterar orçamento MAC ")
                                                : QStringLiteral("Erro ao alterar orçamento FAEC: "))
                                  : QStringLiteral("Erro ao incluir orçamento ") + nome + QStringLiteral(": ");
                    m_ctx.dialogs.error(msg + e.message());
                    // A stored item whose new values were refused stays as it was instead of being
                    // taken for a removed row by the delete below.
                    keep.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), cmp);
                    keep.bind(QStringLiteral("PA"), pa).bind(QStringLiteral("FIN"), fin);
                    keep.exec();
                }
            }
        }
        Query del(tr);
        del.add(QStringLiteral("delete from S_IPU"));
        del.add(Parametros_Texto(QStringLiteral("where IPU_UID = :UID and IPU_CMP = :CMP and IPU_AUX = '*'")));
        del.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), cmp);
        del.exec();
        const qint64 excluidos = del.rowsAffected();
        uow.commit();
        m_resumo = Resumo_Gravacao(estab, gravados, excluidos, recusados);
    } catch (const std::exception &) {
        m_ctx.dialogs.error(QStringLiteral("Problemas ao Gravar a Programação Orçamentária"));
    }
    Cancela();
}

void EditorPQX::Exclui_Programacao(bool pab, bool mac, bool faec)
{
    Lote lote(*this);
    const bool tipos[3] = {pab, mac, faec};
    if (codigo.trimmed().isEmpty() || Competencia_Editor.isEmpty() || !(pab || mac || faec)) {
        m_ctx.dialogs.info(QStringLiteral("Campos RZOL e COMPETENCIA tem que estar preenchido\n\ne pelo menos um tipo "
                                          "de financiamento selecionado"));
        return;
    }
    QStringList linhas{QStringLiteral("ESSA OPÇÃO IRÁ EXCLUIR, DEFINITIVAMENTE, DA PROGRAMAÇÃO:")};
    QStringList lista;
    for (int g = 0; g < 3; ++g) {
        linhas << (tipos[g] ? QStringLiteral("Procedimentos ") + nomeGrade(g) : QString());
        if (tipos[g]) lista << QStringLiteral("'%1'").arg(g + 1); // fixed literals, never outside input
    }
    linhas << QString() << QStringLiteral("Você tem certeza que é isso mesmo que quer?");
    if (m_ctx.dialogs.askYesNo(linhas.join(QLatin1Char('\n')))) {
        Transaction &tr = m_ctx.dm.tx();
        try {
            UnitOfWork uow(tr);
            Query del(tr);
            del.add(QStringLiteral("delete from S_IPU"));
            del.add(Parametros_Texto(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID")));
            del.add(QStringLiteral("and IPU_TPFIN in (") + lista.join(QLatin1Char(',')) + QLatin1Char(')'));
            del.bind(QStringLiteral("CMP"), Competencia_Editor).bind(QStringLiteral("UID"), codigo.trimmed());
            del.exec();
            uow.commitRetaining(); // the establishment stays open in the editor, its rows locked
        } catch (const DbError &) {
            m_ctx.dialogs.error(QStringLiteral("Problemas para Excluir Programação"));
            Totalizar();
            return;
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
        std::erase_if(m_salvo, [&](const ItemMarcado &i) { return tipos[i.g]; });
    }
    Totalizar();
}

} // namespace pqx
