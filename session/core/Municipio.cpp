/*
 * Turns state and municipality codes into display names and folds accented letters to plain ones.
 * Nome_Municipio answers state-level codes from the fixed table of Nome_Estado without touching
 * the database, and queries CADMUN only for the other codes. A miss in either ends in the same
 * "Não Encontrado" text. Tira_Acentos builds its letter table once, on first use, and then
 * rewrites a copy of the text one character at a time.
 */
#include "session/core/Municipio.h"
#include "db/core/Query.h"

#include <QHash>

namespace pqx
{

// One builder for the miss text, so Nome_Estado, Nome_Municipio and their callers compare against
// the same string.
QString naoEncontrado() { return QStringLiteral("Não Encontrado"); }

QString Nome_Estado(const QString &uf)
{
    // Keyed by the two-digit federal unit code as text, so "35" finds its entry but "5" or " 35"
    // gets the miss text.
    static const QHash<QString, QString> names = {
        {QStringLiteral("11"), QStringLiteral("Estadual Rondônia")},
        {QStringLiteral("12"), QStringLiteral("Estadual Acre")},
        {QStringLiteral("13"), QStringLiteral("Estadual Amazonas")},
        {QStringLiteral("14"), QStringLiteral("Estadual Roraima")},
        {QStringLiteral("15"), QStringLiteral("Estadual Pará")},
        {QStringLiteral("16"), QStringLiteral("Estadual Amapá")},
        {QStringLiteral("17"), QStringLiteral("Estadual Tocantis")},
        {QStringLiteral("21"), QStringLiteral("Estadual Maranhão")},
        {QStringLiteral("22"), QStringLiteral("Estadual Piauí")},
        {QStringLiteral("23"), QStringLiteral("Estadual Ceará")},
        {QStringLiteral("24"), QStringLiteral("Estadual Rio Grande do Norte")},
        {QStringLiteral("25"), QStringLiteral("Estadual Paraíba")},
        {QStringLiteral("26"), QStringLiteral("Estadual Pernanbuco")},
        {QStringLiteral("27"), QStringLiteral("Estadual Alagoas")},
        {QStringLiteral("28"), QStringLiteral("Estadual Sergipe")},
        {QStringLiteral("29"), QStringLiteral("Estadual Bahia")},
        {QStringLiteral("31"), QStringLiteral("Estadual Minas Gerais")},
        {QStringLiteral("32"), QStringLiteral("Estadual Espírito Santo")},
        {QStringLiteral("33"), QStringLiteral("Estadual Rio de Janeiro")},
        {QStringLiteral("35"), QStringLiteral("Estadual São Paulo")},
        {QStringLiteral("41"), QStringLiteral("Estadual Paraná")},
        {QStringLiteral("42"), QStringLiteral("Estadual Santa Catarina")},
        {QStringLiteral("43"), QStringLiteral("Estadual Rio Grande do Sul")},
        {QStringLiteral("50"), QStringLiteral("Estadual Mato Grosso do Sul")},
        {QStringLiteral("51"), QStringLiteral("Estadual Mato Grosso")},
        {QStringLiteral("52"), QStringLiteral("Estadual Goiás")},
        {QStringLiteral("53"), QStringLiteral("Estadual Distrito Federal")},
    };
    return names.value(uf, naoEncontrado());
}

QString Nome_Municipio(Transaction &tr, const QString &code)
{
    // A code whose characters 3 to 6 are "0000" stands for the state manager: "350000" gives
    // Nome_Estado("35"). A short code gets a shorter part from mid, so "35" queries CADMUN with an
    // empty municipality part.
    if (code.mid(2, 4) == QLatin1String("0000")) return Nome_Estado(code.left(2));
    Query q(tr);
    q.add(QStringLiteral("SELECT NOME FROM CADMUN"));
    q.add(QStringLiteral("WHERE CODUF = :UF AND CODMUNIC = :MUN"));
    q.bind(QStringLiteral("UF"), code.left(2)).bind(QStringLiteral("MUN"), code.mid(2, 4));
    // With no row the result is the miss text; otherwise it is the first row's NOME as stored,
    // untrimmed.
    if (!q.first()) return naoEncontrado();
    return q.str(QStringLiteral("NOME"));
}

QString Tira_Acentos(const QString &text)
{
    // Built once, as a function-local static, from two parallel strings: the character at index i
    // of from maps to the one at the same index of to, so § becomes a blank.
    static const QHash<ushort, QChar> table = [] {
        // ç Ç ª º é É ã Ã ü Ü § ê Ê ô Ô á Á à À ó Ó ú Ú õ Õ
        const char16_t from[] = u"\u00E7\u00C7\u00AA\u00BA\u00E9\u00C9\u00E3\u00C3\u00FC\u00DC\u00A7\u00EA\u00CA\u00F4"
                                u"\u00D4\u00E1\u00C1\u00E0\u00C0\u00F3\u00D3\u00FA\u00DA\u00F5\u00D5";
        const char16_t to[] = u"cCaoeEaAuU eEoOaAaAoOuUoO";
        // Both arrays must have the same length, terminator included, or the pairs would shift;
        // the loop stops at the terminating zero of from.
        static_assert(sizeof from == sizeof to);
        QHash<ushort, QChar> t;
        for (size_t i = 0; from[i]; ++i)
            t.insert(from[i], QChar(to[i]));
        return t;
    }();
    QString out = text;
    // Works on the copy in place. A character found in the table is replaced. Any other character
    // of 126 and up or 20 and below becomes a blank, and 21 to 125 stay as they are: "ação" gives
    // "acao".
    for (QChar &c : out) {
        const ushort u = c.unicode();
        const auto it = table.constFind(u);
        if (it != table.constEnd())
            c = *it;
        else if (u >= 126 || u <= 20)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace pqx
