#pragma once
// "Importação dos arquivos do BDKWT": folder choice, the kit's files, the two gauges, and the
// import of the national tables (Importa_Tabelas_KWT) run from "&Importa".
#include "base/Session.h"
#include "ui/core/Progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pqx
{

class FolderBrowser;

// The frame shared by the two import windows: titles, folder browser, status panel, gauges and
// the buttons "&Importa", "Cancelar" and "&Saida".
class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    ImportWindow(AppContext &ctx, const QString &caption, const QStringList &titles, const QStringList &patterns,
                 QWidget *parent);
    void setFolder(const QString &path);
    const QString &folder() const;
    void Importa_BitBtnClick();

protected:
    // Runs the import with the two gauges; true on success.
    virtual bool executa(Progress &arquivo, Progress &total) = 0;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

    AppContext &m_ctx;
    FolderBrowser *m_browser;
    QLabel *m_tabela, *m_registro;
    QProgressBar *m_arquivo, *m_total;
    QPushButton *m_importa, *m_cancela, *m_saida;
    bool m_rodando = false;
    bool m_travado = false; // lists and button stay disabled (a refused registry competence)

private:
    void atualizaBotao();
};

class TFImp_KWT : public ImportWindow
{
    Q_OBJECT
public:
    TFImp_KWT(AppContext &ctx, QWidget *parent = nullptr);

protected:
    bool executa(Progress &arquivo, Progress &total) override;
};

// "Importação dos TXT´s do SRZOL e Terceiros Ondavia": the registry's text files.
class TFImp_SRZOL : public ImportWindow
{
    Q_OBJECT
public:
    TFImp_SRZOL(AppContext &ctx, QWidget *parent = nullptr);

protected:
    bool executa(Progress &arquivo, Progress &total) override;
};

} // namespace pqx
