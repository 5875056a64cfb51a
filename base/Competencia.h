#pragma once
// A competence: the month a budget, a table or a file belongs to. Stored and exchanged as
// "AAAAMM", typed by users also as "MM/AAAA". The null competence (unreadable text) comes before
// every other, as an empty text did when competences were compared as text.
#include <QString>

#include <compare>
#include <optional>

namespace pqx
{

class Competencia
{
public:
    enum class Forma { AAAAMM, MMAAAA, Qualquer };

    constexpr Competencia() = default;
    // Year and month (1 to 12) known to be valid: the calendar's constants.
    constexpr Competencia(int ano, int mes) : m_ano(ano), m_mes(mes) {}

    // The text trimmed, in the form(s) accepted; nullopt when it is not a competence.
    static std::optional<Competencia> tenta(const QString &texto, Forma forma = Forma::Qualquer);
    // As tenta, but a text that is not a competence throws Recusa naming it.
    static Competencia le(const QString &texto, Forma forma = Forma::Qualquer);
    // For texts already stored as "AAAAMM": null when unreadable.
    static Competencia de(const QString &aaaamm);

    constexpr bool isNull() const { return m_mes == 0; }
    constexpr int ano() const { return m_ano; }
    constexpr int mes() const { return m_mes; }

    Competencia proxima() const;
    Competencia anterior() const;

    QString aaaamm() const; // "201508"; empty for the null competence
    QString mmAaaa() const; // "08/2015"
    QString rotulo() const; // "AGO/2015", as the status bar shows it; "XXX/XXXX" when null

    constexpr auto operator<=>(const Competencia &) const = default;

private:
    int m_ano = 0;
    int m_mes = 0; // 0: null
};

// The competences where a rule of the national programming changed, each named once with the
// rule it starts. A rule that holds "from" a competence compares with >=, one that holds
// "after" it with >.
namespace Calendario
{
// Procedure codes of nine characters (the unified table) instead of seven.
inline constexpr Competencia inicioTabelaUnificada{2008, 1};
// The pact-era management conditions (with table version 2.00.C).
inline constexpr Competencia inicioCondicoesPacto{2009, 6};
// The procedure table S_PROCED replaces S_PA in the kit and in the values consistency.
inline constexpr Competencia inicioTabelaProced{2012, 8};
// The values of the KWT exchange file are coded by substitution instead of by offset.
inline constexpr Competencia inicioCodificacaoKwt{2014, 8};
// The elective procedures' federal values (PT/GM 2676 of 05/12/2014): one elective component,
// own hospital and professional values, the national-table kit of the same competence.
inline constexpr Competencia inicioEletivasFederais{2015, 8};
// The last competence whose FAEC unit values come from the procedure table, not the local values.
inline constexpr Competencia fimFaecPelaTabela{2015, 9};
// The last competence of the federal values of PT/GM 2676 ("até a compt 12/2015").
inline constexpr Competencia fimFederalPt2676{2015, 12};
// The federal complements come back (after the pause that followed 12/2015).
inline constexpr Competencia retornoComplementoFederal{2017, 6};
// The last competence where four procedures of the eye surgery list take no federal value.
inline constexpr Competencia fimSemFederalCatarata{2019, 7};
// The last competence before the pause of the federal values that PT/GM 90 ended.
inline constexpr Competencia fimFederalAntesPt90{2022, 6};
// Elective federal values of PT/GM 90 of 03/02/2023.
inline constexpr Competencia inicioEletivasPt90{2023, 3};
// The last competence where a local value may be at most the reference value.
inline constexpr Competencia fimLimiteValorReferencia{2023, 8};
// The percentage limits of 300 % and 400 % (and the list's percentage titles).
inline constexpr Competencia inicioPercentuaisAmpliados{2023, 10};
} // namespace Calendario

} // namespace pqx
