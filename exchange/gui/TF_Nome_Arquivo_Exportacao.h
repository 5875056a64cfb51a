#pragma once
#include "base/Session.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pqx
{

// The folder and the name (8 letters or digits, no extension) of the KWT programming file.
class TF_Nome_Arquivo_Exportacao : public QDialog
{
    Q_OBJECT
public:
    TF_Nome_Arquivo_Exportacao(AppContext &ctx, const QString &pasta, QWidget *parent = nullptr);

    QString pasta() const;
    QString nome() const;

    void OKClick();
    void ProcuraClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    QLineEdit *m_pasta;
    QLineEdit *m_nome;
};

} // namespace pqx
