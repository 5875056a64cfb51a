/*
 * Money-based rules for federal complements: which column applies by UF and competence, decoding
 * the maximum percentage, validating federal values against references and maxima, and percentage
 * arithmetic with explicit rounding. It also reads the percentage list file.
 * Aplica_O_Perc_Federal_No_Grid ties these together: it picks a row's percentages by elective kind
 * or from the list, caps them at the maximum, and lowers the hospital part one cent at a time
 * until Valor_Federal_Valido accepts it.
 */
#include "values/core/FederalRules.h"
#include "base/Competencia.h"
#include "schema/core/updates/ValueCodec.h"

#include <QFile>
#include <QTextStream>

#include "session/core/Relatorio.h"

namespace pqx
{

namespace
{

struct UfSigla {
    const char *ibge;
    const char *sigla;
};
// Maps the two-digit state prefix of the municipality code to the abbreviation used in per-UF
// column names.
constexpr UfSigla kUf[] = {
    {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
    {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
    {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
    {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"},
};

const QString kGeral = QStringLiteral("COMPLFEDERAL");
const QString kZero = QStringLiteral("0,00");

// Integer division rounded half away from zero.
int64_t divRound(int64_t num, int64_t den)
{
    // Rounds on magnitudes, then restores the sign: divRound(5,2) gives 3 and divRound(-7,2) gives
    // -4.
    const bool neg = (num < 0) != (den < 0);
    const int64_t n = num < 0 ? -num : num, d = den < 0 ? -den : den;
    const int64_t q = (n + d / 2) / d;
    return neg ? -q : q;
}

// (federal - reference) x 100 / reference, rounded to two decimals, in hundredths of a percent.
// A reference of 0 gives 0: there is no share to compare.
int64_t parcela(Money fed, Money ref)
{
    if (ref.raw() == 0) return 0;
    // 128-bit arithmetic keeps the raw difference times 10000 from overflowing int64.
    __extension__ typedef __int128 i128;
    // The result does not depend on the Money scale: fed 120,00 with ref 100,00 gives 20 x 10000 /
    // 100 = 2000, which is 20,00%.
    const i128 num = i128(fed.raw() - ref.raw()) * 10000;
    const i128 den = ref.raw();
    const bool neg = (num < 0) != (den < 0);
    const i128 n = num < 0 ? -num : num, d = den < 0 ? -den : den;
    const i128 q = (n + d / 2) / d;
    return int64_t(neg ? -q : q);
}

// m x reference / 100 rounded to cents.
Money limite(Money ref, int64_t pct) { return Money::fromCents(divRound(ref.raw() * pct, 100 * 100)); }

// A missing or unreadable cell reads as 0.
Money cel(const QStringList &row, int col) { return Le_Valor(row.value(col)).value_or(Money()); }

} // namespace

QString Coluna_Compl_UF(const QString &competencia, const QString &municipioCtr)
{
    // YYYYMM strings compare correctly as text. Before 202508 there is one general column; from
    // 202508 there is a column per UF, and an unknown prefix falls back to the general one.
    if (competencia < QLatin1String("202508")) return kGeral;
    const QString uf = municipioCtr.left(2);
    for (const auto &u : kUf)
        if (uf == QLatin1String(u.ibge)) return QStringLiteral("COMPLFED_") + QLatin1String(u.sigla);
    return kGeral;
}

QString Coluna_Percentual_Maximo(const QString &competencia, const QString &municipioCtr)
{
    // From 202501 to 202508 the maximum comes from the general column, even in 202508 when the
    // complement already uses the UF column.
    if (competencia >= QLatin1String("202501") && competencia <= QLatin1String("202508")) return kGeral;
    return Coluna_Compl_UF(competencia, municipioCtr);
}

QString Percentual_Maximo_Decodificado(const QString &decoded, const QString &competencia, const QString &procedimento)
{
    // Only the first 16 characters count, and the first nine must match the procedure's, otherwise
    // "000". The percentage is three characters starting at index 10 before 202509 and index 9
    // from it, with letters removed.
    const QString t = decoded.trimmed().left(16);
    if (t.size() < 9 || t.left(9) != procedimento.left(9)) return QStringLiteral("000");
    const int start = competencia < QLatin1String("202509") ? 10 : 9; // 0-based
    QString pct = t.mid(start, 3);
    pct.removeIf([](QChar c) { return c.isLetter(); });
    return pct;
}

QString Percentual_Maximo(const std::optional<QString> &stored, const QString &competencia, const QString &procedimento,
                          const ValueCodecKeys &keys)
{
    // No stored value means no maximum (empty). An undecodable value gives "000", which is a
    // maximum of 0.
    if (!stored) return QString();
    const auto decoded = Decodifica_Valor(*stored, keys);
    if (!decoded) return QStringLiteral("000");
    return Percentual_Maximo_Decodificado(*decoded, competencia, procedimento);
}

int Inteiro_Ou_Zero(const QString &text, bool *ok)
{
    // ok reports whether the text parsed; unparseable text gives 0.
    bool good = false;
    const int v = text.trimmed().toInt(&good);
    if (ok) *ok = good;
    return good ? v : 0;
}

bool Valor_Federal_Valido(const QString &maximo, Money refSH, Money refSP, const QString &competencia, Money fedSA,
                          Money refSA, Money fedSP, Money fedSH)
{
    // An unparseable maximum counts as 0, but only blank text counts as having no maximum.
    const int64_t m = Inteiro_Ou_Zero(maximo);
    const bool semMaximo = maximo.trimmed().isEmpty();
    // The hospital rules apply only when both SH and SP are positive.
    const bool hospitalar = fedSH > Money() && fedSP > Money();
    // The professional part may not get a smaller share than the hospital part.
    if (hospitalar && parcela(fedSP, refSP) < parcela(fedSH, refSH)) return false;
    if (Competencia::de(competencia) >= Calendario::inicioEletivasFederais &&
        Competencia::de(competencia) <= Calendario::fimLimiteValorReferencia) {
        // Within this window no part may exceed its reference.
        if (fedSA > refSA || fedSH > refSH || fedSP > refSP) return false;
    }
    if (Competencia::de(competencia) > Calendario::fimLimiteValorReferencia && semMaximo && hospitalar) {
        // After the window, hospital values with no maximum may reach four times the reference.
        if (fedSA > refSA * 4 || fedSH > refSH * 4 || fedSP > refSP * 4) return false;
    }
    if (!semMaximo && hospitalar) {
        const Money fed[3] = {fedSA, fedSH, fedSP};
        const Money ref[3] = {refSA, refSH, refSP};
        int64_t a[3];
        for (int i = 0; i < 3; ++i) {
            // fed+ref against ref gives the federal share in whole percent, rounded up. Each part
            // is capped at the smaller of that share and m, and SP's share must not be below SH's.
            a[i] = Aumento_Percentual(fed[i] + ref[i], ref[i]);
            const Money permitido = a[i] > m ? limite(ref[i], m) : limite(ref[i], a[i]);
            if (fed[i] > permitido) return false;
        }
        if (a[2] < a[1]) return false;
    }
    return true;
}

qint64 Aumento_Percentual(Money a, Money b)
{
    // A zero base gives 0 instead of dividing by zero.
    if (b.raw() == 0) return 0;
    __extension__ typedef __int128 i128;
    i128 num = i128(a.raw() - b.raw()) * 100;
    i128 den = b.raw();
    // With a positive denominator, truncation already rounds negatives up, so only positive
    // inexact quotients get +1. For example, 100,50 against 100 gives 0 then 1.
    if (den < 0) num = -num, den = -den;
    // ceiling of num / den
    i128 q = num / den;
    if (num % den != 0 && num > 0) ++q;
    return qint64(q);
}

QString Percentual_Do_Valor(Money valor, Money percentual)
{
    // A non-positive value or percentage gives "0,00".
    if (valor <= Money() || percentual <= Money()) return kZero;
    const int64_t r4 = valor.percent(percentual).raw(); // four decimals
    // Example: a four-decimal 12,3457 (raw 123457) rounds to 12346, then r3/10 truncates to 1234
    // cents, which prints "12,34".
    const int64_t r3 = divRound(r4, 10);                // "######0.000"
    return Texto_Valor(Money::fromCents(r3 / 10));      // cut after the second decimal
}

// The one form of an amount in every grid: "6.665,40".
QString Texto_Valor(Money v) { return v.format(2); }

std::optional<Money> Le_Valor(const QString &text)
{
    // The complement columns are NUMERIC(15,2); an empty cell is 0.
    const AmountRead r = Money::read(text, AmountForm::TypedDot, AmountRange::numeric(15, 2), Blank::Zero);
    return r.ok() ? std::optional<Money>(r.value()) : std::nullopt;
}

bool Eh_Hospitalar(const QString &tpreg)
{
    // Substring matches: one tpreg may hold several codes, so a procedure can be both hospital and
    // outpatient.
    return tpreg.contains(QLatin1String("03")) || tpreg.contains(QLatin1String("04")) ||
           tpreg.contains(QLatin1String("05"));
}

bool Eh_Ambulatorial(const QString &tpreg)
{
    for (const char *c : {"01", "02", "06", "07", "08", "09"})
        if (tpreg.contains(QLatin1String(c))) return true;
    return false;
}

bool Eh_Eletiva(const QString &e)
{
    // "3" selects the third percentage set in the grid; "S" and "2" use the second.
    return e == QLatin1String("S") || e == QLatin1String("2") || e == QLatin1String("3");
}

bool Federal_Suspenso(const QString &codigo, const QString &competencia)
{
    // Only strictly between the two calendar bounds; codes are compared in their masked form.
    if (!(Competencia::de(competencia) > Calendario::fimSemFederalCatarata &&
          Competencia::de(competencia) < Calendario::inicioEletivasPt90))
        return false;
    return codigo == QLatin1String("040505009-7") || codigo == QLatin1String("040505010-0") ||
           codigo == QLatin1String("040505011-9") || codigo == QLatin1String("040505037-2");
}

QString Arquivo_Lista_Eletivas() { return Pasta_Relatorios() + QStringLiteral("/rel_proc_elet_incr_fed.txt"); }

std::optional<ListaPercentuais> Carrega_Lista_Percentuais(const QString &path)
{
    QFile f(path);
    // An unreadable file gives nullopt, which differs from an empty list.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    ListaPercentuais out;
    auto pct = [](const QString &s) {
        const Money v = Le_Valor(s).value_or(Money());
        // Percentages below 0 or above 400 become 0.
        return (v < Money() || v > Money::fromCents(40000)) ? Money() : v;
    };
    while (!f.atEnd()) {
        const QStringList f5 = QString::fromLatin1(f.readLine()).trimmed().split(QLatin1Char(';'));
        // Lines with fewer than five fields are skipped. The code keeps only its digits, and
        // fields 2 to 4 are SA, SH and SP.
        if (f5.size() < 5) continue;
        QString code = f5.at(0);
        code.removeIf([](QChar c) { return !c.isDigit(); });
        if (code.isEmpty()) continue;
        out.insert(code, {pct(f5.at(2)), pct(f5.at(3)), pct(f5.at(4))});
    }
    return out;
}

QStringList Aplica_O_Perc_Federal_No_Grid(QList<QStringList> &rows, const PercentuaisFederais &p,
                                          const QString &competencia, const ListaPercentuais &lista)
{
    QStringList maximosInvalidos;
    auto zeraFederal = [](QStringList &r) {
        for (int c = ColVal::FederalSA; c <= ColVal::FederalHosp; ++c)
            r[c] = kZero;
    };
    for (QStringList &r : rows) {
        // Short rows are padded so that every column index is valid for reading and writing.
        while (r.size() < ColVal::Count)
            r << QString();
        const QString e = r.at(ColVal::Eletiva);
        // A non-elective row has every federal column set to zero.
        if (!Eh_Eletiva(e)) {
            zeraFederal(r);
            continue;
        }
        const bool comp3 = e == QLatin1String("3");
        Money pSA = comp3 ? p.sa3 : p.sa2, pSH = comp3 ? p.sh3 : p.sh2, pSP = comp3 ? p.sp3 : p.sp2;
        // In list mode the list replaces the percentages, and a code missing from the list zeroes
        // the row.
        if (p.usaLista) {
            QString digits = r.at(ColVal::Codigo);
            digits.removeIf([](QChar c) { return !c.isDigit(); });
            const auto it = lista.constFind(digits);
            if (it == lista.constEnd()) {
                zeraFederal(r);
                continue;
            }
            pSA = it->sa, pSH = it->sh, pSP = it->sp;
        }
        const QString mTexto = r.at(ColVal::Maximo).trimmed();
        const bool temMaximo = !mTexto.isEmpty();
        bool mOk = true;
        const int m = Inteiro_Ou_Zero(mTexto, &mOk);
        // A non-numeric maximum is reported and read as 0, which zeroes the complement below.
        if (temMaximo && !mOk) maximosInvalidos << r.at(ColVal::Codigo);
        const Money mPct = Money::fromCents(int64_t(m) * 100);
        const QString mUsado = temMaximo ? QString::number(m) : QString();
        const Money refSA = cel(r, ColVal::RefSA), refSH = cel(r, ColVal::RefSH), refSP = cel(r, ColVal::RefSP);
        const QString tpreg = r.at(ColVal::TipoRegistro);

        if (Eh_Hospitalar(tpreg)) {
            QString sh = pSH > Money() ? Percentual_Do_Valor(refSH, pSH) : kZero;
            QString sp = pSP > Money() ? Percentual_Do_Valor(refSP, pSP) : kZero;
            if (temMaximo) {
                // A maximum of 0 forbids any complement; otherwise a percentage above the maximum
                // is cut to it.
                if (m == 0) {
                    sh = sp = kZero;
                } else {
                    if (pSH > mPct) sh = Percentual_Do_Valor(refSH, mPct);
                    if (pSP > mPct) sp = Percentual_Do_Valor(refSP, mPct);
                }
            }
            Money fSH = cel({sh}, 0), fSP = cel({sp}, 0);
            const Money cent = Money::fromCents(1);
            // Only SH is lowered; SP keeps its value. SA and its reference are passed as 0 so only
            // the hospital rules decide. If SH reaches zero, both parts are zeroed.
            while (!Valor_Federal_Valido(mUsado, refSH, refSP, competencia, Money(), Money(), fSP, fSH)) {
                fSH -= cent;
                if (fSH <= Money()) {
                    fSH = Money();
                    fSP = Money();
                    break;
                }
            }
            r[ColVal::FederalSH] = Texto_Valor(fSH);
            r[ColVal::FederalSP] = Texto_Valor(fSP);
            r[ColVal::FederalHosp] = Texto_Valor(fSH + fSP);
        }
        if (Eh_Ambulatorial(tpreg)) {
            QString sa = pSA > Money() ? Percentual_Do_Valor(refSA, pSA) : kZero;
            if (temMaximo) {
                if (m == 0)
                    sa = kZero;
                else if (pSA > mPct)
                    sa = Percentual_Do_Valor(refSA, mPct);
            }
            // Outside set "3", an SA the rules refuse falls back to the reference SA; set "3"
            // keeps the computed value.
            if (!comp3 &&
                !Valor_Federal_Valido(mUsado, Money(), Money(), competencia, cel({sa}, 0), refSA, Money(), Money()))
                sa = Texto_Valor(refSA);
            r[ColVal::FederalSA] = sa;
        } else {
            r[ColVal::FederalSA] = kZero;
        }
        // Suspension is applied last and overrides everything computed above.
        if (Federal_Suspenso(r.at(ColVal::Codigo), competencia)) zeraFederal(r);
    }
    // Codes whose maximum could not be read, for the caller to report.
    return maximosInvalidos;
}

} // namespace pqx
