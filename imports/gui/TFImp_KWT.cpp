/*
 * Builds the import dialogs: ImportWindow lays out bold title labels, a folder browser filtered by
 * file patterns, two progress bars with their labels and the Importa, Cancelar and Saida buttons.
 * Clicking Importa locks the browser and buttons, runs the subclass's executa with a per-file
 * gauge and a total gauge, then restores the controls. TFImp_KWT runs the kit table import and
 * turns its result into messages. TFImp_SRZOL runs the registry import and locks the window for
 * good when the files belong to another competence. Closing and Saida are refused while an import
 * runs; Cancelar only raises the shared cancel flag.
 */
#include "imports/gui/TFImp_KWT.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "ui/gui/Acao.h"
#include "db/core/DbError.h"
#include "imports/core/KitImport.h"
#include "imports/core/RegistryImport.h"
#include "ui/gui/FolderBrowser.h"
#include "programming/core/ArmazemProgramacao.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/GaugeProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

ImportWindow::ImportWindow(AppContext &ctx, const QString &caption, const QStringList &titles,
                           const QStringList &patterns, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(caption);
    auto *v = new QVBoxLayout(this);
    for (const QString &t : titles) {
        auto *l = new QLabel(t, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        v->addWidget(l);
    }
    m_browser = new FolderBrowser(patterns, this);
    // Stretch factor 1 gives the folder browser all the spare height when the dialog is resized.
    v->addWidget(m_browser, 1);

    auto *panel = new QGroupBox(this);
    auto *pv = new QVBoxLayout(panel);
    // m_tabela also shows the working competence, which the subclass constructors write into it,
    // and it is handed to the total gauge during an import.
    m_tabela = new QLabel(panel);
    m_tabela->setObjectName(QStringLiteral("Tabela_Label"));
    m_registro = new QLabel(panel);
    m_registro->setObjectName(QStringLiteral("Registro_Label"));
    m_arquivo = new QProgressBar(panel);
    m_arquivo->setObjectName(QStringLiteral("Arquivo_Gauge"));
    m_total = new QProgressBar(panel);
    m_total->setObjectName(QStringLiteral("Total_Gauge"));
    pv->addWidget(m_tabela);
    pv->addWidget(m_registro);
    pv->addWidget(m_arquivo);
    pv->addWidget(m_total);
    v->addWidget(panel);

    m_importa = new QPushButton(QStringLiteral("&Importa"), this);
    m_importa->setObjectName(QStringLiteral("Importa_BitBtn"));
    m_cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancela->setObjectName(QStringLiteral("Cancela_BitBtn"));
    // Cancel is enabled only while an import runs, from Importa_BitBtnClick.
    m_cancela->setEnabled(false);
    m_saida = new QPushButton(QStringLiteral("&Saida"), this);
    m_saida->setObjectName(QStringLiteral("Saida_BitBtn"));
    // Enter on the folder list opens the folder; only the button itself imports.
    for (QPushButton *p : {m_importa, m_cancela, m_saida})
        p->setAutoDefault(false);
    // The second setText adds the accelerator marker to the caption set above.
    m_cancela->setText(QStringLiteral("&Cancelar"));
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(m_importa);
    b->addWidget(m_cancela);
    b->addWidget(m_saida);
    v->addLayout(b);
    resize(640, 520);

    // A folder change re-evaluates the Importa button, so it follows the number of matching files
    // shown.
    connect(m_browser, &FolderBrowser::folderChanged, this, [this] { atualizaBotao(); });
    Conecta_Acao(m_importa, &QPushButton::clicked, this, m_ctx.dialogs, &ImportWindow::Importa_BitBtnClick);
    // This only raises the cancelRequested flag; nothing here stops the import itself.
    connect(m_cancela, &QPushButton::clicked, this, [] { cancelRequested().store(true); });
    connect(m_saida, &QPushButton::clicked, this, &QDialog::reject);
}

void ImportWindow::setFolder(const QString &path) { m_browser->setFolder(path); }

const QString &ImportWindow::folder() const { return m_browser->folder(); }

// Importa is enabled only when the window is not locked by a competence mismatch, no import is
// running and the browser lists at least one matching file.
void ImportWindow::atualizaBotao() { m_importa->setEnabled(!m_travado && !m_rodando && m_browser->fileCount() > 0); }

void ImportWindow::Importa_BitBtnClick()
{
    // A repeated click while running, or a call with the button disabled, does nothing.
    if (m_rodando || !m_importa->isEnabled()) return;
    m_rodando = true;
    m_browser->setLocked(true);
    m_importa->setEnabled(false);
    m_saida->setEnabled(false);
    m_cancela->setEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        GaugeProgress arquivo(m_arquivo, nullptr, m_registro);
        GaugeProgress total(m_total, nullptr, m_tabela);
        executa(arquivo, total);
    }
    QApplication::restoreOverrideCursor();
    m_rodando = false;
    m_cancela->setEnabled(false);
    m_saida->setEnabled(true);
    // If executa set m_travado, the browser stays locked and atualizaBotao keeps Importa disabled.
    m_browser->setLocked(m_travado);
    atualizaBotao();
}

void ImportWindow::closeEvent(QCloseEvent *e)
{
    if (m_rodando)
        e->ignore(); // "Cancelar" stops the import; the window closes afterwards
    else
        QDialog::closeEvent(e);
}

void ImportWindow::reject()
{
    // Escape and Saida both end up here, so neither closes the dialog during an import.
    if (!m_rodando) QDialog::reject();
}

TFImp_KWT::TFImp_KWT(AppContext &ctx, QWidget *parent)
    : ImportWindow(ctx, QStringLiteral("Importação dos arquivos do BDKWT"),
                   {QStringLiteral("Informe a pasta dos arquivos do KWT/SUS")}, {QStringLiteral("s_*.dbf")}, parent)
{
    setObjectName(QStringLiteral("TFImp_KWT"));
    // An empty working competence is shown as "nao informado".
    const QString cmp = Competencia_Trabalho(ctx);
    m_tabela->setText(QStringLiteral("Competência: ") + (cmp.isEmpty() ? QStringLiteral("nao informado") : cmp));
    setFolder(QDir::currentPath());
}

bool TFImp_KWT::executa(Progress &arquivo, Progress &total)
{
    ResultadoKit r;
    try {
        r = Importa_Tabelas_KWT(m_ctx, folder(), {arquivo, total});
    } catch (const CompetenciaForaDoKit &e) {
        m_ctx.dialogs.warning(e.message());
        // The second warning appears only when the working competence compares as text at or after
        // "201208".
        if (Competencia_Trabalho(m_ctx) >= QLatin1String("201208"))
            m_ctx.dialogs.warning(QStringLiteral("Importação cancelada"));
        return false;
    } catch (const ImportError &e) {
        m_ctx.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return false;
    } catch (const DbError &e) {
        m_ctx.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return false;
    } catch (const Cancelado &) {
        m_ctx.dialogs.warning(QStringLiteral("Importação cancelada"));
        return false;
    } catch (const Falha &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    // Each consistency failure gets its own error dialog, shown before the summary messages.
    for (const QString &f : r.falhasConsistencia)
        m_ctx.dialogs.error(f);
    if (r.semProced)
        m_ctx.dialogs.warning(QStringLiteral("Competencia de trabalho (") + Competencia_Trabalho(m_ctx) +
                              QStringLiteral(") não localizada no Kit do KWT"));
    // Recalculation warnings come before the final message, which picks the first matching case:
    // report not saved, recalculation complete, or passes still pending.
    mostra(m_ctx.dialogs, r.recalculo.avisos());
    if (!r.avisoConsistencia.isEmpty()) m_ctx.dialogs.info(r.avisoConsistencia);
    if (!r.relatorioGravado) {
        m_ctx.dialogs.warning(QStringLiteral("Importação Concluida, mas o relatório da consistência de valores não "
                                             "foi gravado."));
    } else if (r.recalculo.ok()) {
        m_ctx.dialogs.info(QStringLiteral("Importação Concluida!"));
    } else {
        // The tables are in; what the passes left is said, and importing again finishes it.
        m_ctx.dialogs.warning(QStringLiteral("Tabelas importadas, mas não foram aplicados na programação ") +
                              r.recalculo.textoPendentes() +
                              QStringLiteral(". Importe as tabelas novamente para concluir."));
    }
    // True only when the import returned normally; every caught failure has already been reported
    // and returns false.
    return true;
}

TFImp_SRZOL::TFImp_SRZOL(AppContext &ctx, QWidget *parent)
    : ImportWindow(
          ctx, QStringLiteral("Importação dos TXT´s do SRZOL e Terceiros Ondavia"),
          {QStringLiteral("Informe a Pasta dos arquivos TXT´s do SRZOL"), QStringLiteral("e Terceiros Ondavia")},
          {QStringLiteral("lvmux*.txt"), QStringLiteral("nvmux*.txt"), QStringLiteral("lvmuxkwt1.dbf")}, parent)
{
    setObjectName(QStringLiteral("TFImp_SRZOL"));
    const QString cmp = Competencia_Trabalho(ctx);
    m_tabela->setText(QStringLiteral("Competência: ") + (cmp.isEmpty() ? QStringLiteral("nao informado") : cmp));
    setFolder(QDir::currentPath());
}

bool TFImp_SRZOL::executa(Progress &arquivo, Progress &total)
{
    try {
        // The road the rows took, returned by the import, is not used here.
        Importa_Registro_RZOL(m_ctx, folder(), {arquivo, total});
    } catch (const CompetenciaRegistroDiferente &e) {
        // The lists and the button stay disabled until the window is opened again.
        m_travado = true;
        // Because m_travado is now true, the restore step in Importa_BitBtnClick leaves the
        // browser locked and Importa disabled.
        m_ctx.dialogs.error(e.message());
        return false;
    } catch (const ImportError &e) {
        m_ctx.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return false;
    } catch (const DbError &e) {
        m_ctx.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return false;
    } catch (const Cancelado &) {
        m_ctx.dialogs.warning(QStringLiteral("Importação cancelada"));
        return false;
    } catch (const Falha &e) {
        // CompetenciaRegistroDiferente derives from Falha, so its handler has to come first, as
        // above, or this one would swallow it without locking the window.
        m_ctx.dialogs.error(e.message());
        return false;
    }
    // Reached only when the whole import ran to its end without throwing.
    m_ctx.dialogs.info(QStringLiteral("Importação Concluida!"));
    return true;
}

} // namespace pqx
