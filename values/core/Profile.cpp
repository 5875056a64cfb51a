/*
 * Maps the manager-type index to its stored code and display texts, reads the profile row of S_CTR
 * together with the working competence, and checks and saves a new profile. saveProfile runs its
 * field checks in a fixed order inside one UnitOfWork; the first failure fills ProfileSave's
 * recusa and focus and returns without reaching the commit. When the registry is read on line,
 * checkRegistry must connect to the registry database and find the same competence before
 * writeProfile inserts or updates the row. Only after the commit are the session's municipality
 * and manager name set and the management condition recomputed.
 */
#include "values/core/Profile.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "programming/core/ArmazemProgramacao.h"
#include "session/core/StatusValues.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"
#include "session/core/Municipio.h"

namespace pqx
{

namespace
{
struct TipoInfo {
    const char *code;
    const char16_t *item;
    const char16_t *label;
};
// The array's order defines the index used everywhere else: 0 "E", 1 "M", 2 "R", 3 "D", 4 "C", so
// index 4 is the establishment type that kTipoEstabelecimento names; code is the value stored in
// CTR_TIPO.
const TipoInfo kTipos[] = {
    {"E", u"Secretaria Estadual de Saúde", u"Secretaria Estadual da Saúde"},
    {"M", u"Secretaria Municipal de Saúde", u"Secretaria Municipal da Saúde"},
    {"R", u"Regional de Saúde", u"Regional de Saúde"},
    {"D", u"Distrito Sanitário", u"Distrito Sanitário"},
    {"C", u"Estabelecimento", u"Estabelecimento de Saúde"},
};
constexpr int kTipoCount = int(sizeof kTipos / sizeof kTipos[0]);
} // namespace

// Exact, case-sensitive comparison against each code, so "m" or a padded " M" gives -1, as does an
// empty text.
int tipoIndex(const QString &ctrTipo)
{
    for (int i = 0; i < kTipoCount; ++i)
        if (ctrTipo == QLatin1String(kTipos[i].code)) return i;
    return -1;
}

QString tipoCode(int index)
{
    // Out-of-range indexes, -1 included, give an empty code; saveProfile refuses such an index
    // before writeProfile could store it.
    return index >= 0 && index < kTipoCount ? QString::fromLatin1(kTipos[index].code) : QString();
}

QString tipoItemText(int index)
{
    return index >= 0 && index < kTipoCount ? QString::fromUtf16(kTipos[index].item) : QString();
}

QString tipoLabelText(int index)
{
    return index >= 0 && index < kTipoCount ? QString::fromUtf16(kTipos[index].label)
                                            : QStringLiteral("Tipo de Gestor");
}

// Reads only the first row of S_CTR; with no row it returns early with exists false and
// competencia left empty, since the working competence is read only when a row exists.
Profile loadProfile(Transaction &tr)
{
    Profile p;
    Query q(tr);
    q.add(QStringLiteral("SELECT CTR_TIPO, CTR_CODUNI, CTR_NOME, CTR_MN, CTR_CNS_ONLINE, CTR_DIR_CNS"));
    q.add(QStringLiteral("FROM S_CTR"));
    if (!q.first()) return p;
    p.exists = true;
    p.tipo = q.str(QStringLiteral("CTR_TIPO"));
    p.codUni = q.str(QStringLiteral("CTR_CODUNI"));
    p.nome = q.str(QStringLiteral("CTR_NOME"));
    p.mn = q.str(QStringLiteral("CTR_MN"));
    p.cnsOnline = q.str(QStringLiteral("CTR_CNS_ONLINE"));
    p.dirCns = q.str(QStringLiteral("CTR_DIR_CNS"));
    // The profile cursor is closed before CompetenciaTrabalho runs its own read on the same
    // transaction.
    q.close();
    p.competencia = CompetenciaTrabalho(tr).le();
    return p;
}

QString checkMunicipio(Transaction &tr, const QString &code, QString *name)
{
    // Nome_Municipio answers naoEncontrado() for an unknown code; that sentinel never reaches the
    // caller's name, which becomes empty instead.
    const QString n = Nome_Municipio(tr, code);
    if (name) *name = n == naoEncontrado() ? QString() : n;
    return n == naoEncontrado() ? msg::municipioInvalido() : QString();
}

namespace
{
// Latest competence of the registry database, or the "inaccessible" text.
QString rzolCompetencia(DataModule &dm)
{
    // The inaccessible text is the default, kept when the query yields no row or throws DbError.
    QString cmp = msg::competenciaRzolInacessivel();
    try {
        ReadScope leitura(dm.rzolTx());
        Query q(leitura.tx(), QStringLiteral("Select max(COMPETENCIA) CMP from RZOLHIST"));
        if (q.first()) cmp = q.str(QStringLiteral("CMP"));
    } catch (const DbError &) {
        // A file without the registry's history table answers like an empty one.
    }
    return cmp;
}

bool refuse(AppContext &, ProfileSave &r, const QString &text, ProfileField focus)
{
    r.recusa = text;
    r.focus = focus;
    return false;
}

// Tries the path as typed and, when that does not connect, again with "localhost:" in front, e.g.
// "C:/dados/RZOL.GDB" becomes "localhost:C:/dados/RZOL.GDB"; r.path keeps the variant last tried,
// so that is what is saved and reported.
bool checkRegistry(AppContext &ctx, const ProfileInput &in, ProfileSave &r)
{
    DataModule &dm = ctx.dm;
    dm.Define_Banco_Rzol(r.path);
    bool connected = dm.Conecta_Banco_Rzol();
    if (!connected) {
        r.path = QStringLiteral("localhost:") + r.path;
        dm.Define_Banco_Rzol(r.path);
        connected = dm.Conecta_Banco_Rzol();
    }
    if (!connected)
        return refuse(
            ctx, r,
            QStringLiteral("não foi possivel acessar a base do RZOL, informe novamente ou marque como acesso a "
                           "txt´s gerados pelo SRZOL!"),
            ProfileField::Path);
    // The registry is disconnected before the comparison so both outcomes leave it closed; the
    // match is exact text, so "202403" against "202404" refuses.
    r.rzolCompetencia = rzolCompetencia(dm);
    dm.Desconecta_Banco_Rzol();
    if (r.rzolCompetencia != in.competencia)
        return refuse(ctx, r,
                      QStringLiteral("a Competência do RZOL é diferente do PQX-ZEL, altere a competênca ou marque como "
                                     "acesso a txt´s gerados pelo SRZOL!"),
                      ProfileField::Path);
    return true;
}

// S_CTR is used as a one-row table: a probe decides between INSERT and an UPDATE without WHERE,
// which rewrites whatever rows exist with the same bound values.
void writeProfile(Transaction &tr, const ProfileInput &in, const QString &path)
{
    const QString tipo = tipoCode(in.tipo);
    const QString online = in.online ? QStringLiteral("S") : QStringLiteral("N");
    // Accents are stripped before storage; the session's Nome_Gestor later gets the same stripped
    // text.
    const QString nome = Tira_Acentos(in.nome);
    bool exists = false;
    {
        // The probe lives in its own block so its cursor is released before the write query runs.
        Query q(tr, QStringLiteral("SELECT CTR_TIPO FROM S_CTR"));
        exists = q.first();
    }
    Query w(tr);
    if (!exists) {
        w.add(QStringLiteral("INSERT INTO S_CTR (CTR_TIPO,CTR_CODUNI,CTR_NOME,CTR_MN,CTR_CNS_ONLINE,CTR_DIR_CNS)"));
        w.add(QStringLiteral("VALUES (:TIPO, :CODUNI, :NOME, :MN, :CNS_ONLINE, :DIR_CNS)"));
    } else {
        w.add(QStringLiteral("UPDATE S_CTR SET CTR_TIPO       = :TIPO,"));
        w.add(QStringLiteral("                 CTR_CODUNI     = :CODUNI,"));
        w.add(QStringLiteral("                 CTR_NOME       = :NOME,"));
        w.add(QStringLiteral("                 CTR_MN         = :MN,"));
        w.add(QStringLiteral("                 CTR_CNS_ONLINE = :CNS_ONLINE,"));
        w.add(QStringLiteral("                 CTR_DIR_CNS    = :DIR_CNS"));
    }
    w.bind(QStringLiteral("TIPO"), tipo)
        .bind(QStringLiteral("CODUNI"), in.codUni)
        .bind(QStringLiteral("NOME"), nome)
        .bind(QStringLiteral("MN"), in.mn)
        .bind(QStringLiteral("CNS_ONLINE"), online)
        .bind(QStringLiteral("DIR_CNS"), path);
    w.exec();
}
} // namespace

ProfileSave saveProfile(AppContext &ctx, const ProfileInput &in)
{
    ProfileSave r;
    r.path = in.path;
    Transaction &tr = ctx.dm.tx();
    {
        UnitOfWork uow(tr);
        // Each refusal uses the comma operator: refuse records text and focus and returns false,
        // and the expression then yields r; leaving the block this way skips uow.commit().
        if (in.tipo < 0 || in.tipo >= kTipoCount)
            return refuse(ctx, r, QStringLiteral("Por Favor, selecione o Tipo de Gestor"), ProfileField::Tipo), r;
        // Only the establishment type (index 4) requires a registry code; for the other types an
        // empty code is accepted.
        if (in.tipo == kTipoEstabelecimento && in.codUni.trimmed().isEmpty())
            return refuse(ctx, r, QStringLiteral("Código RZOL do Estabelecimento não pode ficar em branco"),
                          ProfileField::CodUni),
                   r;
        // Lengths are counted on the untrimmed text, so seven digits with a leading space (eight
        // characters) are refused.
        if (in.codUni.size() > 7)
            return refuse(ctx, r, QStringLiteral("Código RZOL do Estabelecimento com mais de 7 caracteres"),
                          ProfileField::CodUni),
                   r;
        if (in.nome.trimmed().isEmpty())
            return refuse(ctx, r, QStringLiteral("Nome não pode ficar em branco"), ProfileField::Nome), r;
        if (in.nome.size() > 40)
            return refuse(ctx, r, QStringLiteral("Nome com mais de 40 caracteres"), ProfileField::Nome), r;
        if (in.mn.trimmed().isEmpty())
            return refuse(ctx, r, QStringLiteral("Código do municipio não pode ficar em branco"),
                          ProfileField::Municipio),
                   r;
        // The field refuses an unknown municipality when it is left; the save does the same.
        const QString mnRefusal = in.mn.size() > 6 ? msg::municipioInvalido() : checkMunicipio(tr, in.mn);
        // A code longer than six characters is refused without querying the municipality table.
        if (!mnRefusal.isEmpty()) return refuse(ctx, r, mnRefusal, ProfileField::Municipio), r;
        if (in.online && in.path.trimmed().isEmpty())
            return refuse(ctx, r,
                          QStringLiteral("Informe onde se encontra o arquivo RZOL.GDB, ou marque como acesso a txt´s "
                                         "gerados por este sistema!"),
                          ProfileField::Path),
                   r;
        // Off line the path is discarded, so CTR_DIR_CNS is saved empty.
        if (!in.online) r.path.clear();
        if (in.online && !checkRegistry(ctx, in, r)) return r;

        // r.path may carry the "localhost:" prefix that checkRegistry added.
        writeProfile(tr, in, r.path);
        uow.commit();
    }
    // Reached only after the commit, so the session never describes an uncommitted profile.
    r.saved = true;
    ctx.session.Municipio_Instalacao = in.mn;
    ctx.session.Nome_Gestor = Tira_Acentos(in.nome);
    Atualiza_Condicao_Gestao(ctx);
    return r;
}

} // namespace pqx
