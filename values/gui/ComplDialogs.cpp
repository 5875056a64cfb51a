#include "values/gui/ComplDialogs.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace pqx
{
namespace
{

// A browse of two columns (code, name) filled by a parameterised query; returns the code chosen.
QString escolhe(AppContext &ctx, QWidget *parent, const QString &titulo, const QStringList &cabecalhos,
                const QString &sql, const QVariantList &params)
{
    QList<QStringList> linhas;
    try {
        Query q(ctx.dm.tx(), sql);
        for (int i = 0; i < params.size(); ++i)
            q.bind(i, params.at(i));
        q.open();
        while (q.next())
            linhas << QStringList{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
        q.close();
        ctx.dm.tx().commit();
    } catch (const DbError &e) {
        ctx.dm.tx().rollbackSilently();
        ctx.dialogs.error(e.message());
        return {};
    }
    QDialog d(parent);
    d.setObjectName(QStringLiteral("Localiza"));
    d.setWindowTitle(titulo);
    d.resize(560, 420);
    auto *grid = new StringGrid(&d);
    grid->setObjectName(QStringLiteral("Localiza_Grid"));
    grid->setColCount(2);
    grid->setRowCount(1);
    grid->setCell(0, 0, cabecalhos.value(0));
    grid->setCell(1, 0, cabecalhos.value(1));
    for (const QStringList &l : linhas)
        grid->appendRow(l);
    grid->setFixedRows(1);
    grid->setRowSelect(true);
    grid->setColWidth(0, 110);
    grid->setColWidth(1, 400);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(grid);
    l->addWidget(botoes);
    if (d.exec() != QDialog::Accepted || grid->row() < 1) return {};
    return grid->cell(0, grid->row());
}

} // namespace

QString TFrmLocalizaMunicipio(AppContext &ctx, const QString &uf, QWidget *parent)
{
    return escolhe(ctx, parent, QStringLiteral("Localiza Município"),
                   {QStringLiteral("Código"), QStringLiteral("Município")},
                   QStringLiteral("select CODUF||CODMUNIC, NOME from CADMUN where CODUF = :UF order by NOME"), {uf});
}

QString TFrmLocalizaProcedimento(AppContext &ctx, const QString &cmp, QWidget *parent)
{
    return escolhe(ctx, parent, QStringLiteral("Localiza Procedimento"),
                   {QStringLiteral("Código"), QStringLiteral("Procedimento")},
                   QStringLiteral("select PA_ID||PA_DV, PA_DC from S_PROCED where PA_CMP = :CMP and "
                                  "PA_ELETIVA in ('2', '3', 'S') order by PA_ID"),
                   {cmp});
}

} // namespace pqx
