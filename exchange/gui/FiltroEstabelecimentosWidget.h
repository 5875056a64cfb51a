#pragma once
// The establishment filter of the exports and reports as one widget: the radio group
// (Estado / Região de Saúde / Município / Distrito Sanitário / Estabelecimento), the code box that
// turns yellow while it has the focus, the search button, the sorted check list of the
// establishments with programming and "Marcar Todos os Estabelecimentos". Every rule lives in
// FiltroEstabelecimentos (exchange/core); this widget maps clicks to it and paints what it holds.
//
//     FiltroEstabelecimentosWidget *f = new FiltroEstabelecimentosWidget(ctx, {"  Filtro Para Exportação  "}, this);
//     f->Abre();                    // reads S_CTR, fills the list, presets the item
//     QStringList codes = f->Marcados();
//
// Object names: Filtro_RadioGroup (items Filtro_RadioGroup_0..4), Codigo_LabeledEdit,
// Codigo_Label, Procura_Button, Estabelecimentos_CheckListBox, Marca_Todos_CheckBox.
#include "exchange/core/FiltroEstabelecimentos.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace pqx
{

class FiltroEstabelecimentosWidget : public QWidget
{
    Q_OBJECT
public:
    struct Opcoes {
        QString titulo = QStringLiteral("  Filtro Para Exportação  ");
        bool preseleciona = true; // exports: the installation type's item; reports: none
        QString rotuloFixo;       // a code label that does not follow the item ("Código"); empty: follows
    };
    FiltroEstabelecimentosWidget(AppContext &ctx, const Opcoes &opcoes, QWidget *parent = nullptr);

    // Opening: reads S_CTR and fills the list (false when the database could not be read).
    bool Abre();
    // Refills the list for another competence.
    bool Carrega_Lista(const QString &cmp);

    FiltroEstabelecimentos &logica() { return m_logica; }
    QStringList Marcados() const { return m_logica.Marcados(); }

    // Handlers, public so that tests drive them as a click would.
    void RadioGroupClick(int item);
    void Procura_ButtonClick();
    void Marca_TodosClick();

signals:
    void marcasMudaram();

private:
    void pinta();
    void pintaItem();

    AppContext &m_ctx;
    Opcoes m_opcoes;
    FiltroEstabelecimentos m_logica;
    QButtonGroup *m_radio;
    QLabel *m_rotulo;
    QLineEdit *m_codigo;
    QPushButton *m_procura;
    QListWidget *m_lista;
    QCheckBox *m_todos;
    bool m_pintando = false;
};

} // namespace pqx
