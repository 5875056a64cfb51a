/*
 * Loads a follow-up exchange file into grid rows, lets a filter choose among them, and replaces
 * the chosen establishments' stored follow-up in S_PRD with those rows. Le_Arquivo must run first:
 * it resets the financing filter and rejections, then fills the rows with their financing name and
 * level label. Define_Filtro stores the radio item, code and checked financing names, and
 * Aplica_Filtro turns them into each row's mark. Importa reapplies the filter before deleting and
 * inserting in one transaction, after which the rows are gone.
 */
#include "session/core/Relatorio.h"
#include "exchange/core/ImportacaoAcompanhamento.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ProgramModel.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

namespace pqx
{

namespace
{
// quantity x unit value in fixed point; the file's reader refused a line where it does not fit.
double produto(qint64 qt, Money vu) { return (vu * qt).toDouble(); }
} // namespace

QStringList Titulos_Grade_Acompanhamento()
{
    // There are fifteen headings, one per column index of Celula_Acompanhamento: 0 is the mark, 1
    // to 5 are the keys, then quantity, unit value and value for the budgeted, produced and
    // approved sets.
    return {QStringLiteral("STATUS"),
            QStringLiteral("Competencia"),
            QStringLiteral("RZOL"),
            QStringLiteral("Procedimento"),
            QStringLiteral("Tipo Financiamento"),
            QStringLiteral("Nível Apuração"),
            QStringLiteral("Quantidade Orçada"),
            QStringLiteral("Valor Unitário/Médio"),
            QStringLiteral("Valor Orçado"),
            QStringLiteral("Quantidade Produzida"),
            QStringLiteral("Valor Unitário/Médio"),
            QStringLiteral("Valor Produzido"),
            QStringLiteral("Quantidade Aprovada"),
            QStringLiteral("Valor Unitário/Médio"),
            QStringLiteral("Valor Aprovado")};
}

QString Celula_Acompanhamento(const LinhaAcompanhamentoGrade &l, int coluna)
{
    // Money cells show two decimals; an index outside 0 to 14 gives an empty cell.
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
        return QString::number(l.qtO);
    case 7:
        return l.vuO.format(2);
    case 8:
        return l.vlO.format(2);
    case 9:
        return QString::number(l.qtP);
    case 10:
        return l.vuP.format(2);
    case 11:
        return l.vlP.format(2);
    case 12:
        return QString::number(l.qtA);
    case 13:
        return l.vuA.format(2);
    case 14:
        return l.vlA.format(2);
    default:
        return {};
    }
}

qsizetype ImportacaoAcompanhamento::selecionadas() const
{
    qsizetype n = 0;
    for (const auto &l : m_linhas)
        n += l.selecionada;
    return n;
}

void ImportacaoAcompanhamento::Le_Arquivo(const QString &path, Progress &progress)
{
    // State is reset before the file is read, so a refused or damaged file leaves no rows, no
    // rejections and no file name; the item and code of an earlier filter are kept.
    m_financ = {QStringLiteral("PAB"), QStringLiteral("MAC"), QStringLiteral("FAEC")};
    m_rejeicoes.reinicia();
    m_linhas.clear();
    m_arquivo.clear();
    const QByteArray bytes = Le_Bytes_Importacao(path, kLayoutAcompanhamento);
    progress.setText(QStringLiteral("Aguarde, lendo arquivo ") + path);
    LeituraAcompanhamento lidas = Le_Linhas_Acompanhamento(bytes, path);
    if (!lidas.erro.isEmpty()) {
        // An empty file is a Recusa; any other reading error is a Falha.
        if (lidas.vazio) throw Recusa(lidas.erro);
        throw Falha(lidas.erro);
    }
    m_linhas.reserve(lidas.linhas.size());
    for (LinhaAcompanhamento &l : lidas.linhas) {
        LinhaAcompanhamentoGrade g;
        static_cast<LinhaAcompanhamento &>(g) = std::move(l);
        g.financiamento = Nome_Financiamento_Arquivo(g.tpfin);
        g.nivel = Rotulo_Nivel_Apuracao(g.napu);
        // A level code with no label is shown as the raw code.
        if (g.nivel.isEmpty()) g.nivel = g.napu;
        m_linhas.append(std::move(g));
    }
    // Set only after every row is built, so arquivo() names a file only when it was read whole.
    m_arquivo = path;
}

void ImportacaoAcompanhamento::Define_Filtro(std::optional<ItemFiltro> item, const QString &codigo,
                                             const QSet<QString> &financiamentos)
{
    m_item = item;
    m_codigo = codigo;
    m_financ = financiamentos;
}

void ImportacaoAcompanhamento::Aplica_Filtro()
{
    UnitOfWork uow(m_ctx.dm.tx());
    const Selecao s = Selecao_Importacao(m_ctx.dm.tx(), m_item, m_codigo);
    uow.commit();
    for (auto &l : m_linhas)
        l.selecionada = m_financ.contains(l.financiamento) && s.contem(l.uid);
}

qsizetype ImportacaoAcompanhamento::Importa(Progress &progress)
{
    // The filter is applied again so that the rows written match the current filter. With no row
    // chosen, the database is not touched.
    Aplica_Filtro();
    const qsizetype escolhidas = selecionadas();
    if (escolhidas == 0) return 0;
    // Every deletion and insertion uses the competence of the first row.
    const QString cmp = m_linhas.first().cmp;
    QStringList estabs;
    QSet<QString> seen;
    for (const auto &l : m_linhas)
        if (l.selecionada && !seen.contains(l.uid.trimmed())) {
            seen.insert(l.uid.trimmed());
            estabs << l.uid.trimmed();
        }
    // The financing types replaced: those checked (rows of other types are never chosen).
    const QStringList tipos = Codigos_Financiamento(m_financ);

    // Deletion and insertion in one transaction: any failure leaves the stored follow-up as it was.
    Transaction &tr = m_ctx.dm.tx();
    {
        UnitOfWork uow(tr);
        Query del(tr);
        del.add(QStringLiteral("delete from S_PRD where PRD_CMP = :CMP and PRD_UID = :UID"));
        del.add(QStringLiteral("and PRD_TPFIN in (:F1, :F2, :F3)"));
        for (const QString &uid : estabs) {
            del.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("UID"), uid);
            // Each establishment's rows are deleted only for the financing codes bound as F1 to
            // F3, so its rows of other types stay.
            del.bind(QStringLiteral("F1"), tipos[0])
                .bind(QStringLiteral("F2"), tipos[1])
                .bind(QStringLiteral("F3"), tipos[2]);
            del.exec();
        }
        progress.setText(QStringLiteral("Aguarde, gravando PQX no Banco de Dados"));
        progress.setRange(m_linhas.size());
        Query ins(tr);
        ins.add(QStringLiteral("Insert Into S_PRD (PRD_UID, PRD_CMP, PRD_PA, PRD_QT_O, PRD_VU_O, PRD_VL_O, PRD_QT_P,"));
        ins.add(QStringLiteral("PRD_VU_P, PRD_VL_P, PRD_QT_A, PRD_VU_A, PRD_VL_A, PRD_TPFIN, PRD_NAPU)"));
        ins.add(QStringLiteral("values (:UID, :CMP, :PA, :QTO, :VUO, :VLO, :QTP, :VUP, :VLP, :QTA, :VUA, :VLA, :FIN, "
                               ":NAPU)"));
        // i counts every row, chosen or not, to match the range of m_linhas.size(). The gauge
        // moves every 512 rows, for example at i = 512 and 1024.
        qsizetype i = 0;
        for (const auto &l : m_linhas) {
            ++i;
            if (!l.selecionada) continue;
            progress.stopIfCancelled(); // at the next record, before it is written
            const QString napu = Codigo_Nivel_Apuracao(l.nivel);
            // Each value column is stored as quantity × unit value from produto, not read from the
            // file. A level label that does not convert back is stored as the file's raw code.
            ins.bind(QStringLiteral("UID"), l.uid.trimmed())
                .bind(QStringLiteral("CMP"), l.cmp)
                .bind(QStringLiteral("PA"), l.pa.trimmed())
                .bind(QStringLiteral("QTO"), l.qtO)
                .bindMoney(QStringLiteral("VUO"), l.vuO)
                .bind(QStringLiteral("VLO"), produto(l.qtO, l.vuO))
                .bind(QStringLiteral("QTP"), l.qtP)
                .bindMoney(QStringLiteral("VUP"), l.vuP)
                .bind(QStringLiteral("VLP"), produto(l.qtP, l.vuP))
                .bind(QStringLiteral("QTA"), l.qtA)
                .bindMoney(QStringLiteral("VUA"), l.vuA)
                .bind(QStringLiteral("VLA"), produto(l.qtA, l.vuA))
                .bind(QStringLiteral("FIN"), Tipo_Financiamento(l.financiamento))
                .bind(QStringLiteral("NAPU"), napu.isEmpty() ? l.napu : napu);
            ins.exec();
            if ((i & 511) == 0) progress.setValue(i);
        }
        uow.commit();
    }
    progress.setValue(m_linhas.size());
    progress.setText(MSG_ACOMPANHAMENTO_GRAVADO);
    // The rows are dropped once written, so a second Importa finds none chosen and returns 0.
    m_linhas.clear();
    return escolhidas;
}

QString ImportacaoAcompanhamento::Grava_Rejeicoes(const QString &escolhido)
{
    // The report is written from the name of the last file read and its rejections.
    return Grava_Relatorio_Rejeicoes(m_arquivo, m_rejeicoes, escolhido);
}

} // namespace pqx
