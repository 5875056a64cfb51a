#pragma once
// "Informe Percentuais para o Valor Federal": the percentages of the federal complement (and a
// municipality when the caller asks for one) before the values window or the complement window
// applies them.
#include "base/Session.h"
#include "values/core/Percentuais.h"

#include <QDialog>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pqx
{

struct PedidoPercentuais {
    CamposPerc campos; // the six texts and the municipality code
    QString nomeMunicipio;
    bool usaLista = false; // "Relação de procedimentos" (only where the choice is offered)
    PercentuaisFederais percentuais() const { return Percentuais_Do_Pedido(campos, usaLista); }
};

class TFInf_Perc_Valor_Federal : public QDialog
{
    Q_OBJECT
public:
    TFInf_Perc_Valor_Federal(AppContext &ctx, bool pedeMunicipio, QWidget *parent = nullptr);

    // Replaceable by tests: the municipality browse (CODUF, CODMUNIC, NOME) and the list window.
    std::function<std::optional<QStringList>()> escolheMunicipio;
    std::function<void()> abreLista;

    bool AplicarClick(); // every check in order; accepted when all pass
    bool MskMunExit();
    bool PercentualExit(QLineEdit *campo);
    PedidoPercentuais pedido() const;

private:
    QLineEdit *campo(CampoPerc c) const;
    bool saindoParaCancelar() const;

    AppContext &m_ctx;
    QString m_cmp;
    bool m_pedeMunicipio;
    QLineEdit *m_mun;
    QLabel *m_nomeMun;
    QPushButton *m_btnMun, *m_aplicar, *m_cancelar;
    QLineEdit *m_sa2, *m_sh2, *m_sp2, *m_sa3, *m_sh3, *m_sp3;
    QGroupBox *m_comp2, *m_comp3;
    QRadioButton *m_todos, *m_relacao;
};

// Shows the dialog; nullopt when cancelled.
std::optional<PedidoPercentuais> Informa_Percentuais(AppContext &ctx, bool pedeMunicipio, QWidget *parent);

} // namespace pqx
