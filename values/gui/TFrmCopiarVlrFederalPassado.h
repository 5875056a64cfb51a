#pragma once
// "Copiar Valores Federais para competencias passadas": the five past competences, "Todos", and
// one run of the copy per opening of the window.
#include "base/Session.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pqx
{

class TFrmCopiarVlrFederalPassado : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCopiarVlrFederalPassado(AppContext &ctx, QWidget *parent = nullptr);

    void CheckBox_todosClick();
    bool BtnSelecionarClick(); // true when the run committed

private:
    AppContext &m_ctx;
    QList<QCheckBox *> m_boxes;
    QCheckBox *m_todos;
    QLabel *m_status;
    QPlainTextEdit *m_log;
    QPushButton *m_copiar;
    QPushButton *m_sair;
};

} // namespace pqx
