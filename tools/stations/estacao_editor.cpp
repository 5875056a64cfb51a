// The editor station of run-stations.sh, and what it needs to set the mix up.
//   pqxzel-estacao-editor --db FOLDER --gera N
//     fills the working competence of a database the program created and upgraded: N
//     establishments of 34 items each, their procedures with national and local values, as an
//     installation holds them after a kit and its imports; prints the competence.
//   pqxzel-estacao-editor --db FOLDER [--cmp AAAAMM] --estab CODE --segundos N
//     holds the establishment's items as the editor does while it is open, for N seconds; exit 0
//     when it held them, 1 when another user's hold refused it (the editor's message on stderr).
//   pqxzel-estacao-editor --db FOLDER [--cmp AAAAMM] --estabs N | --procs N
//     prints N establishments with items, or N procedures of the local values table with items.
// --cmp defaults to the working competence.
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "session/core/Settings.h"
#include "tests/programming/RulesSchema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace pqx;

namespace
{

QString texto(Transaction &tr, const QString &sql)
{
    Query q(tr, sql);
    const QString v = q.first() ? q.str(0).trimmed() : QString();
    q.close();
    return v;
}

// A municipal manager whose working competence has the kit, the registry, local values and the
// programming of n establishments, every item priced as the passes leave it.
QString preenche(Transaction &tr, int n)
{
    const QString c = texto(tr, QStringLiteral("select CTR_MVM from S_CTR"));
    execSql(tr, QStringLiteral("update S_CTR set CTR_TIPO = 'M'"));
    execSql(tr,
            QStringLiteral("update or insert into S_CDN (CDN_TB, CDN_IT, CDN_DSCR) values ('55', '1', :D) "
                           "matching (CDN_TB, CDN_IT)"),
            {c + QStringLiteral(" - KIT")});
    test::GenParams g;
    g.competencias = {c};
    g.procedimentos = 2000;
    g.estabelecimentos = n;
    g.itensPorEstab = 34;
    g.seed = 7;
    test::generateRulesData(tr, g);
    // The values window lists the unified table: every procedure of the national one, ambulatory.
    execSql(tr,
            QStringLiteral("insert into S_PROCED (PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_ELETIVA, PA_TPREG, PA_SA, "
                           "PA_SH, PA_SP) select PA_CMP, PA_ID, PA_DV, PA_DC, '06', 'N', '01', PA_TOTAL, 0, 0 from "
                           "S_PA where PA_CMP = :C"),
            {c});
    execSql(tr,
            QStringLiteral("update S_IPU I set IPU_VU_O = coalesce((select V.VPA_TOTAL from S_VPA V where V.VPA_CMP "
                           "= I.IPU_CMP and V.VPA_PA = I.IPU_PA), I.IPU_VU_O) where IPU_CMP = :C"),
            {c});
    execSql(tr,
            QStringLiteral("update S_IPU set IPU_VL_O = IPU_QT_O * IPU_VU_O, IPU_PC_INCR = 0, IPU_VL_INCR = 0, "
                           "IPU_TT_O = IPU_QT_O * IPU_VU_O where IPU_CMP = :C"),
            {c});
    tr.commit();
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption db(QStringLiteral("db"), QString(), QStringLiteral("FOLDER"));
    const QCommandLineOption cmp(QStringLiteral("cmp"), QString(), QStringLiteral("AAAAMM"));
    const QCommandLineOption estab(QStringLiteral("estab"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption segundos(QStringLiteral("segundos"), QString(), QStringLiteral("N"));
    const QCommandLineOption estabs(QStringLiteral("estabs"), QString(), QStringLiteral("N"));
    const QCommandLineOption procs(QStringLiteral("procs"), QString(), QStringLiteral("N"));
    const QCommandLineOption gera(QStringLiteral("gera"), QString(), QStringLiteral("N"));
    p.addOptions({db, cmp, estab, segundos, estabs, procs, gera});
    p.process(app);
    DataModule dm(loadCredentials());
    dm.Define_Pasta_Banco(p.value(db));
    if (!dm.Conecta_Banco()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm.lastError()));
        return 2;
    }
    Transaction &tr = dm.tx();
    if (p.isSet(gera)) {
        try {
            std::printf("%s\n", qPrintable(preenche(tr, p.value(gera).toInt())));
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 2;
        }
        return 0;
    }
    const QString c = p.isSet(cmp) ? p.value(cmp) : texto(tr, QStringLiteral("select CTR_MVM from S_CTR"));
    if (p.isSet(estabs) || p.isSet(procs)) {
        const QString sql =
            p.isSet(estabs)
                ? QStringLiteral("select first %1 IPU_UID from S_IPU where IPU_CMP = :C group by IPU_UID "
                                 "order by count(*) desc, IPU_UID")
                      .arg(p.value(estabs).toInt())
                : QStringLiteral("select first %1 I.IPU_PA from S_IPU I join S_VPA V on V.VPA_CMP = I.IPU_CMP and "
                                 "V.VPA_PA = I.IPU_PA where I.IPU_CMP = :C and I.IPU_TPFIN in ('1', '2') group by "
                                 "I.IPU_PA order by count(*) desc, I.IPU_PA")
                      .arg(p.value(procs).toInt());
        Query q(tr, sql);
        q.bind(QStringLiteral("C"), c);
        q.open();
        while (q.next())
            std::printf("%s\n", qPrintable(q.str(0).trimmed()));
        q.close();
        tr.rollback();
        return 0;
    }
    try {
        UnitOfWork uow(tr);
        ArmazemProgramacao(tr).le(Fatia{c, {p.value(estab)}, {}}, Bloqueio::Sim);
        QThread::msleep(static_cast<unsigned long>(p.value(segundos).toDouble() * 1000));
    } catch (const LockConflictError &) {
        std::fprintf(stderr, "A Programação desse estabelecimento está sendo alterada por outro usuário!\n");
        return 1;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
