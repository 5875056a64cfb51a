#pragma once
#include "base/Session.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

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
};

// Shows the backup window modally; true when a backup was made. Also used by the schema upgrade
// before steps that change programming.
bool Mostra_Backup(AppContext &ctx, QWidget *parent);

} // namespace pqx
