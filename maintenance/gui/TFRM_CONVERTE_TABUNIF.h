#pragma once
// "Converte Programação para a Tabela Unificada": a gauge and a status field; it warns, offers
// the backup, runs the conversion as soon as it is shown and closes itself at the end.
#include "base/Session.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;

namespace pqx
{

class TFRM_CONVERTE_TABUNIF : public QDialog
{
    Q_OBJECT
public:
    TFRM_CONVERTE_TABUNIF(AppContext &ctx, QWidget *parent = nullptr);
    void Timer1Timer();
    bool ok() const { return m_ok; }

private:
    AppContext &m_ctx;
    QProgressBar *m_gauge;
    QLineEdit *m_edit1;
    bool m_ok = false;
    bool m_rodou = false;
};

// Shows the window modally; true when the conversion succeeded or there was nothing to convert.
bool Mostra_Conversao_Tabela_Unificada(AppContext &ctx, QWidget *parent);

} // namespace pqx
