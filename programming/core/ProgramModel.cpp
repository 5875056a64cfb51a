/*
 * Maps the stored codes of a programming item to what the program shows and tests. Financing types
 * map to names and tab captions, statuses to marks, assessment level codes to labels, and
 * procedure codes to their level and aggregate prefix. Code levels come only from the code's
 * length and trailing zeros. Calcula_Totais derives the budget, increment and total from quantity,
 * unit value and percentage.
 */
#include "programming/core/ProgramModel.h"

#include <array>

namespace pqx
{

QString Nome_Financiamento(const QString &tpfin)
{
    if (tpfin == TPFIN_PAB) return QStringLiteral("PAB");
    if (tpfin == TPFIN_MAC) return QStringLiteral("MAC");
    if (tpfin == TPFIN_FAEC) return QStringLiteral("FAEC");
    return {};
}

QString Tipo_Financiamento(const QString &nome)
{
    const QString n = nome.trimmed().toUpper();
    // Matching ignores case and surrounding blanks, so " mac " gives TPFIN_MAC.
    if (n == QLatin1String("PAB")) return TPFIN_PAB;
    if (n == QLatin1String("MAC")) return TPFIN_MAC;
    if (n == QLatin1String("FAEC")) return TPFIN_FAEC;
    return {};
}

QString Aba_Financiamento(const QString &tpfin)
{
    if (tpfin == TPFIN_PAB) return QStringLiteral("Programação PAB/V.SAUDE");
    if (tpfin == TPFIN_MAC) return QStringLiteral("Programação MAC/INC.MAC");
    if (tpfin == TPFIN_FAEC) return QStringLiteral("Programação FAEC e AF/MDE");
    return {};
}

QString Marcador_Status(const QString &status)
{
    if (status == STATUS_PROGRAMADO || status == STATUS_AVISO) return QStringLiteral("*");
    if (status == STATUS_ERRO) return QStringLiteral("ERRO");
    return {};
}

// These are the same statuses that Marcador_Status marks with "*".
bool Status_Exportavel(const QString &status) { return status == STATUS_PROGRAMADO || status == STATUS_AVISO; }

namespace
{
struct Nivel {
    const char *codigo;
    const char *rotulo;
};
constexpr Nivel kNiveis[] = {
    {"1", "Grupo"}, {"2", "Sub-Grupo"}, {"3", "F.Organiz"}, {"4", "Procedim"}, {"5", "Proc.atr"},
};

bool zerosFrom(const QString &code, int first) // characters first..end (1-based) are all "0"
{
    // A start past the end checks nothing and returns true.
    for (qsizetype i = first - 1; i < code.size(); ++i)
        if (code.at(i) != QLatin1Char('0')) return false;
    return true;
}
} // namespace

namespace
{
// Made once: every row of a large file shares these copies.
const QString &textoNivel(size_t i, bool rotulo)
{
    static const auto textos = [] {
        std::array<std::array<QString, 2>, std::size(kNiveis)> t;
        for (size_t k = 0; k < std::size(kNiveis); ++k)
            t[k] = {QString::fromUtf8(kNiveis[k].codigo), QString::fromUtf8(kNiveis[k].rotulo)};
        return t;
    }();
    return textos[i][rotulo ? 1 : 0];
}
} // namespace

QString Rotulo_Nivel_Apuracao(const QString &codigo)
{
    for (size_t i = 0; i < std::size(kNiveis); ++i)
        if (codigo == QLatin1String(kNiveis[i].codigo)) return textoNivel(i, true);
    return {};
}

QString Codigo_Nivel_Apuracao(const QString &rotulo)
{
    for (size_t i = 0; i < std::size(kNiveis); ++i)
        if (rotulo == QLatin1String(kNiveis[i].rotulo)) return textoNivel(i, false);
    return {};
}

void Rotulo_Nivel_Apuracao(const QString &codigo, QString &rotulo)
{
    const QString r = Rotulo_Nivel_Apuracao(codigo);
    if (!r.isEmpty()) rotulo = r;
}

void Codigo_Nivel_Apuracao(const QString &rotulo, QString &codigo)
{
    const QString c = Codigo_Nivel_Apuracao(rotulo);
    if (!c.isEmpty()) codigo = c;
}

// "0300000" is a group: it has seven characters, all zero from the third on.
bool Eh_Grupo(const QString &code) { return (code.size() == 7 || code.size() == 9) && zerosFrom(code, 3); }

bool Eh_SubGrupo(const QString &code) { return (code.size() == 7 || code.size() == 9) && zerosFrom(code, 5); }

bool Eh_Forma_Organizacao(const QString &code)
{
    // "0301100" is a form because its sixth and seventh characters are zero; every group and
    // sub-group also passes this test.
    if (code.size() == 7) return zerosFrom(code, 6);
    if (code.size() == 9) return zerosFrom(code, 7);
    return false;
}

bool Eh_Procedimento(const QString &code)
{
    // Because every aggregate passes the form test, this holds only for codes that are not
    // aggregates at any level; "0301101" is a procedure.
    return (code.size() == 7 || code.size() == 9) && !Eh_Forma_Organizacao(code);
}

QString Nivel_Codigo(const QString &code)
{
    // The coarser tests come first, so "0300000", which also passes the sub-group and form tests,
    // is level "1".
    if (Eh_Grupo(code)) return QStringLiteral("1");
    if (Eh_SubGrupo(code)) return QStringLiteral("2");
    if (Eh_Forma_Organizacao(code)) return QStringLiteral("3");
    if (Eh_Procedimento(code)) return QStringLiteral("4");
    return {};
}

QString Prefixo_Agregado(const QString &code)
{
    // "0301100" gives "03011", and "0301000" gives "0301".
    if (Eh_Grupo(code)) return code.left(2);
    if (Eh_SubGrupo(code)) return code.left(4);
    if (Eh_Forma_Organizacao(code)) return code.left(5);
    return {};
}

TotaisItem Calcula_Totais(qint64 quantidade, Money valorUnitario, Money percentual)
{
    TotaisItem t;
    // For example, quantity 10 at a unit value of 12,50 gives a budget of 125,00; with 20% the
    // increment is 25,00 and the total 150,00.
    t.valorOrcado = valorUnitario * quantidade;
    t.valorIncr = t.valorOrcado.percent(percentual);
    t.total = t.valorOrcado + t.valorIncr;
    return t;
}

QString Percentual_Texto(Money pct)
{
    QString s = pct.format(2);
    // Thousands points are removed before the decimal comma becomes a point, so "1.250,00" becomes
    // "1250.00".
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

Money Limite_Plausivel_Item() { return Money::fromCents(5'000'000'000LL); }

QString Pergunta_Valor_Implausivel(const QString &codigo, Money valor)
{
    return QStringLiteral("O valor orçado do item ") + codigo + QStringLiteral(" (R$ ") + valor.format() +
           QStringLiteral(") passa de R$ ") + Limite_Plausivel_Item().format() +
           QStringLiteral(" no mês.\n\nConfirma a quantidade e o valor?");
}

} // namespace pqx
