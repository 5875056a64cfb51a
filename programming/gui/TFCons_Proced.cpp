/*
 * Two read-only dialogs. TFCons_Proced shows what Consulta_Procedimento returns for one competence
 * and code: a memo on top and four tabbed lists, refilled by carrega each time the window is
 * activated. TF_Memo shows a fixed list of lines in a bold fixed-pitch memo, and can write those
 * same lines to a text file through Gerar_Arquivo. Both dialogs report failures through the
 * context's dialogs.
 */
#include "programming/gui/TFCons_Proced.h"
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "ui/gui/Janela.h"
#include "ui/gui/Acao.h"
#include "db/core/DbError.h"
#include "programming/core/Consultas.h"
#include "ui/core/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
// Builds the read-only, unwrapped, fixed-pitch memo used by both dialogs. Only the bold variant,
// used by TF_Memo, also sets 13 points; TFCons_Proced keeps the system fixed font's size.
QPlainTextEdit *memo(QWidget *parent, bool bold)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QStringLiteral("Memo"));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (bold) {
        f.setBold(true);
        f.setPointSize(13);
    }
    m->setFont(f);
    return m;
}
} // namespace

// The competence and code are only stored here. Nothing is queried until carrega runs on the first
// WindowActivate.
TFCons_Proced::TFCons_Proced(AppContext &ctx, const QString &competencia, const QString &codigo, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_cmp(competencia), m_codigo(codigo)
{
    setObjectName(QStringLiteral("TFCons_Proced"));
    setWindowTitle(QStringLiteral("Consulta Procedimentos"));
    auto *root = new QVBoxLayout(this);
    m_memo = memo(this, false);
    root->addWidget(m_memo, 1);
    auto *abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("Abas"));
    // The tab order must match the order of the lists in carrega: habilitações, serviços, CBOs,
    // then tipos de prestador.
    const char *titulos[4] = {"Habilitação", "Serv. Class.", "CBO´S", "Tipo Prest."};
    for (int i = 0; i < 4; ++i) {
        m_listas[i] = new QListWidget(abas);
        m_listas[i]->setObjectName(QStringLiteral("Lista%1").arg(i + 1));
        m_listas[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        abas->addTab(m_listas[i], QString::fromUtf8(titulos[i]));
    }
    root->addWidget(abas, 1);
    auto *sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    connect(sair, &QPushButton::clicked, this, &QDialog::accept);
    root->addWidget(sair, 0, Qt::AlignRight);
    Maximiza(*this);
}

// Each activation reruns the query, so coming back from another window shows fresh data. The event
// is still passed on to QDialog so activation works as usual.
bool TFCons_Proced::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) carrega();
    return QDialog::event(e);
}

void TFCons_Proced::carrega()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing before the query means a failed query leaves the dialog empty, not showing the
    // previous result.
    m_memo->clear();
    for (QListWidget *l : m_listas)
        l->clear();
    try {
        const ConsultaProcedimento c = Consulta_Procedimento(m_ctx, m_cmp, m_codigo);
        m_memo->setPlainText(c.memo.join(QLatin1Char('\n')));
        // Pointers index the result's lists in the same order as the tabs, so list i fills tab i.
        const QStringList *listas[4] = {&c.habilitacoes, &c.servicos, &c.cbos, &c.tiposPrestador};
        for (int i = 0; i < 4; ++i)
            m_listas[i]->addItems(*listas[i]);
    } catch (const DbError &err) {
        // The wait cursor is restored before the error box is shown, and again on the normal path
        // below, so each path restores exactly once.
        QApplication::restoreOverrideCursor();
        m_ctx.dialogs.error(err.message());
        return;
    }
    QApplication::restoreOverrideCursor();
}

// The lines are kept in m_lines so that Gerar_Arquivo writes exactly what the memo shows.
TF_Memo::TF_Memo(AppContext &ctx, const QString &objectName, const QString &caption, const QString &title,
                 const QStringList &lines, bool gerarArquivo, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_lines(lines)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *root = new QVBoxLayout(this);
    auto *t = new QLabel(title, this);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    root->addWidget(t);
    QPlainTextEdit *m = memo(this, true);
    m->setPlainText(lines.join(QLatin1Char('\n')));
    root->addWidget(m, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    if (gerarArquivo) {
        auto *g = new QPushButton(QStringLiteral("Gerar Arquivo"), this);
        g->setObjectName(QStringLiteral("BitBtn3"));
        Conecta_Acao(g, &QPushButton::clicked, this, m_ctx.dialogs, [this] { Gerar_Arquivo(); });
        bar->addWidget(g);
    }
    auto *sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("Sair_BitBtn"));
    connect(sair, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(sair);
    root->addLayout(bar);
    // A fixed size is used rather than maximizing, as TFCons_Proced does.
    resize(1100, 600);
}

void TF_Memo::Gerar_Arquivo()
{
    const QString chosen =
        m_ctx.dialogs.saveFile(QStringLiteral("Gerar Arquivo"), QStringLiteral("Arquivo Texto (*.txt)|*.txt"));
    // An empty choice means the save dialog was cancelled, and nothing is written.
    if (chosen.isEmpty()) return;
    const QString path = Nome_Arquivo_TXT(chosen);
    try {
        writeTextFile(path, m_lines);
    } catch (const OutputError &e) {
        m_ctx.dialogs.error(e.message());
    }
}

} // namespace pqx
