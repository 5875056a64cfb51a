#pragma once
// "Cadastro do Gestor": the manager profile of the installation.
#include "base/Session.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pqx
{

class TF_Cad_Gestor : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Cad_Gestor(AppContext &ctx, QWidget *parent = nullptr);

    // The municipality browse; returns the chosen code or an empty text. Replaceable by tests.
    void setMunicipioPicker(std::function<QString()> pick);

    void FormCreate();
    void RadioGroup1Click();
    void LabeledEdit1Exit();
    bool LabeledEdit2Exit(); // false when the code was refused
    void Procura_MN_SpeedButtonClick();
    void Procura_srzol_ButtonClick();
    bool BitBtn1Click(); // true when saved

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int selectedTipo() const;
    QWidget *fieldOf(int which);

    AppContext &m_ctx;
    QString m_competencia; // CTR_MVM as read at load
    std::function<QString()> m_pickMunicipio;

    QButtonGroup *m_tipos;
    QLabel *m_tipoLabel;
    QFormLayout *m_form;
    QLineEdit *m_code;
    QLineEdit *m_nome;
    QLineEdit *m_mn;
    QLineEdit *m_mnNome;
    QPushButton *m_procuraMn;
    QRadioButton *m_online;
    QRadioButton *m_offline;
    QLineEdit *m_path;
    QPushButton *m_procuraPath;
    QLabel *m_rzolMsg;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace pqx
