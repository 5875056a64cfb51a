/*
 * Converts the programming of competence 200801 in S_IPU to unified-table codes through a work
 * table, S_IPU_TEMP. The rows are copied there, and each seven-character code is rewritten to its
 * S_DEPARA destination with that destination's unit value, or marked as refused. Rows that now
 * share a key are then given one level. Every database step goes through Etapa in the session's
 * transaction, and the chain ok && etapa(...) skips all steps after the first failure. The
 * programming is recalculated and the rules cache cleared whatever the outcome.
 */
#include "maintenance/core/ConverteTabUnif.h"
#include "base/Helpers.h"
#include "base/OutputFile.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/RulesCache.h"
#include "schema/core/upgrade/Upgrade.h"
#include "session/core/Relatorio.h"

#include <QHash>

namespace pqx
{

QString Codigo_Unificado(const QStringList &destinos)
{
    // No destinations gives "F" and two or more give "G". A single ten-character destination keeps
    // its first nine characters.
    if (destinos.isEmpty()) return QStringLiteral("F");
    if (destinos.size() > 1) return QStringLiteral("G");
    return destinos.first().left(9);
}

namespace
{

// The only competence converted, and the name of the conversion report file.
const QString kCmp = QStringLiteral("200801");
const QString kLog = QStringLiteral("ConvTABUNIF.TXT");

// Holds references to the caller's notices and transaction, so it must not outlive them. A DbError
// leaves the step's unit of work uncommitted and records erro; any other exception propagates out
// of the conversion.
struct Etapa {
    QList<Aviso> &avisos;
    Transaction &tr;
    // Runs one step in the shared transaction; a failure rolls back and adds its message.
    bool operator()(const QString &erro, const std::function<void()> &f)
    {
        try {
            UnitOfWork uow(tr);
            f();
            uow.commit();
            return true;
        } catch (const DbError &) {
            // Only the step's fixed text is kept; the database error's own message is dropped.
            avisos.append({MsgKind::Error, erro, {}});
            return false;
        }
    }
};

bool existeTemp(Transaction &tr) { return tableExists(tr, QStringLiteral("S_IPU_TEMP")); }

bool converte(AppContext &ctx, Progress &p, QList<Aviso> &avisos);

} // namespace

ResultadoConversao Converte_Tabela_Unificada(AppContext &ctx, Progress &p)
{
    ResultadoConversao r;
    r.ok = converte(ctx, p, r.avisos);
    return r;
}

namespace
{

bool converte(AppContext &ctx, Progress &p, QList<Aviso> &avisos)
{
    Transaction &tr = ctx.dm.tx();
    Etapa etapa{avisos, tr};
    bool temProgramacao = false;
    if (!etapa(QStringLiteral("Problemas para converter Programação"), [&] {
            // FIRST 1 only tests whether 200801 has any programming at all.
            Query q(tr, QStringLiteral("SELECT FIRST 1 IPU_CMP FROM S_IPU WHERE IPU_CMP = :CMP"));
            q.bind(QStringLiteral("CMP"), kCmp);
            temProgramacao = q.first();
            q.close();
        }))
        return false;
    // With nothing to convert, the table mark is still set. The result is ok only if that update
    // commits.
    if (!temProgramacao) {
        avisos.append({MsgKind::Information, QStringLiteral("Não há programação para ser convertida"), {}});
        const bool ok = etapa(QStringLiteral("Problemas para converter Programação"),
                              [&] { execSql(tr, QStringLiteral("UPDATE S_CTR SET CTR_TAB='2.00.A'")); });
        if (ok) ctx.session.Estado_Sistema = QStringLiteral("2.00.A");
        return ok;
    }

    bool ok = true;
    p.setText(QStringLiteral("Etapa 1: Criando tabela Temporaria"));
    // A work table left behind by an earlier run, whose final drop failed, is dropped before being
    // recreated.
    if (existeTemp(tr)) {
        ok = etapa(QStringLiteral("Etapa 1: Problemas para converter Programação"),
                   [&] { execSql(tr, QStringLiteral("DROP TABLE S_IPU_TEMP")); });
    }
    ok = ok && etapa(QStringLiteral("Etapa 1: Problemas para converter Programação"), [&] {
             execSql(tr, QStringLiteral("CREATE TABLE S_IPU_TEMP (IPU_CMP CHAR(6) NOT NULL, IPU_UID CHAR(7) NOT NULL, "
                                        "IPU_PA CHAR(9) NOT NULL, IPU_TPFIN CHAR(1) NOT NULL, IPU_NAPU CHAR(1), "
                                        "IPU_QT_O INTEGER, IPU_VU_O DOUBLE PRECISION, IPU_VL_O DOUBLE PRECISION, "
                                        "IPU_QT_P INTEGER, IPU_VU_P DOUBLE PRECISION, IPU_VL_P DOUBLE PRECISION, "
                                        "IPU_QT_A INTEGER, IPU_VU_A DOUBLE PRECISION, IPU_VL_A DOUBLE PRECISION, "
                                        "IPU_STATUS CHAR(1), IPU_AUX CHAR(1))"));
         });

    p.setText(QStringLiteral("Etapa 2: Alimentando tabela Temporaria"));
    ok = ok && etapa(QStringLiteral("Etapa2: Problemas para converter Programação"), [&] {
             Query q(tr);
             // Only the origin (_O) columns are copied. The _P and _A columns stay null, and every
             // row starts with status "0".
             q.add(QStringLiteral("Insert Into S_IPU_TEMP (IPU_CMP,IPU_UID,IPU_PA,IPU_TPFIN,IPU_NAPU,IPU_QT_O,IPU_VU_O,"
                                  "IPU_VL_O,IPU_STATUS)"));
             q.add(QStringLiteral("Select :CMP ,IPU_UID,IPU_PA,IPU_TPFIN,IPU_NAPU,IPU_QT_O,IPU_VU_O,IPU_VL_O,:STATUS"));
             q.add(QStringLiteral("from S_IPU"));
             q.add(QStringLiteral("Where IPU_CMP = :CMP"));
             q.bind(QStringLiteral("CMP"), kCmp).bind(QStringLiteral("STATUS"), QStringLiteral("0"));
             q.exec();
         });

    QStringList relatorio;
    ok =
        ok && etapa(QStringLiteral("Etapa 3: Problemas para converter Programação"), [&] {
            QHash<QString, QStringList> depara;
            {
                Query d(tr, QStringLiteral("SELECT ORIGEM, DESTINO FROM S_DEPARA"));
                d.open();
                // Keyed by the first seven characters of ORIGEM. An origin with several S_DEPARA
                // rows collects every DESTINO, which Codigo_Unificado turns into "G".
                while (d.next())
                    depara[d.str(QStringLiteral("ORIGEM")).left(7)] << d.str(QStringLiteral("DESTINO")).trimmed();
            }
            QHash<QString, double> valor;
            {
                // New unit values come from S_PA of the session's current competence, not of
                // 200801. A code missing there converts with value 0.
                Query v(tr, QStringLiteral("SELECT PA_ID, PA_TOTAL FROM S_PA WHERE PA_CMP = :CMP"));
                v.bind(QStringLiteral("CMP"), ctx.session.Competencia_Atual);
                v.open();
                while (v.next())
                    valor.insert(v.str(QStringLiteral("PA_ID")).trimmed(), v.dbl(QStringLiteral("PA_TOTAL")));
            }
            struct Item {
                QString cmp, uid, pa, tpfin;
            };
            // All rows are read before any update, so the loop never changes S_IPU_TEMP under an
            // open cursor on it.
            std::vector<Item> itens;
            {
                Query s(tr, QStringLiteral("SELECT IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN FROM S_IPU_TEMP"));
                s.open();
                while (s.next())
                    itens.push_back({s.str(QStringLiteral("IPU_CMP")), s.str(QStringLiteral("IPU_UID")),
                                     s.str(QStringLiteral("IPU_PA")).trimmed(), s.str(QStringLiteral("IPU_TPFIN"))});
            }
            // Both statements are built once and rebound for each row. conv rewrites the code and
            // values; recusa only stores F or G in IPU_STATUS and keeps the old code.
            Query conv(tr), recusa(tr);
            conv.add(QStringLiteral("Update S_IPU_TEMP set IPU_PA =:NOVO,"));
            conv.add(QStringLiteral("IPU_VU_O =:VU,"));
            conv.add(QStringLiteral("IPU_VL_O =IPU_QT_O*:VU"));
            conv.add(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN"));
            recusa.add(QStringLiteral("Update S_IPU_TEMP set IPU_STATUS =:NOVO"));
            recusa.add(
                QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN"));
            p.setRange(qint64(itens.size()));
            // Gauge counters: n rows read, a converted, b refused, and c rows whose code is not
            // seven characters, shown as converted previously.
            qint64 n = 0, a = 0, b = 0, c = 0;
            for (const Item &i : itens) {
                ++n;
                const QString inicio = QStringLiteral("Competência: ") + i.cmp + QStringLiteral(" - RZOL: ") + i.uid +
                                       QStringLiteral(" - Proc: ") + i.pa;
                if (i.pa.size() != 7) {
                    ++c;
                } else {
                    const QString novo = Codigo_Unificado(depara.value(i.pa));
                    Query &q = (novo == QLatin1String("F") || novo == QLatin1String("G")) ? recusa : conv;
                    if (&q == &conv) {
                        // IPU_VL_O is recomputed from the row's own quantity: 10 units at 2.5 give
                        // 25.
                        const double v = valor.value(novo, 0);
                        q.bind(QStringLiteral("NOVO"), novo).bind(QStringLiteral("VU"), v);
                        relatorio << inicio + QStringLiteral("   convertido para Proc: ") + novo;
                        ++a;
                    } else {
                        q.bind(QStringLiteral("NOVO"), novo);
                        relatorio << inicio + QStringLiteral("   não foi convertido para Tabela Unificada: ") +
                                         (novo == QLatin1String("F") ? QStringLiteral("Procedimento EXCLUIDO")
                                                                     : QStringLiteral("Procedimento DESMEMBRADO"));
                        ++b;
                    }
                    q.bind(QStringLiteral("CMP"), i.cmp).bind(QStringLiteral("UID"), i.uid);
                    q.bind(QStringLiteral("PA"), i.pa).bind(QStringLiteral("TPFIN"), i.tpfin);
                    q.exec();
                }
                p.setValue(n);
                p.setText(QStringLiteral("Lendo: %1/%2 - Convertido: %3 - Não Convertido: %4 - Conv. Anteriormente: %5")
                              .arg(n)
                              .arg(itens.size())
                              .arg(a)
                              .arg(b)
                              .arg(c));
            }
            tr.commit();
            // Old codes merged into one new code take one level: the lowest of the group.
            Query s(tr);
            s.add(QStringLiteral("SELECT   IPU_CMP,IPU_UID,IPU_PA,IPU_TPFIN,IPU_NAPU"));
            s.add(QStringLiteral("From     S_IPU_TEMP"));
            s.add(QStringLiteral("ORDER BY IPU_CMP,IPU_UID,IPU_PA,IPU_TPFIN,IPU_NAPU"));
            s.open();
            struct Grupo {
                QString cmp, uid, pa, tpfin, napu;
            };
            std::vector<Grupo> mudar;
            Grupo atual;
            bool temAtual = false;
            while (s.next()) {
                Grupo g{s.str(QStringLiteral("IPU_CMP")), s.str(QStringLiteral("IPU_UID")),
                        s.str(QStringLiteral("IPU_PA")), s.str(QStringLiteral("IPU_TPFIN")),
                        s.str(QStringLiteral("IPU_NAPU"))};
                // Rows are ordered by key and then IPU_NAPU, so atual is each key group's first
                // row and holds its lowest level. The first later row with a different level
                // queues atual once. For example, one key with levels "2" and "4" queues the "2"
                // row.
                if (temAtual && g.cmp == atual.cmp && g.uid == atual.uid && g.pa == atual.pa &&
                    g.tpfin == atual.tpfin) {
                    if (g.napu != atual.napu && (mudar.empty() || mudar.back().pa != atual.pa ||
                                                 mudar.back().uid != atual.uid || mudar.back().tpfin != atual.tpfin))
                        mudar.push_back(atual);
                } else {
                    atual = g;
                    temAtual = true;
                }
            }
            s.close();
            Query u(tr);
            u.add(QStringLiteral("Update S_IPU_TEMP set IPU_NAPU =:NAPU"));
            u.add(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN"));
            // Each update matches the whole key, so every row of a queued group receives the
            // group's lowest level.
            for (const Grupo &g : mudar) {
                u.bind(QStringLiteral("NAPU"), g.napu).bind(QStringLiteral("CMP"), g.cmp);
                u.bind(QStringLiteral("UID"), g.uid)
                    .bind(QStringLiteral("PA"), g.pa)
                    .bind(QStringLiteral("TPFIN"), g.tpfin);
                u.exec();
            }
        });
    // The report is written after step 3 whatever its outcome. A write failure only adds an error
    // notice and does not stop the conversion.
    if (!relatorio.isEmpty()) {
        try {
            Grava_Relatorio_Linhas(ctx.session, relatorio, kLog, false);
        } catch (const OutputError &e) {
            avisos.append({MsgKind::Error, e.message(), {}});
        }
    }

    p.setText(QStringLiteral("Etapa 4: Consolidando Programação"));
    // The programming store's replacement for 200801 and the CTR_TAB mark commit in one unit, so
    // the mark and the session state change only when both succeed.
    const bool consolidou = ok && etapa(QStringLiteral("Etapa 4: Problemas para converter Programação"), [&] {
                                ArmazemProgramacao(tr).substituiPelaTabelaConversao(kCmp);
                                execSql(tr, QStringLiteral("UPDATE S_CTR SET CTR_TAB='2.00.A'"));
                            });
    if (consolidou) ctx.session.Estado_Sistema = QStringLiteral("2.00.A");
    ok = consolidou;

    p.setText(QStringLiteral("Etapa 5: Eliminando tabela Temporaria"));
    // The engine may still count the work table as in use by this connection: then it stays until
    // the next run's first step drops it. The programming is already converted and committed.
    if (ok && existeTemp(tr)) {
        try {
            UnitOfWork uow(tr);
            execSql(tr, QStringLiteral("DROP TABLE S_IPU_TEMP"));
            uow.commit();
        } catch (const DbError &) {
        }
    }
    // Commits whatever the steps left open before the recalculation uses the same transaction.
    if (tr.active()) tr.commit();

    PassosRecalculo tipo;
    // Values and increments are left out of this recalculation; the hook only changes the gauge
    // text.
    tipo.valores = tipo.incrementos = false;
    tipo.antes = [&](Passo) {
        p.setText(QStringLiteral("Aguarde,  Corrigindo Programação de acordo com o tipo de financiamento"));
    };
    // Its outcome does not change the conversion's ending: a failed adjustment leaves the
    // converted programming as it is, to be adjusted by the next write.
    avisos += Recalcula_Programacao(ctx, ctx.session.Competencia_Atual, tipo).avisos();
    p.setText(QString());
    // The rules cache is cleared whether or not the conversion succeeded.
    RulesCache::invalidate();
    // The final notice reflects ok alone. The recalculation's own notices come before it.
    if (ok)
        avisos.append({MsgKind::Information, QStringLiteral("Processo de conversão Finalizado com Sucesso"), {}});
    else
        avisos.append({MsgKind::Error, QStringLiteral("Problemas para converter Programação"), {}});
    return ok;
}

} // namespace
} // namespace pqx
