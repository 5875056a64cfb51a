#pragma once
// "Exclui Estabelecimento com Programação e sem Cadastro": the (competence, establishment) pairs
// programmed without registry, checked by the user and deleted together.
#include "base/Session.h"
#include "maintenance/core/Corrections.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace pqx
{

class TF_Exclui_Estab_sem_PQX : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Exclui_Estab_sem_PQX(AppContext &ctx, QWidget *parent = nullptr);

    void Timer1Timer(); // fills the list (started by the first timer tick after showing)
    void cb_todosClick();
    bool BitBtn1Click(); // true when something was deleted

protected:
    void showEvent(QShowEvent *e) override;

private:
    AppContext &m_ctx;
    QList<EntradaSemCadastro> m_entradas;
    bool m_carregado = false;
    QListWidget *m_lista;
    QCheckBox *m_todos;
    QLabel *m_status;
    QPushButton *m_excluir;
    QPushButton *m_sair;
};

} // namespace pqx
