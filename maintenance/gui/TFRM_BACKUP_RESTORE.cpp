/*
 * Backup and restore dialog for the open database. It has three paths: a backup to a .GDK file, a
 * restore from a chosen backup file, and a restore of a listed safety copy. The services report
 * progress lines through appendLine into the memo and report their progress through a
 * GaugeProgress on the bar. m_resultado records only a successful backup; the close button and
 * Mostra_Backup turn it into the dialog result. The list of safety copies is read on construction,
 * on every show and after the restores.
 */
#include "maintenance/gui/TFRM_BACKUP_RESTORE.h"
#include "ui/gui/Acao.h"
#include "session/core/StatusValues.h"
#include "db/core/DataModule.h"
#include "base/OutputFile.h"
#include "db/core/DbError.h"
#include "maintenance/core/BackupRestore.h"
#include "session/core/CopiaSeguranca.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/GaugeProgress.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// The chosen name gets ".GDK" when the user typed none.
QString withDefaultExtension(const QString &file)
{
    // "copia" becomes "copia.GDK", "copia.fbk" is kept, and an empty name stays empty so the
    // caller sees the cancel.
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty()) return file;
    return file + QStringLiteral(".GDK");
}

// Restores the cursor when the scope ends, also when a service throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TFRM_BACKUP_RESTORE::TFRM_BACKUP_RESTORE(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFRM_BACKUP_RESTORE"));
    setWindowTitle(QStringLiteral("Backup e Restore do banco"));
    resize(720, 520);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setAccessibleName(QStringLiteral("Andamento"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_backup = new QPushButton(QStringLiteral("Backup"), this);
    m_backup->setObjectName(QStringLiteral("BtnBackup"));
    m_restaurar = new QPushButton(QStringLiteral("Restaurar"), this);
    m_restaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    m_fechar = new QPushButton(QStringLiteral("&Saida"), this);
    m_fechar->setObjectName(QStringLiteral("BtnFechar"));
    auto *rotulo =
        new QLabel(QStringLiteral("Cópias de &segurança (feitas antes das operações que substituem dados):"), this);
    rotulo->setObjectName(QStringLiteral("LblCopias"));
    m_copias = new QTableWidget(0, 5, this);
    m_copias->setObjectName(QStringLiteral("GridCopias"));
    m_copias->setAccessibleName(QStringLiteral("Cópias de segurança"));
    m_copias->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Data"), QStringLiteral("Operação"),
                                         QStringLiteral("Competência"), QStringLiteral("Tamanho")});
    m_copias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_copias->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_copias->setSelectionMode(QAbstractItemView::SingleSelection);
    m_copias->setTabKeyNavigation(false); // Tab leaves the list for the buttons
    m_copias->verticalHeader()->hide();
    m_copias->horizontalHeader()->setStretchLastSection(true);
    rotulo->setBuddy(m_copias);
    m_restauraCopia = new QPushButton(QStringLiteral("Restaurar &cópia"), this);
    m_restauraCopia->setObjectName(QStringLiteral("BtnRestauraCopia"));
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setAccessibleName(QStringLiteral("Andamento da cópia"));
    m_gauge->setTextVisible(true);
    for (QPushButton *b : {m_backup, m_restaurar, m_fechar, m_restauraCopia})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_backup);
    buttons->addWidget(m_restaurar);
    buttons->addStretch(1);
    buttons->addWidget(m_fechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(rotulo);
    layout->addWidget(m_copias, 1);
    auto *copias = new QHBoxLayout;
    copias->addWidget(m_restauraCopia);
    copias->addWidget(m_gauge, 1);
    layout->addLayout(copias);
    layout->addLayout(buttons);

    Conecta_Acao(m_backup, &QPushButton::clicked, this, m_ctx.dialogs, &TFRM_BACKUP_RESTORE::BtnBackupClick);
    Conecta_Acao(m_restaurar, &QPushButton::clicked, this, m_ctx.dialogs, &TFRM_BACKUP_RESTORE::BtnRestaurarClick);
    Conecta_Acao(m_fechar, &QPushButton::clicked, this, m_ctx.dialogs, &TFRM_BACKUP_RESTORE::BtnFecharClick);
    Conecta_Acao(m_restauraCopia, &QPushButton::clicked, this, m_ctx.dialogs,
                 &TFRM_BACKUP_RESTORE::BtnRestauraCopiaClick);
    // Also called from showEvent, so the list is read again each time the window appears.
    FormShow();
}

void TFRM_BACKUP_RESTORE::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFRM_BACKUP_RESTORE::FormShow()
{
    // The open database's name keys both the safety-copy list and the backup source.
    m_banco = m_ctx.dm.db().name();
    Lista_Copias();
}

void TFRM_BACKUP_RESTORE::Lista_Copias()
{
    const QList<CopiaSeguranca> lista = Lista_Copias_Seguranca(m_banco);
    // Rows are replaced on every call, so the grid always matches the latest reading.
    m_copias->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const CopiaSeguranca &c = lista.at(i);
        const QStringList celulas{QString::number(c.numero), Texto_Data_Copia(c),
                                  c.operacao.isEmpty() ? QStringLiteral("?") : c.operacao, c.competencia,
                                  Texto_Tamanho_Copia(c)};
        for (int col = 0; col < celulas.size(); ++col)
            m_copias->setItem(i, col, new QTableWidgetItem(celulas.at(col)));
    }
    m_copias->resizeColumnsToContents();
    // The first row is preselected so a restore has a target; with no copies the restore button is
    // disabled.
    if (!lista.isEmpty()) m_copias->selectRow(0);
    m_restauraCopia->setEnabled(!lista.isEmpty());
}

void TFRM_BACKUP_RESTORE::BtnRestauraCopiaClick()
{
    const int linha = m_copias->currentRow();
    if (linha < 0) {
        m_ctx.dialogs.info(QStringLiteral("Escolha na lista a cópia de segurança a restaurar."));
        return;
    }
    CopiaSeguranca copia;
    try {
        // The row's position, counted from 1, is passed as the copy number; a Recusa is shown and
        // nothing is restored.
        copia = Copia_Seguranca_Numero(m_banco, linha + 1);
    } catch (const Recusa &e) {
        m_ctx.dialogs.falha(e);
        return;
    }
    if (!m_ctx.dialogs.askYesNo(
            QStringLiteral("A restauração substitui o banco de dados atual (") + QDir::toNativeSeparators(m_banco) +
                QStringLiteral(") pela cópia de segurança de ") + Texto_Data_Copia(copia) +
                QStringLiteral(", feita antes de: ") + copia.operacao +
                QStringLiteral(".\n\nTudo o que foi gravado depois dessa cópia será perdido (o banco "
                               "atual fica guardado numa nova cópia). Deseja restaurar?"),
            QStringLiteral("AVISO"))) {
        m_ctx.dialogs.info(QStringLiteral("Backup/restore cancelado!"));
        return;
    }
    try {
        // Declared inside the try so the cursor is back to normal before any catch shows a dialog.
        WaitCursor wait;
        GaugeProgress progress(m_gauge);
        restoreSafetyCopy(
            m_ctx, copia, [this](const QString &l) { appendLine(l); }, progress);
    } catch (const Cancelado &) {
        m_ctx.dialogs.info(QStringLiteral("Restauração cancelada: o banco de dados ficou como estava."));
        // After a cancel or a failure the list is read again, so it shows the copies as they stand
        // after the attempt.
        Lista_Copias();
        return;
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        Lista_Copias();
        return;
    }
    Muda_Label_CMP(m_ctx);
    Lista_Copias();
    m_ctx.dialogs.info(QStringLiteral("Restauração Concluída com Sucesso"));
}

void TFRM_BACKUP_RESTORE::appendLine(const QString &line)
{
    m_memo->appendPlainText(line);
    // Let the memo repaint while the service is still writing.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFRM_BACKUP_RESTORE::BtnBackupClick()
{
    // Shown before every backup, including one the user then cancels.
    m_ctx.dialogs.warning(QStringLiteral(
        "Atenção : Esta mensagem NÃO É UM ERRO!, é apenas para avisa-lo que o Firebird pode apresentar,\n\rproblemas "
        "em unidades de rede e/ou unidade removivel.\n\rPor isto utilize uma pasta em C: e em caso de uma rede "
        "multi-usuario, utilize a maquina SERVIDOR."));
    const QString file =
        withDefaultExtension(m_ctx.dialogs.saveFile(QStringLiteral("Digite um nome de arquivo para backup"),
                                                    QStringLiteral("Backup de Banco de Dados FireBird (*.GDK)|*.GDK")));
    // A cancelled file choice closes the whole dialog as Rejected with m_resultado 0, unlike the
    // restore paths, which stay open.
    if (file.isEmpty()) {
        m_resultado = 0;
        m_backup->setEnabled(false);
        m_ctx.dialogs.info(QStringLiteral("Backup/restore cancelado!"));
        done(QDialog::Rejected);
        return;
    }
    try {
        WaitCursor wait;
        // The backup uses the credentials of the open connection.
        backupDatabase(m_banco, file, m_ctx.dm.db().credentials(), [this](const QString &l) { appendLine(l); });
    } catch (const DbError &e) {
        // On an error the dialog stays open and m_resultado is unchanged, so the user can try
        // again.
        m_ctx.dialogs.error(e.message());
        return;
    } catch (const OutputError &e) {
        m_ctx.dialogs.error(e.message());
        return;
    }
    // The dialog closes as Accepted, and m_resultado 1 is what Mostra_Backup reports.
    m_resultado = 1;
    m_backup->setEnabled(false);
    m_ctx.dialogs.info(QStringLiteral("Backup concluído com sucesso!"));
    done(QDialog::Accepted);
}

void TFRM_BACKUP_RESTORE::BtnRestaurarClick()
{
    const QString file =
        withDefaultExtension(m_ctx.dialogs.openFile(QStringLiteral("Selecine o arquivo de Backup a ser restaurado"),
                                                    QStringLiteral("Arquivo de backup (*.GDK)|*.GDK")));
    // Without a file the server would only fail after the connection had been closed.
    if (file.isEmpty()) {
        m_ctx.dialogs.info(QStringLiteral("Backup/restore cancelado!"));
        return;
    }
    // The live database is replaced: nothing written since that backup survives.
    if (!m_ctx.dialogs.askYesNo(QStringLiteral("A restauração substitui o banco de dados atual (") +
                                    QDir::toNativeSeparators(m_ctx.dm.db().name()) +
                                    QStringLiteral(") pelo conteúdo do backup ") + QDir::toNativeSeparators(file) +
                                    QStringLiteral(".\n\nTudo o que foi gravado depois desse backup será perdido. "
                                                   "Deseja restaurar?"),
                                QStringLiteral("AVISO"))) {
        m_ctx.dialogs.info(QStringLiteral("Backup/restore cancelado!"));
        return;
    }
    try {
        WaitCursor wait;
        GaugeProgress progress(m_gauge);
        restoreApplicationDatabase(
            m_ctx, file, [this](const QString &l) { appendLine(l); }, progress);
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        // Only the database-error branch reads the list again; a cancel or another failure leaves
        // it as shown.
        Lista_Copias();
        return;
    } catch (const Cancelado &) {
        m_ctx.dialogs.info(QStringLiteral("Restauração cancelada: o banco de dados ficou como estava."));
        return;
    } catch (const Falha &e) {
        m_ctx.dialogs.falha(e);
        return;
    }
    Lista_Copias();
    // The restored control record may hold another competence or table version.
    Muda_Label_CMP(m_ctx);
    m_ctx.dialogs.info(QStringLiteral("Restauração Concluída com Sucesso"));
}

// Closing reports Accepted only after a backup succeeded in this dialog; the restores never set
// m_resultado.
void TFRM_BACKUP_RESTORE::BtnFecharClick() { done(m_resultado ? QDialog::Accepted : QDialog::Rejected); }

bool Mostra_Backup(AppContext &ctx, QWidget *parent)
{
    TFRM_BACKUP_RESTORE w(ctx, parent);
    w.exec();
    // True only when a backup finished; a restore alone gives false.
    return w.resultado() == 1;
}

} // namespace pqx
