#pragma once
// "COMPARATIVO ENTRE TABELA DE PROCEDIMENTO DE DUAS COMPETENCIAS DISTINTAS": two competences,
// the counters of what changed between their procedure tables, and the report's options.
#include "base/Session.h"
#include "maintenance/core/CompareTables.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pqx
{

class TF_COMP_S_PA : public QDialog
{
    Q_OBJECT
public:
    explicit TF_COMP_S_PA(AppContext &ctx, QWidget *parent = nullptr);

    void ComboBoxChange();
    ResultadoComparacao SpeedButton1Click(); // "Comparar"
    void SpeedButton2Click();                // "Abrir Relatório"
    OpcoesComparacao opcoes() const;

private:
    void mostraContagem(const ContagemComparacao &n);

    AppContext &m_ctx;
    QComboBox *m_c1;
    QComboBox *m_c2;
    QList<QLabel *> m_rotulos; // the eleven counter captions
    QList<QLabel *> m_numeros; // and their numbers
    QList<QCheckBox *> m_opcoes;
    QPushButton *m_comparar;
    QPushButton *m_abrir;
    QPushButton *m_sair;
    QString m_arquivo;
};

} // namespace pqx
