/*
 * Lets the user pick a competence and a set of establishments, then shows the mirror report in a
 * preview or writes it as a text file. The combo box starts with one empty entry followed by the
 * competences from espelhoCompetencias, and choosing a non-empty one reloads the filter's list.
 * ImprimirClick loads the rows once only to check that something would be printed. The text path
 * writes those same rows. The preview path instead passes m_preview a builder that loads the data
 * again each time it is called. m_preview is showPreview unless setPreview replaced it.
 */
#include "reports/gui/TF_Rel_Espelho.h"
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "exchange/gui/FiltroEstabelecimentosWidget.h"
#include "reports/core/Espelho.h"
#include "ui/core/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

TF_Rel_Espelho::TF_Rel_Espelho(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Rel_Espelho"));
    setWindowTitle(QStringLiteral("Espelho da PQX"));

    m_cmp = new QComboBox(this);
    m_cmp->setObjectName(QStringLiteral("ComboBox1"));
    auto *top = new QHBoxLayout;
    auto *rotuloCmp = new QLabel(QStringLiteral("Selecione a &Competência da PQX a ser impressa: "), this);
    rotuloCmp->setBuddy(m_cmp);
    top->addWidget(rotuloCmp);
    top->addWidget(m_cmp);
    top->addStretch();

    FiltroEstabelecimentosWidget::Opcoes op;
    op.titulo = QStringLiteral("  Filtro Para Selecionar Estabelecimentos  ");
    op.preseleciona = false;
    op.rotuloFixo = QStringLiteral("Código");
    m_filtro = new FiltroEstabelecimentosWidget(ctx, op, this);
    m_filtro->setObjectName(QStringLiteral("Filtro"));

    m_texto = new QCheckBox(QStringLiteral("Gerar Arquivo TEXTO"), this);
    m_texto->setObjectName(QStringLiteral("GeraTexto_CheckBox"));
    auto *print = new QPushButton(QStringLiteral("&Imprimir"), this);
    print->setObjectName(QStringLiteral("Imprimir_BitBtn"));
    auto *sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_texto);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(sair);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_filtro, 1);
    main->addLayout(buttons);
    resize(720, 560);

    // The blank first item means no competence is chosen at opening, so Imprimir warns until the
    // user picks one. The signals are connected only after the items are filled, so filling the
    // combo does not call ComboBox1Change.
    m_cmp->addItem(QString());
    m_cmp->addItems(espelhoCompetencias(m_ctx.dm.tx()));
    m_cmp->setCurrentIndex(0);
    m_filtro->Abre();
    connect(m_cmp, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(m_texto, &QCheckBox::clicked, this, [this] { GeraTextoClick(); });
    Conecta_Acao(print, &QPushButton::clicked, this, m_ctx.dialogs, [this] { ImprimirClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // Default preview. Tests can swap it through setPreview so that no window opens.
    m_preview = [this](const report::ReportBuilder &build) { report::showPreview(this, m_ctx.dialogs, build); };
}

void TF_Rel_Espelho::ComboBox1Change()
{
    const QString cmp = m_cmp->currentText().trimmed();
    // Selecting the blank entry leaves the filter's list as it was.
    if (!cmp.isEmpty()) m_filtro->Carrega_Lista(cmp);
}

// Every click of the text check box, whether it checks or unchecks it, calls the filter's
// Marca_TodosClick.
void TF_Rel_Espelho::GeraTextoClick() { m_filtro->Marca_TodosClick(); }

bool TF_Rel_Espelho::ImprimirClick()
{
    const QString cmp = m_cmp->currentText().trimmed();
    if (cmp.isEmpty()) {
        m_ctx.dialogs.warning(msg::escolhaCompetencia());
        m_cmp->setFocus();
        return false;
    }
    const QStringList marked = m_filtro->Marcados();
    // The set drops duplicate codes before they reach loadEspelho.
    const QSet<QString> codes(marked.begin(), marked.end());
    report::DataSource data;
    Transaction &tr = m_ctx.dm.tx();
    // With no establishment marked, loadEspelho is not called, data stays empty, and the user gets
    // the semPqx message below.
    if (!codes.isEmpty()) loadEspelho(tr, cmp, codes, data);
    if (data.rowCount() == 0) {
        m_ctx.dialogs.info(msg::semPqx());
        return false;
    }
    if (m_texto->isChecked()) {
        QString path = m_ctx.dialogs.saveFile(QStringLiteral("Espelho da PQX"), QStringLiteral("*.txt"),
                                              QStringLiteral("Espelho.txt"));
        // Cancelling the save dialog returns false without any message.
        if (path.isEmpty()) return false;
        // The file is written under the name espelhoTextName returns, and that name is what the
        // success message shows.
        path = espelhoTextName(path);
        try {
            writeTextFile(path,
                          espelhoTextLines(data, cmp, m_ctx.session.Versao_Sistema, QDateTime::currentDateTime()));
        } catch (const OutputError &e) {
            // A write failure is shown as OutputError's message and counts as nothing produced.
            m_ctx.dialogs.error(e.message());
            return false;
        }
        m_ctx.dialogs.info(msg::arquivoGerado(path));
        return true;
    }
    AppContext &ctx = m_ctx;
    // The builder captures the context by reference and cmp and codes by value. The rows loaded
    // above are not reused: each call of the builder reloads them in the shared transaction
    // together with the report heading.
    m_preview([&ctx, cmp, codes] {
        Transaction &t = ctx.dm.tx();
        report::DataSource d;
        loadEspelho(t, cmp, codes, d);
        return buildEspelhoReport(std::move(d), loadReportHeading(t));
    });
    return true;
}

} // namespace pqx
