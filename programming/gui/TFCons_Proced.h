#pragma once
// "Consulta Procedimentos": what the reference tables say about one code in one competence.
#include "base/Session.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

namespace pqx
{

class TFCons_Proced : public QDialog
{
    Q_OBJECT
public:
    TFCons_Proced(AppContext &ctx, const QString &competencia, const QString &codigo, QWidget *parent = nullptr);
    void carrega(); // reloads the memo and the four lists

protected:
    bool event(QEvent *e) override; // reloads every time the window becomes active

private:
    AppContext &m_ctx;
    QString m_cmp, m_codigo;
    QPlainTextEdit *m_memo;
    QListWidget *m_listas[4];
};

// A read-only memo in a fixed-pitch bold font with "&Sair" (and "Gerar Arquivo" for the totals).
class TF_Memo : public QDialog
{
    Q_OBJECT
public:
    TF_Memo(AppContext &ctx, const QString &objectName, const QString &caption, const QString &title,
            const QStringList &lines, bool gerarArquivo, QWidget *parent = nullptr);
    void Gerar_Arquivo(); // "Gerar Arquivo" of the totals

private:
    AppContext &m_ctx;
    QStringList m_lines;
};

} // namespace pqx
