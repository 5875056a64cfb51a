#pragma once
// "Exportar Valores" and "Importar Valores": the values file moved between installations.
#include "base/Session.h"
#include "values/core/ImportaValores.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pqx
{

class StringGrid;

class TFrmExportarValores : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmExportarValores(AppContext &ctx, QWidget *parent = nullptr);
    void FormShow();
    void btnSaveArqClick();
    bool BtnSelecionarClick();
    void BtnFecharClick() { accept(); }

private:
    AppContext &m_ctx;
    EstadoValores m_estado;
    QLabel *m_cmp;
    QLineEdit *m_caminho;
    QProgressBar *m_gauge;
    QLabel *m_status;
};

class TFrmImportarValores : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmImportarValores(AppContext &ctx, QWidget *parent = nullptr);
    void FormShow();
    void btnSaveArqClick();
    bool BtnSelecionarClick();
    void BtnFecharClick() { accept(); }
    void Gestor_StringGridDblClick(int gridRow);
    void Tudo_CheckBoxClick();
    // Counts the lines of the file in the path field and lists its managers (as after a choice).
    void escolheArquivo(const QString &path);
    StringGrid *grid() const { return m_grid; }

private:
    QList<GestorArquivo> gestores() const;
    void titulos();
    void mostraGestores(const QList<GestorArquivo> &g);
    void mostraLog();

    AppContext &m_ctx;
    EstadoValores m_estado;
    QStringList m_log;
    QLabel *m_cmp;
    QLineEdit *m_caminho;
    StringGrid *m_grid;
    QCheckBox *m_tudo;
    QLabel *m_aguarde;
    QPlainTextEdit *m_memo;
    QProgressBar *m_gauge;
    QPushButton *m_importar;
};

} // namespace pqx
