/*
 * Provides the shared RuleSource behaviour and the free helpers both sources use.
 * Incremento_Estabelecimento answers from the increment state that a subclass's
 * Carrega_Incremento_Estabelecimento fills. Tabela_Procedimentos builds a competence's table with
 * two queries. Stored increments are decoded with either keys set through setCodecKeys or the
 * default keys. primeiroIncremento reads them from a caller's cursor and checks the keys through
 * chavesLeemIncrementos, which is cached. gestaoSemTabela settles the management check when no
 * table is needed.
 */
#include "programming/core/RuleSource.h"
#include "base/Competencia.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "schema/core/updates/ValueCodec.h"

#include <QRegularExpression>
#include <QSet>

namespace pqx
{

// With no loaded increment, every code gets "0".
QString RuleSource::Incremento_Estabelecimento(const QString &code) const
{
    if (m_incEstab.isEmpty()) return QStringLiteral("0");
    const QString c9 = code.left(9);
    // Codes match on their first nine characters, and any match gives the single loaded value. For
    // example, "1234567890" matches a stored "123456789X".
    for (const QString &p : m_incProcs)
        if (p.left(9) == c9) return m_incValor;
    return QStringLiteral("0");
}

TabelaPA RuleSource::Tabela_Procedimentos(const QString &cmp)
{
    // Codes with detail 053 are gathered first, so each table row is tested against a set instead
    // of a per-row subquery.
    QSet<QString> det;
    {
        Query q(m_ctx.dm.tx(), Parametros_Texto(QStringLiteral(
                                   "select DET_PA from S_PADET where DET_CMP = :CMP and DET_COD = '053'")));
        q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        while (q.next())
            det.insert(q.str(QStringLiteral("DET_PA")).trimmed());
    }
    // Built as a mutable vector and returned as the shared const TabelaPA.
    auto out = std::make_shared<std::vector<LinhaTabelaPA>>();
    Query q(m_ctx.dm.tx());
    q.add(QStringLiteral("select PA_ID, PA_DC, PA_CTF, PA_CNRAC, PA_ELETIVA, PA_DOC from S_PA"));
    q.add(Parametros_Texto(QStringLiteral("where PA_CMP = :CMP order by PA_ID")));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next()) {
        LinhaTabelaPA l;
        l.id = q.str(QStringLiteral("PA_ID")).trimmed();
        l.dc = q.str(QStringLiteral("PA_DC")).trimmed();
        l.ctf = q.str(QStringLiteral("PA_CTF")).trimmed();
        l.cnrac = q.str(QStringLiteral("PA_CNRAC"));
        l.eletiva = q.str(QStringLiteral("PA_ELETIVA"));
        l.doc = q.str(QStringLiteral("PA_DOC"));
        // Both sides are trimmed, so the set lookup matches.
        l.detalhe053 = det.contains(l.id);
        out->push_back(std::move(l));
    }
    return out;
}

void RuleSource::setCodecKeys(int oddMul, int oddAdd, int evenMul, int evenAdd)
{
    // Once set, these keys replace the default ones for every later decode.
    m_keysSet = true;
    m_keys[0] = oddMul;
    m_keys[1] = oddAdd;
    m_keys[2] = evenMul;
    m_keys[3] = evenAdd;
}

std::optional<QString> RuleSource::decodifica(const QString &stored) const
{
    // Without explicit keys, the keys from Chaves_Valores() are used.
    if (!m_keysSet) return Decodifica_Valor(stored, Chaves_Valores());
    ValueCodecKeys k;
    k.oddMul = m_keys[0];
    k.oddAdd = m_keys[1];
    k.evenMul = m_keys[2];
    k.evenAdd = m_keys[3];
    return Decodifica_Valor(stored, k);
}

QString RuleSource::primeiroIncremento(Query &q, const QString &estab) const
{
    QString inc;
    bool gravado = false;
    // Stops at the first row that yields an increment. Null rows are skipped and do not count as
    // stored.
    while (inc.isEmpty() && q.next()) {
        if (q.isNull(QStringLiteral("NU_INCREMENTO"))) continue;
        gravado = true;
        const std::optional<QString> plain = decodifica(q.str(QStringLiteral("NU_INCREMENTO")));
        if (plain) inc = Incremento_Decodificado(*plain, q.str(QStringLiteral("CO_IBGE")), estab);
    }
    // Every stored row names its establishment once decoded: when no row of the table does, the
    // keys are other keys; a row alone that does not is a damaged one, read as no increment.
    if (gravado && inc.isEmpty() && !chavesLeemIncrementos())
        throw ChavesIndisponiveis(QStringLiteral("as chaves de %1 não decodificam o incremento gravado do "
                                                 "estabelecimento %2")
                                      .arg(keysFilePath(), estab));
    // An empty result means no increment, unless the keys check above has already thrown.
    return inc;
}

bool RuleSource::chavesLeemIncrementos() const
{
    // Computed once and kept in the mutable optional, even from const methods.
    if (m_chavesLeem) return *m_chavesLeem;
    // Each sampled row is checked against its own CO_RZOL, trimmed, so no particular establishment
    // is needed.
    Query q(m_ctx.dm.tx(), QStringLiteral("select first 500 CO_IBGE, CO_RZOL, NU_INCREMENTO from S_ESTAB_INC "
                                          "where NU_INCREMENTO is not null"));
    q.open();
    bool algum = false, le = false;
    // The first readable row settles the answer.
    while (!le && q.next()) {
        algum = true;
        const std::optional<QString> plain = decodifica(q.str(QStringLiteral("NU_INCREMENTO")));
        le = plain && !Incremento_Decodificado(*plain, q.str(QStringLiteral("CO_IBGE")),
                                               q.str(QStringLiteral("CO_RZOL")).trimmed())
                           .isEmpty();
    }
    // A table with no stored value counts as readable, so an empty table never leads to the throw.
    m_chavesLeem = le || !algum;
    return *m_chavesLeem;
}

// Returns 1 when the check passes without a table, and -1 when the caller must look up the table.
int RuleSource::gestaoSemTabela(const QString &code, const QString &financ) const
{
    const Session &s = m_ctx.session;
    // Both are ordered comparisons: the system state as text, and the current competence through
    // Competencia.
    if (s.Estado_Sistema < QLatin1String("2.00.C") ||
        Competencia::de(s.Competencia_Atual) < Calendario::inicioCondicoesPacto)
        return 1;
    // Zero-based positions 6 to 8; a shorter code yields fewer characters and does not match.
    if (code.mid(6, 3) == QLatin1String("000")) return 1;
    const QString c = s.Condicao_Gestao;
    if (c == QLatin1String("EP") || c == QLatin1String("MN") || c == QLatin1String("PG")) return 1;
    if (financ == QLatin1String("PAB")) return 1;
    return -1;
}

QString Parametros_Texto(const QString &sql)
{
    // Compiled once. Each ":NAME" becomes, for example, "cast(:CMP as varchar(40))", keeping the
    // name for bind.
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString out = sql;
    out.replace(param, QStringLiteral("cast(:\\1 as varchar(40))"));
    return out;
}

Money Compoe_Incrementos(Money a, Money b)
{
    // When the sum is zero, the result is zero without compounding.
    if ((a + b).raw() == 0) return Money();
    const Money one = Money::fromRaw(Money::kScale);
    auto factor = [&](Money p) {
        if (p.raw() <= 0) return one;
        // A percentage p becomes the fraction p/100, rounded half up in raw units.
        return one + Money::fromRaw((p.raw() + 50) / 100); // p / 100, rounded to four decimals
    };
    // For example, 20 and 5 give 1.20 x 1.05 - 1 = 0.26, which is returned as 26.
    return (factor(a).mul(factor(b)) - one) * 100;
}

// Integer arithmetic: 40 hours give 40*176/10 = 704.
int Capacidade_De_Horas(qint64 weeklyHours) { return int(weeklyHours * 176 / 10); }

QString Mensagem_Erro_Incremento(const QString &dbText)
{
    return QStringLiteral("Erro ao verificar se tem incremento pt 8.516: ") + dbText;
}

QString Incremento_Decodificado(const QString &decoded, const QString &coIbge, const QString &estab)
{
    QString t = decoded;
    // A ten-character value is completed with coIbge before the positions below are read.
    if (t.size() == 10) t.prepend(coIbge);
    // Characters 6 to 12 must equal estab, and the increment follows at 13.
    if (t.mid(6, 7) != estab) return {};
    const QString inc = t.mid(13, 3);
    // Up to three characters are read, so a shorter text gives fewer, and any non-digit rejects
    // the value.
    if (inc.isEmpty()) return {};
    for (QChar ch : inc)
        if (!ch.isDigit()) return {};
    return inc;
}

} // namespace pqx
