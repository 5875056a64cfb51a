/*
 * Compares the procedure tables of two competences picked in two combo boxes. The constructor lays
 * out eleven counter lines, eight of them with a check box that selects what the report details.
 * ComboBoxChange rewrites the captions and enables Comparar only when both competences are chosen.
 * SpeedButton1Click gathers the options and runs Compara_Tabelas, whose callback pushes partial
 * counts into mostraContagem, then keeps the report path for SpeedButton2Click to open. Linha
 * indexes m_rotulos and m_numeros, and kOpcaoDaLinha ties a line to its box in m_opcoes.
 */
#include "session/core/Relatorio.h"
#include "ui/gui/Acao.h"
#include "maintenance/gui/TF_COMP_S_PA.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "ui/gui/GaugeProgress.h"
#include "ui/gui/TextViewers.h"
#include "ui/core/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{
namespace
{

// Counter lines: the ones with an option box carry its index.
enum Linha {
    TotC1,
    TotC2,
    Alterados,
    C1SemC2,
    C2SemC1,
    Valor,
    MacMenor,
    Descricao,
    Rubrica,
    Complexidade,
    Tipo,
    // NLinhas is the number of lines, eleven, and sizes every table indexed by Linha.
    NLinhas
};
// Option index of each line, or -1 for the three total lines, which have no box. Indexes 0 to 7
// follow the field order that opcoes() fills, because opcoes() reads m_opcoes by that index. For
// example, MacMenor (6) maps to 3, the fourth box, named CheckBox4.
const int kOpcaoDaLinha[NLinhas] = {-1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7};

// A count is turned into cents by multiplying by 100, so Money prints the whole number with no
// decimal places.
QString numero(qint64 n) { return Money::fromCents(n * 100).format(0); }

} // namespace

TF_COMP_S_PA::TF_COMP_S_PA(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_COMP_S_PA"));
    setWindowTitle(QStringLiteral("COMPARATIVO ENTRE TABELA DE PROCEDIMENTO DE DUAS COMPETENCIAS DISTINTAS"));
    resize(640, 480);

    // The list starts with an empty entry, so both boxes open blank and Comparar stays disabled
    // until a competence is chosen in each.
    QStringList cmps{QString()};
    try {
        cmps << Competencias_Tabela(ctx);
    } catch (const DbError &e) {
        ctx.dialogs.error(e.message());
    }
    m_c1 = new QComboBox(this);
    m_c1->setObjectName(QStringLiteral("ComboBox1"));
    m_c1->addItems(cmps);
    m_c2 = new QComboBox(this);
    m_c2->setObjectName(QStringLiteral("ComboBox2"));
    m_c2->addItems(cmps);
    auto *top = new QHBoxLayout;
    auto *rotulo1 = new QLabel(QStringLiteral("Comparar Tabela de Procedimentos das Competências "), this);
    rotulo1->setBuddy(m_c1);
    auto *rotulo2 = new QLabel(QStringLiteral("e"), this);
    rotulo2->setBuddy(m_c2);
    m_c2->setAccessibleName(QStringLiteral("Segunda competência"));
    top->addWidget(rotulo1);
    top->addWidget(m_c1);
    top->addWidget(rotulo2);
    top->addWidget(m_c2);
    top->addStretch();

    auto *grid = new QGridLayout;
    auto *cabec =
        new QLabel(QStringLiteral("As opções marcadas abaixo serão detalhadas no relatório COMPARA_PA.TXT"), this);
    grid->addWidget(cabec, 0, 0, 1, 3);
    const char *nomes[NLinhas] = {"Label_TotC1",   "Label_TotC2",   "Label_Alterados", "Label_C1SemC2",
                                  "Label_C2SemC1", "Label_Valor",   "Label_MacMenor",  "Label_Descricao",
                                  "Label_Rubrica", "Label_Complex", "Label_Tipo"};
    for (int i = 0; i < NLinhas; ++i) {
        auto *r = new QLabel(this);
        r->setObjectName(QString::fromLatin1(nomes[i]));
        auto *n = new QLabel(QStringLiteral("0"), this);
        n->setObjectName(QString::fromLatin1(nomes[i]) + QStringLiteral("_N"));
        n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (i == MacMenor) {
            r->setStyleSheet(QStringLiteral("color: red"));
            n->setStyleSheet(QStringLiteral("color: red"));
        }
        m_rotulos << r;
        m_numeros << n;
        // Boxes are appended in line order, so the k-th entry of m_opcoes is option k.
        if (kOpcaoDaLinha[i] >= 0) {
            auto *b = new QCheckBox(this);
            b->setObjectName(QStringLiteral("CheckBox%1").arg(kOpcaoDaLinha[i] + 1));
            b->setChecked(true);
            m_opcoes << b;
            // Rows are offset by one because row 0 holds the heading label.
            grid->addWidget(b, i + 1, 0);
        }
        grid->addWidget(r, i + 1, 1);
        grid->addWidget(n, i + 1, 2);
    }
    grid->setColumnStretch(1, 1);

    m_comparar = new QPushButton(QStringLiteral("Comparar"), this);
    m_comparar->setObjectName(QStringLiteral("SpeedButton1"));
    m_comparar->setEnabled(false);
    m_abrir = new QPushButton(QStringLiteral("Abrir Relatório"), this);
    m_abrir->setObjectName(QStringLiteral("SpeedButton2"));
    m_sair = new QPushButton(QStringLiteral("&Sair"), this);
    m_sair->setObjectName(QStringLiteral("BitBtn1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_comparar);
    buttons->addWidget(m_abrir);
    buttons->addWidget(m_sair);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);

    connect(m_c1, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
    connect(m_c2, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
    Conecta_Acao(m_comparar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { SpeedButton1Click(); });
    Conecta_Acao(m_abrir, &QPushButton::clicked, this, m_ctx.dialogs, [this] { SpeedButton2Click(); });
    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    // Called once by hand so the captions, button state and box names are set before any selection
    // change fires the signals.
    ComboBoxChange();
}

void TF_COMP_S_PA::ComboBoxChange()
{
    const QString c1 = m_c1->currentText(), c2 = m_c2->currentText();
    m_rotulos[TotC1]->setText(QStringLiteral("Total de Procedimentos da Competência ") + c1);
    m_rotulos[TotC2]->setText(QStringLiteral("Total de Procedimentos da Competência ") + c2);
    m_rotulos[Alterados]->setText(QStringLiteral("Total de Procedimentos Alterados:"));
    m_rotulos[C1SemC2]->setText(QStringLiteral("Procedimentos de ") + c1 + QStringLiteral(" que não está em ") + c2);
    m_rotulos[C2SemC1]->setText(QStringLiteral("Procedimentos de ") + c2 + QStringLiteral(" que não está em ") + c1);
    m_rotulos[Valor]->setText(QStringLiteral("Procedimentos com mudança de Valor:"));
    m_rotulos[MacMenor]->setText(QStringLiteral("Procedimentos MAC com Valor MENOR em ") + c2);
    m_rotulos[Descricao]->setText(QStringLiteral("Procedimentos com mudança de Descrição:"));
    m_rotulos[Rubrica]->setText(QStringLiteral("Procedimentos com mudança de SubTipoFinanc:"));
    m_rotulos[Complexidade]->setText(QStringLiteral("Procedimentos com mudança de Complexidade:"));
    m_rotulos[Tipo]->setText(QStringLiteral("Procedimentos com mudança de Tipo Financ.:"));
    m_comparar->setEnabled(!c1.isEmpty() && !c2.isEmpty());
    // Each option box is named by the line it details.
    for (int i = 0, k = 0; i < NLinhas; ++i)
        if (kOpcaoDaLinha[i] >= 0) m_opcoes[k++]->setAccessibleName(m_rotulos[i]->text());
}

OpcoesComparacao TF_COMP_S_PA::opcoes() const
{
    OpcoesComparacao o;
    bool *campos[] = {&o.c1SemC2,   &o.c2SemC1, &o.valor,        &o.macMenor,
                      &o.descricao, &o.rubrica, &o.complexidade, &o.tipo};
    // Eight boxes, read in the same order as the fields listed above.
    for (int i = 0; i < 8; ++i)
        *campos[i] = m_opcoes.at(i)->isChecked();
    return o;
}

void TF_COMP_S_PA::mostraContagem(const ContagemComparacao &n)
{
    // Values are listed in Linha order so each count lands beside its own caption.
    const qint64 v[NLinhas] = {n.totalC1,  n.totalC2,   n.alterados, n.c1SemC2,      n.c2SemC1, n.valor,
                               n.macMenor, n.descricao, n.rubrica,   n.complexidade, n.tipo};
    for (int i = 0; i < NLinhas; ++i)
        m_numeros[i]->setText(numero(v[i]));
}

ResultadoComparacao TF_COMP_S_PA::SpeedButton1Click()
{
    // Comparar stays disabled while the run lasts and is re-enabled on every way out of this
    // method.
    m_comparar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GaugeProgress progress(nullptr);
    ResultadoComparacao r;
    QString falha;
    try {
        // The callback refreshes the counters whenever Compara_Tabelas reports them, before the
        // run ends.
        r = Compara_Tabelas(m_ctx, m_c1->currentText(), m_c2->currentText(), opcoes(), progress,
                            [this](const ContagemComparacao &n) { mostraContagem(n); });
    } catch (const Cancelado &) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.warning(QStringLiteral("Comparação cancelada. O relatório não foi gravado."));
        m_comparar->setEnabled(true);
        return r;
    } catch (const Falha &e) {
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.falha(e);
        m_comparar->setEnabled(true);
        return r;
    }
    QApplication::restoreOverrideCursor();
    // A result with ok false still has its counts shown, after the error message.
    if (!r.ok) m_ctx.dialogs.error(r.erro);
    mostraContagem(r.n);
    if (r.ok) {
        // Only a successful run replaces the path that Abrir Relatório opens.
        m_arquivo = r.arquivo;
        m_ctx.dialogs.info(QStringLiteral("Fim da comparação. Verifique arquivo ") + r.arquivo);
    }
    m_comparar->setEnabled(true);
    return r;
}

void TF_COMP_S_PA::SpeedButton2Click()
{
    // Before any successful comparison, COMPARA_PA.TXT in the reports folder is opened.
    const QString path = m_arquivo.isEmpty() ? Pasta_Relatorios() + QStringLiteral("/COMPARA_PA.TXT") : m_arquivo;
    Abre_Arquivo_Texto(m_ctx.dialogs, this, path);
}

} // namespace pqx
