/*
 * Builds the five heading lines every report prints from the manager profile, and places them with
 * the report title in a page header band. It also holds small helpers shared by the report
 * loaders: money reading of nullable fields, code-to-name maps, and the cancellation check made
 * every thousand rows.
 */
#include "reports/core/Heading.h"
#include "db/core/Database.h"
#include "db/core/Query.h"
#include "ui/core/Progress.h"
#include "session/core/Municipio.h"
#include "values/core/Profile.h"

namespace pqx
{

using namespace report;

ReportHeading loadReportHeading(Transaction &tr)
{
    const Profile p = loadProfile(tr);
    ReportHeading h;
    const int tipo = tipoIndex(p.tipo);
    h.left << QStringLiteral("SISTEMA ÚNICO DE SAÚDE - SUS") << (tipo >= 0 ? tipoLabelText(tipo) : QString())
           << p.nome.trimmed();
    QString estado, municipio;
    const QString mn = p.mn.trimmed();
    // Only a six-character code is used. Its first two characters give the state, and "0000" in
    // the rest means there is no municipality. In that case the second right line falls back to
    // "Programação Físico-Orçamentária".
    if (mn.size() == 6) {
        estado = Nome_Estado(mn.left(2));
        // The prefix "Estadual " is 9 characters long, so mid(9) keeps only the state name.
        if (estado.startsWith(QLatin1String("Estadual "))) estado = estado.mid(9);
        // The not-found text is shown as it is, without the "Estado: " label.
        if (estado != naoEncontrado()) estado = QStringLiteral("Estado: ") + estado;
        if (mn.mid(2) != QLatin1String("0000"))
            municipio = QStringLiteral("Município: ") + Nome_Municipio(tr, mn).trimmed();
    }
    h.right << estado << (municipio.isEmpty() ? QStringLiteral("Programação Físico-Orçamentária") : municipio);
    return h;
}

double addHeading(Report &r, Band &band, const ReportHeading &h, const QString &title)
{
    const double width = r.page.width() - r.page.marginLeft - r.page.marginRight;
    for (int i = 0; i < h.left.size(); ++i)
        band.elements << text(0, i * 4.5, width * 0.6, h.left[i], Align::Left, bold());
    for (int i = 0; i < h.right.size(); ++i)
        band.elements << text(width * 0.5, i * 4.5, width * 0.5, h.right[i], Align::Right, bold());
    band.elements << text(0, 15, width, title, Align::Center, bold(14));
    // Lines are spaced 4.5 mm apart, so the three left lines end before the title at 15. The fixed
    // 22 assumes at most three lines on a side.
    return 22;
}

QString competenciaMesAno(const QString &cmp) { return cmp.mid(4, 2) + QLatin1Char('/') + cmp.left(4); }

MoneyFn moneyField(const Report &r, const QString &name)
{
    const int i = r.data.fieldIndex(name);
    // The field index is resolved once, when the function is made. The returned function turns
    // null into zero Money.
    return [i](const DataSource &d, int row) {
        const QVariant &v = d.value(row, i);
        return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
    };
}

QHash<QString, QString> codeNames(Transaction &tr, const QString &sql, const QString &cmp)
{
    QHash<QString, QString> out;
    Query q(tr, sql);
    if (!cmp.isNull()) q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next())
        out.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    q.close();
    return out;
}

bool stopRequested(Progress *progress, qint64 &rows)
{
    // The counter advances only when there is a gauge. For example, going from 999 to 1000 updates
    // the gauge and asks whether the user cancelled.
    if (!progress || (++rows % 1000) != 0) return false;
    progress->setValue(rows);
    return progress->cancelled();
}

} // namespace pqx
