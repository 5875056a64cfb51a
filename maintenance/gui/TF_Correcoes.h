#pragma once
// The correction windows of the programming: financing type, level of procedures without value,
// and procedures gone from the table. Each runs its correction once.
#include "base/Session.h"
#include "maintenance/core/Corrections.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace pqx
{

class Progress;

// "Selecione: Competência:", "Executar Correção", a gauge and a status field; the run closes it.
class TF_Correcao_Competencia : public QDialog
{
    Q_OBJECT
public:
    using Rotina = std::function<ResultadoCorrecao(AppContext &, const QString &cmp, Progress &)>;
    TF_Correcao_Competencia(AppContext &ctx, const QString &objectName, const QString &caption,
                            const QStringList &competencias, Rotina rotina, QWidget *parent = nullptr);
    void BitBtn1Click();

private:
    AppContext &m_ctx;
    Rotina m_rotina;
    QComboBox *m_cmp;
    QPushButton *m_executar;
    QProgressBar *m_gauge;
    QLineEdit *m_status;
};

class TF_CORRIGE_TPFIN_NO_IPU : public TF_Correcao_Competencia
{
    Q_OBJECT
public:
    explicit TF_CORRIGE_TPFIN_NO_IPU(AppContext &ctx, QWidget *parent = nullptr);
};

class TF_CORRIGE_NVZERO_NO_IPU : public TF_Correcao_Competencia
{
    Q_OBJECT
public:
    explicit TF_CORRIGE_NVZERO_NO_IPU(AppContext &ctx, QWidget *parent = nullptr);
};

class TFExclui_proced_inexistentes : public QDialog
{
    Q_OBJECT
public:
    explicit TFExclui_proced_inexistentes(AppContext &ctx, QWidget *parent = nullptr);
    void OK_BitBtnClick();

private:
    AppContext &m_ctx;
    QLineEdit *m_confirma;
    QProgressBar *m_gauge;
    QLabel *m_status;
    QPushButton *m_ok;
    QPushButton *m_sair;
};

} // namespace pqx
