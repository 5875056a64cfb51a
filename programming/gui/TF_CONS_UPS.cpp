/*
 * Looks up one establishment by its code and fills a read-only dialog with the result: a header
 * row, a form of registration fields and three grids on their own tabs. The code can be typed and
 * confirmed with Enter, which the event filter turns into codigoEnter, or chosen through
 * escolheEstabelecimento from the search button. Both paths go through procura, which queries with
 * Consulta_UPS and then fills the header, the form and the grids. The form holds a row for every
 * label Rotulos_UPS knows, and the rows absent for the session's competence are hidden rather than
 * left out, so m_dados and m_rotulos stay index-aligned.
 */
#include "programming/gui/TF_CONS_UPS.h"
#include "ui/gui/Janela.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "programming/core/Consultas.h"
#include "programming/core/Localiza.h"
#include "session/gui/TF_Consulta.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// A read-only line edit, for the fields the dialog only displays.
QLineEdit *caixa(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

// Object names of the first tab's fields, in the order of their labels (all competences).
const char *const kCampos[] = {"MN_Edit",     "NomeMun_Edit",  "Logradouro_Edit", "Numero_Edit",    "Complemento_Edit",
                               "Bairro_Edit", "Telefone_Edit", "CEP_Edit",        "TipoPrest_Edit", "DescTipo_Edit"};
} // namespace

// Builds the header, the tabbed form and grids, and the Sair button, then maximises the dialog
// with focus on the code.
TF_CONS_UPS::TF_CONS_UPS(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_CONS_UPS"));
    setWindowTitle(QStringLiteral("Consulta RZOL"));
    // The default chooser opens the table browse for UPS with this dialog as parent; an empty
    // string means nothing was chosen.
    escolheEstabelecimento = [this] { return Consulta_Tabela(m_ctx, QStringLiteral("UPS"), this); };

    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("codigo_Edit"));
    m_codigo->setMaxLength(7);
    m_codigo->setMaximumWidth(110);
    // Accepts up to seven digits, or none while typing.
    m_codigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), m_codigo));
    // Enter in the code field is caught in eventFilter and runs codigoEnter.
    m_codigo->installEventFilter(this);
    auto *procura = new QPushButton(QStringLiteral("..."), this);
    procura->setObjectName(QStringLiteral("Procura_BitBtn"));
    procura->setAutoDefault(false);
    procura->setAccessibleName(QStringLiteral("Procurar estabelecimento"));
    procura->setMaximumWidth(32);
    procura->setToolTip(QStringLiteral("Procurar estabelecimento"));
    Conecta_Acao(procura, &QPushButton::clicked, this, m_ctx.dialogs, &TF_CONS_UPS::Procura_BitBtnClick);
    m_razao = caixa(this, "Razao_Edit");
    m_fantasia = caixa(this, "Fantasia_Edit");
    m_cgc = caixa(this, "CGC_Edit");

    // Each title is its field's label.
    auto rotulo = [this](const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(campo);
        return l;
    };
    auto *cab = new QGridLayout;
    cab->addWidget(rotulo(QStringLiteral("RZOL"), m_codigo), 0, 0);
    auto *cod = new QHBoxLayout;
    cod->addWidget(m_codigo);
    cod->addWidget(procura);
    cod->addStretch(1);
    cab->addLayout(cod, 1, 0);
    cab->addWidget(rotulo(QStringLiteral("Razão Social"), m_razao), 0, 1);
    cab->addWidget(m_razao, 1, 1);
    cab->addWidget(rotulo(QStringLiteral("Nome Fantasia"), m_fantasia), 0, 2);
    cab->addWidget(m_fantasia, 1, 2);
    cab->addWidget(rotulo(QStringLiteral("CNPJ/CPF"), m_cgc), 0, 3);
    cab->addWidget(m_cgc, 1, 3);
    cab->setColumnStretch(1, 3);
    cab->setColumnStretch(2, 3);
    cab->setColumnStretch(3, 1);

    auto *abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("Abas"));
    abas->setAccessibleName(QStringLiteral("Dados do estabelecimento"));
    auto *dados = new QWidget(abas);
    m_form = new QFormLayout(dados);
    m_rotulos = Rotulos_UPS(QStringLiteral("000000")); // every label; hidden below by competence
    for (int i = 0; i < m_rotulos.size(); ++i) {
        QLineEdit *e = caixa(dados, kCampos[i]);
        // Fields 0, 3, 7 and 8 are given the narrow width of 110; the others may grow to 520.
        e->setMaximumWidth(i == 0 || i == 3 || i == 7 || i == 8 ? 110 : 520);
        m_dados << e;
        m_form->addRow(m_rotulos.at(i) + QLatin1Char(':'), e);
    }
    // From 201511 the address and the provider type, with their labels, are not shown.
    const QStringList visiveis = Rotulos_UPS(ctx.session.Competencia_Atual);
    // Row i of the form is label i, so a row is hidden when its label is absent from the current
    // competence's labels.
    for (int i = 0; i < m_rotulos.size(); ++i)
        m_form->setRowVisible(i, visiveis.contains(m_rotulos.at(i)));
    abas->addTab(dados, QStringLiteral("Dados Cadastrais"));

    const QList<QStringList> titulos = Titulos_Grades_UPS();
    const char *nomes[3] = {"CBO_StringGrid", "Serv_StringGrid", "Hab_StringGrid"};
    const char *abasGrades[3] = {"CBO", "Serv/Class", "Habilitação"};
    StringGrid *grades[3];
    for (int g = 0; g < 3; ++g) {
        grades[g] = new StringGrid(abas);
        grades[g]->setObjectName(QString::fromLatin1(nomes[g]));
        grades[g]->setRowSelect(true);
        // Each grid starts with its titles over one blank row of the same width.
        mostraGrade(grades[g], {titulos.at(g), QStringList(titulos.at(g).size())});
        grades[g]->horizontalHeader()->setStretchLastSection(true);
        abas->addTab(grades[g], QString::fromUtf8(abasGrades[g]));
    }
    // Grids 0, 1 and 2 are kept by name; limpa rebuilds the same order.
    m_cbo = grades[0], m_servicos = grades[1], m_habilitacoes = grades[2];
    m_cbo->setColWidth(1, 380);
    m_servicos->setColWidth(1, 300);
    m_servicos->setColWidth(3, 300);
    m_habilitacoes->setColWidth(1, 520);
    m_habilitacoes->setColWidth(2, 110);

    auto *sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    sair->setAutoDefault(false);
    connect(sair, &QPushButton::clicked, this, &QDialog::accept);

    auto *root = new QVBoxLayout(this);
    root->addLayout(cab);
    root->addWidget(abas, 1);
    root->addWidget(sair, 0, Qt::AlignRight);
    resize(1100, 620);
    // resize sets the size the dialog has when it is not maximised.
    Maximiza(*this);
    m_codigo->setFocus();
}

// Fixed rows are set to zero first so every row, titles included, can be removed and appended
// again; afterwards row 0 becomes the fixed title row. The column count comes from the first row,
// or 0 when there are no rows.
void TF_CONS_UPS::mostraGrade(StringGrid *g, const QList<QStringList> &linhas)
{
    g->setFixedRows(0);
    g->setColCount(int(linhas.value(0).size()));
    g->setRowCount(0);
    for (const QStringList &l : linhas)
        g->appendRow(l);
    g->setFixedRows(1);
}

// Empties every field and puts each grid back to its titles over one blank row.
void TF_CONS_UPS::limpa()
{
    m_codigo->clear();
    for (QLineEdit *e : {m_razao, m_fantasia, m_cgc})
        e->clear();
    for (QLineEdit *e : m_dados)
        e->clear();
    const QList<QStringList> titulos = Titulos_Grades_UPS();
    StringGrid *grades[3] = {m_cbo, m_servicos, m_habilitacoes};
    for (int g = 0; g < 3; ++g)
        mostraGrade(grades[g], {titulos.at(g), QStringList(titulos.at(g).size())});
    m_codigo->setFocus();
}

// The wait cursor is restored on every path. A DbError shows its message and returns false,
// leaving the fields as they were.
bool TF_CONS_UPS::procura(const QString &codigo, bool avisa)
{
    ConsultaUps c;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        c = Consulta_UPS(m_ctx, codigo);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (!c.encontrado) {
        // By Enter: the message and every field cleared; after the search button the caller
        // clears the code alone.
        if (avisa) {
            m_ctx.dialogs.info(QStringLiteral("Estabelecimento não encontrado"));
            limpa();
        }
        return false;
    }
    // The code field is set too, since the search button path passes a code the field never held.
    m_codigo->setText(codigo);
    m_razao->setText(c.razaoSocial);
    m_fantasia->setText(c.nomeFantasia);
    m_cgc->setText(c.cgcCpf);
    // Fields are cleared first, so a label missing from c.dados shows empty; labels not in
    // m_rotulos are ignored.
    for (QLineEdit *e : m_dados)
        e->clear();
    for (const auto &[rotulo, valor] : c.dados) {
        const qsizetype i = m_rotulos.indexOf(rotulo);
        if (i >= 0) m_dados.at(i)->setText(valor);
    }
    mostraGrade(m_cbo, c.cbo);
    mostraGrade(m_servicos, c.servicos);
    mostraGrade(m_habilitacoes, c.habilitacoes);
    return true;
}

// Trims the typed code before searching: " 123 " looks up "123".
bool TF_CONS_UPS::codigoEnter() { return procura(m_codigo->text().trimmed(), true); }

void TF_CONS_UPS::Procura_BitBtnClick()
{
    // With no chooser set, or a cancelled choice, the code is empty and no search is made.
    const QString codigo = escolheEstabelecimento ? escolheEstabelecimento().trimmed() : QString();
    if (codigo.isEmpty() || !procura(codigo, false)) {
        m_codigo->clear();
        m_codigo->setFocus();
    }
}

// Returning true for Return or keypad Enter stops the key there, so neither the field nor QDialog
// also acts on it. Every other event goes on to QDialog.
bool TF_CONS_UPS::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_codigo && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            codigoEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pqx
