/*
 * Keeps a competence's reference tables and each establishment's data in memory, so rule checks
 * answer from hash look-ups instead of a query per check. Competence tables live in Cmp entries
 * that are filled one table at a time on first need, and are shared between caches through a
 * process-wide store keyed by database and competence. A stored entry is reused only while the
 * database's change marker and the generation counter both still match. Establishment data lives
 * in Estab entries owned by one cache, loaded one establishment at a time or in bulk. Each
 * accessor goes through cmpData or estabData, which drop the whole cache first when the generation
 * has moved.
 */
#include "programming/core/RulesCache.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/ReferenceTables.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/RuleDecisions.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace pqx
{

namespace
{

// Codes compare as the database compares them: trailing blanks do not count.
QString rtrim(const QString &s)
{
    // Only trailing spaces are dropped, not tabs or leading blanks: for "0301010072  " n stops at
    // 10 and s.left(10) is returned. When nothing trails, s itself is returned.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

// One S_PA row per procedure. dc and cpx are trimmed, ctf is kept raw, and the flag columns are
// kept exactly as read.
struct ProcRow {
    QString dc;
    QString ctf; // as stored, four characters
    QString cpx;
    QString cnrac, eletiva, doc, secun;
    double total = 0, sa = 0;
};

// Counts reads of competence tables across every cache. It is atomic because the loader thread in
// Carrega_Tabelas_Competencia increments it too. tableReads() reports it.
std::atomic<quint64> g_tableReads{0};

template <class F> void eachRow(Query &q, F &&f)
{
    // Calls f once per row while the query stands on that row, then closes the query.
    q.open();
    while (q.next())
        f(q);
    q.close();
}

// A read of a competence's table (what keeping them between caches saves).
template <class F> void eachCmpRow(Query &q, F &&f)
{
    // Counted before the read, so a read that then fails still counts.
    ++g_tableReads;
    eachRow(q, std::forward<F>(f));
}

} // namespace

// One competence's tables. Each xxLoaded flag guards the map below it, so every loader reads its
// table at most once per entry. The same entry can be held by several caches through the kept
// store, so a table one cache fills is seen by all of them.
struct RulesCache::Cmp {
    QString cmp;
    // Carrega_Tabelas_Competencia takes the two-connection path only for entries with this set.
    // keptCmp sets it only for entries it registers.
    bool mantido = false; // kept for the process under the database's change marker
    bool paLoaded = false;
    QHash<QString, ProcRow> pa;
    // Sorted after loading by UTF-16 units. Procedimentos binary-searches it by prefix, and
    // Tabela_Procedimentos emits rows in this order.
    std::vector<QString> paCodes; // in code order
    bool vpaLoaded = false;
    // Keyed by the right-trimmed code, like every map here, so look-ups must rtrim the code they
    // search for.
    QHash<QString, QPair<double, double>> vpa; // total, sa
    bool srvLoaded = false;
    // Each value is the raw service followed by the raw classification. Blanks are kept so the
    // values match Estab::srvPairs, which is built the same way.
    QHash<QString, QList<QString>> pasrv; // service + classification, six characters
    bool haLoaded = false;
    QHash<QString, ExigenciasHabilitacao> paha; // ordered by group, habilitation
    bool cboLoaded = false;
    QHash<QString, QList<QString>> pacbo; // trimmed
    bool tpLoaded = false;
    QHash<QString, QList<QString>> patp;
    bool inLoaded = false;
    // One habilitation and value pair per S_PAIN row, as Decide_Incremento receives them.
    QHash<QString, QList<QPair<QString, Money>>> pain;
    bool regLoaded = false;
    QHash<QString, QList<QString>> regras;
    bool detLoaded = false;
    // Procedures that have a detail '053' row in S_PADET at this competence.
    QSet<QString> det053;
    // Filled by Carrega_Incremento_Estabelecimento. It is a shared pointer so the cache's m_incSet
    // can hold the same set.
    std::shared_ptr<QSet<QString>> incProcs; // first nine characters
    TabelaPA tabela;                         // S_PA and S_PADET as the possible lists read them
};

// One establishment at one competence, owned by one cache's m_estabs. Each xxLoaded flag covers
// the fields that follow it, up to the next flag.
struct RulesCache::Estab {
    QString estab, cmp;
    bool dadosLoaded = false;
    DadosEstabelecimento dados;
    bool srvLoaded = false;
    // Raw SRV_SR + SRV_CSF values, matched against Cmp::pasrv.
    QSet<QString> srvPairs;
    bool srv131 = false; // service 131 with classification 006 or 007
    bool emuLoaded = false;
    QSet<QString> cbo;            // with professionals and hours, trimmed
    QSet<QString> cbo4;           // their first four characters
    // Rows with no professionals or no hours still add their hours here. Only cbo and cbo4 apply
    // the filter.
    QHash<QString, qint64> hours; // every row: weekly hours by occupation
    bool haLoaded = false;
    // An habilitation counts only when UPSHA_INI <= cmp <= UPSHA_FIM. These are string
    // comparisons, so they give the intended order only when both sides share a fixed-width
    // format.
    QSet<QString> held; // habilitations valid at the competence
    // Set by any 3807 row, whatever its dates.
    bool has3807 = false;
    QSet<QString> aut; // authorisations valid at the competence
    bool incLoaded = false;
    QString inc; // "" none
};

namespace
{
// A competence's tables as read, with what said they were current.
struct Kept {
    QString marker;
    // The value of Geracao_Tabelas_Referencia when the entry was kept. A later value makes keptCmp
    // build a fresh entry.
    quint64 generation = 0;
    std::shared_ptr<RulesCache::Cmp> data;
    quint64 uso = 0; // when last taken: the one taken longest ago makes room
};
// Guards g_kept and g_keptUso only. The Cmp tables themselves are filled outside the lock.
std::mutex g_keptMutex;
QHash<QString, Kept> g_kept; // key: database + competence
quint64 g_keptUso = 0;
// At most two competences stay kept. The eviction loop in keptCmp keeps this bound.
constexpr qsizetype kKeptMax = 2;
} // namespace

// Records the current generation so the first checkGeneration does not clear an empty cache for
// nothing.
RulesCache::RulesCache(AppContext &ctx) : RuleSource(ctx), m_gen(Geracao_Tabelas_Referencia()) {}
RulesCache::~RulesCache() = default;

// Acts process-wide through the reference-table functions, not on this instance alone. Every cache
// compares the generation on its next access.
void RulesCache::invalidate() { Tabelas_Referencia_Alteradas(); }
quint64 RulesCache::generation() { return Geracao_Tabelas_Referencia(); }
quint64 RulesCache::tableReads() { return g_tableReads.load(); }

// The marker is read before any table of the competence is: a write committed after it moves the
// marker past the value kept, so the next cache reads again.
std::shared_ptr<RulesCache::Cmp> RulesCache::keptCmp(const QString &cmp)
{
    // Both values are read before the lock is taken, so no database read happens while other
    // caches wait on the mutex.
    const quint64 generation = Geracao_Tabelas_Referencia();
    const QString marker = Marcador_Tabelas_Referencia(m_ctx.dm.db());
    const QString key = m_ctx.dm.db().name() + QLatin1Char('|') + cmp;
    std::lock_guard<std::mutex> lock(g_keptMutex);
    auto it = g_kept.find(key);
    // Reuse needs all three: a non-empty marker, the same marker and the same generation. Taking
    // the entry bumps its uso so eviction spares it.
    if (!marker.isEmpty() && it != g_kept.end() && it->marker == marker && it->generation == generation) {
        it->uso = ++g_keptUso;
        return it->data;
    }
    auto c = std::make_shared<Cmp>();
    c->cmp = cmp;
    // A stale entry for this key is dropped even when the marker is empty. In that case the fresh
    // entry is returned unkept, with mantido false.
    g_kept.remove(key);
    if (marker.isEmpty()) return c;
    c->mantido = true;
    // An opening asks for two competences (its own and the one of old descriptions): an arbitrary
    // choice here could drop the one just kept.
    while (g_kept.size() >= kKeptMax)
        g_kept.erase(
            std::min_element(g_kept.begin(), g_kept.end(), [](const Kept &a, const Kept &b) { return a.uso < b.uso; }));
    g_kept.insert(key, Kept{marker, generation, c, ++g_keptUso});
    return c;
}

// Drops only this instance's references. Kept competences survive in g_kept for other caches. The
// last-used pointers are reset because they point into the released entries.
void RulesCache::clear()
{
    m_cmps.clear();
    m_estabs.clear();
    m_lastCmp = nullptr;
    m_lastEstab = nullptr;
    m_lastCmpKey.clear();
}

void RulesCache::checkGeneration()
{
    // A changed generation drops everything the instance holds, not only the tables that changed.
    const quint64 g = Geracao_Tabelas_Referencia();
    if (g != m_gen) {
        clear();
        m_gen = g;
    }
}

Transaction &RulesCache::tr() { return m_ctx.dm.tx(); }

// Fast path: the competence asked last. Otherwise the m_cmps slot is filled from keptCmp. The
// shared_ptr in m_cmps keeps the entry alive even after g_kept evicts it. The returned reference
// stays valid until clear.
RulesCache::Cmp &RulesCache::cmpData(const QString &cmp)
{
    checkGeneration();
    if (m_lastCmp && m_lastCmpKey == cmp) return *m_lastCmp;
    auto &slot = m_cmps[cmp];
    if (!slot) slot = keptCmp(cmp);
    m_lastCmp = slot.get();
    m_lastCmpKey = cmp;
    return *slot;
}

RulesCache::Estab &RulesCache::estabData(const QString &estab, const QString &cmp)
{
    checkGeneration();
    // The fast path compares the establishment and competence exactly as given, without trimming.
    if (m_lastEstab && m_lastEstab->estab == estab && m_lastEstab->cmp == cmp) return *m_lastEstab;
    // The key is the competence followed by the untrimmed establishment, so "123 " and "123" get
    // separate entries.
    const QString key = cmp + estab;
    auto &slot = m_estabs[key];
    if (!slot) {
        slot = std::make_shared<Estab>();
        slot->estab = estab;
        slot->cmp = cmp;
    }
    m_lastEstab = slot.get();
    return *slot;
}

// --- loaders ---------------------------------------------------------------------------------

// Every column the rules and the possible lists read, in one pass: the table is the largest a
// competence has. Code order comes from sorting here, cheaper than the database's sort.
static void loadPa(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.paLoaded) return;
    Query q(tr);
    // One query with every column the rules and lists read, so S_PA is read once per entry.
    q.add(
        QStringLiteral("select PA_ID, PA_CTF, PA_CPX, PA_DC, PA_CNRAC, PA_ELETIVA, PA_DOC, PA_SECUN, PA_TOTAL, PA_SA"));
    q.add(Parametros_Texto(QStringLiteral("from S_PA where PA_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // Reserves room for about 25000 rows, only a size hint against rehashing.
    c.pa.reserve(25000);
    c.paCodes.reserve(25000);
    // Columns by position (the order of the select list), as in every loader of a competence's
    // table: no look-up of a name per value.
    eachCmpRow(q, [&](Query &r) {
        const QString id = rtrim(r.str(0));
        ProcRow p;
        // rawStr keeps the stored blanks. Callers trim ctf where they compare it.
        p.ctf = r.rawStr(1);
        p.cpx = r.str(2).trimmed();
        p.dc = r.str(3).trimmed();
        p.cnrac = r.str(4);
        p.eletiva = r.str(5);
        p.doc = r.str(6);
        p.secun = r.str(7);
        p.total = r.dbl(8);
        p.sa = r.dbl(9);
        // A duplicated code adds a second paCodes element, while pa keeps only the last row for
        // it.
        c.paCodes.push_back(id);
        c.pa.insert(id, std::move(p));
    });
    // QString's order (UTF-16 units), compared inline: the library call per comparison costs more
    // than the rest of the sort.
    std::sort(c.paCodes.begin(), c.paCodes.end(), [](const QString &a, const QString &b) {
        return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                                            [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
    });
    // Set only once the sort is done.
    c.paLoaded = true;
}

static void loadVpa(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.vpaLoaded) return;
    Query q(tr, Parametros_Texto(QStringLiteral("select VPA_PA, VPA_TOTAL, VPA_SA from S_VPA where VPA_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // A repeated code overwrites the earlier pair, because QHash::insert replaces.
    eachCmpRow(q, [&](Query &r) { c.vpa.insert(rtrim(r.str(0)), {r.dbl(1), r.dbl(2)}); });
    c.vpaLoaded = true;
}

static void loadSrv(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.srvLoaded) return;
    Query q(tr, Parametros_Texto(
                    QStringLiteral("select PASRV_PA, PASRV_SRV, PASRV_CSF from S_PASRV where PASRV_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // Each procedure's list keeps one entry per S_PASRV row, duplicates included.
    eachCmpRow(q, [&](Query &r) { c.pasrv[rtrim(r.str(0))].append(r.rawStr(1) + r.rawStr(2)); });
    c.srvLoaded = true;
}

static void loadHa(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.haLoaded) return;
    Query q(tr);
    q.add(Parametros_Texto(QStringLiteral("select PAHA_PA, PAHA_GRP, PAHA_HA from S_PAHA where PAHA_CMP = :CMP")));
    // The database sort gives each procedure's list the group, habilitation order that Cmp
    // promises.
    q.add(Parametros_Texto(QStringLiteral("order by PAHA_PA, PAHA_GRP, PAHA_HA")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // Group and habilitation are stored untrimmed.
    eachCmpRow(q, [&](Query &r) { c.paha[rtrim(r.str(0))].append({r.str(1), r.str(2)}); });
    c.haLoaded = true;
}

static void loadCbo(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.cboLoaded) return;
    // No ordering asked: the checks ask whether any occupation matches, and the database's sort of
    // the largest rule table costs more than the rest of its reading.
    Query q(tr, Parametros_Texto(QStringLiteral("select PACBO_PA, PACBO_CBO from S_PACBO where PACBO_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    c.pacbo.reserve(25000);
    // Rows mostly come grouped by procedure: one insertion per run of a procedure.
    QString pa;
    QList<QString> list;
    eachCmpRow(q, [&](Query &r) {
        // Example: rows for A, A, B, A append [x, y] to A, then [z] to B, then [w] to A again. The
        // += keeps rows that arrive out of grouping.
        QString id = rtrim(r.str(0));
        if (id != pa) {
            if (!list.isEmpty()) c.pacbo[pa] += list;
            list.clear();
            pa = std::move(id);
        }
        // Occupations are trimmed on both sides (see loadEstabEmu), so the look-ups compare equal
        // strings.
        list.append(r.str(1).trimmed());
    });
    if (!list.isEmpty()) c.pacbo[pa] += list;
    c.cboLoaded = true;
}

// Procedures that accept some occupation.
static void loadTp(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.tpLoaded) return;
    Query q(tr, Parametros_Texto(QStringLiteral("select PATP_PA, PATP_TP from S_PATP where PATP_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // Types are trimmed for Decide_Tipo_Prestador.
    eachCmpRow(q, [&](Query &r) { c.patp[rtrim(r.str(0))].append(r.str(1).trimmed()); });
    c.tpLoaded = true;
}

static void loadIn(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.inLoaded) return;
    Query q(tr, Parametros_Texto(QStringLiteral("select PAIN_PA, PAIN_HA, PAIN_IN from S_PAIN where PAIN_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // The S_PAIN value goes through Money::fromDouble once, at load.
    eachCmpRow(q, [&](Query &r) { c.pain[rtrim(r.str(0))].append({r.str(1), Money::fromDouble(r.dbl(2))}); });
    c.inLoaded = true;
}

static void loadReg(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.regLoaded) return;
    Query q(tr, Parametros_Texto(QStringLiteral("select REG_PA, REG_REGRA from S_PAREGR where REG_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    // Both the procedure and the rule are right-trimmed, matching the rtrim(rule) in Tem_Regra.
    eachCmpRow(q, [&](Query &r) { c.regras[rtrim(r.str(0))].append(rtrim(r.str(1))); });
    c.regLoaded = true;
}

static void loadDet(Transaction &tr, RulesCache::Cmp &c)
{
    if (c.detLoaded) return;
    Query q(tr,
            Parametros_Texto(QStringLiteral("select DET_PA from S_PADET where DET_CMP = :CMP and DET_COD = '053'")));
    q.bind(QStringLiteral("CMP"), c.cmp);
    eachCmpRow(q, [&](Query &r) { c.det053.insert(rtrim(r.str(0))); });
    c.detLoaded = true;
}

// The tables the second connection reads: about half of a competence's rows and of their cost.
static void loadSegundaParte(Transaction &tr, RulesCache::Cmp &c)
{
    // These calls must cover exactly the flags that Carrega_Tabelas_Competencia tests for segunda
    // and moves back with toma.
    loadCbo(tr, c);
    loadSrv(tr, c);
    loadReg(tr, c);
    // When the rule does not stand, tpLoaded stays false and Compativel_Tipo_Prestador returns
    // before reading.
    if (Tipo_Prestador_Vigente(c.cmp)) loadTp(tr, c); // read only while the rule stands
    loadDet(tr, c);
}

static void loadPrimeiraParte(Transaction &tr, RulesCache::Cmp &c)
{
    // The part read on the cache's own transaction while the other thread reads the second part.
    loadPa(tr, c);
    loadVpa(tr, c);
    loadHa(tr, c);
    loadIn(tr, c);
}

static void loadEstabSrv(Transaction &tr, RulesCache::Estab &e)
{
    if (e.srvLoaded) return;
    Query q(tr, Parametros_Texto(
                    QStringLiteral("select SRV_SR, SRV_CSF from S_SRV where SRV_CMP = :CMP and SRV_UID = :UID")));
    q.bind(QStringLiteral("CMP"), e.cmp).bind(QStringLiteral("UID"), e.estab);
    // Columns are looked up by name here: one establishment's rows are few.
    eachRow(q, [&](Query &r) {
        const QString sr = r.rawStr(QStringLiteral("SRV_SR")), csf = r.rawStr(QStringLiteral("SRV_CSF"));
        e.srvPairs.insert(sr + csf);
        // srv131 depends on service 131 and on Classificacao_Servico_0505 accepting the trimmed
        // classification.
        if (rtrim(sr) == QLatin1String("131") && Classificacao_Servico_0505(rtrim(csf))) e.srv131 = true;
    });
    e.srvLoaded = true;
}

static void loadEstabEmu(Transaction &tr, RulesCache::Estab &e)
{
    if (e.emuLoaded) return;
    Query q(tr, Parametros_Texto(QStringLiteral(
                    "select EMU_CBO, EMU_QT_PR, EMU_QT_HR from S_EMU where EMU_UID = :UID and EMU_CMP = :CMP")));
    q.bind(QStringLiteral("CMP"), e.cmp).bind(QStringLiteral("UID"), e.estab);
    eachRow(q, [&](Query &r) {
        const QString cbo = r.str(QStringLiteral("EMU_CBO")).trimmed();
        const qint64 hr = r.integer(QStringLiteral("EMU_QT_HR"));
        // Example: rows (225125, 2 professionals, 40 h) and (225125, 0, 10 h) give hours 50, and
        // 225125 enters cbo through the first row.
        e.hours[cbo] += hr;
        if (r.integer(QStringLiteral("EMU_QT_PR")) > 0 && hr > 0) {
            e.cbo.insert(cbo);
            e.cbo4.insert(cbo.left(4));
        }
    });
    e.emuLoaded = true;
}

static void loadEstabHa(Transaction &tr, RulesCache::Estab &e)
{
    if (e.haLoaded) return;
    // Habilitations and authorisations are looked up by the first six characters of the
    // establishment, with no competence filter on S_UPSHA.
    const QString ups = e.estab.left(6);
    Query q(tr, Parametros_Texto(
                    QStringLiteral("select UPSHA_HA, UPSHA_INI, UPSHA_FIM from S_UPSHA where UPSHA_UPS = :UPS")));
    q.bind(QStringLiteral("UPS"), ups);
    eachRow(q, [&](Query &r) {
        const QString ha = r.str(QStringLiteral("UPSHA_HA"));
        if (ha == QLatin1String("3807")) e.has3807 = true;
        if (r.str(QStringLiteral("UPSHA_INI")) <= e.cmp && r.str(QStringLiteral("UPSHA_FIM")) >= e.cmp)
            e.held.insert(ha);
    });
    // Authorisations are filtered by validity in the query itself, so every row read counts.
    Query a(
        tr,
        Parametros_Texto(QStringLiteral(
            "select UPSAUT_HA from S_UPSAUT where UPSAUT_UPS = :UPS and UPSAUT_INI <= :CMP and UPSAUT_FIM >= :CMP")));
    a.bind(QStringLiteral("UPS"), ups).bind(QStringLiteral("CMP"), e.cmp);
    eachRow(a, [&](Query &r) { e.aut.insert(r.str(QStringLiteral("UPSAUT_HA"))); });
    e.haLoaded = true;
}

static void loadEstabDados(Transaction &tr, RulesCache::Estab &e)
{
    if (e.dadosLoaded) return;
    // The flags below come from held, so habilitations are loaded first.
    loadEstabHa(tr, e);
    DadosEstabelecimento &d = e.dados;
    Query q(tr, Parametros_Texto(QStringLiteral(
                    "select UPS_TP, UPS_NH, UPS_NMFN from S_UPS where UPS_CMP = :CMP and UPS_ID = :UID")));
    q.bind(QStringLiteral("CMP"), e.cmp).bind(QStringLiteral("UID"), e.estab);
    // Only the first row counts. When there is none, d keeps the values it had.
    if (q.first()) {
        d.encontrado = true;
        d.tipoPrestador = q.str(QStringLiteral("UPS_TP")).trimmed();
        d.nivelHierarquia = q.str(QStringLiteral("UPS_NH")).trimmed();
        d.nomeFantasia = q.str(QStringLiteral("UPS_NMFN")).trimmed();
    }
    d.ha0203 = e.held.contains(QStringLiteral("0203"));
    d.ha3202 = e.held.contains(QStringLiteral("3202"));
    d.ha3203 = e.held.contains(QStringLiteral("3203"));
    d.ha3801 = e.held.contains(QStringLiteral("3801"));
    e.dadosLoaded = true;
}

// One query per table for many establishments; each one gets what its own loaders would read.
void RulesCache::Precarrega_Estabelecimentos(const QString &cmp, const QStringList &estabs)
{
    // Entries are deduplicated by the trimmed establishment and skipped when all four parts are
    // loaded. porUps groups the entries by their trimmed first six characters, because the
    // habilitation tables are keyed that way.
    checkGeneration();
    QHash<QString, Estab *> alvo; // trimmed establishment -> its entry, when not loaded yet
    QHash<QString, QList<Estab *>> porUps;
    for (const QString &estab : estabs) {
        const QString k = rtrim(estab);
        if (alvo.contains(k)) continue;
        Estab &e = estabData(estab, cmp);
        // An entry that is partly loaded is still a target. carregaEstabelecimentos reads only the
        // parts it lacks.
        if (e.srvLoaded && e.emuLoaded && e.haLoaded && e.dadosLoaded) continue;
        alvo.insert(k, &e);
        porUps[rtrim(estab.left(6))].append(&e);
    }
    // Nothing to read, so no query runs.
    if (alvo.isEmpty()) return;
    try {
        carregaEstabelecimentos(cmp, alvo, porUps);
    } catch (...) {
        // This drops every entry of the instance, fully loaded ones too. Later calls reload
        // through the single-establishment loaders.
        clear(); // half-filled entries must not answer later calls
        throw;
    }
}

void RulesCache::Esquece_Ocupacoes()
{
    // Only occupation data is reset. The next loadEstabEmu or bulk load rereads S_EMU, while
    // services, habilitations and data stay as they were.
    for (const std::shared_ptr<Estab> &e : std::as_const(m_estabs)) {
        e->emuLoaded = false;
        e->cbo = {};
        e->cbo4 = {};
        e->hours = {};
    }
}

void RulesCache::carregaEstabelecimentos(const QString &cmp, const QHash<QString, Estab *> &alvo,
                                         const QHash<QString, QList<Estab *>> &porUps)
{
    // Reads a whole table, not one establishment's rows. Each row is routed by the right-trimmed
    // key column. CMP is bound only when the SQL names it, since the S_UPSHA query has no
    // competence.
    auto cada = [&](const QString &sql, const char *campo, auto &&f) {
        Query q(tr(), Parametros_Texto(sql));
        if (q.parameterNames().contains(QStringLiteral("CMP"))) q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        const int i = q.fieldIndex(QLatin1String(campo));
        while (q.next())
            f(rtrim(q.value(i).toString()), q);
        q.close();
    };
    // Only the parts an entry lacks are filled, so no set is extended and no hours are summed
    // twice for an entry that already had that part.
    QSet<Estab *> fazSrv, fazEmu, fazHa, fazDados;
    for (Estab *e : std::as_const(alvo)) {
        if (!e->srvLoaded) fazSrv.insert(e);
        if (!e->emuLoaded) fazEmu.insert(e);
        if (!e->haLoaded) fazHa.insert(e);
        if (!e->dadosLoaded) fazDados.insert(e);
    }
    cada(QStringLiteral("select SRV_UID, SRV_SR, SRV_CSF from S_SRV where SRV_CMP = :CMP"), "SRV_UID",
         [&](const QString &uid, Query &r) {
             // Rows of establishments outside the batch are read and ignored.
             Estab *e = alvo.value(uid);
             if (!e || !fazSrv.contains(e)) return;
             const QString sr = r.rawStr(QStringLiteral("SRV_SR")), csf = r.rawStr(QStringLiteral("SRV_CSF"));
             e->srvPairs.insert(sr + csf);
             if (rtrim(sr) == QLatin1String("131") && Classificacao_Servico_0505(rtrim(csf))) e->srv131 = true;
         });
    cada(QStringLiteral("select EMU_UID, EMU_CBO, EMU_QT_PR, EMU_QT_HR from S_EMU where EMU_CMP = :CMP"), "EMU_UID",
         [&](const QString &uid, Query &r) {
             Estab *e = alvo.value(uid);
             if (!e || !fazEmu.contains(e)) return;
             const QString cbo = r.str(QStringLiteral("EMU_CBO")).trimmed();
             const qint64 hr = r.integer(QStringLiteral("EMU_QT_HR"));
             e->hours[cbo] += hr;
             if (r.integer(QStringLiteral("EMU_QT_PR")) > 0 && hr > 0) {
                 e->cbo.insert(cbo);
                 e->cbo4.insert(cbo.left(4));
             }
         });
    // All of S_UPSHA is read. Each establishment sharing the first six characters gets the row,
    // checked against its own competence.
    cada(QStringLiteral("select UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM from S_UPSHA"), "UPSHA_UPS",
         [&](const QString &ups, Query &r) {
             auto f = porUps.constFind(ups);
             if (f == porUps.cend()) return;
             const QString ha = r.str(QStringLiteral("UPSHA_HA"));
             for (Estab *e : *f) {
                 if (!fazHa.contains(e)) continue;
                 if (ha == QLatin1String("3807")) e->has3807 = true;
                 if (r.str(QStringLiteral("UPSHA_INI")) <= e->cmp && r.str(QStringLiteral("UPSHA_FIM")) >= e->cmp)
                     e->held.insert(ha);
             }
         });
    cada(QStringLiteral("select UPSAUT_UPS, UPSAUT_HA from S_UPSAUT where UPSAUT_INI <= :CMP and UPSAUT_FIM >= :CMP"),
         "UPSAUT_UPS", [&](const QString &ups, Query &r) {
             auto f = porUps.constFind(ups);
             if (f == porUps.cend()) return;
             for (Estab *e : *f)
                 if (fazHa.contains(e)) e->aut.insert(r.str(QStringLiteral("UPSAUT_HA")));
         });
    // Keeps only the first S_UPS row per establishment, as q.first() does in loadEstabDados.
    QSet<Estab *> achados;
    cada(QStringLiteral("select UPS_ID, UPS_TP, UPS_NH, UPS_NMFN from S_UPS where UPS_CMP = :CMP"), "UPS_ID",
         [&](const QString &uid, Query &r) {
             Estab *e = alvo.value(uid);
             if (!e || !fazDados.contains(e) || achados.contains(e)) return;
             achados.insert(e);
             DadosEstabelecimento &d = e->dados;
             d.encontrado = true;
             d.tipoPrestador = r.str(QStringLiteral("UPS_TP")).trimmed();
             d.nivelHierarquia = r.str(QStringLiteral("UPS_NH")).trimmed();
             d.nomeFantasia = r.str(QStringLiteral("UPS_NMFN")).trimmed();
         });
    for (Estab *e : std::as_const(alvo)) {
        // Marked loaded even for establishments with no rows, which leaves them with empty sets as
        // the single loaders would.
        e->srvLoaded = e->emuLoaded = e->haLoaded = true;
        if (fazDados.contains(e)) {
            DadosEstabelecimento &d = e->dados;
            // Uses held, filled above or by an earlier load, since dados is never loaded without
            // habilitations.
            d.ha0203 = e->held.contains(QStringLiteral("0203"));
            d.ha3202 = e->held.contains(QStringLiteral("3202"));
            d.ha3203 = e->held.contains(QStringLiteral("3203"));
            d.ha3801 = e->held.contains(QStringLiteral("3801"));
            e->dadosLoaded = true;
        }
    }
}

void RulesCache::Carrega_Tabelas_Competencia(const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    // segunda is true while some table of the second part is still unread. tp counts only while
    // its rule stands.
    const bool segunda =
        !(c.cboLoaded && c.srvLoaded && c.regLoaded && c.detLoaded && (c.tpLoaded || !Tipo_Prestador_Vigente(cmp)));
    // Unkept entries, and entries whose second part is already read, load in this thread only.
    if (!c.mantido || !segunda) {
        loadPrimeiraParte(tr(), c);
        loadSegundaParte(tr(), c);
        return;
    }
    // The other thread fills an entry of its own (nothing shared while it runs) on a connection
    // and transaction of its own; its tables move over once it has ended.
    Cmp parte;
    parte.cmp = cmp;
    parte.cboLoaded = c.cboLoaded;
    parte.srvLoaded = c.srvLoaded;
    parte.regLoaded = c.regLoaded;
    parte.tpLoaded = c.tpLoaded;
    parte.detLoaded = c.detLoaded;
    Parametros_Texto(QStringLiteral(":CMP")); // its pattern compiled here, before two threads use it
    const QString nome = m_ctx.dm.db().name();
    const DbCredentials cred = m_ctx.dm.db().credentials();
    // Written by the thread and read only after join, which orders the accesses.
    bool ligado = false;
    std::exception_ptr erro;
    std::thread outra([&] {
        try {
            // A separate Database opened with the same name and credentials as the cache's own.
            Database db;
            db.setName(nome);
            db.setCredentials(cred);
            db.open();
            ligado = true;
            {
                Transaction t(db, Transaction::Acesso::Leitura); // ended before the detach
                loadSegundaParte(t, parte);
            }
            db.close();
        } catch (...) {
            erro = std::current_exception();
        }
    });
    try {
        loadPrimeiraParte(tr(), c);
    } catch (...) {
        // Joins before rethrowing, since destroying a joinable std::thread calls std::terminate.
        outra.join();
        throw;
    }
    outra.join();
    // Any error from an open that failed is set aside here, and the reads are redone on the
    // cache's transaction.
    if (!ligado) { // no second connection (a server's limit, say): the same reads here
        loadSegundaParte(tr(), c);
        return;
    }
    // The thread connected and then failed, so none of its tables move over. c's flags stay false
    // and a later call reads again.
    if (erro) std::rethrow_exception(erro);
    // A table moves only when the thread read it and c still lacks it.
    auto toma = [](bool &loaded, bool lido, auto &dest, auto &orig) {
        if (loaded || !lido) return;
        dest = std::move(orig);
        loaded = true;
    };
    toma(c.cboLoaded, parte.cboLoaded, c.pacbo, parte.pacbo);
    toma(c.srvLoaded, parte.srvLoaded, c.pasrv, parte.pasrv);
    toma(c.regLoaded, parte.regLoaded, c.regras, parte.regras);
    toma(c.tpLoaded, parte.tpLoaded, c.patp, parte.patp);
    toma(c.detLoaded, parte.detLoaded, c.det053, parte.det053);
}

// --- rules -----------------------------------------------------------------------------------

Money RulesCache::Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind)
{
    // Only "TOTAL" or "SA" are accepted. Any other kind, or an unknown code, gives Money().
    const bool total = kind == QLatin1String("TOTAL");
    if (!total && kind != QLatin1String("SA")) return Money();
    Cmp &c = cmpData(cmp);
    loadVpa(tr(), c);
    auto it = c.vpa.constFind(rtrim(code));
    if (it == c.vpa.cend()) return Money();
    return Money::fromDouble(total ? it->first : it->second);
}

Money RulesCache::Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind)
{
    const bool total = kind == QLatin1String("TOTAL");
    if (!total && kind != QLatin1String("SA")) return Money();
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    auto it = c.pa.constFind(rtrim(code));
    if (it == c.pa.cend()) return Money();
    return Money::fromDouble(total ? it->total : it->sa);
}

// Unlike the other rules, the argument order is code, then competence.
QString RulesCache::Descricao_Procedimento(const QString &code, const QString &cmp)
{
    // "999999" reads the description of the latest competence straight from the database, with the
    // code bound untrimmed and nothing cached.
    if (cmp == QLatin1String("999999")) {
        // Any competence: not worth a cache of every competence.
        Query q(tr(),
                Parametros_Texto(QStringLiteral("select PA_DC from S_PA where PA_ID = :PA order by PA_CMP desc")));
        q.bind(QStringLiteral("PA"), code);
        return q.first() ? q.str(QStringLiteral("PA_DC")).trimmed() : MSG_PROC_NAO_ENCONTRADO;
    }
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    auto it = c.pa.constFind(rtrim(code));
    return it == c.pa.cend() ? MSG_PROC_NAO_ENCONTRADO : it->dc;
}

bool RulesCache::Tem_Regra(const QString &code, const QString &cmp, const QString &rule)
{
    // Checked before loading, so a rule that does not stand never reads S_PAREGR.
    if (!Regra_Vigente(rule, cmp)) return false;
    Cmp &c = cmpData(cmp);
    loadReg(tr(), c);
    auto it = c.regras.constFind(rtrim(code));
    return it != c.regras.cend() && it->contains(rtrim(rule));
}

bool RulesCache::Proc_Exige_1515_3805(const QString &code, const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    loadHa(tr(), c);
    auto it = c.paha.constFind(rtrim(code));
    if (it == c.paha.cend()) return false;
    // True when any requirement row of the procedure names 1515 or 3805, whatever its group.
    for (const ExigenciaHabilitacao &r : *it)
        if (r.habilitacao == QLatin1String("1515") || r.habilitacao == QLatin1String("3805")) return true;
    return false;
}

bool RulesCache::Estab_Tem_1515_3805(const QString &estab, const QString &cmp)
{
    // False without any read when the habilitations do not stand for the competence.
    if (!Habilitacao_1515_3805_Vigente(cmp)) return false;
    Estab &e = estabData(estab, cmp);
    loadEstabHa(tr(), e);
    return e.held.contains(QStringLiteral("1515")) || e.held.contains(QStringLiteral("3805"));
}

bool RulesCache::Secundario_Detalhe_053(const QString &code, const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    // det053 is checked first, so S_PA is read only for procedures that have the detail.
    loadDet(tr(), c);
    const QString k = rtrim(code);
    if (!c.det053.contains(k)) return false;
    loadPa(tr(), c);
    auto it = c.pa.constFind(k);
    return it != c.pa.cend() && it->secun == QLatin1String("S");
}

Money RulesCache::Percentual_Incremento(const QString &code, const QString &estab, const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    loadIn(tr(), c);
    // Procedures without S_PAIN rows return Money() before any establishment data is read.
    auto it = c.pain.constFind(rtrim(code));
    if (it == c.pain.cend()) return Money();
    Estab &e = estabData(estab, cmp);
    loadEstabHa(tr(), e);
    const bool regra0002 = Tem_Regra(code, cmp, QStringLiteral("0002"));
    // Services are read only when rule 0002 applies, since srv131 matters only then.
    if (regra0002) loadEstabSrv(tr(), e);
    const bool caso0505 = Caso_0505(regra0002, e.held.contains(QStringLiteral("0505")), e.srv131);
    return Decide_Incremento(
        *it, [&](const QString &ha) { return e.held.contains(ha); }, regra0002, caso0505);
}

QList<Aviso> RulesCache::Carrega_Incremento_Estabelecimento(const QString &estab, const QString &cmp)
{
    // State is reset first, so an early return or a failure leaves Incremento_Estabelecimento
    // answering "0".
    m_incEstab.clear();
    m_incValor = QStringLiteral("0");
    m_incProcs.clear();
    m_incSet.reset();
    if (!Incremento_Estabelecimento_Vigente(cmp)) return {};
    // A failed read leaves the transaction as it found it; one that went well keeps it open.
    ReadScope leitura(m_ctx.dm.tx());
    try {
        // A lambda, so the early returns still reach leitura.keep() below.
        [&] {
            Estab &e = estabData(estab, cmp);
            loadEstabHa(tr(), e);
            // Uses has3807, which ignores the habilitation's dates.
            if (!e.has3807) return;
            if (!e.incLoaded) {
                Query q(tr());
                q.add(Parametros_Texto(QStringLiteral("select CO_IBGE, NU_INCREMENTO from S_ESTAB_INC")));
                q.add(
                    Parametros_Texto(QStringLiteral("where CO_RZOL = :UID and COMP_INI <= :CMP and COMP_FIM >= :CMP")));
                q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("CMP"), cmp);
                q.open();
                // Read once per entry. An empty result stays cached as "no increment".
                e.inc = primeiroIncremento(q, estab);
                e.incLoaded = true;
            }
            if (e.inc.isEmpty()) return;
            Cmp &c = cmpData(cmp);
            // Built once per competence entry and shared through the kept store. PAHA_CMP <= :CMP
            // and PAHA_HA >= '3807' are the database's comparisons. Codes are cut to nine
            // characters to match Incremento_Estabelecimento.
            if (!c.incProcs) {
                auto set = std::make_shared<QSet<QString>>();
                Query p(tr(), Parametros_Texto(QStringLiteral(
                                  "select distinct PAHA_PA from S_PAHA where PAHA_CMP <= :CMP and PAHA_HA >= '3807'")));
                p.bind(QStringLiteral("CMP"), cmp);
                eachCmpRow(p, [&](Query &r) { set->insert(r.str(QStringLiteral("PAHA_PA")).left(9)); });
                c.incProcs = set;
            }
            m_incEstab = estab;
            m_incValor = e.inc;
            m_incSet = c.incProcs;
        }();
        leitura.keep();
    } catch (const DbError &err) {
        return {Aviso{MsgKind::Error, Mensagem_Erro_Incremento(err.message()), {}}};
    }
    return {};
}

QString RulesCache::Incremento_Estabelecimento(const QString &code) const
{
    // "0" until Carrega_Incremento_Estabelecimento found an increment. The code's first nine
    // characters are matched untrimmed.
    if (m_incEstab.isEmpty() || !m_incSet) return QStringLiteral("0");
    return m_incSet->contains(code.left(9)) ? m_incValor : QStringLiteral("0");
}

bool RulesCache::Compativel_Servico(const QString &code, const QString &estab, const QString &cmp)
{
    // The check passes when the rule does not stand, or when the procedure lists no services.
    if (!Regra_Servico_Vigente(cmp)) return true;
    Cmp &c = cmpData(cmp);
    loadSrv(tr(), c);
    auto it = c.pasrv.constFind(rtrim(code));
    if (it == c.pasrv.cend() || it->isEmpty()) return true;
    Estab &e = estabData(estab, cmp);
    loadEstabSrv(tr(), e);
    // The third argument says whether the establishment has any service at all.
    return Decide_Servico(cmp, *it, !e.srvPairs.isEmpty(), [&](const QString &p) { return e.srvPairs.contains(p); });
}

bool RulesCache::Compativel_Habilitacao(const QString &code, const QString &estab, const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    loadHa(tr(), c);
    auto it = c.paha.constFind(rtrim(code));
    // A procedure without requirement rows passes without reading the establishment.
    if (it == c.paha.cend() || it->isEmpty()) return true;
    Estab &e = estabData(estab, cmp);
    loadEstabHa(tr(), e);
    return Decide_Habilitacao(
        *it, cmp, !e.held.isEmpty(), [&](const QString &ha) { return e.held.contains(ha); },
        [&](const QString &ha) { return e.aut.contains(ha); });
}

bool RulesCache::Compativel_CBO(const QString &code, const QString &estab, const QString &cmp, bool servico)
{
    Cmp &c = cmpData(cmp);
    const QString k = rtrim(code);
    bool dispensa = false;
    // With servico set, a procedure that lists services skips the occupation check entirely.
    if (servico) {
        loadSrv(tr(), c);
        auto s = c.pasrv.constFind(k);
        dispensa = s != c.pasrv.cend() && !s->isEmpty();
    }
    if (dispensa) return true;
    // The occupations of every procedure are read once for the competence: matching them against an
    // establishment is then a few look-ups, however many establishments a batch checks.
    Estab &e = estabData(estab, cmp);
    loadEstabEmu(tr(), e);
    // An establishment without occupations passes whatever the procedure asks: the competence's
    // occupations are then not read at all.
    if (e.cbo.isEmpty()) return Decide_CBO(false, true, false, [] { return false; });
    loadCbo(tr(), c);
    auto occ = c.pacbo.constFind(k);
    // An establishment with occupations passes when the procedure lists none.
    if (occ == c.pacbo.cend() || occ->isEmpty()) return true;
    return Decide_CBO(false, true, true, [&] {
        // CBO_Corresponde over sets: the same occupation, or in 200809 its first four characters.
        const bool quatro = CBO_Por_Quatro_Digitos(cmp);
        for (const QString &cbo : *occ)
            if (e.cbo.contains(cbo) || (quatro && e.cbo4.contains(cbo.left(4)))) return true;
        return false;
    });
}

bool RulesCache::Compativel_Tipo_Prestador(const QString &code, const QString &estab, const QString &cmp,
                                           const QString &tipo)
{
    // Passes when the rule does not stand or the procedure lists no type.
    if (!Tipo_Prestador_Vigente(cmp)) return true;
    Cmp &c = cmpData(cmp);
    loadTp(tr(), c);
    auto it = c.patp.constFind(rtrim(code));
    if (it == c.patp.cend() || it->isEmpty()) return true;
    // A type passed in is used as given. Only a blank one reads the establishment's own type from
    // S_UPS.
    QString tp = tipo.trimmed();
    if (tp.isEmpty()) {
        Estab &e = estabData(estab, cmp);
        loadEstabDados(tr(), e);
        tp = e.dados.tipoPrestador;
    }
    return Decide_Tipo_Prestador(cmp, *it, tp);
}

bool RulesCache::Compativel_Gestao(const QString &code, const QString &cmp, const QString &financ)
{
    // A positive gestaoSemTabela settles the case before S_PA is read.
    if (gestaoSemTabela(code, financ) > 0) return true;
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    // Only the first nine characters of the code are looked up.
    auto it = c.pa.constFind(rtrim(code.left(9)));
    const bool found = it != c.pa.cend();
    return Decide_Gestao_Tabela(found, found ? it->cpx : QString(), found ? it->ctf : QString());
}

QString RulesCache::Financiamento_Procedimento(const QString &cmp, const QString &code, const QString &estab)
{
    bool caso0505 = false;
    if (Tem_Regra(code, cmp, QStringLiteral("0002"))) {
        Estab &e = estabData(estab, cmp);
        loadEstabHa(tr(), e);
        loadEstabSrv(tr(), e);
        caso0505 = Caso_0505(true, e.held.contains(QStringLiteral("0505")), e.srv131);
    }
    // The 0505 case decides the financing without the procedure's row.
    if (caso0505) return Decide_Financiamento(true, true, QString());
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    auto it = c.pa.constFind(rtrim(code));
    const bool found = it != c.pa.cend();
    return Decide_Financiamento(false, found, found ? it->ctf : QString());
}

bool RulesCache::Exige_So_3802_3806(const QString &code, const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    loadHa(tr(), c);
    auto it = c.paha.constFind(rtrim(code));
    return it != c.paha.cend() && So_3802_3806(*it);
}

bool RulesCache::Eh_CNRAC(const QString &code, const QString &cmp)
{
    // When the competence decides by code alone, S_PA is not read.
    if (CNRAC_Por_Codigo(cmp)) return Decide_CNRAC(code, cmp, QString());
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    auto it = c.pa.constFind(rtrim(code));
    return Decide_CNRAC(code, cmp, it != c.pa.cend() ? it->cnrac : QString());
}

bool RulesCache::Eh_Eletiva(const QString &cmp, const QString &code)
{
    // No read at all for competences without elective procedures.
    if (Periodo_Sem_Eletivas(cmp)) return false;
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    auto it = c.pa.constFind(rtrim(code));
    const bool found = it != c.pa.cend();
    return Decide_Eletiva(cmp, found, found ? it->eletiva : QString(), found ? it->doc : QString());
}

int RulesCache::Capacidade_Instalada(const QString &code, const QString &estab, const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    loadCbo(tr(), c);
    auto it = c.pacbo.constFind(rtrim(code));
    // Procedures without occupations have no capacity: 0, and no establishment read.
    if (it == c.pacbo.cend() || it->isEmpty()) return 0;
    Estab &e = estabData(estab, cmp);
    loadEstabEmu(tr(), e);
    qint64 hours = 0;
    // The QSet removes duplicates. For a list [A, A, B] with A = 40 h and B = 20 h the total is
    // 60, not 100.
    for (const QString &cbo : QSet<QString>(it->begin(), it->end()))
        hours += e.hours.value(cbo);
    return Capacidade_De_Horas(hours);
}

DadosEstabelecimento RulesCache::Dados_Estabelecimento(const QString &estab, const QString &cmp)
{
    Estab &e = estabData(estab, cmp);
    loadEstabDados(tr(), e);
    return e.dados;
}

QStringList RulesCache::Procedimentos(const QString &cmp, const QString &prefix, const QStringList &ctfs)
{
    Cmp &c = cmpData(cmp);
    loadPa(tr(), c);
    QStringList out;
    // Sorted order puts every code starting with prefix in one run from the first code not less
    // than prefix. Example: "0301" starts at "0301..." and ends at the first "0302...". An empty
    // prefix lists every code.
    auto it = std::lower_bound(c.paCodes.begin(), c.paCodes.end(), prefix);
    for (; it != c.paCodes.end() && it->startsWith(prefix); ++it)
        if (ctfs.isEmpty() || ctfs.contains(c.pa.value(*it).ctf.trimmed())) out << *it;
    return out;
}

TabelaPA RulesCache::Tabela_Procedimentos(const QString &cmp)
{
    Cmp &c = cmpData(cmp);
    // Built once per competence entry, and every caller gets the same shared table.
    if (c.tabela) return c.tabela;
    loadPa(tr(), c);
    loadDet(tr(), c);
    auto out = std::make_shared<std::vector<LinhaTabelaPA>>();
    out->reserve(c.paCodes.size());
    for (const QString &id : c.paCodes) {
        const ProcRow &p = c.pa.constFind(id).value();
        // The id is already right-trimmed, so trimmed() can only remove leading blanks. det053 is
        // keyed the same way.
        out->push_back({id.trimmed(), p.dc, p.ctf.trimmed(), p.cnrac, p.eletiva, p.doc, c.det053.contains(id)});
    }
    c.tabela = std::move(out);
    return c.tabela;
}

} // namespace pqx
