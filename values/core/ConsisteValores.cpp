/*
 * Checks a competence's local values (S_VPA) against its national procedure table, S_PA or
 * S_PROCED. It reads every procedure row, left-joined to its local row, into memory and closes the
 * cursor. It then inserts missing local rows, deletes those whose reference is null, raises values
 * by the financing rules and logs reductions left for the manager. All writes, the totals check
 * and the reference-table marking share one UnitOfWork and commit together. Log lines build up in
 * the result and are written to one file only at the end or on cancel; the recalculation and the
 * report notice act on that result afterwards.
 */
#include "base/Competencia.h"
#include "session/core/Relatorio.h"
#include "db/core/ReferenceTables.h"
#include "values/core/ConsisteValores.h"
#include "values/core/ArmazemValores.h"
#include "programming/core/Historico.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/RecalculaProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"
#include "base/OutputFile.h"

namespace pqx
{

// Competences before inicioTabelaProced use S_PA; that one and every later one use S_PROCED.
QString Tabela_Consistencia(const QString &cmp)
{
    return Competencia::de(cmp) < Calendario::inicioTabelaProced ? QStringLiteral("S_PA") : QStringLiteral("S_PROCED");
}

// Rounds through Money, prints four decimals, then drops trailing zeros and a bare point. For
// example, 12.5 gives "12.5000", then "12.5", then "12,5"; 10 gives "10.0000", then "10.", then
// "10".
QString Valor_Curto(double v)
{
    QString s = QString::number(Money::fromDouble(v).toDouble(), 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    // A small negative that rounds to zero would otherwise print as "-0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

namespace
{

struct Regras {
    QStringList sobe;        // raised when below the reference
    QStringList estrategico; // follow the reference up to 201509, raised only after it
};

// The lists are matched against PA_CTF, which holds two-digit codes in S_PROCED and three-letter
// codes in S_PA.
Regras regrasDe(bool proced)
{
    if (proced) return {{QStringLiteral("05"), QStringLiteral("06")}, {QStringLiteral("02"), QStringLiteral("04")}};
    return {{QStringLiteral("PCA"), QStringLiteral("PCF"), QStringLiteral("PRD")},
            {QStringLiteral("EST"), QStringLiteral("REA")}};
}

// Log lines are kept and written in one go when the run ends (a new month's table may log tens
// of thousands of insertions).
class Log
{
public:
    Log(const Session &session, const QString &file, QStringList &lines)
        : m_session(session), m_file(file), m_lines(lines)
    {
    }
    // Only appends; nothing reaches disk until write.
    void operator()(const QString &line) { m_lines << line; }
    // Writes the log file; whether it was written, or why not, goes to r.
    void write(ConsistenciaValores &r)
    {
        // A failed report write leaves the committed check in place and is recorded only in
        // falhaRelatorio.
        try {
            Grava_Relatorio_Linhas(m_session, m_lines, m_file, false);
            r.relatorioGravado = true;
        } catch (const OutputError &e) {
            r.falhaRelatorio = e.message();
        }
    }

private:
    const Session &m_session;
    QString m_file;
    QStringList &m_lines;
};

} // namespace

ConsistenciaValores Consiste_Valores_Tabela(AppContext &ctx, const QString &cmp, const QString &table)
{
    ConsistenciaValores r;
    // The match ignores case, and any other table name is treated as S_PA.
    const bool proced = table.compare(QLatin1String("S_PROCED"), Qt::CaseInsensitive) == 0;
    r.arquivo = proced ? QStringLiteral("PROCEDxVPA.TXT") : QStringLiteral("PAxVPA.TXT");
    Transaction &tr = ctx.dm.tx();

    Query sel(tr);
    if (proced) {
        // The reference is PA_SA for S_PROCED and PA_TOTAL for S_PA, both aliased PA_REF so the
        // loop reads one column.
        sel.add(QStringLiteral("Select A.PA_CMP,A.PA_ID, A.PA_SA AS PA_REF, A.PA_SA, A.PA_SP, A.PA_CPX, A.PA_CTF, "
                               "B.VPA_TOTAL, B.VPA_SA, B.VPA_SP, B.VPA_PA"));
        sel.add(QStringLiteral("from S_PROCED A"));
    } else {
        sel.add(QStringLiteral("Select A.PA_CMP,A.PA_ID, A.PA_TOTAL AS PA_REF, A.PA_SA, A.PA_SP, A.PA_CPX, A.PA_CTF, "
                               "B.VPA_TOTAL, B.VPA_SA, B.VPA_SP, B.VPA_PA"));
        sel.add(QStringLiteral("from S_PA A"));
    }
    // The left join keeps procedures with no local row; for them VPA_PA comes back null, which
    // sets temLocal false.
    sel.add(QStringLiteral("Left Outer Join S_VPA B on B.VPA_CMP = A.PA_CMP AND B.VPA_PA = A.PA_ID"));
    sel.add(QStringLiteral("where A.PA_CMP = :CMP"));
    sel.add(QStringLiteral("ORDER BY A.PA_CMP,A.PA_ID "));
    sel.bind(QStringLiteral("CMP"), cmp);

    // All rows are collected and the cursor is closed before the first write.
    struct Linha {
        QString id;
        bool temLocal, refNula;
        double ref, sa, sp, local;
        QString ctf;
    };
    std::vector<Linha> linhas;
    Log log(ctx.session, r.arquivo, r.linhas);
    const Regras regras = regrasDe(proced);
    // Picks the strategic rule: up to the cut-off any difference is corrected, after it only a
    // lower local value is.
    const bool ate201509 = Competencia::de(cmp) <= Calendario::fimFaecPelaTabela;
    // Cleared once reading ends, so the DbError handler can tell a read failure from a write
    // failure.
    bool lendo = true;
    try {
        UnitOfWork uow(tr);
        sel.open();
        while (sel.next()) {
            const QString id = sel.str(QStringLiteral("PA_ID")).trimmed();
            // Rows whose id is not a procedure code are skipped entirely.
            if (!Eh_Procedimento(id)) continue;
            linhas.push_back({id, !sel.isNull(QStringLiteral("VPA_PA")), sel.isNull(QStringLiteral("PA_REF")),
                              sel.dbl(QStringLiteral("PA_REF")), sel.dbl(QStringLiteral("PA_SA")),
                              sel.dbl(QStringLiteral("PA_SP")), sel.dbl(QStringLiteral("VPA_TOTAL")),
                              sel.str(QStringLiteral("PA_CTF")).trimmed()});
        }
        sel.close();
        lendo = false;

        // The new table's rows start with zero own and federal parts; the old table's leave them empty.
        ArmazemValores valores(tr);
        valores.registraComo(Origem_Usuario(ctx, OperacaoHistorico::ConsistenciaValores, cmp));

        const QString proc = QStringLiteral(" - Proc: ");
        const QString comp = QStringLiteral("Competência: ") + cmp;
        for (const Linha &l : linhas) {
            // No local row: the reference is inserted, and a null reference is passed on as null.
            if (!l.temLocal) {
                valores.incluiReferencia(cmp, l.id, l.refNula ? std::nullopt : std::optional<double>(l.ref), l.sp, l.sa,
                                         proced);
                log(QStringLiteral("Inclusão na VPA: ") + comp + proc + l.id + QStringLiteral(" - Valor Total: ") +
                    Valor_Curto(l.ref));
                ++r.mudancas;
                continue;
            }
            // The local row exists but the reference is null, so the local row is removed.
            if (l.refNula) {
                valores.excluiProcedimento(cmp, l.id);
                log(QStringLiteral("Exclusão na VPA: ") + comp + proc + l.id);
                ++r.mudancas;
                continue;
            }
            // Compared as Money, so equality is judged at Money precision rather than on raw
            // doubles.
            const Money R = Money::fromDouble(l.ref), L = Money::fromDouble(l.local);
            const bool sobe = regras.sobe.contains(l.ctf), estrategico = regras.estrategico.contains(l.ctf);
            // For example, a "sobe" code with L=10 and R=12 is updated. A strategic code up to
            // 201509 with L=12 and R=10 is also updated, which lowers it; after 201509 the same
            // row is not updated.
            const bool atualiza = (sobe && L < R) || (estrategico && (ate201509 ? L != R : L < R));
            if (atualiza) {
                valores.alteraReferencia(cmp, l.id, l.ref, l.sp, l.sa);
                log(QStringLiteral("Alteração na VPA: ") + comp + proc + l.id + QStringLiteral(" - Valor Total: De: ") +
                    Valor_Curto(l.local) + QStringLiteral(" para: ") + Valor_Curto(l.ref));
                ++r.mudancas;
                continue;
            }
            // A reduction the manager must decide: the value is kept and reported.
            const bool mantem = (proced ? sobe : l.ctf == QLatin1String("PRD")) || (estrategico && !ate201509);
            if (L > R && mantem) {
                log(QStringLiteral(" "));
                log(QStringLiteral("ATENÇÃO GESTOR: O PROCEDIMENTO ") + l.id + QStringLiteral(" NA COMPETENCIA ") +
                    cmp + QStringLiteral(" TEVE O VALOR UNITARIO REDUZIDO DE: ") + Valor_Curto(l.local) +
                    QStringLiteral(" PARA: ") + Valor_Curto(l.ref));
                log(QStringLiteral("O PQXZEL NÃO IRÁ ALTERAR AUTOMATICAMENTE ESSE VALOR."));
                log(QStringLiteral("CASO QUEIRA, ALTERE O VALOR UNITARIO DESSE PROCEDIMENTO NO MENU "
                                   "MANUTENCAO/VALORES VIGENTES DOS PROCEDIMENTOS"));
                log(QStringLiteral(" "));
                ++r.mudancas;
            }
        }
        // The store is concluded before the totals check, and the marking and commit follow in
        // that order.
        valores.conclui();
        RulesCache regras(ctx); // values the programming could not carry, increments included
        Verifica_Faixa_Totais(tr, cmp, regras);
        Marca_Tabelas_Referencia(tr);
        uow.commit();
        // Runs only after a successful commit.
        Tabelas_Referencia_Gravadas(tr.database());
    } catch (const Cancelado &) {
        // A stop signal refused the commit: nothing of the check stays. Its log still says what it
        // found, closed by the cancel, so that the manager sees why the values did not change.
        r.cancelada = true;
        r.falha = QStringLiteral("Consistência de valores cancelada: nada foi alterado na tabela de valores.");
        log(QStringLiteral("CONSISTENCIA CANCELADA: AS ALTERAÇÕES ACIMA NÃO FORAM GRAVADAS ") +
            QString(46, QLatin1Char('-')));
        log(QStringLiteral(" "));
        log.write(r);
        return r;
    } catch (const DbError &) {
        // A failure while reading returns before any change. After reading, nothing is committed,
        // so the log and the count are dropped and no report is written.
        if (lendo) {
            r.falha = QStringLiteral("Problemas com acesso ao Banco de Dados: CONSPAVPA");
            return r;
        }
        r.linhas.clear();
        r.mudancas = 0;
        r.falha = QStringLiteral("Problemas na consistencia");
        return r;
    } catch (const Recusa &e) {
        r.linhas.clear();
        r.mudancas = 0;
        r.falha = e.message();
        return r;
    }
    // Reached only after the commit.
    r.ok = true;
    // The cached rules may hold values from before the check, so they are invalidated.
    RulesCache::invalidate();
    log(QStringLiteral("FIM DE CONSISTENCIA ") + QString(88, QLatin1Char('-')));
    log(QStringLiteral(" "));
    log.write(r);
    return r;
}

void Recalcula_Apos_Consistencia(AppContext &ctx, ConsistenciaValores &r, bool incrementos)
{
    // Nothing changed, so no recalculation runs.
    if (r.mudancas == 0) return;
    PassosRecalculo passos;
    // The financing-type pass is left out; only values and optionally increments are reapplied.
    passos.tipoFinanciamento = false;
    passos.incrementos = incrementos;
    r.recalculo = Recalcula_Programacao(ctx, ctx.session.Competencia_Atual, passos);
}

QString Aviso_Relatorio_Consistencia(const ConsistenciaValores &r)
{
    // Empty when nothing changed or the report was not written, so callers can skip the notice.
    if (r.mudancas == 0 || !r.relatorioGravado) return {};
    return QStringLiteral("IMPORTANTE\n\nVerifique relatório  ") + r.arquivo + QStringLiteral("  na pasta\n") +
           Pasta_Relatorios();
}

} // namespace pqx
