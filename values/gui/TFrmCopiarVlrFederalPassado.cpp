#include "values/gui/TFrmCopiarVlrFederalPassado.h"
#include "ui/gui/Acao.h"
#include "session/core/MenuActions.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "values/core/CopyFederal.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace pqx
{

TFrmCopiarVlrFederalPassado::TFrmCopiarVlrFederalPassado(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmCopiarVlrFederalPassado"));
    setWindowTitle(QStringLiteral("Copiar Valores Federais para competencias passadas"));
    resize(520, 420);

    auto *texto = new QLabel(
        QStringLiteral("Esta funcão copia os valores federais da compt.12/2012, para as competencias escolhidas "
                       "abaixo! Apenas se não houver algum valor federal informado nelas, deve ser realizado apenas "
                       "uma vez. Aconselhamos efetuar um backup antes de executar esta rotina."),
        this);
    texto->setObjectName(QStringLiteral("Label_Explicacao"));
    texto->setWordWrap(true);

    auto *boxes = new QHBoxLayout;
    int n = 0;
    // Boxes are named CheckBox1, CheckBox2 and so on, in the order Competencias_Copia_Federal
    // returns them.
    for (const QString &cmp : Competencias_Copia_Federal()) {
        auto *b = new QCheckBox(Rotulo_Competencia_Copia(cmp), this);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(++n));
        b->setProperty("competencia", cmp);
        m_boxes << b;
        boxes->addWidget(b);
    }
    m_todos = new QCheckBox(QStringLiteral("Todos"), this);
    m_todos->setObjectName(QStringLiteral("CheckBox_todos"));
    boxes->addWidget(m_todos);
    boxes->addStretch();

    m_status = new QLabel(QStringLiteral("...Aguarde...."), this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_status->hide();
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Memo_Log"));
    m_log->setAccessibleName(QStringLiteral("Andamento da cópia"));
    m_log->setReadOnly(true);

    m_copiar = new QPushButton(QStringLiteral("&Copiar valores"), this);
    m_copiar->setObjectName(QStringLiteral("BtnSelecionar"));
    m_sair = new QPushButton(QStringLiteral("&Saida"), this);
    m_sair->setObjectName(QStringLiteral("BtnFechar"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status);
    buttons->addStretch();
    buttons->addWidget(m_copiar);
    buttons->addWidget(m_sair);

    auto *main = new QVBoxLayout(this);
    main->addWidget(texto);
    main->addLayout(boxes);
    main->addWidget(m_log, 1);
    main->addLayout(buttons);

    connect(m_todos, &QCheckBox::clicked, this, [this] { CheckBox_todosClick(); });
    Conecta_Acao(m_copiar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnSelecionarClick(); });
    connect(m_sair, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmCopiarVlrFederalPassado::CheckBox_todosClick()
{
    const bool todos = m_todos->isChecked();
    for (QCheckBox *b : m_boxes) {
        b->setChecked(todos);
        b->setEnabled(!todos);
    }
}

bool TFrmCopiarVlrFederalPassado::BtnSelecionarClick()
{
    QStringList alvos;
    // Only checked boxes become targets, read from the "competencia" property, not from the label.
    for (QCheckBox *b : m_boxes)
        if (b->isChecked()) alvos << b->property("competencia").toString();
    m_copiar->setEnabled(false); // once per opening of the window
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_status->show();
    m_log->clear();
    NullProgress progress;
    QStringList log;
    bool ok = false;
    // The message is chosen by outcome but shown last, after the log is filled and the wait cursor
    // is restored.
    std::function<void()> fim = [this] { m_ctx.dialogs.info(msg::copiaFederalSucesso(), QStringLiteral("SUCESSO")); };
    try {
        Copia_Valores_Federais(m_ctx, alvos, progress, log);
        ok = true;
    } catch (const Cancelado &) {
        fim = [this] { m_ctx.dialogs.warning(msg::copiaFederalCancelada()); };
    } catch (const Falha &e) {
        const QString texto = e.message();
        fim = [this, texto] { m_ctx.dialogs.error(texto); };
    }
    // The log is shown for every outcome, including a failure or cancel part way.
    m_log->setPlainText(log.join(QLatin1Char('\n')));
    QApplication::restoreOverrideCursor();
    m_status->hide();
    fim();
    return ok;
}

} // namespace pqx
