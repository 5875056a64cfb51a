/*
 * Edits the installation's manager profile: the type, the RZOL code (shown only for the
 * establishment type), the name, the municipality and the SRZOL access choice. FormCreate loads
 * the stored profile into the widgets. The name and municipality are checked on leaving them
 * through eventFilter. OK gathers every field into a ProfileInput for saveProfile, which decides
 * acceptance and which field gets focus on refusal. m_competencia carries the stored competence to
 * the save unchanged.
 */
#include "values/gui/TF_Cad_Gestor.h"
#include "ui/gui/Acao.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "session/gui/TF_Consulta.h"
#include "ui/core/Dialogs.h"
#include "session/core/Municipio.h"
#include "values/core/Profile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

namespace pqx
{

namespace
{
// Upper-cases the text in place on each validation and accepts anything, so the edits that use it
// only ever hold upper case.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Pass upper = false to keep the case the user typed, as the RZOL path does.
QLineEdit *labeledEdit(QWidget *parent, const char *name, int maxLen, bool upper = true)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLen);
    if (upper) e->setValidator(new UpperCase(e));
    return e;
}

const QString kDisabledHint = QStringLiteral("UTILIZE O ACESSO AO TXT RZOL!");
} // namespace

TF_Cad_Gestor::TF_Cad_Gestor(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TF_Cad_Gestor"));
    setWindowTitle(QStringLiteral("Cadastro do Gestor"));

    auto *group = new QGroupBox(QStringLiteral("Escolha o Tipo de Gestor"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    m_tipos = new QButtonGroup(this);
    auto *gl = new QGridLayout(group);
    // The button id equals its index, which selectedTipo and tipoIndex rely on. i % 3 picks the
    // row and i / 3 the column, so types 0 to 2 fill the first column and 3 and 4 the second.
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(tipoItemText(i), group);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        m_tipos->addButton(b, i);
        gl->addWidget(b, i % 3, i / 3); // two columns
    }

    // -1 gives the label shown while no type is chosen.
    m_tipoLabel = new QLabel(tipoLabelText(-1), this);
    m_tipoLabel->setObjectName(QStringLiteral("Tipo_Label"));
    QFont bold = m_tipoLabel->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_tipoLabel->setFont(bold);

    m_code = labeledEdit(this, "LabeledEdit3", 7);
    m_nome = labeledEdit(this, "LabeledEdit1", 40);
    m_mn = labeledEdit(this, "LabeledEdit2", 6);
    m_mnNome = new QLineEdit(this);
    m_mnNome->setObjectName(QStringLiteral("Nome_Municipio_Edit"));
    m_mnNome->setReadOnly(true);
    m_mnNome->setMaxLength(40);
    m_mnNome->setFocusPolicy(Qt::NoFocus);
    m_procuraMn = new QPushButton(QStringLiteral("..."), this);
    m_procuraMn->setObjectName(QStringLiteral("Procura_MN_SpeedButton"));
    m_procuraMn->setToolTip(QStringLiteral("Procura Município"));
    m_procuraMn->setAccessibleName(m_procuraMn->toolTip());
    m_procuraMn->setAutoDefault(false);
    m_procuraMn->setFocusPolicy(Qt::NoFocus);
    m_procuraMn->setEnabled(false); // until a browse is given

    m_code->setFixedWidth(100);
    m_mn->setFixedWidth(80);
    m_procuraMn->setFixedWidth(32);

    auto *mnRow = new QHBoxLayout;
    mnRow->addWidget(m_mn);
    mnRow->addWidget(m_mnNome, 1);
    mnRow->addWidget(m_procuraMn);
    auto *form = m_form = new QFormLayout;
    form->addRow(QStringLiteral("Código RZOL : "), m_code);
    form->addRow(QStringLiteral("Nome: "), m_nome);
    auto *rotuloMn = new QLabel(QStringLiteral("Município: "), this);
    rotuloMn->setBuddy(m_mn); // the row holds a layout, which QFormLayout cannot make the buddy
    form->addRow(rotuloMn, mnRow);
    m_mnNome->setAccessibleName(QStringLiteral("Nome do município"));

    auto *reg = new QGroupBox(QStringLiteral("Cadastro de Estabelecimentos (SRZOL)"), this);
    reg->setObjectName(QStringLiteral("SRZOL_GroupBox"));
    m_online = new QRadioButton(QStringLiteral("Acessa banco SRZOL Local ON-LINE"), reg);
    m_online->setObjectName(QStringLiteral("SRZOL_online_RadioButton"));
    m_offline = new QRadioButton(QStringLiteral("Importa Arquivos TXT´s do SRZOL"), reg);
    m_offline->setObjectName(QStringLiteral("SRZOL_offline_RadioButton"));
    m_offline->setChecked(true);
    // Wide enough for the column that keeps it; a cut path could not be opened.
    m_path = labeledEdit(reg, "RZOL_path_LabeledEdit", 100, false);
    m_procuraPath = new QPushButton(QStringLiteral("..."), reg);
    m_procuraPath->setObjectName(QStringLiteral("Procura_srzol_Button"));
    m_procuraPath->setAutoDefault(false);
    m_procuraPath->setAccessibleName(QStringLiteral("Procurar a pasta do arquivo RZOL.gdb"));
    m_rzolMsg = new QLabel(QStringLiteral("pasta onde se encontra o arquivo"), reg);
    m_rzolMsg->setObjectName(QStringLiteral("Mensagem_rzol_Label"));
    // The on-line choice, the path and its browse stay disabled and show the hint instead.
    for (QWidget *w :
         {static_cast<QWidget *>(m_online), static_cast<QWidget *>(m_path), static_cast<QWidget *>(m_procuraPath)}) {
        w->setEnabled(false);
        w->setToolTip(kDisabledHint);
    }
    auto *pathRow = new QHBoxLayout;
    auto *rotuloPath = new QLabel(QStringLiteral("Arquivo RZOL.gdb :"), reg);
    rotuloPath->setBuddy(m_path);
    pathRow->addWidget(rotuloPath);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_procuraPath);
    auto *rl = new QVBoxLayout(reg);
    rl->addWidget(m_online);
    rl->addWidget(m_offline);
    rl->addLayout(pathRow);
    rl->addWidget(m_rzolMsg);

    auto *ok = m_ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(m_cancel);

    auto *l = new QVBoxLayout(this);
    l->addWidget(group);
    l->addWidget(m_tipoLabel);
    l->addLayout(form);
    l->addWidget(reg);
    l->addLayout(buttons);
    setMinimumWidth(560);
    // The code row stays hidden until the establishment type is chosen.
    m_form->setRowVisible(m_code, false);

    // idClicked fires only on user clicks; setChecked in FormCreate does not trigger it, so
    // FormCreate sets the label itself.
    connect(m_tipos, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    Conecta_Acao(m_procuraMn, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Cad_Gestor::Procura_MN_SpeedButtonClick);
    Conecta_Acao(m_procuraPath, &QPushButton::clicked, this, m_ctx.dialogs, &TF_Cad_Gestor::Procura_srzol_ButtonClick);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (BitBtn1Click()) accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_nome->installEventFilter(this);
    m_mn->installEventFilter(this);

    // Installing the picker is what enables the "..." button.
    setMunicipioPicker([this] { return Consulta_Tabela(m_ctx, QStringLiteral("CADMUN"), this); });
    FormCreate();
}

int TF_Cad_Gestor::selectedTipo() const { return m_tipos->checkedId(); }

void TF_Cad_Gestor::FormCreate()
{
    m_competencia.clear();
    Profile p;
    try {
        p = loadProfile(m_ctx.dm.tx());
        // With no stored profile this returns before the SRZOL lines at the end, so the defaults
        // stay, with the off-line choice checked.
        if (!p.exists) return;
        m_competencia = p.competencia;
        const int idx = tipoIndex(p.tipo);
        // An unrecognised stored type leaves no radio button checked.
        if (idx >= 0) {
            m_tipos->button(idx)->setChecked(true);
            m_tipoLabel->setText(tipoLabelText(idx));
        }
        m_form->setRowVisible(m_code, idx == kTipoEstabelecimento);
        if (idx == kTipoEstabelecimento) m_code->setText(p.codUni);
        m_nome->setText(p.nome);
        m_mn->setText(p.mn);
        const QString n = Nome_Municipio(m_ctx.dm.tx(), p.mn);
        m_mnNome->setText(n);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
    }
    // The on-line road stays disabled; only a stored "S" selects it.
    m_online->setChecked(p.cnsOnline == QLatin1String("S"));
    m_offline->setChecked(p.cnsOnline != QLatin1String("S"));
    m_path->setText(p.dirCns);
}

void TF_Cad_Gestor::RadioGroup1Click()
{
    const int idx = selectedTipo();
    m_tipoLabel->setText(tipoLabelText(idx));
    m_form->setRowVisible(m_code, idx == kTipoEstabelecimento); // the typed code is kept
}

void TF_Cad_Gestor::LabeledEdit1Exit() { m_nome->setText(Tira_Acentos(m_nome->text())); }

bool TF_Cad_Gestor::LabeledEdit2Exit()
{
    QString name, refusal;
    try {
        // An empty refusal means the code was accepted and name was filled; otherwise it holds the
        // text to show.
        refusal = checkMunicipio(m_ctx.dm.tx(), m_mn->text(), &name);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    if (refusal.isEmpty()) {
        m_mnNome->setText(name);
        return true;
    }
    m_mnNome->clear();
    m_ctx.dialogs.warning(refusal);
    m_mn->setFocus();
    return false;
}

void TF_Cad_Gestor::setMunicipioPicker(std::function<QString()> pick)
{
    m_pickMunicipio = std::move(pick);
    m_procuraMn->setEnabled(bool(m_pickMunicipio));
}

void TF_Cad_Gestor::Procura_MN_SpeedButtonClick()
{
    const QString code = m_pickMunicipio ? m_pickMunicipio() : QString();
    // The field takes the result even when it is empty, so cancelling the browse clears the
    // previous code and returns focus to the field.
    m_mn->setText(code);
    if (code.isEmpty()) {
        m_mn->setFocus();
        return;
    }
    LabeledEdit2Exit();
}

void TF_Cad_Gestor::Procura_srzol_ButtonClick()
{
    const QString f = m_ctx.dialogs.openFile(QStringLiteral("RZOL.GDB"), QStringLiteral("RZOL.GDB (*.GDB)|*.GDB"));
    // An empty name means the file dialog was cancelled, and the path is then kept.
    if (!f.isEmpty()) m_path->setText(f);
}

QWidget *TF_Cad_Gestor::fieldOf(int which)
{
    // Maps the field named by saveProfile to its widget. The type field focuses the first radio
    // button, and None gives nullptr so nothing is focused.
    switch (static_cast<ProfileField>(which)) {
    case ProfileField::CodUni:
        return m_code;
    case ProfileField::Nome:
        return m_nome;
    case ProfileField::Municipio:
        return m_mn;
    case ProfileField::Path:
        return m_path;
    case ProfileField::Tipo:
        return m_tipos->buttons().value(0);
    case ProfileField::None:
        break;
    }
    return nullptr;
}

bool TF_Cad_Gestor::BitBtn1Click()
{
    ProfileInput in;
    in.tipo = selectedTipo();
    in.codUni = m_code->text();
    in.nome = m_nome->text();
    in.mn = m_mn->text();
    in.online = m_online->isChecked();
    in.path = m_path->text();
    // The competence read by FormCreate is passed back unchanged; it stays empty when no profile
    // was loaded.
    in.competencia = m_competencia;
    ProfileSave r;
    try {
        r = saveProfile(m_ctx, in);
    } catch (const Falha &e) {
        m_ctx.dialogs.error(msg::perfilNaoGravado(e.message()));
        return false;
    }
    // The path field takes the path saveProfile returns, even when the save is refused.
    m_path->setText(r.path);
    if (!r.rzolCompetencia.isEmpty()) m_rzolMsg->setText(r.rzolCompetencia);
    if (!r.saved) {
        m_ctx.dialogs.warning(r.recusa);
        if (QWidget *w = fieldOf(int(r.focus))) w->setFocus();
        return false;
    }
    m_ctx.dialogs.info(msg::perfilGravado());
    // The name's exit handler is skipped when focus goes to OK, so the stripped name is shown here
    // after the save.
    m_nome->setText(Tira_Acentos(m_nome->text()));
    return true;
}

bool TF_Cad_Gestor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving for a message box or another window is not leaving the field; nor is giving up.
        const bool left = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason;
        const QWidget *to = QApplication::focusWidget();
        // The save checks the fields itself.
        if (left && to != m_cancel && to != m_ok) {
            if (watched == m_nome)
                LabeledEdit1Exit();
            else if (watched == m_mn)
                LabeledEdit2Exit();
        }
    }
    // The event is always passed on, so the line edit still handles its own focus loss.
    return QDialog::eventFilter(watched, event);
}

} // namespace pqx
