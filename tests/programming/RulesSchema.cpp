/*
 * Creates the tables the rules read and fills them with reproducible random data. Every value is
 * drawn from one Mersenne Twister seeded by p.seed, so equal GenParams give equal rows, and any
 * added or reordered draw shifts everything after it. For each competence, the codes come from the
 * loop index alone. Each code gets an S_PA row and, by chance, value, occupation, type, service,
 * habilitation, increment, rule and detail rows. Establishments then get registry, service, staff,
 * habilitation, authorization and programming rows, the items drawing from the first competence's
 * codes, and one commit ends it.
 */
#include "RulesSchema.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "tests/support/RealSchema.h"

#include <QVariantList>
#include <random>

namespace pqx::test
{

// Builds the real definitions of the tables the rules and the generator touch; the editor fixture
// creates its three extra tables on its own after this.
void createRulesTables(Transaction &tr)
{
    createRealTables(
        tr, {QStringLiteral("S_CTR"), QStringLiteral("S_IPU"), QStringLiteral("S_HIST"), QStringLiteral("S_HIST_ITEM"),
             QStringLiteral("S_VPA"), QStringLiteral("S_PA"), QStringLiteral("S_PACBO"), QStringLiteral("S_PATP"),
             QStringLiteral("S_PASRV"), QStringLiteral("S_PAHA"), QStringLiteral("S_PAIN"), QStringLiteral("S_PAREGR"),
             QStringLiteral("S_PADET"), QStringLiteral("S_UPS"), QStringLiteral("S_SRV"), QStringLiteral("S_EMU"),
             QStringLiteral("S_UPSHA"), QStringLiteral("S_UPSAUT"), QStringLiteral("S_ESTAB_INC")});
}

namespace
{

// Every helper consumes draws from the single engine g, so the data depend on the exact sequence
// of calls, not just on the seed. upTo(n) gives 0 to n - 1 and needs n >= 1, and pick needs a
// non-empty list.
struct Rng {
    std::mt19937 g;
    explicit Rng(uint32_t s) : g(s) {}
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
    // True for draws 0 to pct - 1 out of 100: chance(30) succeeds on 30 of the 100 equally likely
    // values.
    bool chance(int pct) { return upTo(100) < pct; }
    template <class T> const T &pick(const QList<T> &l) { return l.at(upTo(int(l.size()))); }
};

// One habilitation pool shared by procedure habilitations, increments, establishment habilitations
// and authorizations, so that procedures and establishments often meet on the same code.
const QStringList kHa = {QStringLiteral("0505"), QStringLiteral("0507"), QStringLiteral("2701"), QStringLiteral("2702"),
                         QStringLiteral("0201"), QStringLiteral("3802"), QStringLiteral("3804"), QStringLiteral("3805"),
                         QStringLiteral("1515"), QStringLiteral("0203"), QStringLiteral("3202"), QStringLiteral("3801"),
                         QStringLiteral("3807"), QStringLiteral("1601")};
// The four-space entry is a blank financing code, the case the financing-type adjustment test
// expects to be left alone.
const QStringList kCtf = {QStringLiteral("PCA"), QStringLiteral("PCF"), QStringLiteral("PRD"), QStringLiteral("PCM"),
                          QStringLiteral("EST"), QStringLiteral("REA"), QStringLiteral("    ")};
const QStringList kCpx = {QStringLiteral("AB"), QStringLiteral("MC"), QStringLiteral("AC")};
const QStringList kRegras = {QStringLiteral("0002"), QStringLiteral("0004"), QStringLiteral("0005"),
                             QStringLiteral("0010"), QStringLiteral("0012")};
const QStringList kDoc = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("9"),
                          QStringLiteral("D")};

// Six families times twelve two-digit suffixes give 72 possible codes, so repeats between
// procedures and staff are frequent; family draw 0 with suffix draw 3 gives 225103.
QString cbo(Rng &r)
{
    // Few families so that codes share their first four characters.
    static const char *fam[] = {"2251", "2252", "2231", "3222", "5151", "2235"};
    return QString::fromLatin1(fam[r.upTo(6)]) + QString::number(r.upTo(12)).rightJustified(2, QLatin1Char('0'));
}

// Draws the classification before the service, returns the service and writes the classification
// through csf, which must not be null; the two pools of four allow 16 pairs.
QString srvPair(Rng &r, QString *csf)
{
    static const char *srv[] = {"131", "105", "120", "145"};
    static const char *cls[] = {"001", "006", "007", "002"};
    *csf = QString::fromLatin1(cls[r.upTo(4)]);
    return QString::fromLatin1(srv[r.upTo(4)]);
}

// k runs from 0 to 9. For a start, k 0 to 7 gives 200001, 8 gives the competence itself and 9
// gives 209901. For an end, 0 to 6 gives 999999, 7 gives the competence and 8 or 9 gives 200101.
// Start and end are drawn apart, so a row can start after it ends.
QString validity(Rng &r, const QString &cmp, bool ini)
{
    // Mostly valid, sometimes expired or starting later.
    const int k = r.upTo(10);
    if (ini) return k < 8 ? QStringLiteral("200001") : (k == 8 ? cmp : QStringLiteral("209901"));
    return k < 7 ? QStringLiteral("999999") : (k == 7 ? cmp : QStringLiteral("200101"));
}

} // namespace

// Returns the codes of the first competence that produced any, which the item loop draws from, and
// the establishment codes in creation order.
GenResult generateRulesData(Transaction &tr, const GenParams &p)
{
    Rng r(p.seed);
    GenResult out;
    // Each insert is built once and reused by rebinding its parameters for every row; the
    // unique_ptr owns the Query for the whole run.
    auto prep = [&](const char *sql) { return std::make_unique<Query>(tr, QString::fromUtf8(sql)); };
    auto pa =
        prep("insert into S_PA (PA_CMP, PA_ID, PA_DV, PA_TOTAL, PA_DC, PA_SA, PA_CPX, PA_CTF, PA_CNRAC, PA_ELETIVA,"
             " PA_DOC, PA_SECUN) values (:C, :ID, '0', :T, :DC, :SA, :CPX, :CTF, :CN, :EL, :DOC, :SEC)");
    auto vpa = prep("insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SA) values (:C, :ID, :T, :SA)");
    auto cboQ = prep("insert into S_PACBO (PACBO_CMP, PACBO_PA, PACBO_CBO) values (:C, :ID, :CBO)");
    auto tp = prep("insert into S_PATP (PATP_CMP, PATP_PA, PATP_TP) values (:C, :ID, :TP)");
    auto srv = prep("insert into S_PASRV (PASRV_CMP, PASRV_PA, PASRV_SRV, PASRV_CSF) values (:C, :ID, :S, :F)");
    auto ha = prep("insert into S_PAHA (PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA) values (:C, :ID, :G, :H)");
    auto in = prep("insert into S_PAIN (PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN) values (:C, :ID, :H, :P)");
    auto reg = prep("insert into S_PAREGR (REG_CMP, REG_PA, REG_REGRA) values (:C, :ID, :R)");
    auto det = prep("insert into S_PADET (DET_CMP, DET_PA, DET_COD) values (:C, :ID, :D)");

    // The code list is rebuilt for each competence from the index alone, so every competence gets
    // the same codes, while their attributes come from fresh draws.
    for (const QString &cmp : p.competencias) {
        QStringList codes;
        // With i = 0: g = 1, sg = 1, fo = 1 and n = 1, giving 010101 and then 010101001 with nine
        // characters or 0101001 with seven. The group cycles fastest, the sub-group steps every 8,
        // the form every 40, and n rises every 360.
        for (int i = 0; i < p.procedimentos; ++i) {
            // Groups 01..08, sub-groups 01..05, forms 01..09, procedures numbered within the form.
            const int g = 1 + i % 8, sg = 1 + (i / 8) % 5, fo = 1 + (i / 40) % 9, n = 1 + i / 360;
            QString code = QString::asprintf("%02d%02d%02d", g, sg, fo);
            // Nine characters append n as three digits. Seven characters keep only the first five
            // of the six (group, sub-group and the form's leading 0) and append n modulo 100 as
            // two digits, so different forms yield the same code.
            if (p.nineChars)
                code += QString::number(n).rightJustified(3, QLatin1Char('0'));
            else
                code = code.left(5) + QString::number(n % 100).rightJustified(2, QLatin1Char('0'));
            // Drops seven-character codes ending in 00, which happens whenever n is a multiple of
            // 100, that is from i = 35640 on.
            if (code.size() == 7 && code.endsWith(QLatin1String("00"))) continue;
            // i = 5, 102, 199 and so on are moved into the 030501 family, keeping their last three
            // characters: i = 5 with nine characters gives 060101001, which becomes 030501001.
            if (i % 97 == 5) code = QStringLiteral("030501") + code.right(3); // the 10.16 family
            // The rewrite above and the seven-character layout can repeat a code (i = 0 and i = 40
            // both give 0101001 with seven characters); the repeat is skipped so that each code is
            // inserted once per competence.
            if (codes.contains(code)) continue;
            codes << code;
        }
        // Aggregate rows of the table are not programmed but exist in S_PA.
        for (const QString &code : codes) {
            const QString ctf = r.pick(kCtf);
            // The total is 0 to 999.99 and PA_SA 0 to 49.99, both in cents. CNRAC is drawn at 10%
            // and secondary at 15%. The elective flag is S at 20%, otherwise N or null at even
            // odds; the second chance is drawn only when the first fails.
            pa->bind(QStringLiteral("C"), cmp)
                .bind(QStringLiteral("ID"), code)
                .bind(QStringLiteral("T"), double(r.upTo(100000)) / 100)
                .bind(QStringLiteral("DC"), QStringLiteral("PROC ") + code)
                .bind(QStringLiteral("SA"), double(r.upTo(5000)) / 100)
                .bind(QStringLiteral("CPX"), r.pick(kCpx))
                .bind(QStringLiteral("CTF"), ctf)
                .bind(QStringLiteral("CN"), r.chance(10) ? QStringLiteral("S") : QStringLiteral("N"))
                .bind(QStringLiteral("EL"),
                      r.chance(20) ? QStringLiteral("S") : (r.chance(50) ? QStringLiteral("N") : QVariant()))
                .bind(QStringLiteral("DOC"), r.pick(kDoc))
                .bind(QStringLiteral("SEC"), r.chance(15) ? QStringLiteral("S") : QStringLiteral("N"));
            pa->exec();
            // About 80% of codes get a local value row, with VPA_SA 0 to 49.9 in tenths, so codes
            // with and without one both occur.
            if (r.chance(80)) {
                vpa->bind(QStringLiteral("C"), cmp)
                    .bind(QStringLiteral("ID"), code)
                    .bind(QStringLiteral("T"), double(r.upTo(100000)) / 100)
                    .bind(QStringLiteral("SA"), double(r.upTo(500)) / 10);
                vpa->exec();
            }
            if (r.chance(75)) {
                QSet<QString> seen;
                // Draws 1 to 2 × cboPorProc codes, 4.5 on average with the default 4. A repeat is
                // skipped so each code appears once per procedure, which leaves the distinct count
                // a little lower.
                const int n = 1 + r.upTo(2 * p.cboPorProc);
                for (int k = 0; k < n; ++k) {
                    const QString c = cbo(r);
                    if (seen.contains(c)) continue;
                    seen.insert(c);
                    cboQ->bind(QStringLiteral("C"), cmp)
                        .bind(QStringLiteral("ID"), code)
                        .bind(QStringLiteral("CBO"), c);
                    cboQ->exec();
                }
            }
            if (r.chance(40)) {
                QSet<QString> seen;
                for (int k = 0, n = 1 + r.upTo(2); k < n; ++k) {
                    // Type 00 at 20%, otherwise 01 to 05, with up to two types per procedure.
                    const QString t = r.chance(20) ? QStringLiteral("00")
                                                   : QString::number(1 + r.upTo(5)).rightJustified(2, QLatin1Char('0'));
                    if (seen.contains(t)) continue;
                    seen.insert(t);
                    tp->bind(QStringLiteral("C"), cmp).bind(QStringLiteral("ID"), code).bind(QStringLiteral("TP"), t);
                    tp->exec();
                }
            }
            if (r.chance(35)) {
                QSet<QString> seen;
                for (int k = 0, n = 1 + r.upTo(2); k < n; ++k) {
                    QString csf;
                    const QString s = srvPair(r, &csf);
                    // The key joins service and classification, so 131 with 006 gives 131006; the
                    // same service may appear with two classifications.
                    if (seen.contains(s + csf)) continue;
                    seen.insert(s + csf);
                    srv->bind(QStringLiteral("C"), cmp)
                        .bind(QStringLiteral("ID"), code)
                        .bind(QStringLiteral("S"), s)
                        .bind(QStringLiteral("F"), csf);
                    srv->exec();
                }
            }
            if (r.chance(30)) {
                QSet<QString> seen;
                // For 30% of these procedures, every habilitation is 380 followed by 2 to 6. 3803
                // and 3806 are not in kHa, so no generated establishment can hold them.
                const bool only380x = r.chance(30);
                for (int k = 0, n = 1 + r.upTo(3); k < n; ++k) {
                    const QString h = only380x ? QStringLiteral("380") + QString::number(2 + r.upTo(5)) : r.pick(kHa);
                    const QString grp = QString::number(1 + r.upTo(2)).rightJustified(2, QLatin1Char('0'));
                    // The key is group plus habilitation, so one habilitation may be listed in
                    // both group 01 and group 02.
                    if (seen.contains(grp + h)) continue;
                    seen.insert(grp + h);
                    ha->bind(QStringLiteral("C"), cmp)
                        .bind(QStringLiteral("ID"), code)
                        .bind(QStringLiteral("G"), grp)
                        .bind(QStringLiteral("H"), h);
                    ha->exec();
                }
            }
            if (r.chance(30)) {
                QSet<QString> seen;
                for (int k = 0, n = 1 + r.upTo(3); k < n; ++k) {
                    const QString h = r.pick(kHa);
                    if (seen.contains(h)) continue;
                    seen.insert(h);
                    // The percentage is a multiple of 10 from 0 to 70, plus 5 at 20% and 0.125 at
                    // 10%: draws of 3, hit and hit give 35.125.
                    in->bind(QStringLiteral("C"), cmp)
                        .bind(QStringLiteral("ID"), code)
                        .bind(QStringLiteral("H"), h)
                        .bind(QStringLiteral("P"),
                              double(r.upTo(8) * 10 + (r.chance(20) ? 5 : 0)) + (r.chance(10) ? 0.125 : 0));
                    in->exec();
                }
            }
            // Up to two distinct rules from kRegras for a quarter of the codes.
            if (r.chance(25)) {
                QSet<QString> seen;
                for (int k = 0, n = 1 + r.upTo(2); k < n; ++k) {
                    const QString rule = r.pick(kRegras);
                    if (seen.contains(rule)) continue;
                    seen.insert(rule);
                    reg->bind(QStringLiteral("C"), cmp)
                        .bind(QStringLiteral("ID"), code)
                        .bind(QStringLiteral("R"), rule);
                    reg->exec();
                }
            }
            // One detail row for 10% of the codes, 053 at 70% and 012 otherwise.
            if (r.chance(10)) {
                det->bind(QStringLiteral("C"), cmp)
                    .bind(QStringLiteral("ID"), code)
                    .bind(QStringLiteral("D"), r.chance(70) ? QStringLiteral("053") : QStringLiteral("012"));
                det->exec();
            }
        }
        // Keeps the first non-empty list. With itensPorEstab > 0, procedimentos must yield at
        // least one code, because upTo needs n >= 1 at the item draw.
        if (out.codes.isEmpty()) out.codes = codes;
    }

    auto ups = prep("insert into S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_NMFN, UPS_TP, UPS_NH) values (:C, :ID, "
                    ":U, :N, :TP, :NH)");
    auto ssrv = prep("insert into S_SRV (SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, SRV_TERC) values (:ID, :C, :S, :F, '')");
    auto emu =
        prep("insert into S_EMU (EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR) values (:ID, :C, :CBO, :PR, :HR)");
    auto uha = prep("insert into S_UPSHA (UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM) values (:U, :H, :I, :F)");
    auto aut = prep("insert into S_UPSAUT (UPSAUT_UPS, UPSAUT_HA, UPSAUT_INI, UPSAUT_FIM) values (:U, :H, :I, :F)");
    auto ipu = prep(
        "insert into S_IPU (IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O,"
        " IPU_STATUS, IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O) values (:C, :ID, :PA, :F, '4', :Q, :V, :VL, '0', 0, 0, :VL)");
    // S_UPSHA and S_UPSAUT rows carry no competence, so these sets span every establishment and
    // competence; without them the next competence would insert the same row again.
    QSet<QString> haSeen, autSeen; // keyed by the six-character code the habilitations share
    for (int e = 0; e < p.estabelecimentos; ++e) {
        // * and % bind before +, so the id is 2000000 + (e × 7919 mod 900000): e = 0, 1 and 2 give
        // 2000000, 2007919 and 2015838. Every value is below 2900000 and already has seven digits,
        // so left(7) keeps it whole.
        const QString id = QString::number(2000000 + e * 7919 % 900000).left(7);
        out.estabs << id;
        const bool empty = e % 5 == 4; // an establishment without registry data
        for (const QString &cmp : p.competencias) {
            // Type 01 to 05 and NH 01 to 08 are drawn anew for each competence.
            ups->bind(QStringLiteral("C"), cmp)
                .bind(QStringLiteral("ID"), id)
                .bind(QStringLiteral("U"), id)
                .bind(QStringLiteral("N"), QStringLiteral("ESTAB ") + id)
                .bind(QStringLiteral("TP"), QString::number(1 + r.upTo(5)).rightJustified(2, QLatin1Char('0')))
                .bind(QStringLiteral("NH"), QString::number(1 + r.upTo(8)).rightJustified(2, QLatin1Char('0')));
            ups->exec();
            // Every fifth establishment (e = 4, 9, ...) keeps only its S_UPS rows in each
            // competence.
            if (empty) continue;
            QSet<QString> seen;
            // 0 to 5 service draws, so an establishment may have none.
            for (int k = 0, n = r.upTo(6); k < n; ++k) {
                QString csf;
                const QString s = srvPair(r, &csf);
                if (seen.contains(s + csf)) continue;
                seen.insert(s + csf);
                ssrv->bind(QStringLiteral("ID"), id)
                    .bind(QStringLiteral("C"), cmp)
                    .bind(QStringLiteral("S"), s)
                    .bind(QStringLiteral("F"), csf);
                ssrv->exec();
            }
            // The same set is reused for the occupations, hence the clear.
            seen.clear();
            // 0 to 9 occupation draws with 0 to 3 professionals each. Hours are 0 at 15%,
            // otherwise 0 to 40 in steps of 4, so a zero can come from either branch.
            for (int k = 0, n = r.upTo(10); k < n; ++k) {
                const QString c = cbo(r);
                if (seen.contains(c)) continue;
                seen.insert(c);
                emu->bind(QStringLiteral("ID"), id)
                    .bind(QStringLiteral("C"), cmp)
                    .bind(QStringLiteral("CBO"), c)
                    .bind(QStringLiteral("PR"), r.upTo(4))
                    .bind(QStringLiteral("HR"), r.chance(15) ? 0 : 4 * r.upTo(11));
                emu->exec();
            }
            for (int k = 0, n = r.upTo(6); k < n; ++k) {
                const QString h = r.pick(kHa), i = validity(r, cmp, true), f = validity(r, cmp, false);
                // Habilitations are keyed by the first six characters of the id, as the insert is.
                // The same habilitation may recur with other validity bounds.
                if (haSeen.contains(id.left(6) + h + i + f)) continue;
                haSeen.insert(id.left(6) + h + i + f);
                uha->bind(QStringLiteral("U"), id.left(6))
                    .bind(QStringLiteral("H"), h)
                    .bind(QStringLiteral("I"), i)
                    .bind(QStringLiteral("F"), f);
                uha->exec();
            }
            // At most one authorization, for 30% of establishment-competence pairs, with the same
            // dedup as the habilitations.
            for (int k = 0, n = r.chance(30) ? 1 : 0; k < n; ++k) {
                const QString h = r.pick(kHa), i = validity(r, cmp, true), f = validity(r, cmp, false);
                if (autSeen.contains(id.left(6) + h + i + f)) continue;
                autSeen.insert(id.left(6) + h + i + f);
                aut->bind(QStringLiteral("U"), id.left(6))
                    .bind(QStringLiteral("H"), h)
                    .bind(QStringLiteral("I"), i)
                    .bind(QStringLiteral("F"), f);
                aut->exec();
            }
            QSet<QString> items;
            // Draws itensPorEstab pairs of code and financing type 1 to 3. Repeated pairs are
            // skipped, so fewer rows can result. Quantity is 1 to 50 and unit value 0 to 199.99.
            // The budget value q × v is also bound as the total, since the insert sets the
            // increment to 0.
            for (int k = 0; k < p.itensPorEstab; ++k) {
                const QString pa = out.codes.at(r.upTo(int(out.codes.size())));
                const QString f = QString::number(1 + r.upTo(3));
                if (items.contains(pa + f)) continue;
                items.insert(pa + f);
                const int q = 1 + r.upTo(50);
                const double v = double(r.upTo(20000)) / 100;
                ipu->bind(QStringLiteral("C"), cmp)
                    .bind(QStringLiteral("ID"), id)
                    .bind(QStringLiteral("PA"), pa)
                    .bind(QStringLiteral("F"), f)
                    .bind(QStringLiteral("Q"), q)
                    .bind(QStringLiteral("V"), v)
                    .bind(QStringLiteral("VL"), q * v);
                ipu->exec();
            }
        }
    }
    // One commit at the end makes all generated rows visible together to the tests' later reads.
    tr.commit();
    return out;
}

} // namespace pqx::test
