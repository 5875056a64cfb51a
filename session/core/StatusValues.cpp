/*
 * Derives the session's status values from the control record and the tables beside it.
 * Atualiza_Condicao_Gestao reads Estado_Sistema and Competencia_Atual from the session rather than
 * from the record, so Muda_Label_CMP, which loads them, has to run first to get pact-era results.
 * Muda_Label_CMP calls it itself at its end. The readers catch DbError and answer with fallbacks
 * ("XXX/XXXX", the raw management type, "Não Encontrado no Cadastro") or an Aviso instead of an
 * exception.
 */
#include "session/core/StatusValues.h"
#include "base/Competencia.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"

namespace pqx
{
namespace
{

// True only for a non-empty string of ASCII digits; isDigit alone would also accept digits of
// other scripts.
bool isDigits(const QString &s)
{
    for (const QChar c : s)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return !s.isEmpty();
}

} // namespace

QString Mes_Abreviado(int month)
{
    // The string holds three letters per month after a two-character pad, so month m starts at
    // index 3m-1: month 1 gives index 2, "JAN", and month 12 gives index 35, "DEZ".
    static const QString months = QStringLiteral("..JANFEVMARABRMAIJUNJULAGOSETOUTNOVDEZ");
    if (month < 1 || month > 12) return {};
    return months.mid(3 * month - 1, 3);
}

QString Rotulo_Competencia(const QString &competencia, bool *ok)
{
    const QString cmp = competencia.trimmed();
    // A non-numeric month part converts to 0 and gives an empty abbreviation, which fails the
    // check below, as month "13" does.
    const QString mes = Mes_Abreviado(cmp.mid(4, 2).toInt());
    const bool good = cmp.size() == 6 && isDigits(cmp) && !mes.isEmpty();
    if (ok) *ok = good;
    // " 200603 " trims to "200603", its month 03 gives "MAR", and the result is "MAR/2006".
    return good ? mes + QLatin1Char('/') + cmp.left(4) : QStringLiteral("XXX/XXXX");
}

QString Competencia_Corte_Compl(const QString &competencia)
{
    // Text comparison, which for six-digit competences follows numeric order: "201207" gives
    // "201208", and "201208" gives "201207".
    return competencia.compare(QLatin1String("201207")) <= 0 ? QStringLiteral("201208") : QStringLiteral("201207");
}

QString tituloJanelaPrincipal(const QString &nomeGestor) { return QStringLiteral("PQX Zelvano - SUS - ") + nomeGestor; }

bool Muda_Label_CMP(AppContext &ctx)
{
    Session &s = ctx.session;
    bool ok = false;
    {
        ReadScope rs(ctx.dm.tx());
        try {
            // A missing record is replaced by a default one, which then goes through the same
            // competence check below.
            const RegistroControle r = CompetenciaTrabalho(rs.tx()).registro().value_or(RegistroControle{});
            // Competencia_Atual and the cut-off are stored even when the check below fails; the
            // other values change only when the competence makes a valid label.
            s.Competencia_Atual = r.competencia;
            s.Competencia_Corte_Compl = Competencia_Corte_Compl(s.Competencia_Atual);
            bool cmpOk = false;
            const QString anoMes = Rotulo_Competencia(s.Competencia_Atual, &cmpOk);
            if (cmpOk) {
                s.AnoMes = anoMes;
                s.Municipio_Instalacao = r.municipio;
                s.Tipo_Gestao = r.tipo;
                s.Condicao_Gestao = s.Tipo_Gestao;
                s.Estado_Sistema = r.versaoTabela;
                s.Nome_Gestor = r.nomeGestor;
                s.Mes_Atual = s.Competencia_Atual.mid(4, 2);
                s.Ano_Atual = s.Competencia_Atual.left(4);
                ok = true;
            }
        } catch (const DbError &) {
        }
    }
    // Also reached when a DbError stopped the reading part way; whatever was set before the error
    // stays.
    if (!ok) s.AnoMes = QStringLiteral("XXX/XXXX");
    // Runs in every case, so the condition is refreshed from the record even when the label
    // failed.
    Atualiza_Condicao_Gestao(ctx);
    return ok;
}

void Atualiza_Condicao_Gestao(AppContext &ctx)
{
    Session &s = ctx.session;
    ReadScope rs(ctx.dm.tx());
    try {
        // Re-reads the record, so Tipo_Gestao and the raw condition are set even when this is
        // called alone.
        const RegistroControle r = CompetenciaTrabalho(rs.tx()).registro().value_or(RegistroControle{});
        s.Tipo_Gestao = r.tipo;
        s.Condicao_Gestao = s.Tipo_Gestao;
        // The pact-era conditions exist only from table version 2.00.C and competence 200906.
        if (s.Estado_Sistema.compare(QLatin1String("2.00.C")) < 0 ||
            Competencia::de(s.Competencia_Atual) < Calendario::inicioCondicoesPacto)
            return;
        if (s.Condicao_Gestao == QLatin1String("E")) {
            s.Condicao_Gestao = QStringLiteral("EP");
            return;
        }
        // The municipality row is matched on the state and municipality codes joined together,
        // against the record's municipality code.
        Query m(rs.tx());
        m.add(QStringLiteral("SELECT CONDIC, PACTO, PLENO_ORIG, ENVIA, TP_MAC, INI_PACTO, FIM_PACTO FROM CADMUN"));
        m.add(QStringLiteral("WHERE CODUF||CODMUNIC = :MN"));
        m.bind(QStringLiteral("MN"), r.municipio);
        const bool row = m.first();
        // With no row every field reads as empty, so the condition ends as "PA".
        auto field = [&](const char *name) { return row ? m.str(QString::fromLatin1(name)).trimmed() : QString(); };
        if (field("PLENO_ORIG") == QLatin1String("S")) {
            s.Condicao_Gestao = QStringLiteral("MN");
        } else {
            const QString &mvm = r.competencia;
            // The pact condition needs PACTO and TP_MAC set and the record's competence within
            // INI_PACTO..FIM_PACTO, both ends included, compared as text. For example 200910
            // inside 200906..201012 gives "PG".
            const bool pacto = field("PACTO") == QLatin1String("S") && field("TP_MAC") == QLatin1String("S") &&
                               field("INI_PACTO").compare(mvm) <= 0 && field("FIM_PACTO").compare(mvm) >= 0;
            s.Condicao_Gestao = pacto ? QStringLiteral("PG") : QStringLiteral("PA");
        }
        m.close();
    } catch (const DbError &) {
        // An unreadable record leaves the condition as far as it was computed.
    }
}

DetalhesCmp Verifica_Detalhes_CMP(AppContext &ctx)
{
    qint64 total = 0;
    try {
        ReadScope rs(ctx.dm.tx());
        // Counts the rows of the competence stored in the control record, not of the session's
        // value.
        const QString cmp = CompetenciaTrabalho(rs.tx()).le();
        Query q(rs.tx());
        q.add(QStringLiteral("select COUNT(*) as TOTAL"));
        q.add(QStringLiteral("from   S_PADET "));
        q.add(QStringLiteral("Where DET_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), cmp);
        if (q.first()) total = q.integer(QStringLiteral("TOTAL"));
        q.close();
    } catch (const DbError &e) {
        // Said, not swallowed: a database the program was not upgraded for lands here.
        return {false, Aviso{MsgKind::Error,
                             QStringLiteral("Não foi possível verificar os detalhes dos procedimentos da competência "
                                            "atual (tabela S_PADET): %1\nSe o programa foi atualizado, atualize "
                                            "também o banco de dados.")
                                 .arg(e.message()),
                             {}}};
    }
    // Any row is enough; zero rows gives the error that tells the user to update the kit.
    if (total > 0) return {true, std::nullopt};
    return {false, Aviso{MsgKind::Error,
                         QStringLiteral("Atenção: após atualizar para a versão 03.05,\n"
                                        "é obrigatório atualizar o BDKWT da competência atual"),
                         {}}};
}

QString Descricao_Versao_BDKWT(AppContext &ctx)
{
    try {
        ReadScope rs(ctx.dm.tx());
        Query q(rs.tx());
        q.add(QStringLiteral("Select CDN_DSCR"));
        q.add(QStringLiteral("From S_CDN"));
        q.add(QStringLiteral("Where CDN_TB = :TB"));
        // Only the first matching row is read; no row and a DbError both end in the shared
        // not-found text.
        q.bind(QStringLiteral("TB"), QStringLiteral("55"));
        if (q.first()) return q.str(QStringLiteral("CDN_DSCR")).trimmed();
    } catch (const DbError &) {
    }
    return kBdkwtNaoEncontrado;
}

} // namespace pqx
