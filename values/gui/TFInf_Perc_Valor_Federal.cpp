/*
 * Collects federal-value percentages for SA, SH and SP, optionally for one municipality. They go
 * into either two groups (Componente II and III) or one Eletivas group, as Formato_Percentuais of
 * the session's current competence decides. Each field exit and the Aplicar button run the
 * complement rule checks, warn, and put focus back on the failing field. Aplicar accepts only when
 * Verifica_Percentuais passes. Informa_Percentuais runs the dialog modally and returns pedido():
 * the raw field texts, the municipality name and the list choice.
 */
#include "values/gui/TFInf_Perc_Valor_Federal.h"
#include "ui/gui/Acao.h"
#include "db/core/UnitOfWork.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "values/gui/TF_Sel_Proc_Eletivas.h"
#include "programming/gui/TFrmLocalizaPadrao.h"
#include "programming/gui/TeclasCampos.h"
#include "ui/core/Dialogs.h"
#include "values/core/Complement.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// Each percentage field starts as "0" and has no validator, so the typed text is judged only by
// the exit and Aplicar checks.
QLineEdit *percentual(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaximumWidth(90);
    e->setAlignment(Qt::AlignRight);
    return e;
}
} // namespace

TFInf_Perc_Valor_Federal::TFInf_Perc_Valor_Federal(AppContext &ctx, bool pedeMunicipio, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_cmp(ctx.session.Competencia_Atual), m_pedeMunicipio(pedeMunicipio)
{
    setObjectName(QStringLiteral("TFInf_Perc_Valor_Federal"));
    setWindowTitle(QStringLiteral("Informe Percentuais para o Valor Federal"));
    // The layout format and every later check use m_cmp, read from the session's current
    // competence when the dialog is built.
    const FormatoPerc formato = Formato_Percentuais(m_cmp);
    // The look-up is limited to the first two characters of the installation's municipality.
    // escolheMunicipio and abreLista are members tested before each call, so either can be
    // replaced or cleared after construction.
    escolheMunicipio = [this] { return Localiza_Municipio(m_ctx, m_ctx.session.Municipio_Instalacao.left(2), this); };
    abreLista = [this] {
        TF_Sel_Proc_Eletivas w(m_ctx, this);
        w.exec();
    };

    // Municipality row, only when the caller asks for one.
    auto *munBox = new QWidget(this);
    munBox->setObjectName(QStringLiteral("Municipio_Panel"));
    m_mun = new QLineEdit(munBox);
    m_mun->setObjectName(QStringLiteral("MskMun"));
    m_mun->setMaxLength(6);
    m_mun->setMaximumWidth(80);
    // Only digits, up to six, can be typed; a shorter code still gets past here and is rejected in
    // MskMunExit.
    m_mun->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_mun));
    m_btnMun = new QPushButton(QStringLiteral("..."), munBox);
    m_btnMun->setObjectName(QStringLiteral("BtnMun"));
    m_btnMun->setAutoDefault(false);
    m_btnMun->setMaximumWidth(32);
    m_nomeMun = new QLabel(munBox);
    m_nomeMun->setObjectName(QStringLiteral("NomeMun_Label"));
    auto *ml = new QHBoxLayout(munBox);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(new QLabel(QStringLiteral("Município:"), munBox));
    ml->addWidget(m_mun);
    ml->addWidget(m_btnMun);
    ml->addWidget(m_nomeMun, 1);
    // The row is always built, so m_mun and m_nomeMun exist even while hidden; pedido() then sends
    // an empty municipality.
    munBox->setVisible(pedeMunicipio);

    auto grupo = [this](const QString &titulo, const char *nome, QLineEdit *&sa, QLineEdit *&sh, QLineEdit *&sp,
                        const char *nsa, const char *nsh, const char *nsp) {
        auto *g = new QGroupBox(titulo, this);
        g->setObjectName(QString::fromLatin1(nome));
        auto *f = new QFormLayout(g);
        sa = percentual(g, nsa);
        sh = percentual(g, nsh);
        sp = percentual(g, nsp);
        f->addRow(QStringLiteral("% Ambulatorial (SA):"), sa);
        f->addRow(QStringLiteral("% Hospitalar (SH):"), sh);
        f->addRow(QStringLiteral("% Profissional (SP):"), sp);
        return g;
    };
    // Titled Eletivas or Componente II by format, but the fields are SA2, SH2 and SP2 either way.
    m_comp2 = grupo(formato.eletivas ? QStringLiteral("Eletivas") : QStringLiteral("Componente II"), "Comp2_GroupBox",
                    m_sa2, m_sh2, m_sp2, "SA2_Edit", "SH2_Edit", "SP2_Edit");
    m_comp3 = grupo(QStringLiteral("Componente III"), "Comp3_GroupBox", m_sa3, m_sh3, m_sp3, "SA3_Edit", "SH3_Edit",
                    "SP3_Edit");
    // Componente III is only hidden in the Eletivas format, so its fields still go into pedido()
    // with whatever text they hold.
    m_comp3->setVisible(!formato.eletivas);

    m_todos = new QRadioButton(QStringLiteral("Todos os procedimentos Eletivos"), this);
    m_todos->setObjectName(QStringLiteral("Todos_RadioButton"));
    m_relacao = new QRadioButton(QStringLiteral("Relação de procedimentos"), this);
    m_relacao->setObjectName(QStringLiteral("Relacao_RadioButton"));
    m_relacao->setChecked(true);
    m_todos->setVisible(formato.escolhaLista);
    m_relacao->setVisible(formato.escolhaLista);
    // Every click on Relação opens the elective-procedure selection modally, even when it is
    // already checked.
    connect(m_relacao, &QRadioButton::clicked, this, [this] {
        if (abreLista) abreLista();
    });

    m_aplicar = new QPushButton(QStringLiteral("Aplicar"), this);
    m_aplicar->setObjectName(QStringLiteral("Aplicar_BitBtn"));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("Cancelar_BitBtn"));
    for (QPushButton *b : {m_aplicar, m_cancelar})
        b->setAutoDefault(false);
    Conecta_Acao(m_aplicar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { AplicarClick(); });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_btnMun, &QPushButton::clicked, this, [this] {
        // A cancelled look-up leaves code and name untouched. A choice fills the code from its
        // first two fields and the name from the third.
        const std::optional<QStringList> e = escolheMunicipio ? escolheMunicipio() : std::nullopt;
        if (!e) return;
        m_mun->setText(e->value(0) + e->value(1));
        m_nomeMun->setText(e->value(2).trimmed());
    });
    // Any typed edit clears the shown name, so a name is displayed only for the code it was
    // resolved from.
    connect(m_mun, &QLineEdit::textEdited, m_nomeMun, &QLabel::clear);
    Conecta_Acao(m_mun, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this] { MskMunExit(); });
    // Only the group II edits check on exit; the group III edits have no exit check here and are
    // seen only when Aplicar runs Verifica_Percentuais.
    for (QLineEdit *e : {m_sa2, m_sh2, m_sp2}) {
        Conecta_Acao(e, &QLineEdit::editingFinished, this, m_ctx.dialogs, [this, e] { PercentualExit(e); });
    }
    new TeclasCampos(this, m_mun, m_btnMun, {m_sa2, m_sh2, m_sp2, m_sa3, m_sh3, m_sp3});

    auto *comps = new QHBoxLayout;
    comps->addWidget(m_comp2);
    comps->addWidget(m_comp3);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(m_aplicar);
    botoes->addWidget(m_cancelar);
    auto *root = new QVBoxLayout(this);
    root->addWidget(munBox);
    root->addLayout(comps);
    root->addWidget(m_todos);
    root->addWidget(m_relacao);
    root->addLayout(botoes);
    (pedeMunicipio ? static_cast<QWidget *>(m_mun) : m_sa2)->setFocus();
}

// Exit checks give way when focus has already reached Cancelar, so the user can leave without
// first correcting a field.
bool TFInf_Perc_Valor_Federal::saindoParaCancelar() const { return QApplication::focusWidget() == m_cancelar; }

// Maps the field named by a check result back to its edit; any other value gives nullptr, and
// AplicarClick then moves focus nowhere.
QLineEdit *TFInf_Perc_Valor_Federal::campo(CampoPerc c) const
{
    switch (c) {
    case CampoPerc::Municipio:
        return m_mun;
    case CampoPerc::SA2:
        return m_sa2;
    case CampoPerc::SH2:
        return m_sh2;
    case CampoPerc::SP2:
        return m_sp2;
    case CampoPerc::SA3:
        return m_sa3;
    case CampoPerc::SH3:
        return m_sh3;
    case CampoPerc::SP3:
        return m_sp3;
    default:
        return nullptr;
    }
}

bool TFInf_Perc_Valor_Federal::MskMunExit()
{
    const QString code = m_mun->text().trimmed();
    // An empty code, or leaving towards Cancelar, passes without any look-up.
    if (code.isEmpty() || saindoParaCancelar()) return true;
    QString nome;
    try {
        ReadScope leitura(m_ctx.dm.tx());
        // A code shorter than six digits skips the database and counts as invalid. A database
        // error is shown and returns false, leaving the label and focus as they were.
        nome = code.size() == 6 ? Nome_Municipio_Compl(m_ctx.dm.tx(), code) : QString();
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    if (nome.isEmpty()) {
        m_nomeMun->clear();
        m_ctx.dialogs.warning(QStringLiteral("MUNICIPIO INVÁLIDO!"), QStringLiteral("AVISO"));
        m_mun->setFocus();
        return false;
    }
    m_nomeMun->setText(nome.trimmed());
    return true;
}

// The edit is mapped by identity, so anything other than m_sa2 or m_sh2 is treated as SP2; only
// the three group II edits are connected here.
bool TFInf_Perc_Valor_Federal::PercentualExit(QLineEdit *e)
{
    if (saindoParaCancelar()) return true;
    const CampoPerc c = e == m_sa2 ? CampoPerc::SA2 : e == m_sh2 ? CampoPerc::SH2 : CampoPerc::SP2;
    const ChecagemPerc k = Verifica_Saida_Percentual(m_cmp, c, e->text());
    if (k.ok) return true;
    m_ctx.dialogs.warning(k.mensagem);
    e->setFocus();
    return false;
}

bool TFInf_Perc_Valor_Federal::AplicarClick()
{
    // Checks the same texts that pedido() returns, under m_cmp; the result carries the message and
    // the field to focus.
    const ChecagemPerc k = Verifica_Percentuais(m_cmp, m_pedeMunicipio, pedido().campos);
    if (!k.ok) {
        m_ctx.dialogs.warning(k.mensagem);
        if (QLineEdit *e = campo(k.foco)) e->setFocus();
        return false;
    }
    accept();
    return true;
}

PedidoPercentuais TFInf_Perc_Valor_Federal::pedido() const
{
    PedidoPercentuais p;
    // Texts go out unparsed, in the order municipality, SA2, SH2, SP2, SA3, SH3, SP3. Without a
    // municipality request the first is empty, even if the hidden edit holds text.
    p.campos = {m_pedeMunicipio ? m_mun->text().trimmed() : QString(),
                m_sa2->text(),
                m_sh2->text(),
                m_sp2->text(),
                m_sa3->text(),
                m_sh3->text(),
                m_sp3->text()};
    // The label's text, which is empty after any typed edit until MskMunExit or the look-up button
    // sets it again.
    p.nomeMunicipio = m_nomeMun->text();
    // The list is used only where the choice is offered: a hidden choice changes nothing.
    p.usaLista = m_relacao->isVisibleTo(this) && m_relacao->isChecked();
    return p;
}

std::optional<PedidoPercentuais> Informa_Percentuais(AppContext &ctx, bool pedeMunicipio, QWidget *parent)
{
    TFInf_Perc_Valor_Federal d(ctx, pedeMunicipio, parent);
    // Cancelar or closing the window gives nullopt; only an accept, which AplicarClick reaches
    // after its checks, yields a request.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.pedido();
}

} // namespace pqx
