#pragma once
// The keys of the small forms of look-up and percentage fields: Enter moves to the next field; in
// a look-up field Up moves back and F1 opens its search; a percentage field takes only digits,
// blank, ",", the editing keys, copy and paste.
#include <QList>
#include <QObject>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace pqx
{

bool Tecla_Percentual(QKeyEvent *k); // true when the key may reach a percentage field

class TeclasCampos : public QObject
{
    Q_OBJECT
public:
    TeclasCampos(QObject *parent, QLineEdit *busca, QPushButton *botaoBusca, const QList<QLineEdit *> &percentuais);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_busca;
    QPushButton *m_botao;
    QList<QLineEdit *> m_percentuais;
};

} // namespace pqx
