/*
 * The window that forwards the user's events to the EditorPQX model and repaints from it. Most
 * handlers run model calls through guarded, which shows the wait cursor, reports the model's
 * avisos and any DbError, repaints, and pushes the resulting change onto the undo stack as a
 * Comando. eventFilter routes keys from the code field, the find field and the five grids. The
 * first three grids are programming grids with an in-place editor whose text is held in m_edicao;
 * the later grids are lists. Font size and column widths are display-only state, kept in the ini
 * file under the PQX section.
 */
#include "programming/gui/TF_CAD_FCO.h"
#include "base/OutputFile.h"
#include "ui/gui/Janela.h"
#include "base/IniFile.h"
#include "db/core/Consulta.h"
#include "db/core/DbError.h"
#include "session/gui/TF_Consulta.h"
#include "programming/core/Consultas.h"
#include "programming/gui/TFCons_Proced.h"
#include "ui/core/Aviso.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "ui/gui/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>

namespace pqx
{

namespace
{
// Widths of columns 0 to 9 of the programming grids before any setting.
const QList<int> kLargurasPadrao = {16, 114, 384, 69, 75, 64, 64, 64, 64, 64};
} // namespace

// The gauge at the foot of the window while the possible lists fill.
class TF_CAD_FCO::Gauge : public Progress
{
public:
    explicit Gauge(QProgressBar *bar) : m_bar(bar) {}
    void setRange(qint64 maximum) override
    {
        // The maximum is held at 1 or more, because a QProgressBar whose maximum is 0 shows a busy
        // indicator instead of a percentage.
        m_bar->setRange(0, int(qMax<qint64>(1, maximum)));
        m_bar->setValue(0);
        m_bar->setVisible(true);
        // processEvents lets the bar repaint during a long fill, while user input is kept out so
        // no handler can run halfway through it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void setValue(qint64 value) override
    {
        m_bar->setValue(int(value));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The text is prefixed to the percentage. For example, text "X" at 42 percent shows "X 42%".
    void setText(const QString &text) override { m_bar->setFormat(text + QStringLiteral(" %p%")); }
    bool cancelled() const override { return false; }

private:
    QProgressBar *m_bar;
};

// One change of the programming on the undo stack. It is pushed once made, so its first redo
// has nothing to do.
class TF_CAD_FCO::Comando : public QUndoCommand
{
public:
    Comando(TF_CAD_FCO *w, Alteracao a) : m_w(w), m_a(std::move(a)) {}
    void undo() override { m_w->aplicaEstado(m_a.antes, m_a.aba, m_a.linha); }
    void redo() override
    {
        // QUndoStack::push calls redo at once. std::exchange returns true only on that first call
        // and clears the flag, so the change already made is not applied twice; later redos apply
        // depois.
        if (std::exchange(m_primeira, false)) return;
        m_w->aplicaEstado(m_a.depois, m_a.aba, m_a.linha);
    }

private:
    TF_CAD_FCO *m_w;
    Alteracao m_a;
    bool m_primeira = true;
};

TF_CAD_FCO::TF_CAD_FCO(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_model(ctx), m_larguras(kLargurasPadrao)
{
    // buildUi must run first because the Gauge wraps m_gauge, which buildUi creates.
    buildUi();
    m_gaugeProgress = std::make_unique<Gauge>(m_gauge);
    m_model.progresso = m_gaugeProgress.get();
    m_model.procuraUps = [this] { return Consulta_Tabela(m_ctx, QStringLiteral("UPS"), this); };
    // The filter on the code field drops printable non-digit keys; see eventFilter.
    m_codigo->installEventFilter(this);
    readSettings();
    paint();
    Maximiza(*this);
}

TF_CAD_FCO::~TF_CAD_FCO()
{
    // The stack is cleared first because each Comando holds a pointer to this window.
    m_desfazer->clear();
    // The model's grids outlive nothing here, but their notifications point at this window.
    for (int g = 0; g < 3; ++g)
        m_model.grade(g).onReset = nullptr, m_model.grade(g).onRowChanged = nullptr;
    for (GradeTexto *d :
         {&m_model.rejeicoes, &m_model.naoConvertidos, &m_model.cbo, &m_model.servicos, &m_model.habilitacoes})
        d->onReset = nullptr, d->onRowChanged = nullptr;
}

// Returns nullptr outside 0 to 4. localiza and linhaAtual rely on this when aba() is -1 or out of
// range.
StringGrid *TF_CAD_FCO::grid(int g) const { return (g >= 0 && g < 5) ? m_grids[g] : nullptr; }

int TF_CAD_FCO::aba() const { return m_abas->currentIndex(); }

// Both paths show the avisos, repaint and record the change. Only a successful run honours
// m_model.fechar, and it calls QDialog::reject directly, which bypasses the podeSair question in
// this class's reject.
void TF_CAD_FCO::guarded(const std::function<void()> &work)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        work();
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        mostra(m_ctx.dialogs, m_model.avisos()); // what the event said before it failed
        m_ctx.dialogs.error(e.message());
        paint();
        registraAlteracao();
        return;
    }
    QApplication::restoreOverrideCursor();
    mostra(m_ctx.dialogs, m_model.avisos());
    paint();
    registraAlteracao();
    if (m_model.fechar) QDialog::reject();
}

void TF_CAD_FCO::registraAlteracao()
{
    // With no establishment loaded there is nothing to undo, so the history is dropped.
    if (!m_model.carregado()) {
        m_desfazer->clear();
        return;
    }
    // tomaAlteracao yields at most one change per call, so each guarded event becomes at most one
    // undo step.
    if (auto a = m_model.tomaAlteracao()) m_desfazer->push(new Comando(this, std::move(*a)));
}

void TF_CAD_FCO::aplicaEstado(const EstadoGrades &e, int aba, int linha)
{
    // The in-place editor is closed before the restored state is applied, so stale typed text is
    // not painted over it.
    fechaEdicao();
    m_model.aplica(e, aba, linha);
    // The restored tab must be visible, so the side panel returns to the tabs before that tab is
    // selected and focused.
    m_painel = Painel::PQX;
    m_abas->setCurrentIndex(aba);
    paint();
    m_grids[aba]->setFocus();
}

void TF_CAD_FCO::desfazer()
{
    const int a = aba();
    // On a programming tab, an open editor or a pending edit is cancelled first, the way Esc does,
    // and nothing is undone by that press.
    if (a >= 0 && a < 3 && escNaGrade(a)) return;
    // A pending edit can also be cancelled from a list tab, where escNaGrade is not tried.
    if (m_model.edicaoPendente()) {
        guarded([&] { m_model.cancelaEdicao(); });
        return;
    }
    m_desfazer->undo();
}

void TF_CAD_FCO::refazer()
{
    // A redo is refused while a cell is being typed, so it cannot overwrite unconfirmed text.
    if (m_edicao.g >= 0 || m_model.edicaoPendente()) return; // what is typed comes first
    m_desfazer->redo();
}

bool TF_CAD_FCO::escNaGrade(int g)
{
    // Returns false only when g has no open editor and the model has no pending edit; the caller
    // then lets the key go on.
    if (m_edicao.g != g && !(m_model.edicaoPendente())) return false;
    fechaEdicao();
    guarded([&] { m_model.cancelaEdicao(); });
    return true;
}

void TF_CAD_FCO::abreLocaliza(const QString &inicio)
{
    // The find field belongs to the tabs panel, so that panel is shown first.
    if (m_painel != Painel::PQX) painelClick(Painel::PQX);
    if (inicio.isEmpty()) {
        m_localiza->setFocus(Qt::ShortcutFocusReason); // the last search, selected
        m_localizaMsg->clear();
        return;
    }
    // With a starting text the search runs at once from the current row, as when a digit is typed
    // on a list.
    m_localiza->setFocus(Qt::OtherFocusReason);
    m_localiza->setText(inicio);
    localiza(false);
}

bool TF_CAD_FCO::localiza(bool seguinte)
{
    const int a = aba();
    StringGrid *view = grid(a);
    if (!view || m_localiza->text().trimmed().isEmpty()) {
        m_localizaMsg->clear();
        return false;
    }
    // The search starts at the current row, or the row after it for "next", and never before row
    // 1. For example, current row 5 with seguinte starts at 6, and current row -1 starts at 1.
    const int r = m_model.localiza(a, m_localiza->text(), qMax(1, linhaAtual() + (seguinte ? 1 : 0)));
    if (r < 0) {
        m_localizaMsg->setText(QStringLiteral("Não encontrado"));
        return false;
    }
    m_localizaMsg->clear();
    // On programming tabs the model selects the cell, so its current cell and the repaint stay in
    // step. On lists the view is moved directly, keeping its column, or column 0 when it has none.
    if (a < 3)
        guarded([&] { m_model.selecionaCelula(a, m_model.col(a), r); });
    else
        view->setCurrent(qMax(0, view->col()), r);
    view->scrollToRow(r);
    return true;
}

void TF_CAD_FCO::showEvent(QShowEvent *e)
{
    setWindowTitle(QStringLiteral("Cadastro de Orçamento    (BDPQX: ") + m_ctx.session.Estado_Sistema +
                   QStringLiteral(" / BDKWT: ") + m_ctx.session.Versao_BDKWT + QStringLiteral(" / Versão: ") +
                   m_ctx.session.Versao_Sistema + QStringLiteral(")"));
    QDialog::showEvent(e);
    // A list tab is not given the focus on show; the PAB grid gets it instead.
    if (m_model.carregado())
        m_grids[aba() < 3 ? aba() : G_PAB]->setFocus();
    else
        m_codigo->setFocus();
}

void TF_CAD_FCO::closeEvent(QCloseEvent *e)
{
    // Settings are saved on every close, including a close that follows a save.
    writeSettings();
    QDialog::closeEvent(e);
}

void TF_CAD_FCO::reject()
{
    // Esc and the close box do what "Sair" does, after asking when there are unsaved changes.
    if (!m_model.podeSair()) return;
    // Settings are saved before Cancela, so the widths written are those the user left.
    writeSettings();
    m_model.Cancela();
    QDialog::reject();
}

void TF_CAD_FCO::codigoEnter()
{
    // aposCarregar runs even when the code was not accepted; it then only returns focus to the
    // code field.
    guarded([&] { m_model.confirmaCodigo(m_codigo->text()); });
    aposCarregar();
}

void TF_CAD_FCO::Procura_UPS_SpeedButtonClick()
{
    guarded([&] { m_model.Procura_UPS(); });
    aposCarregar();
}

// Once an establishment is open the keyboard is on the PAB grid, ready for a code.
void TF_CAD_FCO::aposCarregar()
{
    // A new establishment, or a failed load, starts with no undo history.
    m_desfazer->clear();
    if (!m_model.carregado()) {
        // The code field is focused only while the window is visible, which does not happen while
        // it is being built or driven hidden.
        if (isVisible()) m_codigo->setFocus();
        return;
    }
    m_painel = Painel::PQX;
    m_abas->setCurrentIndex(G_PAB);
    // Each programming grid is moved to its entry cell before the first paint.
    for (int g = 0; g < 3; ++g)
        m_model.vaiParaEntrada(g);
    paint();
    m_grids[G_PAB]->setFocus(Qt::OtherFocusReason);
}

void TF_CAD_FCO::Grava_BitBtnClick()
{
    guarded([&] { m_model.Grava(); });
    // The window closes after a save; the main window's status bar says what was written.
    const QString resumo = m_model.resumoGravacao();
    // An empty summary means nothing was recorded as written, and the status bar is left alone.
    if (resumo.isEmpty()) return;
    // The nearest QMainWindow among the ancestors shows the summary for 15 seconds (15000 ms).
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *main = qobject_cast<QMainWindow *>(p)) {
            main->statusBar()->showMessage(resumo, 15000);
            break;
        }
}

void TF_CAD_FCO::Cancela_BitBtnClick()
{
    // Unlike reject, the window stays open after the establishment is dropped, unless the model
    // sets fechar.
    if (!m_model.podeSair()) return;
    writeSettings();
    guarded([&] { m_model.Cancela(); });
}

void TF_CAD_FCO::Gerar_ArqClick()
{
    // The text listing of what the grids hold.
    const QString chosen =
        m_ctx.dialogs.saveFile(QStringLiteral("Gerar Arquivo"), QStringLiteral("Arquivo texto (*.txt)|*.txt"));
    if (chosen.isEmpty()) return;
    bool gravado = false;
    QString erro;
    // OutputError is caught inside the work so that guarded deals only with DbError. The success
    // message needs gravado, which is set only after the file was written.
    guarded([&] {
        try {
            Gera_Arquivo_Possiveis(m_model, consultaFileName(chosen));
            gravado = true;
        } catch (const OutputError &e) {
            erro = e.message();
        }
    });
    if (gravado)
        m_ctx.dialogs.info(QStringLiteral("Arquivo texto gerado com sucesso"));
    else
        m_ctx.dialogs.error(erro);
}

void TF_CAD_FCO::Exclui_PQXClick()
{
    bool excluiu = false;
    guarded([&] {
        // The three checkboxes are passed in their order in m_exclui.
        excluiu =
            m_model.Exclui_Programacao(m_exclui[0]->isChecked(), m_exclui[1]->isChecked(), m_exclui[2]->isChecked());
    });
    // Undo history is dropped only when something was really deleted.
    if (excluiu) m_desfazer->clear(); // the database no longer holds what undo would bring back
}

int TF_CAD_FCO::linhaAtual() const
{
    const int a = aba();
    // Programming tabs take the row from the model, lists from the view, and -1 when there is no
    // grid.
    if (a >= 0 && a < 3) return m_model.row(a);
    return grid(a) ? grid(a)->row() : -1;
}

void TF_CAD_FCO::ProcedimClick()
{
    const int a = aba(), r = linhaAtual();
    // Row 0 never yields a code, so a header or empty selection leads to the table browse below.
    const QString code = r > 0 ? grid(a)->cell(C_CODIGO, r).trimmed() : QString();
    if (!code.isEmpty()) {
        // The competence passed is the current year followed by the current month, joined as text.
        TFCons_Proced w(m_ctx, m_ctx.session.Ano_Atual + m_ctx.session.Mes_Atual, code, this);
        w.exec();
    } else {
        const QString chave = Consulta_Tabela(m_ctx, QStringLiteral("PA"), this);
        // The chosen key, minus its last two characters, becomes the typed text of the code cell.
        // This happens only on a programming tab with a data row; for a 12-character key the cell
        // gets the first 10.
        if (!chave.isEmpty() && a < 3 && r > 0) m_model.defineTextoEdicao(a, C_CODIGO, r, chave.left(chave.size() - 2));
    }
    paint();
}

void TF_CAD_FCO::ProducaoClick()
{
    const int a = aba();
    // Only tabs 0 to 2 hold programming rows with codes and descriptions.
    if (a > 2) {
        m_ctx.dialogs.info(QStringLiteral("Consulta Liberada Apenas para Abas de Programação"));
        return;
    }
    const int r = linhaAtual();
    const QString code = r > 0 ? m_model.grade(a).linha(r).codigo : QString();
    if (code.isEmpty()) {
        m_ctx.dialogs.info(
            QStringLiteral("     Para consultar a produção de um procedimento\n\nselecione uma linha com "
                           "um procedimento na segunda coluna"));
        return;
    }
    const QString texto = code + QStringLiteral(" - ") + m_model.grade(a).linha(r).descricao.trimmed();
    QStringList linhas;
    // A DbError here leaves linhas empty, and the memo dialog still opens, with no lines.
    guarded([&] { linhas = Valor_Medio(m_ctx, m_model.codigo, m_model.nomeFantasia, texto); });
    TF_Memo w(m_ctx, QStringLiteral("TF_Val_Medio"), QStringLiteral("Valor Médio de um Procedimento/Agregado"),
              QStringLiteral("Consulta Valor Médio de um Procedimento/Agregado"), linhas, false, this);
    w.exec();
}

void TF_CAD_FCO::TotalGrupoClick()
{
    QStringList linhas;
    // As with ProducaoClick, a failed query still opens the dialog, with no lines.
    guarded([&] { linhas = Totaliza_Grupos(m_ctx, m_model.Competencia_Editor, m_model.codigo, m_model.nomeFantasia); });
    TF_Memo w(m_ctx, QStringLiteral("TFRM_TOTALIZA"), QStringLiteral("TOTALIZA"),
              QStringLiteral("Totalização da Programação por Grupo"), linhas, true, this);
    w.exec();
}

void TF_CAD_FCO::Grupo_ButtonClick()
{
    int row = -1;
    guarded([&] { row = m_model.procuraGrupo(aba(), m_grupo->text()); });
    // Row 0 or a negative row means not found, and the view is not scrolled.
    if (row > 0 && grid(aba())) grid(aba())->scrollToRow(row);
}

void TF_CAD_FCO::painelClick(Painel p)
{
    // Clicking the panel already shown, or PQX, returns to the tabs. For example, CBO while CBO is
    // shown gives PQX, and CBO while Servico is shown gives CBO.
    m_painel = (p == Painel::PQX || m_painel == p) ? Painel::PQX : p;
    paint();
}

void TF_CAD_FCO::fonteClick(bool aumenta)
{
    // Through the steps 8, 10, 12, 14, 18, 24; any other size jumps to the end of the way.
    static const int passos[] = {8, 10, 12, 14, 18, 24};
    // Traces: 10 up gives 12; 11 up gives 24; 24 up does nothing; 11 down gives 8; 8 down does
    // nothing, since it is below 9.
    int novo = 0;
    if (aumenta) {
        if (m_tamanhoFonte >= 24) return;
        novo = 24;
        for (int i = 0; i < 5; ++i)
            if (m_tamanhoFonte == passos[i]) novo = passos[i + 1];
    } else {
        if (m_tamanhoFonte < 9) return;
        novo = 8;
        for (int i = 1; i < 6; ++i)
            if (m_tamanhoFonte == passos[i]) novo = passos[i - 1];
    }
    m_tamanhoFonte = novo;
    // Each step widens or narrows every column by 10 pixels, never below 0. The CBO and serviços
    // grids follow from their own widths; the habilitações grid is not resized.
    const int passo = aumenta ? 10 : -10;
    for (int &w : m_larguras)
        w = qMax(0, w + passo);
    for (StringGrid *s : {m_cbo, m_servicos})
        for (int c = 0; c < s->colCount(); ++c)
            s->setColWidth(c, qMax(0, s->requestedColWidth(c) + passo));
    applyFont();
}

void TF_CAD_FCO::applyFont()
{
    for (int g = 0; g < 3; ++g) {
        QFont f = m_grids[g]->font();
        f.setPointSize(m_tamanhoFonte);
        m_grids[g]->setFont(f);
        // Row height follows the font: the font's line height plus 6 pixels.
        m_grids[g]->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
        for (int c = 0; c < 10; ++c)
            m_grids[g]->setColWidth(c, m_larguras.value(c, 64));
    }
}

// The grid that lost focus becomes the source of the widths, so a column resized on one
// programming grid is copied to the other two.
void TF_CAD_FCO::copyWidths(int from)
{
    for (int c = 0; c < 10; ++c)
        m_larguras[c] = m_grids[from]->requestedColWidth(c);
    for (int g = 0; g < 3; ++g)
        if (g != from)
            for (int c = 0; c < 10; ++c)
                m_grids[g]->setColWidth(c, m_larguras.at(c));
}

void TF_CAD_FCO::readSettings()
{
    const IniFile ini(iniFilePath());
    bool ok = false;
    const int f = ini.read(QStringLiteral("PQX"), QStringLiteral("TAMFONTE"), QStringLiteral("10")).toInt(&ok);
    // A missing, unreadable or non-positive size falls back to 10.
    m_tamanhoFonte = ok && f > 0 ? f : 10;
    for (int c = 0; c < 10; ++c) {
        const int w = ini.read(QStringLiteral("PQX"), QStringLiteral("CADCOL%1").arg(c + 1)).toInt(&ok);
        // A width is replaced only when it reads as a positive number; otherwise the default from
        // kLargurasPadrao stays.
        if (ok && w > 0) m_larguras[c] = w;
    }
    applyFont();
}

void TF_CAD_FCO::writeSettings()
{
    IniFile ini(iniFilePath());
    ini.write(QStringLiteral("PQX"), QStringLiteral("TAMFONTE"), QString::number(m_tamanhoFonte));
    for (int c = 0; c < 10; ++c)
        ini.write(QStringLiteral("PQX"), QStringLiteral("CADCOL%1").arg(c + 1),
                  QString::number(m_grids[G_PAB]->requestedColWidth(c)));
}

int TF_CAD_FCO::gridIndex(QObject *o) const
{
    for (int g = 0; g < 5; ++g)
        if (o == m_grids[g] || o == m_grids[g]->viewport()) return g;
    return -1;
}

void TF_CAD_FCO::abreMenuApuracao(int g, const QPoint &global)
{
    const EstadoPopup e = m_model.estadoPopup(g);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu_Apuracao"));
    struct Item {
        QString caption, value;
        bool enabled;
    } items[] = {{QStringLiteral("Grupo"), QStringLiteral("Grupo"), e.grupo},
                 {QStringLiteral("Sub-Grupo"), QStringLiteral("Sub-Grupo"), e.subGrupo},
                 {QStringLiteral("Forma de Organização"), QStringLiteral("F.Organiz"), e.forma},
                 {QStringLiteral("Procedimento"), QStringLiteral("Procedim"), e.procedimento},
                 {QStringLiteral("Proced.c/sobra Passada"), QStringLiteral("Proc.atr"), true}};
    for (const Item &i : items) {
        QAction *a = menu.addAction(i.caption);
        a->setEnabled(i.enabled);
        a->setData(i.value);
    }
    if (QAction *chosen = menu.exec(global)) guarded([&] { m_model.escolhePopup(g, chosen->data().toString()); });
}

bool TF_CAD_FCO::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_codigo && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        const QString t = k->text();
        // Return, Enter and Backspace pass through. Other printable keys are dropped unless they
        // are digits, so the code field holds digits only.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace) return false;
        if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit()) return true; // dropped
        return false;
    }
    if (watched == m_localiza && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        if (grid(aba())) grid(aba())->setFocus(Qt::OtherFocusReason); // Esc leaves the find, not the window
        return true;
    }
    const int g = gridIndex(watched);
    const auto desfazRefaz = [](const QKeyEvent *k) {
        if (k->matches(QKeySequence::Undo)) return 1;
        if (k->matches(QKeySequence::Redo) ||
            (k->key() == Qt::Key_Y && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier))
            return 2;
        return 0;
    };
    // On a grid Ctrl+Z and Ctrl+Y act at once, each press one step (the buttons' shortcuts click
    // after a short animation).
    if (g >= 0 && g < 3 && e->type() == QEvent::ShortcutOverride && desfazRefaz(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    if (g >= 0 && e->type() == QEvent::KeyPress) {
        // Ctrl+Tab / Ctrl+PgDn and Ctrl+Shift+Tab / Ctrl+PgUp move between the tabs.
        const auto *k = static_cast<QKeyEvent *>(e);
        if (g < 3 && desfazRefaz(k)) {
            desfazRefaz(k) == 1 ? desfazer() : refazer();
            return true;
        }
        if (k->modifiers() & Qt::ControlModifier) {
            const bool tras = k->key() == Qt::Key_PageUp || k->key() == Qt::Key_Backtab ||
                              (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
            const bool frente = k->key() == Qt::Key_PageDown || (k->key() == Qt::Key_Tab && !tras);
            if (frente || tras) {
                const int n = m_abas->count();
                // Wraps both ways. For example, with 5 tabs, backward from tab 0 gives (0 + 4) % 5
                // = 4, and forward from tab 4 gives 0.
                const int nova = (m_abas->currentIndex() + (frente ? 1 : n - 1)) % n;
                bool sai = true;
                // Leaving a programming grid first lets the model end the edit. When terminaEdicao
                // refuses, the key is consumed and the tab stays.
                if (g < 3) guarded([&] { sai = m_model.terminaEdicao(); });
                if (!sai) return true;
                fechaEdicao();
                m_abas->setCurrentIndex(nova);
                m_grids[nova]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    // Only grids from G_REJ on; a digit there opens the find field starting with that digit.
    if (g >= G_REJ && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent *>(e)->text();
        if (!t.isEmpty() && t.at(0).isDigit()) {
            abreLocaliza(t.left(1)); // digits typed on a list find a code there
            return true;
        }
    }
    // Past this point only the three programming grids are handled.
    if (g < 0 || g > 2) return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // When there is nothing to cancel, Esc is not consumed and goes on to the dialog, whose
        // reject asks before leaving.
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && escNaGrade(g)) return true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            fechaEdicao();
            guarded([&] { m_model.enter(g); });
            return true;
        }
        if (k->key() == Qt::Key_Backspace) {
            teclaBackspace(g);
            return true;
        }
        if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            teclaCaractere(g, k->text().at(0));
            return true;
        }
        return false; // arrows and paging move the current cell as usual
    }
    if (e->type() == QEvent::KeyRelease) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Delete and Insert act on release rather than on press.
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Insert) {
            guarded(
                [&] { m_model.teclaSolta(g, k->key() == Qt::Key_Delete ? TeclaSolta::Delete : TeclaSolta::Insert); });
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && watched == m_grids[g]) copyWidths(g);
    if (e->type() == QEvent::MouseButtonRelease && watched == m_grids[g]->viewport()) {
        const auto *m = static_cast<QMouseEvent *>(e);
        const QModelIndex idx = m_grids[g]->indexAt(m->position().toPoint());
        if (idx.isValid() && idx.column() == C_APURACAO) {
            // gridRow maps the view's row to the grid's row before the model selects the apuração
            // cell, so the menu's enabled items reflect that cell.
            m_model.selecionaCelula(g, idx.column(), m_grids[g]->gridRow(idx.row()));
            abreMenuApuracao(g, m->globalPosition().toPoint());
        }
    }
    return QDialog::eventFilter(watched, e);
}

// A character typed on a programming grid goes into the current cell's in-place editor when the
// cell may be edited; the editor opens empty and the model hears of every change.
void TF_CAD_FCO::teclaCaractere(int g, QChar key)
{
    // When the model moves to an entry cell on a digit, the open editor is closed and the window
    // repainted before the digit is handled.
    if (key.isDigit() && m_model.entradaPorDigito(g)) {
        fechaEdicao();
        paint();
    }
    if (!m_model.edicao(g)) {
        if (key.isDigit()) abreLocaliza(QString(key)); // a cell that takes no typing: find the code
        return;
    }
    const int c = m_model.col(g), r = m_model.row(g);
    // An editor open on another cell is not continued; typing on a new cell starts from empty.
    const QString atual = m_edicao.em(g, c, r) ? m_edicao.texto : QString();
    const QChar aceito = Tecla_Celula(c, atual, key);
    // Tecla_Celula decides per column whether the key is taken; a null result drops it.
    if (aceito.isNull()) return;
    m_edicao = {g, c, r, atual + aceito};
    guarded([&] { m_model.defineTextoEdicao(g, c, r, m_edicao.texto); });
}

void TF_CAD_FCO::teclaBackspace(int g)
{
    const int c = m_model.col(g), r = m_model.row(g);
    // The text starts from the editor, or from the model's cell when no editor is open there.
    const QString atual = m_edicao.em(g, c, r) ? m_edicao.texto : m_model.grade(g).cell(c, r);
    guarded([&] { m_model.backspace(g); });
    // Nothing more happens when the model leaves no edit open or the text is already empty.
    // Otherwise one character is removed, so "123" becomes "12".
    if (!m_model.edicao(g) || atual.isEmpty()) return;
    m_edicao = {g, c, r, atual.left(atual.size() - 1)};
    guarded([&] { m_model.defineTextoEdicao(g, c, r, m_edicao.texto); });
}

void TF_CAD_FCO::paint()
{
    m_syncing = true;
    const bool carregado = m_model.carregado();
    // The code field is rewritten only when it differs, so its cursor does not move during a
    // repaint.
    if (m_codigo->text() != m_model.codigo) m_codigo->setText(m_model.codigo);
    m_codigo->setReadOnly(carregado);
    m_nome->setText(m_model.nomeFantasia);
    m_tipo->setText(m_model.tipoPrestador);
    m_competencia->setText(m_model.competenciaTexto());
    m_possiveis->setEnabled(!carregado);
    m_possiveis->setChecked(m_model.Modo_Possiveis);
    m_procura->setEnabled(!carregado);
    m_gravar->setEnabled(carregado);
    m_cancelar->setEnabled(carregado);
    m_btDesfazer->setEnabled(m_desfazer->canUndo() || m_model.edicaoPendente());
    m_btRefazer->setEnabled(m_desfazer->canRedo());
    m_totPAB->setText(m_model.totalPAB.format());
    m_totMAC->setText(m_model.totalMAC.format());
    m_totFAEC->setText(m_model.totalFAEC.format());
    m_totGeral->setText(m_model.totalGeral.format());
    // Stack pages 0 to 3 are, in order, the tabs, CBO, serviços and habilitações.
    switch (m_painel) {
    case Painel::PQX:
        m_pilha->setCurrentIndex(0);
        break;
    case Painel::CBO:
        m_pilha->setCurrentIndex(1);
        break;
    case Painel::Servico:
        m_pilha->setCurrentIndex(2);
        break;
    case Painel::Habilit:
        m_pilha->setCurrentIndex(3);
        break;
    }
    // The button back to the tabs shows only while a side panel is shown.
    m_pqx->setVisible(m_painel != Painel::PQX);
    // The in-place editor closes when the model gave the row back what it held (Esc, "Não").
    if (m_edicao.g >= 0 && !m_model.edicaoPendente()) {
        const int g = m_edicao.g, row = m_edicao.row;
        fechaEdicao();
        if (row < m_grids[g]->rowCount()) paintRow(g, row);
    }
    for (int g = 0; g < 3; ++g) {
        // The in-place editor closes when the model moved the current cell.
        if (m_edicao.g == g && !m_edicao.em(g, m_model.col(g), m_model.row(g))) {
            const int row = m_edicao.row;
            fechaEdicao();
            if (row < m_grids[g]->rowCount()) paintRow(g, row);
        }
        // The view's current cell is moved only when it differs from the model's, so an unchanged
        // repaint does not move it.
        if (m_grids[g]->row() != m_model.row(g) || m_grids[g]->col() != m_model.col(g))
            m_grids[g]->setCurrent(m_model.col(g), m_model.row(g));
    }
    m_gauge->setVisible(false);
    if (!carregado)
        m_dica->setText(QStringLiteral("Digite o código do estabelecimento e tecle Enter, ou procure-o com F1."));
    else if (m_model.Modo_Possiveis)
        m_dica->setText(QStringLiteral("Digite a quantidade na coluna Físico e tecle Enter para programar o "
                                       "procedimento. Ctrl+Tab passa à aba seguinte."));
    else
        m_dica->setText(QStringLiteral("Para incluir um procedimento, digite o código na última linha (ou tecle "
                                       "Insert) e tecle Enter. Delete exclui a linha. Ctrl+Tab passa à aba "
                                       "seguinte."));
    m_syncing = false;
}

} // namespace pqx
