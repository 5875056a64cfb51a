// Programming rows left without a valid financing type ("0" when the procedure table gave none,
// "E") move to the type their procedure's financing code now gives, by the same rules as the
// manual correction: single procedures only, never the ones whose type is a choice of the user
// (CNRAC, elective, conditioned rules), never onto an item that already exists.
#include "base/Helpers.h"
#include "db/core/Catalog.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "maintenance/core/AjustaTipoFinanc.h"
#include "session/core/Relatorio.h"

#include <vector>

namespace pqx
{
namespace
{

// Key columns and current type of one S_IPU row, all trimmed.
struct Item {
    QString cmp, uid, pa, tpfin;
};

// A 7-character code ending in "00" or a 9-character code ending in "000" is not treated as a
// single procedure; every other length is refused. For example, "0301000" gives false.
bool ehProcedimento(const QString &pa)
{
    if (pa.size() == 7) return pa.mid(5, 2) != QLatin1String("00");
    if (pa.size() == 9) return pa.mid(6, 3) != QLatin1String("000");
    return false;
}

bool temRegra(Transaction &tr, const QString &pa, const QString &cmp, const QString &regra)
{
    // Rule 0004 counts only from competence 201409. Competences are fixed-width yyyymm text, so
    // the string comparison orders them by date.
    if (regra == QLatin1String("0004") && cmp < QLatin1String("201409")) return false;
    Query q(tr, QStringLiteral("SELECT FIRST 1 REG_REGRA FROM S_PAREGR WHERE REG_CMP = :CMP AND REG_PA = :PA "
                               "AND REG_REGRA = :REGRA"));
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa).bind(QStringLiteral("REGRA"), regra);
    // True as soon as one matching rule row exists.
    return q.first();
}

// Any financing code outside these six gives "0", which the caller reads as leaving the row
// unchanged.
QString tipoPorFinanciamento(const QString &ctf)
{
    if (ctf == QLatin1String("PCA") || ctf == QLatin1String("PCF")) return QStringLiteral("1");
    if (ctf == QLatin1String("PRD") || ctf == QLatin1String("PCM")) return QStringLiteral("2");
    if (ctf == QLatin1String("EST") || ctf == QLatin1String("REA")) return QStringLiteral("3");
    return QStringLiteral("0");
}

QString nomeTipo(const QString &t)
{
    if (t == QLatin1String("1")) return QStringLiteral("PAB");
    if (t == QLatin1String("2")) return QStringLiteral("MAC");
    if (t == QLatin1String("3")) return QStringLiteral("FAEC");
    return t; // "0" and "E" have no name: the code itself is logged
}

// The new type, or "0" when the row stays as it is.
QString novoTipo(Transaction &tr, const Item &it)
{
    // Code 1703101 is never moved, even though it passes the single-procedure test.
    if (!ehProcedimento(it.pa) || it.pa == QLatin1String("1703101")) return QStringLiteral("0");
    Query q(tr, QStringLiteral(
                    "SELECT PA_CTF, PA_CNRAC, PA_ELETIVA, PA_DOC FROM S_PA WHERE PA_CMP = :CMP AND PA_ID = :PA"));
    q.bind(QStringLiteral("CMP"), it.cmp).bind(QStringLiteral("PA"), it.pa);
    // A procedure absent from the table for that competence leaves the row as it is.
    if (!q.first()) return QStringLiteral("0");
    const QString ctf = q.str(QStringLiteral("PA_CTF")).trimmed();
    // Before 200801, CNRAC is decided by these three fixed codes; from then on it is decided by
    // the table's PA_CNRAC flag "S".
    const bool cnrac = it.cmp < QLatin1String("200801")
                           ? (it.pa == QLatin1String("2601101") || it.pa == QLatin1String("2601103") ||
                              it.pa == QLatin1String("2601104"))
                           : q.str(QStringLiteral("PA_CNRAC")).trimmed() == QLatin1String("S");
    // From 202207 through 202302 no procedure counts as elective.
    const bool semEletiva = it.cmp >= QLatin1String("202207") && it.cmp < QLatin1String("202303");
    // Elective needs PA_ELETIVA other than "N" and a PA_DOC found in the list. The emptiness check
    // is needed because contains() accepts an empty string.
    const bool eletiva = !semEletiva && q.str(QStringLiteral("PA_ELETIVA")).trimmed() != QLatin1String("N") &&
                         QStringLiteral("234789D").contains(q.str(QStringLiteral("PA_DOC")).trimmed()) &&
                         !q.str(QStringLiteral("PA_DOC")).trimmed().isEmpty();
    // The lookup is closed before the rule queries run on the same transaction.
    q.close();
    if (cnrac || eletiva) return QStringLiteral("0");
    // Any one of these five rules on the procedure keeps the user's choice of type.
    for (const char *r : {"0002", "0005", "0004", "0010", "0012"})
        if (temRegra(tr, it.pa, it.cmp, QLatin1String(r))) return QStringLiteral("0");
    return tipoPorFinanciamento(ctf);
}

} // namespace

bool Ajusta_Tipo_Financ_No_S_IPU(AppContext &ctx)
{
    Transaction &tr = ctx.dm.tx();
    try {
        qint64 qtd = 0;
        {
            Query q(tr);
            q.add(QStringLiteral("select count(*) as QTD"));
            q.add(QStringLiteral("from   S_IPU i"));
            q.add(QStringLiteral("Where (i.IPU_TPFIN = '0'"));
            q.add(QStringLiteral("Or     i.IPU_TPFIN = 'E')"));
            // Only the count decides whether any work or schema check follows.
            qtd = q.first() ? q.integer(QStringLiteral("QTD")) : 0;
        }
        // The rules read columns of later table versions; on an older schema nothing is moved.
        if (qtd == 0 || !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_DOC")) ||
            !columnExists(tr, QStringLiteral("S_PA"), QStringLiteral("PA_CNRAC")) ||
            !tableExists(tr, QStringLiteral("S_PAREGR"))) {
            // The transaction is committed even when nothing changed, so it always ends before
            // returning true.
            tr.commit();
            return true;
        }

        // All candidate rows are read first, so the updates below never run while the cursor over
        // S_IPU is still open.
        std::vector<Item> items;
        {
            Query q(tr, QStringLiteral("SELECT IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN FROM S_IPU "
                                       "WHERE IPU_TPFIN = '0' OR IPU_TPFIN = 'E'"));
            q.open();
            while (q.next())
                items.push_back({q.str(QStringLiteral("IPU_CMP")).trimmed(), q.str(QStringLiteral("IPU_UID")).trimmed(),
                                 q.str(QStringLiteral("IPU_PA")).trimmed(),
                                 q.str(QStringLiteral("IPU_TPFIN")).trimmed()});
        }

        QStringList log;
        for (const Item &it : items) {
            const QString novo = novoTipo(tr, it);
            // "0" here covers every reason to leave the row, including an unknown financing code.
            if (novo == QLatin1String("0")) continue;
            {
                Query q(tr, QStringLiteral("SELECT IPU_TPFIN FROM S_IPU WHERE IPU_CMP = :CMP AND IPU_UID = :UID "
                                           "AND IPU_PA = :PA AND IPU_TPFIN = :TP"));
                q.bind(QStringLiteral("CMP"), it.cmp).bind(QStringLiteral("UID"), it.uid);
                q.bind(QStringLiteral("PA"), it.pa).bind(QStringLiteral("TP"), novo);
                // Updating would create a second row with the same key and the new type, so the
                // old row is kept.
                if (q.first()) continue; // the item already exists under the right type
            }
            // Matching on the old type as well changes only the row that was read, not a row that
            // already has another type.
            Query u(tr, QStringLiteral("UPDATE S_IPU SET IPU_TPFIN = :NOVO WHERE IPU_CMP = :CMP AND IPU_UID = :UID "
                                       "AND IPU_PA = :PA AND IPU_TPFIN = :TP"));
            u.bind(QStringLiteral("NOVO"), novo)
                .bind(QStringLiteral("CMP"), it.cmp)
                .bind(QStringLiteral("UID"), it.uid);
            u.bind(QStringLiteral("PA"), it.pa).bind(QStringLiteral("TP"), it.tpfin);
            u.exec();
            // A row moved from "E" to type 2 is logged as "De: E para: MAC".
            log << QStringLiteral("Alteração na Programação: Competência: %1 - RZOL: %2 - Proc: %3 - Tipo de "
                                  "Financiamento: De: %4 para: %5")
                       .arg(it.cmp, it.uid, it.pa, nomeTipo(it.tpfin), nomeTipo(novo));
        }
        tr.commit();
        // Written after the commit, so that the file never lists a change that was rolled back.
        for (const QString &line : log)
            Grava_Relatorio(ctx, line, QStringLiteral("PAxIPU.TXT"), false);
        // A line of 88 dashes closes the batch, and only when something was changed.
        if (!log.isEmpty()) Grava_Relatorio(ctx, QString(88, QLatin1Char('-')), QStringLiteral("PAxIPU.TXT"), false);
        return true;
    } catch (const DbError &) {
        tr.rollbackSilently();
        return false;
    }
}

} // namespace pqx
