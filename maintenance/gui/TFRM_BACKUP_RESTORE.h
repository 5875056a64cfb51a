#pragma once
#include "base/Session.h"

#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace pqx
{

// Backup and restore of the application database; the server's output fills the memo.
class TFRM_BACKUP_RESTORE : public QDialog
{
    Q_OBJECT
public:
    TFRM_BACKUP_RESTORE(AppContext &ctx, QWidget *parent = nullptr);

    int resultado() const { return m_resultado; } // 0 cancelled, 1 done

    void BtnBackupClick();
    void BtnRestaurarClick();
    void BtnFecharClick();
    // Puts the safety copy of the chosen row back in the database's place.
    void BtnRestauraCopiaClick();
    // Fills the list of safety copies, newest first.
    void Lista_Copias();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void appendLine(const QString &line);

    AppContext &m_ctx;
    QString m_banco;
    int m_resultado = 0;
    QPlainTextEdit *m_memo;
    QPushButton *m_backup;
    QPushButton *m_restaurar;
    QPushButton *m_fechar;
    QTableWidget *m_copias;
    QPushButton *m_restauraCopia;
    QProgressBar *m_gauge;
};

// Shows the backup window modally; true when a backup was made. Also used by the schema upgrade
// before steps that change programming.
bool Mostra_Backup(AppContext &ctx, QWidget *parent);

} // namespace pqx
