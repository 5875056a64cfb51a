#pragma once
// "Consulta RZOL": the registration data of one establishment (header, address, occupations,
// services and habilitations), opened from the main menu.
#include "base/Session.h"

#include <QDialog>
#include <functional>

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace pqx
{

class StringGrid;

class TF_CONS_UPS : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CONS_UPS(AppContext &ctx, QWidget *parent = nullptr);

    // The establishment browse of the search button; replaceable by tests. "" when cancelled.
    std::function<QString()> escolheEstabelecimento;

    // Enter in the code field: "Estabelecimento não encontrado" when there is no such establishment.
    bool codigoEnter();
    // The search button: a code chosen is looked up; a failure or a cancel only clears the code.
    void Procura_BitBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool procura(const QString &codigo, bool avisa);
    void limpa();
    void mostraGrade(StringGrid *g, const QList<QStringList> &linhas);

    AppContext &m_ctx;
    QLineEdit *m_codigo, *m_razao, *m_fantasia, *m_cgc;
    QList<QLineEdit *> m_dados; // one per label of the first tab, in order
    QStringList m_rotulos;
    QFormLayout *m_form;
    StringGrid *m_cbo, *m_servicos, *m_habilitacoes;
};

} // namespace pqx
