/*
 * Turns typed programming rows into the texts and colour names a grid shows, and keeps those rows
 * in GradeProgramacao, which numbers them from 1 and treats row 0 as the title row. Each change
 * goes through altera, defineLinha, defineLinhas or one of the row edits. Each records either a
 * set of changed rows or a whole-grid reset, and flush turns that into onRowChanged or onReset
 * calls. beginBatch holds the calls until the outermost endBatch, so a caller editing through
 * altera must open a batch first, or nothing is sent until some later flush.
 */
#include "programming/core/LinhaProgramacao.h"
#include "programming/core/ProgramModel.h"

#include <algorithm>

namespace pqx
{

// Blank text, and anything that is not a non-negative integer, becomes a cleared quantity and
// never a zero: "  " and "-5" give apagada, while " 12 " gives de(12).
Quantidade Quantidade::doTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return apagada();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok && n >= 0 ? de(n) : apagada();
}

namespace
{
// An absent amount shows as an empty cell, not as zero.
QString valor(const std::optional<Money> &v) { return v ? v->format() : QString(); }
} // namespace

QString Texto_Celula(const Linha_Programacao &l, int col)
{
    switch (col) {
    case C_MARCA:
        switch (l.marca) {
        case Marca::Nenhuma:
            return {};
        case Marca::Desmarcada:
            return QStringLiteral(" ");
        case Marca::Programada:
            return QStringLiteral("*");
        case Marca::Erro:
            return QStringLiteral("ERRO");
        }
        return {};
    case C_CODIGO:
        // The indentation is added only when there is a code, so a row with recuoCodigo 2 and no
        // code stays blank, while code "0301" shows as "  0301".
        return l.codigo.isEmpty() ? QString() : QString(l.recuoCodigo, QLatin1Char(' ')) + l.codigo;
    case C_DESCRICAO:
        return l.descricao.isEmpty() ? QString() : QString(l.recuoDescricao, QLatin1Char(' ')) + l.descricao;
    case C_FISICO:
        return l.quantidade.texto();
    case C_UNITARIO:
        return valor(l.unitario);
    case C_ORCADO:
        return valor(l.orcado);
    case C_APURACAO:
        return Rotulo_Nivel_Apuracao(l.apuracao);
    case C_PERC:
        return valor(l.percentual);
    case C_VLINCR:
        return valor(l.valorIncremento);
    case C_TOTAL:
        return valor(l.total);
    default:
        return {};
    }
}

QStringList Textos_Linha(const Linha_Programacao &l)
{
    QStringList out;
    // Ten columns, matching colCount and the C_ constants 0 to 9.
    for (int c = 0; c < 10; ++c)
        out << Texto_Celula(l, c);
    return out;
}

QString Nome_Cor(Marca m)
{
    switch (m) {
    case Marca::Programada:
        return QStringLiteral("Azul");
    case Marca::Erro:
        return QStringLiteral("Verm");
    case Marca::Desmarcada:
        return QStringLiteral("Cinza");
    case Marca::Nenhuma:
        break;
    }
    return {};
}

Marca Marca_Status(const QString &status)
{
    // A warning status counts as programmed, so it gets the same blue "*" mark.
    if (status == STATUS_PROGRAMADO || status == STATUS_AVISO) return Marca::Programada;
    if (status == STATUS_ERRO) return Marca::Erro;
    return Marca::Nenhuma;
}

GradeProgramacao::GradeProgramacao() { m_linhas.append(Linha_Programacao()); }

const QStringList &GradeProgramacao::titulos()
{
    static const QStringList t = {QStringLiteral(" "),          QStringLiteral("Procedimento"),
                                  QStringLiteral("Descrição"),  QStringLiteral("Físico"),
                                  QStringLiteral("Médio/Unit"), QStringLiteral("Orçamentário"),
                                  QStringLiteral("Apuração"),   QStringLiteral("% Increm"),
                                  QStringLiteral("R$ increm"),  QStringLiteral("Valor Total")};
    return t;
}

void GradeProgramacao::setRowCount(int n)
{
    // Two rows are the title row plus the data row the grid must always keep; setRowCount(5)
    // leaves four data rows, adding or dropping empty rows at the end.
    n = std::max(n, 2);
    while (rowCount() < n)
        m_linhas.append(Linha_Programacao());
    while (rowCount() > n)
        m_linhas.removeLast();
    reset();
}

const Linha_Programacao &GradeProgramacao::linha(int row) const
{
    // A shared default row, so any lookup outside the data rows, including title row 0, gets an
    // empty row instead of failing.
    static const Linha_Programacao vazia;
    if (row < 1 || row >= rowCount()) return vazia;
    return m_linhas.at(row - 1);
}

Linha_Programacao &GradeProgramacao::altera(int row)
{
    // A row past the end grows the grid with empty rows up to it and marks a reset, since the view
    // must learn of the new rows and not just of one changed row.
    if (row < 1) row = 1;
    // Sent when the batch closes, after the caller's change; the editor opens one per operation.
    if (row >= rowCount()) {
        while (rowCount() <= row)
            m_linhas.append(Linha_Programacao());
        m_reset = true;
    }
    m_alteradas.insert(row);
    return m_linhas[row - 1];
}

void GradeProgramacao::defineLinha(int row, const Linha_Programacao &l)
{
    // This opens its own batch, so with no outer batch open the change is sent at once; otherwise
    // it joins the outer batch.
    beginBatch();
    altera(row) = l;
    endBatch();
}

void GradeProgramacao::defineLinhas(const QList<Linha_Programacao> &linhas)
{
    m_linhas = linhas;
    // An empty list would leave the grid with no data row.
    if (m_linhas.isEmpty()) m_linhas.append(Linha_Programacao());
    reset();
}

void GradeProgramacao::appendRow(const Linha_Programacao &l)
{
    m_linhas.append(l);
    reset();
}

void GradeProgramacao::insertRow(int row, const Linha_Programacao &l)
{
    // Rows beyond the end are clamped to rowCount, which appends: with 3 data rows, insertRow(10)
    // inserts at index 3.
    const int at = std::clamp(row, 1, rowCount()) - 1;
    m_linhas.insert(at, l);
    reset();
}

void GradeProgramacao::deleteRow(int row)
{
    // The title row and rows past the end are ignored.
    if (row < 1 || row >= rowCount()) return;
    m_linhas.removeAt(row - 1);
    if (m_linhas.isEmpty()) m_linhas.append(Linha_Programacao());
    reset();
}

void GradeProgramacao::limpa()
{
    m_linhas.clear();
    m_linhas.append(Linha_Programacao());
    reset();
}

void GradeProgramacao::ordenaPorCodigo(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, rowCount() - 1);
    if (last <= first) return;
    // The comparison uses the shown code with its indentation, so indented codes sort before
    // unindented ones, and stable_sort keeps rows with equal codes in their order. last is clamped
    // to the last data row, and a range of one row or less does nothing.
    std::stable_sort(m_linhas.begin() + (first - 1), m_linhas.begin() + last,
                     [](const Linha_Programacao &a, const Linha_Programacao &b) {
                         return QString::compare(Texto_Celula(a, C_CODIGO), Texto_Celula(b, C_CODIGO),
                                                 Qt::CaseInsensitive) < 0;
                     });
    reset();
}

int GradeProgramacao::findRow(const QString &codigo, int from) const
{
    const QString c = codigo.trimmed();
    // The search code is trimmed, but stored codes are compared exactly as stored; the result is a
    // grid row index, or -1.
    for (int r = std::max(from, 1); r < rowCount(); ++r)
        if (m_linhas.at(r - 1).codigo == c) return r;
    return -1;
}

QString GradeProgramacao::cell(int col, int row) const
{
    if (row == 0) return titulos().value(col);
    return Texto_Celula(linha(row), col);
}

QStringList GradeProgramacao::rowTexts(int row) const
{
    if (row == 0) return titulos();
    return Textos_Linha(linha(row));
}

void GradeProgramacao::reset()
{
    m_reset = true;
    // Inside a batch, the reset waits for the outermost endBatch.
    if (m_batch == 0) flush();
}

void GradeProgramacao::endBatch()
{
    // An endBatch with no matching beginBatch does nothing.
    if (m_batch > 0 && --m_batch == 0) flush();
}

void GradeProgramacao::flush()
{
    const bool reset = m_reset;
    // The set is taken out before any callback runs, so a callback that changes the grid starts a
    // fresh set.
    const QSet<int> rows = std::exchange(m_alteradas, {});
    m_reset = false;
    // A reset covers every row, so the recorded row changes are dropped and only onReset is
    // called.
    if (reset) {
        if (onReset) onReset();
        return;
    }
    if (!onRowChanged) return;
    QList<int> ordem(rows.begin(), rows.end());
    // Rows are reported in ascending order, each once.
    std::sort(ordem.begin(), ordem.end());
    for (int r : ordem)
        onRowChanged(r);
}

} // namespace pqx
