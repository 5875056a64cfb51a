/*
 * Builds and runs the procedure and municipality browse queries. Localiza_Def gives each kind's
 * caption, headings, fields, code column and name column. Monta_Localiza picks one of those
 * columns, folds the search text with Texto_Busca and adds it as a bound filter. Executa_Localiza
 * binds the parameters and reads the fields in the definition's order.
 */
#include "programming/core/Localiza.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"

namespace pqx
{

const LocalizaDef &Localiza_Def(TipoLocaliza tipo)
{
    static const LocalizaDef proc{
        TipoLocaliza::Procedimento,
        QStringLiteral("Localiza Procedimento"),
        {QStringLiteral("Procedimento"), QStringLiteral("DV"), QStringLiteral("Nome do Procedimento")},
        {QStringLiteral("PA_ID"), QStringLiteral("PA_DV"), QStringLiteral("PA_DC")},
        QStringLiteral("PA_ID"),
        QStringLiteral("PA_DC")};
    static const LocalizaDef mun{
        TipoLocaliza::Municipio,
        QStringLiteral("Localiza Municipio"),
        {QStringLiteral("UF"), QStringLiteral("Município"), QStringLiteral("Nome do Município")},
        {QStringLiteral("CODUF"), QStringLiteral("CODMUNIC"), QStringLiteral("NOME")},
        QStringLiteral("CODMUNIC"),
        QStringLiteral("NOME")};
    // Both definitions are static, so the returned reference stays valid; any tipo other than
    // Procedimento gets the municipality definition.
    return tipo == TipoLocaliza::Procedimento ? proc : mun;
}

QString Texto_Busca(const QString &texto)
{
    static const struct {
        const char *de;
        char para;
    } kTabela[] = {{"ÀÁÂÃÄàáâã", 'A'}, {"Çç", 'C'},        {"ÈÉÊËèéê", 'E'}, {"ÌÍÎÏìíî", 'I'},
                   {"Ñ", 'N'},         {"ÒÓÔÕÖòóôõ", 'O'}, {"ÙÚÛÜùúû", 'U'}};
    QString t = texto.trimmed().toUpper();
    // Each character becomes the letter of the first entry whose string contains it, so " ação "
    // turns into "ACAO" after trimming and upper-casing.
    for (QChar &c : t)
        for (const auto &e : kTabela)
            if (QString::fromUtf8(e.de).contains(c)) {
                c = QLatin1Char(e.para);
                break;
            }
    return t;
}

ConsultaLocaliza Monta_Localiza(TipoLocaliza tipo, const QString &base, bool porCodigo, const QString &texto)
{
    const LocalizaDef &d = Localiza_Def(tipo);
    ConsultaLocaliza c;
    if (tipo == TipoLocaliza::Procedimento) {
        c.sql = QStringLiteral("select PA_ID, PA_DV, PA_DC from S_PROCED where PA_CMP = :CMP and "
                               "(PA_ELETIVA = '2' or PA_ELETIVA = '3' or PA_ELETIVA = 'S')");
        c.params.insert(QStringLiteral("CMP"), base);
    } else {
        c.sql = QStringLiteral("select CODUF, CODMUNIC, NOME from CADMUN where CODMUNIC <> '0000' AND CODUF = :UF");
        c.params.insert(QStringLiteral("UF"), base);
    }
    // The same column drives both the filter and the order, so a search by name is sorted by name
    // even when there is no search text.
    const QString coluna = porCodigo ? d.colunaCodigo : d.colunaNome;
    const QString busca = Texto_Busca(texto);
    if (!busca.isEmpty()) {
        // Compared as text of any length, so a long search finds nothing instead of failing.
        c.sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" CONTAINING cast(:FILTRO as varchar(200))");
        // The bound text is cut to 200 characters, the width the cast gives it.
        c.params.insert(QStringLiteral("FILTRO"), busca.left(200));
    }
    c.sql += QStringLiteral(" ORDER BY ") + coluna;
    return c;
}

QString Competencia_Localiza(Transaction &tr) { return CompetenciaTrabalho(tr).le(); }

QList<QStringList> Executa_Localiza(Transaction &tr, TipoLocaliza tipo, const ConsultaLocaliza &c)
{
    Query q(tr, c.sql);
    for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    QList<QStringList> out;
    while (q.next()) {
        QStringList l;
        // Columns follow campos, so each result row lines up with the headings.
        for (const QString &campo : Localiza_Def(tipo).campos)
            l << q.str(campo).trimmed();
        out << l;
    }
    q.close();
    return out;
}

} // namespace pqx
