/*
 * Compares the procedure rows of two competences and writes a text report of the differences. Both
 * competences are read into vectors ordered by code inside one unit of work. A single merge walk
 * then advances whichever side holds the lower code, counting rows found on one side only and, for
 * matching codes, each field that differs. The options decide only which of these get detailed
 * lines; the counters are always kept. MAC decreases are gathered apart and listed after the
 * summary, and a failure to write the file is returned in the result rather than thrown.
 */
#include "session/core/Relatorio.h"
#include "base/OutputFile.h"
#include "maintenance/core/CompareTables.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/RuleSource.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <vector>

namespace pqx
{
namespace
{

// One S_PA row with its text columns trimmed; tipo already holds the grouped financing, so two
// stored codes that map to the same group compare equal.
struct Proc {
    QString id, dc, rub, cpx, tipo;
    Money total;
};

// The caller owns the transaction. Rows come back in PA_ID order, which the merge walk in
// Compara_Tabelas relies on. A competence with no rows yields an empty vector.
std::vector<Proc> leTabela(Transaction &tr, const QString &cmp)
{
    Query q(tr);
    q.add(QStringLiteral("select PA_CMP,PA_ID,PA_DV,PA_TOTAL,PA_DC,PA_RUB,PA_CPX,PA_CTF"));
    q.add(QStringLiteral("from   S_PA"));
    q.add(QStringLiteral("Where PA_CMP = :CMP"));
    q.add(QStringLiteral("Order By PA_ID"));
    q.bind(QStringLiteral("CMP"), cmp);
    std::vector<Proc> v;
    q.open();
    while (q.next())
        v.push_back({q.str(QStringLiteral("PA_ID")).trimmed(), q.str(QStringLiteral("PA_DC")).trimmed(),
                     q.str(QStringLiteral("PA_RUB")).trimmed(), q.str(QStringLiteral("PA_CPX")).trimmed(),
                     Tipo_Financ_Comparacao(q.str(QStringLiteral("PA_CTF"))),
                     Money::fromDouble(q.dbl(QStringLiteral("PA_TOTAL")))});
    return v;
}

// A count is shown through Money's formatting with no decimals: n becomes cents by multiplying by
// 100, so 1234 becomes 123400 cents and prints as the whole 1234.
QString contagem(qint64 n) { return Money::fromCents(n * 100).format(0); }

} // namespace

// Runs in a unit of work of its own; the query is closed before the commit.
QStringList Competencias_Tabela(AppContext &ctx)
{
    UnitOfWork uow(ctx.dm.tx());
    Query q(uow.tx(), QStringLiteral("Select Distinct PA_CMP from S_PA order by PA_CMP DESC"));
    QStringList v;
    q.open();
    while (q.next())
        v << q.str(QStringLiteral("PA_CMP")).trimmed();
    q.close();
    uow.commit();
    return v;
}

// Trims the code and then maps it. For example, " PRD " gives "MAC", while "XYZ " comes back as
// "XYZ" and an empty value stays empty.
QString Tipo_Financ_Comparacao(const QString &ctf)
{
    const QString t = ctf.trimmed();
    if (t == QLatin1String("PCA") || t == QLatin1String("PCF")) return QStringLiteral("PAB");
    if (t == QLatin1String("PCM") || t == QLatin1String("PRD")) return QStringLiteral("MAC");
    if (t == QLatin1String("EST") || t == QLatin1String("REA")) return QStringLiteral("FAEC");
    return t;
}

ResultadoComparacao Compara_Tabelas(AppContext &ctx, const QString &c1, const QString &c2, const OpcoesComparacao &op,
                                    Progress &progress, const std::function<void(const ContagemComparacao &)> &onStep)
{
    ResultadoComparacao r;
    // n refers to the result's own counters, so the walk fills r.n in place.
    ContagemComparacao &n = r.n;
    std::vector<Proc> a, b;
    {
        UnitOfWork uow(ctx.dm.tx());
        a = leTabela(ctx.dm.tx(), c1);
        // The second competence is read only when the first has rows; otherwise the check below
        // rejects c1 without c2 ever being read.
        if (!a.empty()) b = leTabela(ctx.dm.tx(), c2);
        uow.commit();
    }
    // c1 is checked first, so when both competences are empty the message names c1.
    for (const QString &c : {c1, c2})
        if ((c == c1 ? a : b).empty())
            throw Recusa(QStringLiteral("Não há procedimentos cadastrados na competencia ") + c);

    QStringList rel{QStringLiteral("Comparação entre Tabela de Procedimentos das competencias ") + c1 +
                        QStringLiteral(" e ") + c2,
                    QStringLiteral(" ")};
    // A procedure that is MAC in c2 with a lower value than in c1, kept for the list after the
    // summary.
    struct Menor {
        QString id, dc;
        Money de, para;
    };
    std::vector<Menor> menores;
    // Writes the full detail of a procedure present in only one competence, ends with the
    // competence that lacks it, and adds a blank line.
    const auto bloco = [&](const Proc &p, const QString &cmp, const QString &outra) {
        rel << QStringLiteral("Procedimento: ") + p.id
            << QStringLiteral("       Valor: Em ") + cmp + QStringLiteral(": ") + Formata_Valor(p.total)
            << QStringLiteral("   Descrição: Em ") + cmp + QStringLiteral(": ") + p.dc
            << QStringLiteral("      Financ: Em ") + cmp + QStringLiteral(": ") + p.tipo
            << QStringLiteral("   SubFinanc: Em ") + cmp + QStringLiteral(": ") + p.rub
            << QStringLiteral("    Complex.: Em ") + cmp + QStringLiteral(": ") + p.cpx
            << QStringLiteral("NÃO ENCONTRADO EM ") + outra << QStringLiteral(" ");
    };

    n.totalC1 = qint64(a.size());
    n.totalC2 = qint64(b.size());
    // The range is the sum of both lengths, which matches feito = i + j below, because a matched
    // code advances both indices.
    progress.setRange(n.totalC1 + n.totalC2);
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        progress.stopIfCancelled();
        // A list that has ended holds a code above every other.
        const int cmp = i >= a.size() ? 1 : j >= b.size() ? -1 : QString::compare(a[i].id, b[j].id);
        // For example, with a holding codes 01 and 03 and b holding 02 and 03: 01 < 02 counts
        // c1SemC2, then 03 > 02 counts c2SemC1, then 03 matches on both sides.
        if (cmp < 0) {
            ++n.c1SemC2;
            if (op.c1SemC2) bloco(a[i], c1, c2);
            ++i;
        } else if (cmp > 0) {
            ++n.c2SemC1;
            if (op.c2SemC1) bloco(b[j], c2, c1);
            ++j;
        } else {
            const Proc &p = a[i], &q = b[j];
            // A matched pair adds one to alterados when any field differs, and each differing
            // field also adds to its own counter, so the field counters can sum above alterados.
            if (p.total != q.total || p.dc != q.dc || p.rub != q.rub || p.cpx != q.cpx || p.tipo != q.tipo) {
                ++n.alterados;
                bool cabecalho = false;
                // Writes the procedure header only before the first detailed field. A pair whose
                // differences are all switched off in the options therefore leaves no lines in the
                // report.
                const auto titulo = [&] {
                    if (!cabecalho)
                        rel << QStringLiteral("Procedimento: ") + p.id + QStringLiteral(" (") + p.dc + QLatin1Char(')');
                    cabecalho = true;
                };
                const auto par = [&](const char *rotulo, const QString &de, const QString &para) {
                    titulo();
                    rel << QString::fromUtf8(rotulo) + c1 + QStringLiteral(": ") + de
                        << QStringLiteral("              Em ") + c2 + QStringLiteral(": ") + para;
                };
                if (p.total != q.total) {
                    ++n.valor;
                    // Only a decrease counts here, and only when c2 gives the procedure as MAC.
                    // The pair is recorded even when op.valor hides the value lines, so the
                    // closing list depends on op.macMenor alone.
                    const bool menor = q.total < p.total && q.tipo == QLatin1String("MAC");
                    if (menor) {
                        ++n.macMenor;
                        menores.push_back({q.id, q.dc, p.total, q.total});
                    }
                    if (op.valor) {
                        par("       Valor: Em ", Formata_Valor(p.total), Formata_Valor(q.total));
                        // rel.last() is the c2 line that par has just appended.
                        if (menor) rel.last() += QStringLiteral(" PROCEDIMENTO MAC COM VALOR MENOR");
                    }
                }
                if (p.dc != q.dc) {
                    ++n.descricao;
                    if (op.descricao) par("   Descrição: Em ", p.dc, q.dc);
                }
                if (p.tipo != q.tipo) {
                    ++n.tipo;
                    if (op.tipo) par("      Financ: Em ", p.tipo, q.tipo);
                }
                if (p.rub != q.rub) {
                    ++n.rubrica;
                    if (op.rubrica) par("   SubFinanc: Em ", p.rub, q.rub);
                }
                if (p.cpx != q.cpx) {
                    ++n.complexidade;
                    if (op.complexidade) par("    Complex.: Em ", p.cpx, q.cpx);
                }
                // The blank separator follows only when something was written for this procedure.
                if (cabecalho) rel << QStringLiteral(" ");
            }
            ++i;
            ++j;
        }
        const qint64 feito = qint64(i + j);
        // Progress and onStep fire when i + j is a multiple of 512 and once at the end. A matched
        // pair adds two, so a count going from 511 to 513 passes that multiple without firing.
        if (feito % 512 == 0 || (i >= a.size() && j >= b.size())) {
            progress.setValue(feito);
            if (onStep) onStep(n);
        }
    }

    // The summary lines are kept in the result as well as being copied into the report after the
    // details.
    r.resumo
        << QStringLiteral("Total de Procedimentos da Competência ") + c1 + QStringLiteral("  : ") + contagem(n.totalC1)
        << QStringLiteral("Total de Procedimentos da Competência ") + c2 + QStringLiteral("  : ") + contagem(n.totalC2)
        << QStringLiteral("Total de Procedimentos Alterados              : ") + contagem(n.alterados)
        << QStringLiteral("Procedimentos de ") + c1 + QStringLiteral(" que não está em ") + c2 + QStringLiteral(": ") +
               contagem(n.c1SemC2)
        << QStringLiteral("Procedimentos de ") + c2 + QStringLiteral(" que não está em ") + c1 + QStringLiteral(": ") +
               contagem(n.c2SemC1)
        << QStringLiteral("Procedimentos com mudança de Valor            : ") + contagem(n.valor)
        << QStringLiteral("Procedimentos MAC com Valor MENOR em ") + c2 + QStringLiteral("   : ") + contagem(n.macMenor)
        << QStringLiteral("Procedimentos com mudança de Descrição        : ") + contagem(n.descricao)
        << QStringLiteral("Procedimentos com mudança de SubTipoFinanc    : ") + contagem(n.rubrica)
        << QStringLiteral("Procedimentos com mudança de Complexidade     : ") + contagem(n.complexidade)
        << QStringLiteral("Procedimentos com mudança de Tipo Financ.     : ") + contagem(n.tipo);
    rel << QStringLiteral(" ") << QStringLiteral("RESUMO") << r.resumo << QStringLiteral(" ") << QStringLiteral(" ");
    if (op.macMenor && !menores.empty()) {
        rel << QStringLiteral("Os Procedimentos MAC listados abaixo estão com valor Unitário MENOR em ") + c2
            << QStringLiteral(" ");
        for (const Menor &m : menores)
            rel << m.id + QStringLiteral(" - ") + (m.dc.isEmpty() ? MSG_PROC_NAO_ENCONTRADO : m.dc)
                << QStringLiteral("             De: ") + Formata_Valor(m.de) + QStringLiteral(" em ") + c1 +
                       QStringLiteral("   Para: ") + Formata_Valor(m.para) + QStringLiteral(" em ") + c2
                << QStringLiteral(" ");
    }
    // Only OutputError is turned into ok false with erro set; any other exception from the write
    // propagates.
    try {
        r.arquivo = Grava_Relatorio_Linhas(ctx.session, rel, QStringLiteral("COMPARA_PA.TXT"), true);
        r.ok = true;
    } catch (const OutputError &e) {
        r.erro = e.message();
    }
    return r;
}

} // namespace pqx
