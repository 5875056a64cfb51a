#include "maintenance/core/Rollover.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "session/core/CopiaSeguranca.h"
#include "ui/core/Progress.h"
#include "db/core/ReferenceTables.h"
#include "session/core/StatusValues.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/RulesCache.h"
#include "values/core/ArmazemValores.h"

namespace pqx
{

const QStringList &nomesMeses()
{
    static const QStringList names = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return names;
}

void Define_Competencia_Sessao(Session &s, const QString &competencia)
{
    s.Competencia_Atual = competencia;
    s.Ano_Atual = competencia.left(4);
    s.Mes_Atual = competencia.mid(4, 2);
    s.AnoMes = Rotulo_Competencia(competencia);
    s.Competencia_Corte_Compl = Competencia_Corte_Compl(competencia);
}

namespace
{

struct CopySpec {
    const char *table;
    const char *cmpColumn;
    const char *skipped = ""; // columns that start empty in the new competence
};

// The national tables, in the order they are copied; the federal complement (null) goes through
// the values store.
const CopySpec kTables[] = {
    {"S_PA", "PA_CMP"},       {"S_PROCED", "PA_CMP"},   {nullptr, nullptr},      {"S_PATP", "PATP_CMP"},
    {"S_PASRV", "PASRV_CMP"}, {"S_PACBO", "PACBO_CMP"}, {"S_PAREGR", "REG_CMP"},
};

// Every column the table has is copied, read from the catalogue: a table version that added
// columns (CNRAC, elective, document...) keeps them in the new competence. The upgrade opens
// this window on older generations too, where some tables do not exist yet.
void copyCompetence(Transaction &tr, const CopySpec &c, const QString &nova, const QString &origem)
{
    copyRowsOfCompetence(tr, QString::fromLatin1(c.table), QString::fromLatin1(c.cmpColumn), origem, nova,
                         QString::fromLatin1(c.skipped).split(QLatin1Char(','), Qt::SkipEmptyParts));
}

bool hasCompetence(Transaction &tr, const char *table, const char *column, const QString &cmp)
{
    Query q(tr);
    q.add(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(QLatin1String(column), QLatin1String(table)));
    q.add(QStringLiteral("WHERE %1 = :CMP").arg(QLatin1String(column)));
    q.bind(QStringLiteral("CMP"), cmp);
    const bool found = q.first();
    q.close();
    return found;
}

} // namespace

QString Texto_Recusa_Competencia(RolloverResult r)
{
    switch (r) {
    case RolloverResult::Done:
        break;
    case RolloverResult::ShortYear:
        return QStringLiteral("O Ano deve ter 4 digitos.");
    case RolloverResult::CurrentCompetence:
        return QStringLiteral("A Competência é a atual!");
    }
    return {};
}

RolloverResult Altera_Competencia(AppContext &ctx, const QString &ano, int mes, bool copiaKwt)
{
    if (ano.size() < 4) return RolloverResult::ShortYear;
    Transaction &tr = ctx.dm.tx();
    UnitOfWork uow(tr);
    ArmazemProgramacao armazem(tr);
    const QString origem = armazem.ultimaCompetencia();
    const QString nova = ano + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
    const bool atual = CompetenciaTrabalho(tr).le() == nova;
    if (atual) return RolloverResult::CurrentCompetence;
    NullProgress semGauge;
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Competencia, semGauge);

    const bool temPa = hasCompetence(tr, "S_PA", "PA_CMP", nova);
    const bool temIpu = armazem.temProgramacao(nova);
    CompetenciaTrabalho(tr).define(nova);

    if (!temPa && copiaKwt) {
        for (const CopySpec &c : kTables) {
            if (!c.table) {
                ArmazemValores(tr).copiaComplementoCompetencia(origem, nova);
            } else if (QLatin1String(c.table) == QLatin1String("S_PACBO")) {
                // Occupations of the kit are optional; a failed copy leaves the rest standing.
                try {
                    copyCompetence(tr, c, nova, origem);
                } catch (const DbError &) {
                }
            } else {
                copyCompetence(tr, c, nova, origem);
            }
        }
    }
    // The programming carries only what was programmed: produced and approved start empty.
    if (!temIpu && copiaKwt) armazem.copiaCompetencia(origem, nova);
    ArmazemValores valores(tr);
    if (!valores.temValores(nova)) valores.copiaCompetencia(origem, nova);

    Marca_Tabelas_Referencia(tr);
    uow.commit();
    Tabelas_Referencia_Gravadas(tr.database());
    RulesCache::invalidate(); // the rules now read another competence's tables
    Define_Competencia_Sessao(ctx.session, nova);
    Atualiza_Condicao_Gestao(ctx);
    return RolloverResult::Done;
}

} // namespace pqx
