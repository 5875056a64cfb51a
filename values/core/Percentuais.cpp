/*
 * Checks and reads the federal percentage fields with rules that depend on the competence. Blank
 * fields read as absent, and a competence is compared against calendar cut-offs or the text
 * "202501". Verifica_Saida_Percentual checks one component II field when the user leaves it.
 * Verifica_Percentuais checks the whole form and returns the first failure in field order.
 * Verifica_Perc_Lista checks one percentage of an elective list row.
 */
#include "values/core/Percentuais.h"
#include "base/Competencia.h"

namespace pqx
{

namespace
{
// Whole percentages as Money at its fixed scale, so inteiro(100) compares equal to a typed "100".
Money inteiro(int n) { return Money::fromRaw(int64_t(n) * Money::kScale); }

// "Amb.", "Hosp." or "Prof." of a field.
QString parte(CampoPerc c)
{
    switch (c) {
    case CampoPerc::SA2:
    case CampoPerc::SA3:
        return QStringLiteral("Amb.");
    case CampoPerc::SH2:
    case CampoPerc::SH3:
        return QStringLiteral("Hosp.");
    default:
        return QStringLiteral("Prof.");
    }
}

ChecagemPerc falha(CampoPerc campo, const QString &mensagem) { return {false, campo, mensagem}; }

QString invalido(const QString &parte) { return QStringLiteral("Perc. ") + parte + QStringLiteral(" inválido! "); }
QString superior(const QString &parte, const QString &limite)
{
    return QStringLiteral("Perc. ") + parte + QStringLiteral(" inválido! Não deve ser superior a ") + limite +
           QStringLiteral("%!");
}
} // namespace

std::optional<Money> Le_Percentual(const QString &texto)
{
    // A blank text is no value at all, which is different from a typed zero.
    if (texto.trimmed().isEmpty()) return std::nullopt;
    return Le_Valor(texto);
}

FormatoPerc Formato_Percentuais(const QString &cmp)
{
    return {Competencia::de(cmp) >= Calendario::inicioEletivasFederais,
            Competencia::de(cmp) >= Calendario::retornoComplementoFederal};
}

PercentuaisFederais Percentuais_Do_Pedido(const CamposPerc &c, bool usaLista)
{
    // Blank fields become zero in the request.
    auto v = [](const QString &t) { return Le_Percentual(t).value_or(Money()); };
    PercentuaisFederais p;
    p.sa2 = v(c.sa2), p.sh2 = v(c.sh2), p.sp2 = v(c.sp2);
    p.sa3 = v(c.sa3), p.sh3 = v(c.sh3), p.sp3 = v(c.sp3);
    p.usaLista = usaLista;
    return p;
}

ChecagemPerc Verifica_Saida_Percentual(const QString &cmp, CampoPerc campo, const QString &texto)
{
    // Only the three component II fields are checked on exit; any other field passes.
    if (campo != CampoPerc::SA2 && campo != CampoPerc::SH2 && campo != CampoPerc::SP2) return {};
    const std::optional<Money> v = Le_Percentual(texto);
    if (!v) return falha(campo, invalido(parte(campo)));
    // From "202501" on, a component II field above 400 is refused.
    if (cmp >= QLatin1String("202501") && *v > inteiro(400))
        return falha(campo, superior(parte(campo), QStringLiteral("400")));
    return {};
}

ChecagemPerc Verifica_Percentuais(const QString &cmp, bool pedeMunicipio, const CamposPerc &c)
{
    if (pedeMunicipio && c.municipio.trimmed().isEmpty())
        return falha(CampoPerc::Municipio, QStringLiteral("Informe um municipio! "));
    const bool antes201508 = Competencia::de(cmp) < Calendario::inicioEletivasFederais;
    const bool ate202309 = Competencia::de(cmp) < Calendario::inicioPercentuaisAmpliados;
    // Component II of one part, then component III of the same part.
    auto componente2 = [&](CampoPerc campo, const QString &texto, int limite202310) -> ChecagemPerc {
        const QString p = parte(campo);
        const std::optional<Money> v = Le_Percentual(texto);
        // A blank or negative field is invalid. Before the federal electives start the message
        // names component 2.
        if (!v || *v < Money())
            return falha(campo, antes201508 ? QStringLiteral("Perc. ") + p + QStringLiteral(" Componente 2 inválido! ")
                                            : invalido(p));
        // Between the federal electives' start and the widened percentages the limit is 100. From
        // the widened percentages on it is 300 for ambulatory and 400 for the other parts, checked
        // only when no municipality is asked for.
        if (!antes201508 && ate202309 && *v > inteiro(100)) return falha(campo, superior(p, QStringLiteral("100")));
        if (!ate202309 && !pedeMunicipio && *v > inteiro(limite202310))
            return falha(campo, superior(p, QString::number(limite202310)));
        return {};
    };
    auto componente3 = [&](CampoPerc campo, const QString &texto) -> ChecagemPerc {
        const std::optional<Money> v = Le_Percentual(texto);
        if (!v || *v < Money())
            return falha(campo, QStringLiteral("Perc. ") + parte(campo) + QStringLiteral(" Componente 3 inválido! "));
        return {};
    };
    // All six checks are evaluated in order SA2, SA3, SH2, SH3, SP2, SP3, and the first failure is
    // returned.
    for (const ChecagemPerc &k : {componente2(CampoPerc::SA2, c.sa2, 300), componente3(CampoPerc::SA3, c.sa3),
                                  componente2(CampoPerc::SH2, c.sh2, 400), componente3(CampoPerc::SH3, c.sh3),
                                  componente2(CampoPerc::SP2, c.sp2, 400), componente3(CampoPerc::SP3, c.sp3)})
        if (!k.ok) return k;
    // Every field is a number here.
    if (*Le_Percentual(c.sh2) > *Le_Percentual(c.sp2))
        return falha(CampoPerc::SP2, antes201508
                                         ? QStringLiteral("O Percentual Profissional Comp.2 é inferior ao Hospitalar "
                                                          "Comp.2 !")
                                         : QStringLiteral("O Percentual Profissional é inferior ao Hospitalar!"));
    // The component III hospital-over-professional rule applies only before the federal electives
    // start.
    if (antes201508 && *Le_Percentual(c.sh3) > *Le_Percentual(c.sp3))
        return falha(CampoPerc::SP3,
                     QStringLiteral("O Percentual Profissional Comp.3 é inferior ao Hospitalar Comp.3 !"));
    return {};
}

SaidaPercLista Verifica_Perc_Lista(const QString &cmp, char campo, const QString &texto, const QString &hospital,
                                   bool temProcedimento, const std::optional<QString> &maximo)
{
    const QString p = campo == 'A'   ? QStringLiteral("Amb.")
                      : campo == 'H' ? QStringLiteral("Hosp.")
                                     : QStringLiteral("Prof.");
    const std::optional<Money> v = Le_Percentual(texto);
    if (!v) return {false, false, invalido(p)};
    const bool de202310 = Competencia::de(cmp) >= Calendario::inicioPercentuaisAmpliados;
    // A maximum that reads as 0, and toInt of a non-number also gives 0, marks a procedure that
    // takes no federal percentage.
    const bool maximoZero = maximo && maximo->trimmed().toInt() == 0;
    const QString naoAceita = QStringLiteral("Perc. ") + p +
                              (campo == 'A' ? QStringLiteral(" inválido! Procedimento não aceita percentual Federal.")
                                            : QStringLiteral(" inválido! Procedimento não aceita percentual federal."));
    if (campo == 'P') {
        const std::optional<Money> h = Le_Percentual(hospital);
        // A professional percentage below the hospital one is refused. A blank hospital field
        // skips this rule.
        if (h && *h > *v) return {false, false, QStringLiteral("O Percentual Profissional é inferior ao Hospitalar!")};
    }
    // From the widened percentages on, a value above 300 is refused only for a row with a
    // procedure, unless it is an ambulatory value with a zero maximum.
    if (de202310 && *v > inteiro(300)) {
        if (campo == 'A' && maximoZero) return {true, true, naoAceita};
        if (temProcedimento) return {false, false, superior(p, QStringLiteral("300"))};
    }
    // From "202501" with a maximum, for example a maximum of "150": any positive value is refused
    // when the maximum is 0, and 160 is refused as above 150%.
    if (cmp >= QLatin1String("202501") && maximo) {
        const int m = maximo->trimmed().toInt();
        if (m == 0 && *v > Money()) return {true, true, naoAceita};
        if (*v > inteiro(m)) return {false, false, superior(p, QString::number(m))};
    }
    return {};
}

} // namespace pqx
