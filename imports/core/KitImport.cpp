/*
 * Imports the national reference kit (dBASE tables) of the working competence into the reference
 * tables. Importa_Tabelas_KWT checks that every file of Arquivos_Kit is in the folder, takes a
 * backup, and has a KitRun open all of them before writing anything. Then, in one unit of work,
 * KitRun reads each table, keeps the competence's records, merges repeated keys and writes through
 * TableSync or TableReplace with one ExternalLoad. If S_PA has no record of the competence, the
 * import throws before the commit. After the totals check and the step record, it commits, then
 * runs the values check and the repricing passes, which commit on their own.
 */
#include "db/core/ReferenceTables.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "session/core/CopiaSeguranca.h"
#include "session/core/Etapas.h"
#include "imports/core/KitImport.h"
#include "base/Helpers.h"
#include "session/core/StatusValues.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "schema/core/upgrade/Upgrade.h"
#include "values/core/ConsisteValores.h"
#include "base/DbfTable.h"
#include "db/core/TableSync.h"
#include "db/core/ExternalLoad.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/RecalculaProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "session/core/Municipio.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace pqx
{

// Returns the entry as the folder spells it, or an empty string when none matches. For example
// "s_pa.dbf" is found for "S_PA.DBF".
QString Arquivo_Na_Pasta(const QString &folder, const QString &name)
{
    // Every kind of entry: a folder or a FIFO of that name is then refused for what it is when
    // opened, not reported missing.
    const QDir dir(folder);
    const QStringList all = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QStringList iguais;
    for (const QString &f : all)
        if (f.compare(name, Qt::CaseInsensitive) == 0) iguais << f;
    // Where the files come from case tells no names apart: either one could be the table meant.
    iguais.sort();
    if (iguais.size() > 1)
        throw ImportError(QStringLiteral("Arquivo ") + QDir::toNativeSeparators(dir.filePath(name)) +
                          QStringLiteral(": a pasta traz mais de um arquivo com esse nome (") +
                          iguais.join(QStringLiteral(" e ")) + QStringLiteral("); deixe só um deles."));
    return iguais.isEmpty() ? QString() : dir.filePath(iguais.first());
}

// The competences are fixed-width YYYYMM texts, so comparing the strings orders them. For example
// "201210" gets S_PROCED but not S_PAREGR.
QStringList Arquivos_Kit(const QString &cmp)
{
    QStringList l{QStringLiteral("S_PA.DBF")};
    if (cmp >= QLatin1String("201208")) l << QStringLiteral("S_PROCED.DBF");
    if (cmp >= QLatin1String("201211")) l << QStringLiteral("S_PAREGR.DBF");
    // CADMUN.DBF is imported too: checked with the others so that nothing starts without it.
    l << QStringLiteral("S_PADET.DBF") << QStringLiteral("S_CDN.DBF") << QStringLiteral("S_CDX.DBF")
      << QStringLiteral("S_PASRV.DBF") << QStringLiteral("S_PAIN.DBF") << QStringLiteral("S_PAHA.DBF")
      << QStringLiteral("S_PACBO.DBF") << QStringLiteral("S_RUB.DBF") << QStringLiteral("CADMUN.DBF")
      << QStringLiteral("S_DEPARA.DBF");
    return l;
}

// Any file name that starts with "s_" and ends in ".dbf", in any case, is enough.
bool Pasta_Tem_Kit(const QString &folder)
{
    const QStringList all = QDir(folder).entryList(QDir::Files);
    for (const QString &f : all)
        if (f.startsWith(QLatin1String("s_"), Qt::CaseInsensitive) &&
            f.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            return true;
    return false;
}

namespace
{

// Rows keyed by their first columns where a key met again replaces the earlier row.
class UltimoVale
{
public:
    // The key joins the first `keys` cells, each followed by '\x01', so "AB"+"C" and "A"+"BC" stay
    // apart. A later row takes the earlier row's place, so each key keeps the position where it
    // was first met. Each row needs at least `keys` cells.
    explicit UltimoVale(int keys) : m_keys(keys) {}
    void add(const Row &r)
    {
        QByteArray k;
        for (int i = 0; i < m_keys; ++i)
            k += r[size_t(i)].text + '\x01';
        auto it = m_index.constFind(k);
        if (it == m_index.cend()) {
            m_index.insert(k, m_rows.size());
            m_rows.push_back(r);
        } else {
            m_rows[size_t(*it)] = r;
        }
    }
    const std::vector<Row> &rows() const { return m_rows; }

private:
    int m_keys;
    QHash<QByteArray, qsizetype> m_index;
    std::vector<Row> m_rows;
};

// Drops spaces only: unlike text trimming, tabs and other white space stay.
QByteArray trimmed(std::string_view v)
{
    size_t a = 0, b = v.size();
    while (a < b && v[a] == ' ')
        ++a;
    while (b > a && v[b - 1] == ' ')
        --b;
    return QByteArray(v.data() + a, qsizetype(b - a));
}

// Decodes and trims, optionally upper-cases, strips the accents and encodes again. The second trim
// drops any blank left at the ends once the accents are gone.
QByteArray semAcentos(std::string_view v, bool upper = false)
{
    QString s = fromAnsi(v.data(), int(v.size())).trimmed();
    if (upper) s = s.toUpper();
    return toAnsi(Tira_Acentos(s)).trimmed();
}

// The kit's text fields carry amounts with marks ("1.234,56"); they go to double precision columns.
double moeda(const DbfTable &t, int campo)
{
    return t.amount(campo, AmountForm::Marked, AmountRange::doublePrecision()).toDouble();
}

// A field that is not an int gives 0. The result is a double because it goes into a number cell.
double inteiro(std::string_view v)
{
    bool ok = false;
    const int n = trimmed(v).toInt(&ok);
    return ok ? n : 0;
}

// A one-character flag, or the default when the field is missing or holds anything else.
QByteArray umCaractere(const DbfTable &t, int field, const char *def)
{
    // A field index of 0 is taken as absent, the same reading as the `eletiva ?` test in
    // importaPROCED. For example "S " gives "S", while "SN" or a blank field gives the default.
    if (field == 0) return def;
    const QByteArray v = trimmed(t.view(field));
    return v.size() == 1 ? v : QByteArray(def);
}

// The codes not listed pass through unchanged.
QByteArray complexidade(const QByteArray &c)
{
    if (c == "1") return "AB";
    if (c == "2") return "M3";
    if (c == "3") return "AC";
    if (c == "4" || c == "0") return "NAO";
    return c;
}

QByteArray financiamento(const QByteArray &c)
{
    if (c == "01" || c == "07") return "PCF";
    if (c == "02" || c == "04") return "EST";
    if (c == "05" || c == "06") return "PRD";
    return c;
}

// Reads the kit's tables one after another, sharing the open files, the gauges, the running count
// m_done, the table catalog read by leCatalogo and the load set by the importer. leCatalogo must
// run before any importa* method, because each asks temTabela first.
class KitRun
{
public:
    KitRun(AppContext &ctx, const QString &folder, const QString &cmp, ImportGauges g)
        : m_ctx(ctx), m_folder(folder), m_cmp(cmp), m_cmpBytes(cmp.toLatin1()), m_g(g), m_tr(ctx.dm.tx())
    {
    }

    // Opens every file first: a missing or truncated one stops the import before any write.
    void abreArquivos(const QStringList &names)
    {
        // The overall gauge runs over the sum of every file's record count. S_PAREGR may be
        // absent, and importaPAREGR then finds it missing from m_files.
        qint64 total = 0;
        for (const QString &n : names) {
            const QString path = Arquivo_Na_Pasta(m_folder, n);
            if (path.isEmpty() && n == QLatin1String("S_PAREGR.DBF")) continue; // not needed before 201211
            auto t = std::make_unique<DbfTable>(path.isEmpty() ? QDir(m_folder).filePath(n) : path);
            total += t->recordCount();
            m_files.insert(n, std::shared_ptr<DbfTable>(std::move(t)));
        }
        m_g.total.setRange(total);
    }

    DbfTable &inicia(const QString &file, const QString &titulo)
    {
        // rewind sets the file back to its start, and the file gauge starts at 0.
        DbfTable &t = *m_files.value(file);
        t.rewind();
        m_g.total.setText(titulo);
        m_g.arquivo.setText(titulo);
        m_g.arquivo.setRange(t.recordCount());
        m_g.arquivo.setValue(0);
        return t;
    }

    bool proximo(DbfTable &t)
    {
        // At the end of a file its gauge is set full, and the overall gauge is set to the records
        // read so far.
        if (!t.next()) {
            m_g.arquivo.setValue(t.recordCount());
            m_g.total.setValue(m_done);
            return false;
        }
        // m_done counts every record read, including those of other competences, so the overall
        // gauge ends at the total set in abreArquivos.
        ++m_done;
        // The gauges and the cancel test run every 1024th record number (1024, 2048, …). Cancelado
        // leaves the import before the commit.
        if ((t.recordNumber() & 1023) == 0) {
            if (m_g.cancelled()) throw Cancelado{};
            m_g.arquivo.setValue(t.recordNumber());
            m_g.total.setValue(m_done);
        }
        return true;
    }

    void registro(const QByteArray &rotulo)
    {
        // m_done was just raised by proximo, so the label changes on the same 1024-record cadence.
        if ((m_done & 1023) == 0) m_g.arquivo.setText(QString::fromLatin1(rotulo));
    }

    // The field is compared after spaces are trimmed, so "201503 " matches "201503".
    bool daCompetencia(const DbfTable &t, int field) const { return trimmed(t.view(field)) == m_cmpBytes; }

    // Reads the tables' columns once, inside the import's transaction. Run by the upgrade before
    // its later steps, the import finds older tables: it leaves out the tables and columns they
    // do not have yet, and those steps add them.
    void leCatalogo() { m_present = std::make_unique<PresentColumns>(m_tr); }
    bool temTabela(const QString &t) const { return m_present->hasTable(t); }
    bool temColuna(const QString &t, const QString &c) const { return m_present->has(t, c); }

    // The increments read the rules of today's tables (flags of the procedures, conditioned
    // rules, details, establishment increments); on older tables they wait for a later import.
    bool temRegrasIncremento() const
    {
        // All three tables and all four S_PA columns must be present, or the increment pass is
        // left out.
        for (const char *t : {"S_PAREGR", "S_PADET", "S_ESTAB_INC"})
            if (!temTabela(QLatin1String(t))) return false;
        for (const char *c : {"PA_CNRAC", "PA_ELETIVA", "PA_DOC", "PA_SECUN"})
            if (!temColuna(QStringLiteral("S_PA"), QLatin1String(c))) return false;
        return true;
    }

    static Cell text(const QByteArray &b)
    {
        Cell c;
        c.setText(b);
        return c;
    }
    static Cell text(std::string_view v)
    {
        Cell c;
        c.setText(v.data(), qsizetype(v.size()));
        return c;
    }
    static Cell num(double v)
    {
        Cell c;
        c.setNumber(v);
        return c;
    }

    // ---- tables ------------------------------------------------------------------------

    bool importaPA()
    {
        // PA_ELETIVA and PA_DOC may be missing, and then they default to "N" and " ". The last
        // three cells fill PA_SP and PA_SA with 0 and PA_AUX with a blank.
        DbfTable &t = inicia(QStringLiteral("S_PA.DBF"), QStringLiteral("Procedimentos"));
        const int cmp = t.requireField(QStringLiteral("PA_CMP")), id = t.requireField(QStringLiteral("PA_ID")),
                  dv = t.requireField(QStringLiteral("PA_DV")), dc = t.requireField(QStringLiteral("PA_DC")),
                  rub = t.requireField(QStringLiteral("PA_RUB")), cnrac = t.requireField(QStringLiteral("PA_CNRAC")),
                  princ = t.requireField(QStringLiteral("PA_PRINC")),
                  secun = t.requireField(QStringLiteral("PA_SECUN")), cpx = t.requireField(QStringLiteral("PA_CPX")),
                  ctf = t.requireField(QStringLiteral("PA_CTF"));
        // Without its value every procedure would read 0: the table is refused instead.
        const int total = t.requireField(QStringLiteral("PA_TOTAL"));
        const int eletiva = t.fieldIndex(QStringLiteral("PA_ELETIVA")), doc = t.fieldIndex(QStringLiteral("PA_DOC"));
        // Keyed on competence and code, so when a code repeats, its last record wins.
        UltimoVale rows(2);
        while (proximo(t)) {
            if (!daCompetencia(t, cmp)) continue;
            const auto codigo = t.key(id);
            registro(t.bytes(id));
            rows.add({text(m_cmpBytes), text(codigo), text(t.view(dv)), text(semAcentos(t.view(dc))), text(t.view(rub)),
                      text(umCaractere(t, cnrac, "N")), text(t.view(princ)), text(t.view(secun)),
                      text(umCaractere(t, eletiva, "N")), text(umCaractere(t, doc, " ")), num(moeda(t, total)),
                      text(complexidade(trimmed(t.view(cpx)))), text(financiamento(trimmed(t.view(ctf)))), num(0),
                      num(0), text(QByteArray(" "))});
        }
        // Without any record of the competence nothing is written, and the caller refuses the kit.
        if (rows.rows().empty()) return false;
        TableSync s(
            m_tr,
            {QStringLiteral("S_PA"),
             {QStringLiteral("PA_CMP"), QStringLiteral("PA_ID")},
             {QStringLiteral("PA_DV"), QStringLiteral("PA_DC"), QStringLiteral("PA_RUB"), QStringLiteral("PA_CNRAC"),
              QStringLiteral("PA_PRINC"), QStringLiteral("PA_SECUN"), QStringLiteral("PA_ELETIVA"),
              QStringLiteral("PA_DOC"), QStringLiteral("PA_TOTAL"), QStringLiteral("PA_CPX"), QStringLiteral("PA_CTF"),
              QStringLiteral("PA_SP"), QStringLiteral("PA_SA"), QStringLiteral("PA_AUX")},
             QStringLiteral("PA_CMP = :CMP"),
             {m_cmpBytes},
             {false, false, false, true}},
            m_present.get(), m_load);
        for (const Row &r : rows.rows())
            s.add(r);
        s.finish();
        return true;
    }

    bool importaPROCED()
    {
        // A database without S_PROCED counts as done, so the import does not report semProced.
        if (!temTabela(QStringLiteral("S_PROCED"))) return true;
        DbfTable &t = inicia(QStringLiteral("S_PROCED.DBF"), QStringLiteral("Procedimentos"));
        auto f = [&](const char *n) { return t.requireField(QLatin1String(n)); };
        const int cmp = f("PA_CMP"), id = f("PA_ID"), dv = f("PA_DV"), dc = f("PA_DC"), rub = f("PA_RUB"),
                  cpx = f("PA_CPX"), ctf = f("PA_CTF"), idmx = f("PA_IDADEMX"), idmn = f("PA_IDADEMN"),
                  qtd = f("PA_QTDMAX"), sexo = f("PA_SEXO"), tpreg = f("PA_TPREG");
        // The values are what the table is read for: none may be missing.
        const int sh = f("PA_SH"), sp = f("PA_SP"), sa = f("PA_SA");
        const int eletiva = t.fieldIndex(QStringLiteral("PA_ELETIVA"));
        UltimoVale rows(2);
        bool temCompetencia = false;
        while (proximo(t)) {
            if (!daCompetencia(t, cmp)) continue;
            temCompetencia = true;
            const QByteArray tp = trimmed(t.view(tpreg));
            // Records without PA_TPREG are left out, but they still show that the competence is in
            // the file.
            if (tp.isEmpty()) continue;
            registro(t.bytes(id));
            rows.add({text(m_cmpBytes), text(trimmed(t.key(id))), text(trimmed(t.view(dv))),
                      text(semAcentos(t.view(dc), true)), text(t.view(rub)), text(t.view(cpx)), text(t.view(ctf)),
                      num(inteiro(t.view(idmx))), num(inteiro(t.view(idmn))), num(inteiro(t.view(qtd))),
                      text(t.view(sexo)), text(eletiva ? t.bytes(eletiva) : QByteArray("N")), num(moeda(t, sh)),
                      num(moeda(t, sp)), num(moeda(t, sa)), text(tp)});
        }
        // false only when the file has no record of the competence, which the caller reports as
        // semProced.
        if (!temCompetencia) return false;
        TableSync s(
            m_tr,
            {QStringLiteral("S_PROCED"),
             {QStringLiteral("PA_CMP"), QStringLiteral("PA_ID")},
             {QStringLiteral("PA_DV"), QStringLiteral("PA_DC"), QStringLiteral("PA_RUB"), QStringLiteral("PA_CPX"),
              QStringLiteral("PA_CTF"), QStringLiteral("PA_IDADEMX"), QStringLiteral("PA_IDADEMN"),
              QStringLiteral("PA_QTDMAX"), QStringLiteral("PA_SEXO"), QStringLiteral("PA_ELETIVA"),
              QStringLiteral("PA_SH"), QStringLiteral("PA_SP"), QStringLiteral("PA_SA"), QStringLiteral("PA_TPREG")},
             QStringLiteral("PA_CMP = :CMP"),
             {m_cmpBytes},
             {false, false, false, true}},
            m_present.get(), m_load);
        for (const Row &r : rows.rows())
            s.add(r);
        s.finish();
        return true;
    }

    void importaPACBO()
    {
        if (!temTabela(QStringLiteral("S_PACBO"))) return;
        DbfTable &t = inicia(QStringLiteral("S_PACBO.DBF"), QStringLiteral("Procedimento x CBO"));
        const int cmp = t.requireField(QStringLiteral("PACBO_CMP")), pa = t.requireField(QStringLiteral("PACBO_PA")),
                  cbo = t.requireField(QStringLiteral("PACBO_CBO"));
        // No scope and no competence filter: every record of the file goes in, with its competence
        // taken from its own field.
        TableSync s(m_tr,
                    {QStringLiteral("S_PACBO"),
                     {QStringLiteral("PACBO_CMP"), QStringLiteral("PACBO_PA"), QStringLiteral("PACBO_CBO")},
                     {QStringLiteral("PACBO_AUX")},
                     {},
                     {},
                     {}},
                    m_present.get(), m_load);
        // One row is reused for every record; its auxiliary cell is set once to a blank.
        Row r(4);
        r[3].setText(QByteArray(" "));
        while (proximo(t)) {
            const auto v = t.key(pa);
            registro(QByteArray(v.data(), qsizetype(v.size())));
            r[0].setText(trimmed(t.key(cmp)));
            r[1].setText(v.data(), qsizetype(v.size()));
            const auto c = t.key(cbo);
            r[2].setText(c.data(), qsizetype(c.size()));
            s.add(r);
        }
        s.finish();
    }

    // Competence records of the scope, each distinct row once; the fields of `keys` may not be blank.
    void importaDistintos(const QString &file, const QString &titulo, const QString &table, const QStringList &cols,
                          const QStringList &fields, const QStringList &keys, bool soComRegistros,
                          const QString &aux = {})
    {
        if (!temTabela(table)) return;
        DbfTable &t = inicia(file, titulo);
        std::vector<int> idx;
        std::vector<bool> chave;
        for (const QString &f : fields) {
            idx.push_back(t.requireField(f));
            chave.push_back(keys.contains(f));
        }
        QStringList values;
        if (!aux.isEmpty()) values << aux;
        TableSync s(m_tr, {table, cols, values, cols.front() + QStringLiteral(" = :CMP"), {m_cmpBytes}, {}},
                    m_present.get(), m_load);
        QSet<QByteArray> vistos;
        Row r(size_t(cols.size() + values.size()));
        if (!aux.isEmpty()) r.back().setText(QByteArray(" "));
        bool algum = false;
        while (proximo(t)) {
            if (!daCompetencia(t, idx[0])) continue;
            QByteArray k;
            r[0].setText(m_cmpBytes);
            for (size_t i = 1; i < idx.size(); ++i) {
                const auto v = chave[i] ? t.key(idx[i]) : t.view(idx[i]);
                r[i].setText(v.data(), qsizetype(v.size()));
                k += r[i].text + '\x01';
            }
            registro(r[1].text);
            // algum is set before the duplicate test, so a file whose competence records are all
            // repeats still counts as having records.
            algum = true;
            if (vistos.contains(k)) continue;
            vistos.insert(k);
            s.add(r);
        }
        // With soComRegistros false, a file without the competence still goes to finish, with no
        // rows.
        if (soComRegistros && !algum) return; // the file has nothing of the competence: the table stays
        s.finish();
    }

    // S_CDX has no competence field: every record of the table pair "20"/"02" is written under the
    // working competence, once for each pair of items.
    void importaPATP()
    {
        if (!temTabela(QStringLiteral("S_PATP"))) return;
        DbfTable &t = inicia(QStringLiteral("S_CDX.DBF"), QStringLiteral("Procedimento x Tp.Prest."));
        const int tb1 = t.requireField(QStringLiteral("CDX_TB1")), tb2 = t.requireField(QStringLiteral("CDX_TB2")),
                  it1 = t.requireField(QStringLiteral("CDX_IT1")), it2 = t.requireField(QStringLiteral("CDX_IT2"));
        TableSync s(m_tr,
                    {QStringLiteral("S_PATP"),
                     {QStringLiteral("PATP_CMP"), QStringLiteral("PATP_PA"), QStringLiteral("PATP_TP")},
                     {QStringLiteral("PATP_AUX")},
                     QStringLiteral("PATP_CMP = :CMP"),
                     {m_cmpBytes},
                     {}},
                    m_present.get(), m_load);
        QSet<QByteArray> vistos;
        while (proximo(t)) {
            if (trimmed(t.view(tb1)) != "20" || trimmed(t.view(tb2)) != "02") continue;
            const Row r{text(m_cmpBytes), text(trimmed(t.key(it1))), text(trimmed(t.key(it2))), text(QByteArray(" "))};
            registro(r[1].text);
            const QByteArray k = r[1].text + '\x01' + r[2].text;
            if (vistos.contains(k)) continue;
            vistos.insert(k);
            s.add(r);
        }
        s.finish();
    }

    // Only the listed description tables are kept, with no competence scope. They are keyed on
    // table and item, so the last description of an item wins, and its accents are folded.
    void importaCDN()
    {
        if (!temTabela(QStringLiteral("S_CDN"))) return;
        static const QSet<QByteArray> tabelas{"06", "09", "44", "02", "05", "45", "46", "47", "48", "49", "55"};
        DbfTable &t = inicia(QStringLiteral("S_CDN.DBF"), QStringLiteral("Descrição - CDN"));
        const int tb = t.requireField(QStringLiteral("CDN_TB")), it = t.requireField(QStringLiteral("CDN_IT")),
                  dscr = t.requireField(QStringLiteral("CDN_DSCR"));
        UltimoVale rows(2);
        while (proximo(t)) {
            const QByteArray tab = trimmed(t.view(tb));
            if (!tabelas.contains(tab)) continue;
            const auto item = t.key(it);
            registro(t.bytes(it));
            rows.add({text(tab), text(item), text(semAcentos(t.view(dscr))), text(QByteArray(" "))});
        }
        TableSync s(m_tr,
                    {QStringLiteral("S_CDN"),
                     {QStringLiteral("CDN_TB"), QStringLiteral("CDN_IT")},
                     {QStringLiteral("CDN_DSCR"), QStringLiteral("CDN_AUX")},
                     {},
                     {},
                     {false, false, true}},
                    m_present.get(), m_load);
        for (const Row &r : rows.rows())
            s.add(r);
        s.finish();
    }

    // Keyed on the rubric alone, so the last record of an id wins; its total is kept as the file's
    // text.
    void importaRUB()
    {
        if (!temTabela(QStringLiteral("S_RUB"))) return;
        DbfTable &t = inicia(QStringLiteral("S_RUB.DBF"), QStringLiteral("Rubricas"));
        const int id = t.requireField(QStringLiteral("RUB_ID")), dc = t.requireField(QStringLiteral("RUB_DC")),
                  total = t.requireField(QStringLiteral("RUB_TOTAL"));
        UltimoVale rows(1);
        while (proximo(t)) {
            const auto rubrica = t.key(id);
            registro(t.bytes(id));
            rows.add({text(rubrica), text(t.view(dc)), text(t.view(total)), text(QByteArray(" "))});
        }
        TableSync s(m_tr,
                    {QStringLiteral("S_RUB"),
                     {QStringLiteral("RUB_ID")},
                     {QStringLiteral("RUB_DC"), QStringLiteral("RUB_TOTAL"), QStringLiteral("RUB_AUX")},
                     {},
                     {},
                     {false, true}},
                    m_present.get(), m_load);
        for (const Row &r : rows.rows())
            s.add(r);
        s.finish();
    }

    void importaCADMUN()
    {
        if (!temTabela(QStringLiteral("CADMUN"))) return;
        DbfTable &t = inicia(QStringLiteral("CADMUN.DBF"), QStringLiteral("Cadastro de Municipios"));
        const int uf = t.requireField(QStringLiteral("CODUF")), mun = t.requireField(QStringLiteral("CODMUNIC")),
                  nome = t.requireField(QStringLiteral("NOME")), condic = t.requireField(QStringLiteral("CONDIC")),
                  dth = t.requireField(QStringLiteral("DTHABIL"));
        UltimoVale rows(2);
        while (proximo(t)) {
            const auto estado = t.key(uf), municipio = t.key(mun);
            registro(t.bytes(mun));
            rows.add({text(estado), text(municipio), text(t.view(nome)), text(t.view(condic)), text(t.view(dth)),
                      text(QByteArray(" "))});
        }
        // Only these columns: the registry import's columns of a municipality stay.
        TableSync s(
            m_tr,
            {QStringLiteral("CADMUN"),
             {QStringLiteral("CODUF"), QStringLiteral("CODMUNIC")},
             {QStringLiteral("NOME"), QStringLiteral("CONDIC"), QStringLiteral("DTHABIL"), QStringLiteral("AUX")},
             {},
             {},
             {false, false, true}},
            m_present.get(), m_load);
        for (const Row &r : rows.rows())
            s.add(r);
        s.finish();
    }

    void importaDEPARA()
    {
        if (!temTabela(QStringLiteral("S_DEPARA"))) return;
        DbfTable &t = inicia(QStringLiteral("S_DEPARA.DBF"), QStringLiteral("Conversão Procedimentos"));
        // Every record is written as it comes, with no scope and no merging of repeats.
        const int o = t.requireField(QStringLiteral("ORIGEM")), d = t.requireField(QStringLiteral("DESTINO")),
                  i = t.requireField(QStringLiteral("CMP_INI")), f = t.requireField(QStringLiteral("CMP_FIM"));
        TableReplace s(
            m_tr, QStringLiteral("S_DEPARA"),
            {QStringLiteral("ORIGEM"), QStringLiteral("DESTINO"), QStringLiteral("CMP_INI"), QStringLiteral("CMP_FIM")},
            {}, {});
        while (proximo(t)) {
            registro(t.bytes(o));
            s.add({text(t.key(o)), text(t.key(d)), text(t.view(i)), text(t.view(f))});
        }
        s.finish();
    }

    void importaPAIN()
    {
        if (!temTabela(QStringLiteral("S_PAIN"))) return;
        DbfTable &t = inicia(QStringLiteral("S_PAIN.DBF"), QStringLiteral("Procedimento x INCREMENTO"));
        const int cmp = t.requireField(QStringLiteral("PAIN_CMP")), pa = t.requireField(QStringLiteral("PAIN_PA")),
                  ha = t.requireField(QStringLiteral("PAIN_HA")), in = t.requireField(QStringLiteral("PAIN_IN"));
        // Keyed on competence, procedure and habilitation; PAIN_AUX is left as a default cell.
        UltimoVale rows(3);
        while (proximo(t)) {
            if (!daCompetencia(t, cmp)) continue;
            registro(t.bytes(pa));
            Cell aux;
            rows.add({text(m_cmpBytes), text(t.key(pa)), text(t.key(ha)), num(moeda(t, in)), aux});
        }
        // With no record of the competence, the table keeps what it had.
        if (rows.rows().empty()) return;
        TableSync s(m_tr,
                    {QStringLiteral("S_PAIN"),
                     {QStringLiteral("PAIN_CMP"), QStringLiteral("PAIN_PA"), QStringLiteral("PAIN_HA")},
                     {QStringLiteral("PAIN_IN"), QStringLiteral("PAIN_AUX")},
                     QStringLiteral("PAIN_CMP = :CMP"),
                     {m_cmpBytes},
                     {}},
                    m_present.get(), m_load);
        for (const Row &r : rows.rows())
            s.add(r);
        s.finish();
    }

    void importaPAREGR()
    {
        // Skipped before 201211, when the file is absent, or when the table is not in the
        // database.
        if (m_cmp < QLatin1String("201211") || !m_files.contains(QStringLiteral("S_PAREGR.DBF")) ||
            !temTabela(QStringLiteral("S_PAREGR")))
            return;
        DbfTable &t = inicia(QStringLiteral("S_PAREGR.DBF"), QStringLiteral("Procedimento x Regra Condic."));
        const int cmp = t.requireField(QStringLiteral("REG_CMP")), pa = t.requireField(QStringLiteral("REG_PA")),
                  regra = t.requireField(QStringLiteral("REG_REGRA"));
        std::vector<Row> rows;
        bool algum = false;
        while (proximo(t)) {
            if (!daCompetencia(t, cmp)) continue;
            algum = true;
            const QByteArray p = trimmed(t.view(pa)), r = trimmed(t.view(regra));
            // Records with a blank procedure or rule are dropped, but algum is already set, so the
            // competence's rows are still replaced.
            if (p.isEmpty() || r.isEmpty()) continue;
            registro(p);
            rows.push_back({text(m_cmpBytes), text(p), text(r)});
        }
        if (!algum) return;
        TableReplace s(m_tr, QStringLiteral("S_PAREGR"),
                       {QStringLiteral("REG_CMP"), QStringLiteral("REG_PA"), QStringLiteral("REG_REGRA")},
                       QStringLiteral("REG_CMP = :CMP"), {m_cmp}, {}, m_load);
        for (const Row &r : rows)
            s.add(r);
        s.finish();
    }

    AppContext &m_ctx;
    QString m_folder, m_cmp;
    QByteArray m_cmpBytes;
    ImportGauges m_g;
    Transaction &m_tr;
    QHash<QString, std::shared_ptr<DbfTable>> m_files;
    std::unique_ptr<PresentColumns> m_present;
    // Set by Importa_Tabelas_KWT only while its ExternalLoad lives, and cleared before that load
    // is destroyed.
    ExternalLoad *m_load = nullptr;
    // Records read across every table, the count the overall gauge and the 1024-record cadence
    // follow.
    qint64 m_done = 0;
};

} // namespace

ResultadoKit Importa_Tabelas_KWT(AppContext &ctx, const QString &folder, ImportGauges g)
{
    const QString cmp = Competencia_Trabalho(ctx);
    if (cmp.isEmpty()) throw Falha(QStringLiteral("Informe a Competência Atual!"));
    const QStringList arquivos = Arquivos_Kit(cmp);
    // Every file is checked before the backup, so a missing one stops the import with nothing
    // copied or written.
    for (const QString &n : arquivos)
        if (Arquivo_Na_Pasta(folder, n).isEmpty())
            throw Falha(QStringLiteral("Arquivo ") + QDir::toNativeSeparators(folder + QLatin1Char('/') + n) +
                        QStringLiteral(" não encontrado!"));

    Faz_Copia_Seguranca(ctx, OperacaoCopia::Kit, g.arquivo);

    ResultadoKit r;
    // From 201208 the kit also carries S_PROCED and S_PADET.
    const bool novo = cmp >= QLatin1String("201208");
    Transaction &tr = ctx.dm.tx();
    KitRun run(ctx, folder, cmp, g);
    {
        // Opened before the load and the unit of work, so a bad file throws before any write.
        run.abreArquivos(arquivos);
        // Ends after the unit of work: its external tables are dropped once the work is kept or undone.
        ExternalLoad carga(tr.database());
        r.carga = carga.road();
        run.m_load = &carga;
        // The tables that may be large, declared before the import writes anything.
        carga.prepare({QStringLiteral("S_PA"), QStringLiteral("S_PROCED"), QStringLiteral("S_PACBO"),
                       QStringLiteral("S_PASRV"), QStringLiteral("S_CDN"), QStringLiteral("S_PATP"),
                       QStringLiteral("CADMUN"), QStringLiteral("S_PAHA"), QStringLiteral("S_PADET"),
                       QStringLiteral("S_PAREGR")});
        UnitOfWork uow(tr, UnitOfWork::Fresh); // nothing of another window's work rides on this import
        run.leCatalogo();
        // S_PA runs first: without the competence the import throws before any other table is
        // written.
        if (!run.importaPA())
            throw CompetenciaForaDoKit(QStringLiteral("Competencia de trabalho (") + cmp +
                                       QStringLiteral(") não localizada no Kit do KWT"));
        if (novo && !run.importaPROCED()) r.semProced = true;
        run.importaPACBO();
        run.importaDistintos(
            QStringLiteral("S_PASRV.DBF"), QStringLiteral("Procedimento x Srv/Class."), QStringLiteral("S_PASRV"),
            {QStringLiteral("PASRV_CMP"), QStringLiteral("PASRV_PA"), QStringLiteral("PASRV_SRV"),
             QStringLiteral("PASRV_CSF")},
            {QStringLiteral("PASRV_CMP"), QStringLiteral("PASRV_PA"), QStringLiteral("PASRV_SRV"),
             QStringLiteral("PASRV_CSF")},
            {QStringLiteral("PASRV_PA"), QStringLiteral("PASRV_SRV")}, false, QStringLiteral("PASRV_AUX"));
        run.importaCDN();
        run.importaPATP();
        run.importaRUB();
        run.importaCADMUN();
        run.importaDEPARA();
        run.importaDistintos(QStringLiteral("S_PAHA.DBF"), QStringLiteral("Procedimento x HABILITAÇÃO"),
                             QStringLiteral("S_PAHA"),
                             {QStringLiteral("PAHA_CMP"), QStringLiteral("PAHA_PA"), QStringLiteral("PAHA_GRP"),
                              QStringLiteral("PAHA_HA")},
                             {QStringLiteral("PAHA_CMP"), QStringLiteral("PAHA_PA"), QStringLiteral("PAHA_GRP"),
                              QStringLiteral("PAHA_HA")},
                             {QStringLiteral("PAHA_PA"), QStringLiteral("PAHA_HA")}, true);
        if (novo)
            run.importaDistintos(QStringLiteral("S_PADET.DBF"), QStringLiteral("Procedimento x Detalhe"),
                                 QStringLiteral("S_PADET"),
                                 {QStringLiteral("DET_CMP"), QStringLiteral("DET_PA"), QStringLiteral("DET_COD")},
                                 {QStringLiteral("DET_CMP"), QStringLiteral("DET_PA"), QStringLiteral("DET_COD")},
                                 {QStringLiteral("DET_PA"), QStringLiteral("DET_COD")}, true);
        run.importaPAIN();
        if (novo) run.importaPAREGR();
        // The last chance to cancel, before the totals check and the commit.
        if (g.cancelled()) throw Cancelado();
        // Reference values the programming could not carry, increments included, are refused
        // before the kit is kept. Checked after the mark, so that the rules read the kit's own
        // tables in this transaction; what they read must not outlive a refusal.
        Marca_Tabelas_Referencia(tr);
        try {
            RulesCache regras(ctx);
            Verifica_Faixa_Totais(tr, cmp, regras, FonteValores::Nacional);
        } catch (...) {
            RulesCache::invalidate();
            throw;
        }
        // The step is recorded with the folder's name, inside the same unit of work, so it is kept
        // only with the kit.
        Registra_Etapa(tr, cmp, Etapa::ImportaKit, ctx.session.LM_USERNAME, 0, QDir(folder).dirName());
        uow.commit();
        Tabelas_Referencia_Gravadas(tr.database());
        // Cleared before `carga` goes out of scope at the closing brace, so run never holds a
        // pointer to a destroyed load.
        run.m_load = nullptr;
    }
    // The kit's tables changed with the commit, so rules cached before it are dropped.
    RulesCache::invalidate();
    ctx.session.Versao_BDKWT = Descricao_Versao_BDKWT(ctx);

    // Re-pricing of the stored programming; each routine commits on its own.
    g.arquivo.setRange(4);
    g.arquivo.setValue(0);
    const QString consistindo =
        novo ? QStringLiteral("Consistindo PROCED x VPA") : QStringLiteral("Consistindo PA x VPA");
    g.total.setText(consistindo);
    g.arquivo.setText(consistindo);
    // Decided from the catalog read inside the transaction; m_present is still held by run.
    const bool incrementos = run.temRegrasIncremento();
    // The table checked is S_PA before 201208 and S_PROCED from it, and only when the database has
    // that table.
    if (run.temTabela(Tabela_Consistencia(cmp))) {
        // The passes below price the programming with the checked values.
        const ConsistenciaValores c = Consiste_Valores_Tabela(ctx, cmp, Tabela_Consistencia(cmp));
        r.consistenciaCancelada = c.cancelada;
        // A check that failed without being cancelled adds its failure. A log that was not
        // written, whether after a cancel or after a success, adds the log's failure.
        if (!c.ok && !c.cancelada) r.falhasConsistencia << c.falha;
        if (c.cancelada && !c.relatorioGravado) r.falhasConsistencia << c.falhaRelatorio;
        if (c.ok && !c.relatorioGravado) r.falhasConsistencia << c.falhaRelatorio;
        r.relatorioGravado = c.relatorioGravado;
        r.avisoConsistencia = Aviso_Relatorio_Consistencia(c);
    }
    g.arquivo.setValue(1);
    PassosRecalculo passos;
    passos.incrementos = incrementos;
    passos.operacaoValores = OperacaoHistorico::PrecoKit; // the kit's new prices reach the items
    // The file gauge goes to 1 for local values, 2 for the financing type and 3 for increments,
    // then to 4 when the passes end.
    passos.antes = [&](Passo p) {
        const QString texto = p == Passo::Valores             ? QStringLiteral("Aplicando Valores Locais")
                              : p == Passo::TipoFinanciamento ? QStringLiteral("Ajustando Tipo de Financiamento")
                                                              : QStringLiteral("Aplicando Incremento");
        g.arquivo.setValue(p == Passo::Valores ? 1 : p == Passo::TipoFinanciamento ? 2 : 3);
        g.total.setText(texto);
        g.arquivo.setText(texto);
    };
    r.recalculo = Recalcula_Programacao(ctx, cmp, passos);
    g.arquivo.setValue(4);
    // The passes may have filled the cache from the programming they changed, so it is dropped
    // once more.
    RulesCache::invalidate();
    return r;
}

} // namespace pqx
