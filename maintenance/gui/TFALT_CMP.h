#pragma once
#include "base/Session.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QCheckBox;
class QPushButton;

namespace pqx
{

// Changes the current competence (the rollover), copying tables and programming when asked.
class TFALT_CMP : public QDialog
{
    Q_OBJECT
public:
    TFALT_CMP(AppContext &ctx, QWidget *parent = nullptr);

    void FormActivate();
    void Mes_ComboBoxChange();
    void Grava_BitBtnClick();

private:
    AppContext &m_ctx;
    QComboBox *m_mes;
    QLineEdit *m_ano;
    QCheckBox *m_copia;
    QPushButton *m_grava;
    QPushButton *m_saida;
};

} // namespace pqx
