#include "values/gui/TFrmValoresArquivo.h"
#include "ui/gui/Acao.h"
#include "ui/core/Dialogs.h"
#include "ui/gui/GaugeProgress.h"
#include "ui/gui/StringGrid.h"
#include "values/core/ValuesFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pqx
{

namespace
{
const QString kFiltro = QStringLiteral("Arquivos (*.vtp)|*.vtp");

// Turns AAAAMM into MM/AAAA, e.g. "202403" gives "03/2024"; any other length is returned
// unchanged, so an empty competence shows as empty.
QString mmAaaa(const QString &c) { return c.size() == 6 ? c.mid(4, 2) + QLatin1Char('/') + c.left(4) : c; }

QPushButton *botao(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Adds ".VTP" only when the chosen name has no suffix: "valores" becomes "valores.VTP", while
// "valores.vtp" or "valores.txt" is kept as given.
QString comExtensao(const QString &path)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".VTP") : path;
}
} // namespace

TFrmExportarValores::TFrmExportarValores(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmExportarValores"));
    setWindowTitle(QStringLiteral("Exportar Valores"));
    auto *title = new QLabel(QStringLiteral("Exportar Valores "), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    m_cmp = new QLabel(this);
    m_cmp->setObjectName(QStringLiteral("lblCompetencia"));
    m_caminho = new QLineEdit(this);
    m_caminho->setObjectName(QStringLiteral("edtCaminho"));
    auto *browse = botao(this, "btnSaveArq", QStringLiteral("..."));
    auto *exportar = botao(this, "BtnSelecionar", QStringLiteral("&Exportar"));
    auto *fechar = botao(this, "BtnFechar", QStringLiteral("&Fechar"));
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("ProgressBar"));
    m_status = new QLabel(QStringLiteral("Aguarde"), this);
    m_status->setObjectName(QStringLiteral("Status_Label"));
    m_status->setStyleSheet(QStringLiteral("color: blue; font-weight: bold; font-size: 14pt"));
    m_status->hide();

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    auto *c = new QHBoxLayout;
    c->addWidget(new QLabel(QStringLiteral("COMPETÊNCIA:"), this));
    c->addWidget(m_cmp, 1);
    lay->addLayout(c);
    auto *p = new QHBoxLayout;
    auto *rotuloCaminho = new QLabel(QStringLiteral("&Arquivo:"), this);
    rotuloCaminho->setBuddy(m_caminho);
    browse->setAccessibleName(QStringLiteral("Escolher o arquivo"));
    p->addWidget(rotuloCaminho);
    p->addWidget(m_caminho, 1);
    p->addWidget(browse);
    lay->addLayout(p);
    lay->addWidget(m_status);
    lay->addWidget(m_gauge);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(exportar);
    b->addWidget(fechar);
    lay->addLayout(b);
    resize(520, 200);

    Conecta_Acao(browse, &QPushButton::clicked, this, m_ctx.dialogs, [this] { btnSaveArqClick(); });
    Conecta_Acao(exportar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnSelecionarClick(); });
    Conecta_Acao(fechar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnFecharClick(); });
    // FormShow runs last, after the competence label exists, so the competence is already shown
    // when the dialog opens.
    FormShow();
}

void TFrmExportarValores::FormShow()
{
    // The state is kept in m_estado; its competence also builds the default file name offered by
    // btnSaveArqClick.
    m_estado = Le_Estado_Valores(m_ctx);
    m_cmp->setText(mmAaaa(m_estado.competencia));
}

void TFrmExportarValores::btnSaveArqClick()
{
    const QString name = m_ctx.dialogs.saveFile(QStringLiteral("Exportar Valores"), kFiltro,
                                                QDir::home().filePath(Nome_Arquivo_Valores(m_estado.competencia)));
    // A cancelled save dialog returns an empty name and leaves the path field as it was.
    if (!name.isEmpty()) m_caminho->setText(comExtensao(name));
}

// The path is taken from the field as typed, without comExtensao, so only a name picked through
// the browse button gets ".VTP" added. The export warnings are shown before the closing message.
// The cursor, status label and title are restored only after both messages, whatever the outcome,
// and the result is r.ok().
bool TFrmExportarValores::BtnSelecionarClick()
{
    m_status->show();
    setWindowTitle(QStringLiteral("Exportação de valores - ") + m_caminho->text().trimmed());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GaugeProgress progress(m_gauge, nullptr, m_status);
    const ExportacaoValores r = Exporta_Arquivo_Valores(m_ctx, m_caminho->text(), progress);
    mostra(m_ctx.dialogs, r.vtp.avisos);
    const Aviso m = Mensagem_Exportacao_Valores(m_ctx.session, r);
    m_ctx.dialogs.message(m.tipo, m.texto, m.titulo);
    const bool ok = r.ok();
    QApplication::restoreOverrideCursor();
    m_status->hide();
    setWindowTitle(QStringLiteral("Exportar Valores"));
    return ok;
}

TFrmImportarValores::TFrmImportarValores(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmImportarValores"));
    setWindowTitle(QStringLiteral("Importar Valores"));
    m_cmp = new QLabel(this);
    m_cmp->setObjectName(QStringLiteral("lblCompetencia"));
    m_caminho = new QLineEdit(this);
    m_caminho->setObjectName(QStringLiteral("edtCaminho"));
    auto *browse = botao(this, "btnSaveArq", QStringLiteral("..."));
    m_grid = new StringGrid(this);
    m_grid->setObjectName(QStringLiteral("Gestor_StringGrid"));
    m_grid->setAccessibleName(QStringLiteral("Gestores do arquivo"));
    m_grid->setColCount(4);
    m_grid->setRowCount(2);
    const int larguras[] = {56, 64, 250, 64};
    for (int c = 0; c < 4; ++c)
        m_grid->setColWidth(c, larguras[c]);
    titulos();
    m_grid->setFixedRows(1);
    m_grid->setRowSelect(true);
    m_grid->setToolTip(QStringLiteral("Utilize o mouse com um duplo-clique para marcar e desmarcar a importação"));
    m_tudo = new QCheckBox(QStringLiteral("Marca Todos"), this);
    m_tudo->setObjectName(QStringLiteral("Tudo_CheckBox"));
    m_tudo->setChecked(true);
    m_aguarde = new QLabel(QStringLiteral("...Aguarde...."), this);
    m_aguarde->setObjectName(QStringLiteral("Aguarde_Label2"));
    m_aguarde->hide();
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setAccessibleName(QStringLiteral("Andamento da importação"));
    m_memo->setReadOnly(true);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("ProgressBar"));
    m_importar = botao(this, "BtnSelecionar", QStringLiteral("&Importar"));
    auto *saida = botao(this, "BtnFechar", QStringLiteral("&Saida"));

    auto *lay = new QVBoxLayout(this);
    auto *c = new QHBoxLayout;
    c->addWidget(new QLabel(QStringLiteral("COMPETÊNCIA:"), this));
    c->addWidget(m_cmp, 1);
    lay->addLayout(c);
    auto *p = new QHBoxLayout;
    auto *rotuloCaminho = new QLabel(QStringLiteral("&Arquivo:"), this);
    rotuloCaminho->setBuddy(m_caminho);
    browse->setAccessibleName(QStringLiteral("Escolher o arquivo"));
    p->addWidget(rotuloCaminho);
    p->addWidget(m_caminho, 1);
    p->addWidget(browse);
    lay->addLayout(p);
    lay->addWidget(m_grid, 1);
    lay->addWidget(m_tudo);
    lay->addWidget(m_aguarde);
    lay->addWidget(m_memo, 1);
    lay->addWidget(m_gauge);
    auto *b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(m_importar);
    b->addWidget(saida);
    lay->addLayout(b);
    resize(560, 560);

    Conecta_Acao(browse, &QPushButton::clicked, this, m_ctx.dialogs, [this] { btnSaveArqClick(); });
    Conecta_Acao(m_importar, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnSelecionarClick(); });
    Conecta_Acao(saida, &QPushButton::clicked, this, m_ctx.dialogs, [this] { BtnFecharClick(); });
    connect(m_tudo, &QCheckBox::clicked, this, [this] { Tudo_CheckBoxClick(); });
    // cellDoubleClicked passes the row first; only the row is used, mapped through gridRow before
    // the toggle.
    Conecta_Acao(m_grid, &QTableWidget::cellDoubleClicked, this, m_ctx.dialogs,
                 [this](int r) { Gestor_StringGridDblClick(m_grid->gridRow(r)); });
    FormShow();
}

void TFrmImportarValores::FormShow()
{
    m_estado = Le_Estado_Valores(m_ctx);
    m_cmp->setText(mmAaaa(m_estado.competencia));
}

void TFrmImportarValores::btnSaveArqClick()
{
    const QString name = m_ctx.dialogs.openFile(QStringLiteral("Importar Valores"), kFiltro,
                                                QDir::home().filePath(Nome_Arquivo_Valores(m_estado.competencia)));
    // A cancelled open dialog returns an empty name, so the current file and grid stay as they
    // were.
    if (!name.isEmpty()) escolheArquivo(name);
}

void TFrmImportarValores::escolheArquivo(const QString &path)
{
    m_caminho->setText(path);
    int n = 0;
    try {
        n = Total_de_linhas_do_arquivo(path, m_estado.competencia);
    } catch (const Falha &e) {
        m_ctx.dialogs.error(e.message());
    }
    // The maximum is kept at 1 or more, because a QProgressBar whose bounds are both 0 shows a
    // busy indicator instead of a bar.
    m_gauge->setMaximum(qMax(n, 1));
    // With no lines the import button is disabled, and the grid and memo keep what the previous
    // file left.
    if (n == 0) {
        m_importar->setEnabled(false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The log is emptied first, so the memo then shows only this file's listing.
    m_log.clear();
    GaugeProgress progress(m_gauge);
    progress.setRange(n);
    const ListaGestores l = Apresenta_gestores_Arquivo(m_ctx, path, m_estado, m_tudo->isChecked(), m_log, progress);
    QApplication::restoreOverrideCursor();
    // Import stays disabled while l.competenciaOk is false; the managers and the log are shown
    // either way.
    m_importar->setEnabled(l.competenciaOk);
    mostraGestores(l.gestores);
    mostraLog();
}

void TFrmImportarValores::mostraGestores(const QList<GestorArquivo> &g)
{
    // One row per manager plus the header, with at least one data row: 3 managers give 4 rows, and
    // none gives 2 (the header and one blank row).
    m_grid->setRowCount(int(qMax<qsizetype>(g.size(), 1)) + 1);
    // Clearing the cells also wipes the header texts, so they are written again right after.
    m_grid->clearCells();
    titulos();
    for (int i = 0; i < g.size(); ++i) {
        const GestorArquivo &x = g.at(i);
        // setCell takes the column first and the row second; row i+1 leaves row 0 for the header.
        m_grid->setCell(0, i + 1, x.importar ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
        m_grid->setCell(1, i + 1, x.codigo);
        m_grid->setCell(2, i + 1, x.nome);
        m_grid->setCell(3, i + 1, x.jaExiste ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
    }
}

void TFrmImportarValores::titulos()
{
    const char *t[] = {"Importar?", "Gestor", "Nome", "Já existe?"};
    for (int c = 0; c < 4; ++c)
        m_grid->setCell(c, 0, QString::fromUtf8(t[c]));
}

// Rebuilds the list from the grid, so the user's toggles are what the import receives. Rows with
// an empty code, such as the blank row of an empty list, are skipped. Only the exact text "SIM"
// counts as true.
QList<GestorArquivo> TFrmImportarValores::gestores() const
{
    QList<GestorArquivo> out;
    for (int r = 1; r < m_grid->rowCount(); ++r) {
        if (m_grid->cell(1, r).isEmpty()) continue;
        GestorArquivo g;
        g.importar = m_grid->cell(0, r) == QLatin1String("SIM");
        g.codigo = m_grid->cell(1, r);
        g.nome = m_grid->cell(2, r);
        g.jaExiste = m_grid->cell(3, r) == QLatin1String("SIM");
        out << g;
    }
    return out;
}

void TFrmImportarValores::mostraLog() { m_memo->setPlainText(m_log.join(QLatin1Char('\n'))); }

// Row 0 is the header and blank rows have no mark, so both are ignored; otherwise "SIM" becomes
// "NÃO" and any other text becomes "SIM".
void TFrmImportarValores::Gestor_StringGridDblClick(int r)
{
    const QString v = m_grid->cell(0, r);
    if (r < 1 || v.isEmpty()) return;
    m_grid->setCell(0, r, v == QLatin1String("SIM") ? QStringLiteral("NÃO") : QStringLiteral("SIM"));
}

// Sets every marked row to the box's new state; the header and rows with no mark are left alone.
void TFrmImportarValores::Tudo_CheckBoxClick()
{
    for (int r = 1; r < m_grid->rowCount(); ++r)
        if (!m_grid->cell(0, r).isEmpty())
            m_grid->setCell(0, r, m_tudo->isChecked() ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
}

// The button is disabled for the run and turned back on only when the import fails. After a
// success the wait label stays visible, and another run needs a new file choice, where
// escolheArquivo sets the button again.
bool TFrmImportarValores::BtnSelecionarClick()
{
    m_importar->setEnabled(false);
    m_aguarde->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GaugeProgress progress(m_gauge, nullptr, m_aguarde);
    const ResultadoImportacaoValores r =
        ImportaValores(m_ctx, m_caminho->text(), m_estado, gestores(), m_log, progress);
    QApplication::restoreOverrideCursor();
    const bool ok = r.importado;
    const ResultadoRecalculo &recalculo = r.recalculo;
    // Import warnings come before recalculation warnings, and the memo is refreshed before the
    // closing message.
    mostra(m_ctx.dialogs, r.avisos);
    mostra(m_ctx.dialogs, recalculo.avisos());
    mostraLog();
    // Full success needs both the import and the recalculation; a non-empty seloInvalido turns the
    // closing message into a warning. An import whose recalculation did not finish warns with the
    // text of recalculo.textoPendentes().
    if (ok && recalculo.ok())
        m_ctx.dialogs.message(r.seloInvalido.isEmpty() ? MsgKind::Information : MsgKind::Warning,
                              msg::fimImportacaoValores(r), QStringLiteral("SUCESSO"));
    else if (ok)
        m_ctx.dialogs.warning(QStringLiteral("Valores importados, mas não foram aplicados na programação ") +
                              recalculo.textoPendentes() +
                              QStringLiteral(". Importe o arquivo novamente para concluir."));
    if (!ok) {
        m_aguarde->hide();
        m_importar->setEnabled(true);
    }
    return ok;
}

} // namespace pqx
