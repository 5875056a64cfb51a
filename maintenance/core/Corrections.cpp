/*
 * Corrects the programming in S_IPU. It can list and delete the programming of establishments with
 * no S_UPS row for the same competence, change financing types, move zero-value items to level 5,
 * and delete items whose procedure is missing from S_PA. Each changing function first takes a
 * correction backup and reads the competence's items into memory with leItens. It then makes every
 * change through an ArmazemProgramacao registered with a correction origin, and commits once after
 * the last item. The type and level corrections write their report only after that commit.
 */
#include "session/core/Relatorio.h"
#include "session/core/CopiaSeguranca.h"
#include "maintenance/core/Corrections.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Historico.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RuleSource.h"
#include "base/OutputFile.h"
#include "ui/core/Progress.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace pqx
{
namespace
{

// One programming row with its text fields trimmed; vu is the origin unit value IPU_VU_O.
struct Item {
    QString uid, pa, tpfin, napu;
    double vu = 0;
};

// Items of one competence, read once (the count is the gauge's maximum).
std::vector<Item> leItens(Transaction &tr, const QString &cmp, bool exceto1703101)
{
    Query q(tr);
    q.add(QStringLiteral("select IPU_CMP,IPU_UID,IPU_PA,IPU_TPFIN,IPU_NAPU,IPU_VU_O"));
    q.add(QStringLiteral("from   S_IPU"));
    q.add(QStringLiteral("Where  IPU_CMP = :CMP"));
    if (exceto1703101) q.add(QStringLiteral("and    IPU_PA  <> :PA"));
    q.bind(QStringLiteral("CMP"), cmp);
    if (exceto1703101) q.bind(QStringLiteral("PA"), QStringLiteral("1703101"));
    std::vector<Item> v;
    q.open();
    while (q.next())
        v.push_back({q.str(QStringLiteral("IPU_UID")).trimmed(), q.str(QStringLiteral("IPU_PA")).trimmed(),
                     q.str(QStringLiteral("IPU_TPFIN")).trimmed(), q.str(QStringLiteral("IPU_NAPU")).trimmed(),
                     q.dbl(QStringLiteral("IPU_VU_O"))});
    return v;
}

void avanca(Progress &p, qint64 i, qint64 n)
{
    if (p.cancelled()) throw Cancelado{};
    p.setValue(i);
    // The cancel check runs for every item, but the text changes only every 256 items and on the
    // last one: with n = 1000, at 256, 512, 768 and 1000.
    if (i % 256 == 0 || i == n) p.setText(QStringLiteral("Verificando registro %1 de %2").arg(i).arg(n));
}

QString chave(const QString &uid, const QString &pa, const QString &tp)
{
    // The '|' separator keeps the parts apart, so different splits of the same characters give
    // different keys.
    return uid + QLatin1Char('|') + pa + QLatin1Char('|') + tp;
}

const QString kArqTipo = QStringLiteral("PAxIPU.TXT");
const QString kArqNivel = QStringLiteral("PAxNVLZERO.TXT");

// The report of a committed run with its closing line; a failure to write it is kept in r.
void relataCorrecao(const Session &session, const QStringList &linhas, const QString &arquivo, ResultadoCorrecao &r)
{
    // No lines means no file and no closing line, and r.relatorio keeps its default.
    if (linhas.isEmpty()) return;
    QStringList todas = linhas;
    todas << QString(88, QLatin1Char('-'));
    try {
        r.relatorio = Grava_Relatorio_Linhas(session, todas, arquivo, false);
    } catch (const OutputError &e) {
        r.falhaRelatorio = e.message();
    }
}

} // namespace

// --- Establishments programmed without registry --------------------------------------------

QString EntradaSemCadastro::texto() const
{
    return QStringLiteral("Competencia: ") + competencia + QStringLiteral(" - Código RZOL: ") + estab;
}

// Returns one row per competence and establishment programmed with no S_UPS row for that
// competence, ordered by competence and then code.
QList<EntradaSemCadastro> Lista_Estab_Sem_Cadastro(AppContext &ctx)
{
    UnitOfWork uow(ctx.dm.tx());
    Query q(uow.tx());
    q.add(QStringLiteral("Select distinct i.IPU_CMP, i.IPU_UID"));
    q.add(QStringLiteral("From   S_IPU i"));
    q.add(QStringLiteral("Where  not exists (select 1 from S_UPS u"));
    q.add(QStringLiteral("                   where u.UPS_CMP = i.IPU_CMP and u.UPS_ID = i.IPU_UID)"));
    q.add(QStringLiteral("order  by 1, 2"));
    QList<EntradaSemCadastro> v;
    q.open();
    while (q.next())
        v.push_back({q.str(QStringLiteral("IPU_CMP")).trimmed(), q.str(QStringLiteral("IPU_UID")).trimmed()});
    q.close();
    uow.commit();
    return v;
}

bool Exclui_Programacao_Estab(AppContext &ctx, const QList<EntradaSemCadastro> &entradas)
{
    // An empty list returns false without taking the backup.
    if (entradas.isEmpty()) return false;
    NullProgress semGauge;
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Correcao, semGauge);
    Transaction &tr = ctx.dm.tx();
    UnitOfWork uow(tr);
    // One entry for each competence and establishment.
    for (const EntradaSemCadastro &e : entradas) {
        // A new store for each entry, registered with that entry's competence and establishment,
        // so each history origin names what it deleted. All deletions share one commit after the
        // loop.
        ArmazemProgramacao armazem(tr);
        armazem.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, e.competencia, e.estab));
        armazem.excluiEstabelecimento(e.competencia, e.estab);
    }
    uow.commit();
    return true;
}

// --- Financing type and level corrections -------------------------------------------------

QStringList Competencias_Programadas(AppContext &ctx)
{
    UnitOfWork uow(ctx.dm.tx());
    Query q(uow.tx(), QStringLiteral("Select Distinct IPU_CMP from S_IPU order by IPU_CMP DESC"));
    QStringList v;
    q.open();
    while (q.next())
        v << q.str(QStringLiteral("IPU_CMP")).left(6).trimmed();
    q.close();
    uow.commit();
    return v;
}

ResultadoCorrecao Corrige_Tipo_Financiamento(AppContext &ctx, RuleSource &rules, const QString &cmp, Progress &progress)
{
    ResultadoCorrecao r;
    Corrige_Tipo_Financiamento(ctx, rules, cmp, progress, r);
    return r;
}

void Corrige_Tipo_Financiamento(AppContext &ctx, RuleSource &rules, const QString &cmp, Progress &progress,
                                ResultadoCorrecao &r)
{
    // The result is reset, so a reused r never carries a previous run's counts.
    r = ResultadoCorrecao{};
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Correcao, progress);
    Transaction &tr = ctx.dm.tx();
    QStringList linhas;
    try {
        UnitOfWork uow(tr);
        // Procedure 1703101 is never offered for a type change.
        const std::vector<Item> itens = leItens(tr, cmp, true);
        r.lidos = qint64(itens.size());
        progress.setRange(r.lidos);
        // Keys of the competence's items, kept up to date as items move, so that an item is never
        // moved onto one that exists.
        QSet<QString> chaves;
        chaves.reserve(int(itens.size()));
        for (const Item &it : itens)
            chaves.insert(chave(it.uid, it.pa, it.tpfin));
        ArmazemProgramacao armazem(tr);
        armazem.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, cmp));
        // With the rule 0002 left out, the type depends on the procedure alone: one decision each.
        QHash<QString, QString> decisoes;
        qint64 i = 0;
        for (const Item &it : itens) {
            avanca(progress, ++i, r.lidos);
            auto d = decisoes.constFind(it.pa);
            // The decision is asked once per procedure and then reused. For example, 300 items of
            // one procedure call Novo_Tipo_Financiamento once, with the first item's
            // establishment.
            if (d == decisoes.cend()) d = decisoes.insert(it.pa, Novo_Tipo_Financiamento(rules, cmp, it.pa, it.uid));
            const QString &novo = *d;
            // An item is skipped when there is no decision, when its type is already right, or
            // when an item with the new type already exists, since that would give two rows with
            // one key.
            if (novo.isEmpty() || novo == it.tpfin || chaves.contains(chave(it.uid, it.pa, novo))) continue;
            armazem.alteraTipo(cmp, {it.uid, it.pa, it.tpfin}, novo);
            chaves.remove(chave(it.uid, it.pa, it.tpfin));
            chaves.insert(chave(it.uid, it.pa, novo));
            linhas << Linha_Relatorio_Tipo_Financ(cmp, it.uid, it.pa, it.tpfin, novo);
            ++r.alterados;
        }
        uow.commit();
    } catch (...) {
        r.alterados = 0;
        throw;
    }
    r.ok = true;
    // Written after the commit: the file never lists a change that was rolled back.
    relataCorrecao(ctx.session, linhas, kArqTipo, r);
}

ResultadoCorrecao Corrige_Nivel_Sem_Valor(AppContext &ctx, const QString &cmp, Progress &progress)
{
    ResultadoCorrecao r;
    Corrige_Nivel_Sem_Valor(ctx, cmp, progress, r);
    return r;
}

void Corrige_Nivel_Sem_Valor(AppContext &ctx, const QString &cmp, Progress &progress, ResultadoCorrecao &r)
{
    r = ResultadoCorrecao{};
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Correcao, progress);
    Transaction &tr = ctx.dm.tx();
    QStringList linhas;
    try {
        UnitOfWork uow(tr);
        const std::vector<Item> itens = leItens(tr, cmp, false);
        r.lidos = qint64(itens.size());
        progress.setRange(r.lidos);
        ArmazemProgramacao armazem(tr);
        armazem.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, cmp));
        qint64 i = 0;
        for (const Item &it : itens) {
            avanca(progress, ++i, r.lidos);
            // Only procedures below level 4 in string order ("1" to "3", and an empty level too)
            // whose unit value is exactly zero are moved to level 5.
            if (!Eh_Procedimento(it.pa) || !(it.napu < QLatin1String("4")) || it.vu != 0) continue;
            armazem.alteraNivel(cmp, {it.uid, it.pa, it.tpfin}, QStringLiteral("5"));
            linhas << QStringLiteral("Alteração na Programação: Competência: ") + cmp + QStringLiteral(" - RZOL: ") +
                          it.uid + QStringLiteral(" - Proc: ") + it.pa + QStringLiteral(" - Tipo de Financiamento: ") +
                          it.tpfin + QStringLiteral(" Nivel Anterior: ") + it.napu;
            ++r.alterados;
        }
        uow.commit();
    } catch (...) {
        r.alterados = 0;
        throw;
    }
    r.ok = true;
    relataCorrecao(ctx.session, linhas, kArqNivel, r);
}

// --- Procedures missing from the table ----------------------------------------------------

ResultadoCorrecao Exclui_Procedimentos_Inexistentes(AppContext &ctx, Progress &progress)
{
    ResultadoCorrecao r;
    // Always works on the session's current competence, and writes no report.
    const QString cmp = ctx.session.Competencia_Atual;
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Correcao, progress);
    Transaction &tr = ctx.dm.tx();
    {
        UnitOfWork uow(tr);
        progress.setText(QStringLiteral(" ... Aguarde ... "));
        const std::vector<Item> itens = leItens(tr, cmp, false);
        r.lidos = qint64(itens.size());
        // The range has one step more than the number of items. That step is filled only after the
        // commit, so the gauge reaches its end only on success.
        progress.setRange(r.lidos + 1);
        QSet<QString> tabela;
        {
            Query q(tr, QStringLiteral("Select PA_ID from S_PA Where PA_CMP = :CMP"));
            q.bind(QStringLiteral("CMP"), cmp);
            q.open();
            while (q.next())
                tabela.insert(q.str(QStringLiteral("PA_ID")).trimmed());
        }
        ArmazemProgramacao armazem(tr);
        armazem.registraComo(Origem_Usuario(ctx, OperacaoHistorico::Correcao, cmp));
        qint64 i = 0;
        for (const Item &it : itens) {
            if (progress.cancelled()) throw Cancelado{};
            progress.setValue(++i);
            // Codes are compared trimmed on both sides. An item whose procedure is in S_PA for
            // that competence is kept.
            if (tabela.contains(it.pa)) continue;
            armazem.exclui(cmp, {it.uid, it.pa, it.tpfin});
            ++r.alterados;
        }
        uow.commit();
    }
    progress.setValue(r.lidos + 1);
    progress.setText(QStringLiteral(" FIM "));
    r.ok = true;
    return r;
}

} // namespace pqx
