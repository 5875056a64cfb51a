#include "values/gui/ComplDialogs.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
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

std::optional<PedidoPercentual> TFInf_Perc_Valor_Federal(AppContext &ctx, QWidget *parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TFInf_Perc_Valor_Federal"));
    d.setWindowTitle(QStringLiteral("Percentuais do Valor Federal"));
    auto *form = new QFormLayout;
    auto *mun = new QLineEdit(&d);
    mun->setObjectName(QStringLiteral("Edt_Municipio"));
    mun->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), mun));
    form->addRow(QStringLiteral("Município:"), mun);
    const char *rotulos[] = {
        "% Amb. (2):", "% Hosp. (2):", "% Serv. Prof. (2):", "% Amb. (3):", "% Hosp. (3):", "% Serv. Prof. (3):"};
    QList<QLineEdit *> pcts;
    for (int i = 0; i < 6; ++i) {
        auto *e = new QLineEdit(QStringLiteral("0"), &d);
        e->setObjectName(QStringLiteral("Edt_Perc%1").arg(i + 1));
        form->addRow(QString::fromUtf8(rotulos[i]), e);
        pcts << e;
    }
    auto *lista = new QCheckBox(QStringLiteral("Utilizar a lista de procedimentos (rel_proc_elet_incr_fed.txt)"), &d);
    lista->setObjectName(QStringLiteral("Chk_Lista"));
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto *l = new QVBoxLayout(&d);
    l->addLayout(form);
    l->addWidget(lista);
    l->addWidget(botoes);
    while (d.exec() == QDialog::Accepted) {
        PedidoPercentual p;
        p.municipio = mun->text().trimmed();
        Money *alvo[] = {&p.percentuais.sa2, &p.percentuais.sh2, &p.percentuais.sp2,
                         &p.percentuais.sa3, &p.percentuais.sh3, &p.percentuais.sp3};
        bool ok = p.municipio.size() == 6;
        for (int i = 0; i < 6 && ok; ++i) {
            const auto v = Le_Valor(pcts.at(i)->text());
            ok = v.has_value() && *v >= Money();
            if (ok) *alvo[i] = *v;
        }
        if (!ok) {
            ctx.dialogs.warning(QStringLiteral("Informe o município (6 dígitos) e percentuais numéricos."),
                                QStringLiteral("AVISO"));
            continue;
        }
        p.percentuais.usaLista = lista->isChecked();
        return p;
    }
    return std::nullopt;
}

} // namespace pqx
