#pragma once
// "Histórico": who changed the programming and the values, when, from what to what. Opened from
// the menu for the whole working competence, or from the editor for its establishment. The
// reading, filter, CSV and clearing are the logic's (programming/core/ConsultaHistorico.h); the
// window maps its controls onto them.
#include "base/Session.h"
#include "programming/core/ConsultaHistorico.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pqx
{

class StringGrid;

class TF_Historico : public QDialog
{
    Q_OBJECT
public:
    // estab: the editor's establishment (the filter starts with it); empty from the menu.
    TF_Historico(AppContext &ctx, const QString &cmp, const QString &estab = {}, QWidget *parent = nullptr);

    FiltroHistorico filtro() const;
    // "&Filtrar": reads the entries again; the first one's items are shown.
    void filtra();
    // The items of the entry on the row (1: the newest).
    void mostraItens(int row);
    // "E&xportar CSV": asks for the file and writes what the filter selects.
    void exportaCsv();
    // "&Limpar": removes the entries older than the chosen date, after asking.
    void limpa();

    const std::vector<EntradaHistorico> &entradas() const { return m_entradas; }
    StringGrid *gradeEntradas() const { return m_gradeEntradas; }
    StringGrid *gradeItens() const { return m_gradeItens; }

private:
    AppContext &m_ctx;
    QString m_cmp;
    QLineEdit *m_estab, *m_proc, *m_usuario;
    QComboBox *m_operacao;
    QCheckBox *m_usaDesde, *m_usaAte;
    QDateEdit *m_desde, *m_ate, *m_limite;
    QPushButton *m_limpar;
    QLabel *m_resumo;
    StringGrid *m_gradeEntradas, *m_gradeItens;
    std::vector<EntradaHistorico> m_entradas;
};

} // namespace pqx
