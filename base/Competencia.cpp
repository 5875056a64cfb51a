/*
 * Parses a trimmed text into a year and month and formats them back as "AAAAMM", "MM/AAAA" or a
 * month label. tenta picks the form by length and monta checks digits and range. le throws Recusa
 * naming the accepted forms, and de falls back to the null competence. Stepping and formatting
 * return the null competence unchanged or as a fixed text.
 */
#include "base/Competencia.h"
#include "base/Falha.h"

namespace pqx
{
namespace
{

// An empty part, or one with any character besides ASCII 0 to 9, makes the whole text unreadable.
bool digitos(QStringView s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}

std::optional<Competencia> monta(QStringView ano, QStringView mes)
{
    if (!digitos(ano) || !digitos(mes)) return std::nullopt;
    const int a = ano.toInt(), m = mes.toInt();
    if (a < 1 || m < 1 || m > 12) return std::nullopt;
    return Competencia(a, m);
}

} // namespace

std::optional<Competencia> Competencia::tenta(const QString &texto, Forma forma)
{
    const QStringView t = QStringView(texto).trimmed();
    // Length picks the form: "201508" splits into 2015 and 08, and "08/2015" into 08 and 2015. At
    // most four digits ever reach toInt.
    if (t.size() == 6 && forma != Forma::MMAAAA) return monta(t.left(4), t.mid(4, 2));
    if (t.size() == 7 && t[2] == QLatin1Char('/') && forma != Forma::AAAAMM) return monta(t.mid(3, 4), t.left(2));
    return std::nullopt;
}

Competencia Competencia::le(const QString &texto, Forma forma)
{
    if (const auto c = tenta(texto, forma)) return *c;
    const QString formas = forma == Forma::AAAAMM   ? QStringLiteral("AAAAMM")
                           : forma == Forma::MMAAAA ? QStringLiteral("MM/AAAA")
                                                    : QStringLiteral("AAAAMM ou MM/AAAA");
    throw Recusa(QStringLiteral("Competência inválida: %1 (informe %2, mês de 01 a 12)").arg(texto.trimmed(), formas));
}

Competencia Competencia::de(const QString &aaaamm) { return tenta(aaaamm, Forma::AAAAMM).value_or(Competencia()); }

Competencia Competencia::proxima() const
{
    if (isNull()) return {};
    // December wraps into January of the next year, so 2015/12 gives 2016/01.
    return m_mes == 12 ? Competencia(m_ano + 1, 1) : Competencia(m_ano, m_mes + 1);
}

Competencia Competencia::anterior() const
{
    if (isNull()) return {};
    return m_mes == 1 ? Competencia(m_ano - 1, 12) : Competencia(m_ano, m_mes - 1);
}

QString Competencia::aaaamm() const
{
    if (isNull()) return {};
    return QStringLiteral("%1%2").arg(m_ano, 4, 10, QLatin1Char('0')).arg(m_mes, 2, 10, QLatin1Char('0'));
}

QString Competencia::mmAaaa() const
{
    if (isNull()) return {};
    return QStringLiteral("%1/%2").arg(m_mes, 2, 10, QLatin1Char('0')).arg(m_ano, 4, 10, QLatin1Char('0'));
}

QString Competencia::rotulo() const
{
    static const char *const meses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                        "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    if (isNull()) return QStringLiteral("XXX/XXXX");
    // Months index the table as 1 to 12, and short years are zero-padded: year 999 in August reads
    // "AGO/0999".
    return QLatin1String(meses[m_mes - 1]) + QLatin1Char('/') +
           QString::number(m_ano).rightJustified(4, QLatin1Char('0'));
}

} // namespace pqx
