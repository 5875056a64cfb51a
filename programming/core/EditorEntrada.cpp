// Entry, marking and unmarking in the editor's programming grids.
#include "base/Helpers.h"
#include "programming/core/EditorInterno.h"
#include "programming/core/EditorPQX.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RuleSource.h"
#include "ui/core/Dialogs.h"

namespace pqx
{

namespace
{
// Returns 1 for a group, 2 for a subgroup, 3 for a forma de organização and 0 for anything else,
// such as a procedure or an empty code. The tests run from group downwards, so a code that passes
// more than one test gets the smallest level number.
int nivelAgregado(const QString &code)
{
    if (Eh_Grupo(code)) return 1;
    if (Eh_SubGrupo(code)) return 2;
    if (Eh_Forma_Organizacao(code)) return 3;
    return 0;
}
// Turns a level into the text kept in apuracao; for example, 4 becomes "4".
QString codigoNivel(int n) { return QString::number(n); }
// The empty row at the bottom, where a new code is typed: no accepted code yet.
bool linhaDeEntrada(const GradeProgramacao &gr, int row)
{
    // The description is filled only when enterCodigo accepts a code, so an empty description on
    // the unmarked last row means nothing has been taken there yet.
    return row == gr.rowCount() - 1 && !gr.linha(row).marcada() && gr.linha(row).descricao.isEmpty();
}
} // namespace

// Returns the key to let into the cell, or a null QChar to refuse it. A '.' is taken as the
// decimal comma. The unit value column takes digits and a single comma, with at most two decimals
// and at most 20 characters. The code and quantity columns take digits only.
QChar Tecla_Celula(int col, const QString &texto, QChar key)
{
    if (key == QLatin1Char('.')) key = QLatin1Char(',');
    const bool digito = key.unicode() >= '0' && key.unicode() <= '9';
    if (col == C_UNITARIO) {
        if (!digito && key != QLatin1Char(',')) return {};
        const qsizetype virgula = texto.indexOf(QLatin1Char(','));
        // The decimals are counted over the whole text, not at the caret. With "12,5" the comma is
        // at 2 and 4 - 2 = 2, so a digit still goes in. With "12,55" the count is 3, so the key is
        // refused.
        if (virgula >= 0 && (key == QLatin1Char(',') || texto.size() - virgula > 2)) return {};
        return texto.size() >= 20 ? QChar() : key;
    }
    // The masks of the code and quantity take digits only.
    if (!digito) return {};
    // These limits match the 9 and 8 digit masks returned by mascaraEdicao.
    const int limite = col == C_CODIGO ? 9 : col == C_FISICO ? 8 : 20;
    return texto.size() >= limite ? QChar() : key;
}

// Row 0 is never a cursor row, so the row is bounded to 1..rowCount()-1. After the move,
// atualizaEdicao decides whether the new cell may be edited.
void EditorPQX::moveCursor(int g, int col, int row)
{
    m_cur[g].col = col;
    m_cur[g].row = qBound(1, row, grade(g).rowCount() - 1);
    atualizaEdicao(g);
}

// Sets the edit flag directly rather than through atualizaEdicao. On the entry row, the code cell
// is always editable.
void EditorPQX::voltaEntrada(int g)
{
    m_cur[g].col = C_CODIGO;
    m_cur[g].row = grade(g).rowCount() - 1;
    m_cur[g].edit = true;
}

// Only grids 0 to 2 exist. The target row is bounded the same way moveCursor bounds it, so a click
// past the end counts as the last row. If the pending row's amount is refused, the cursor stays
// where recusaValor put it.
void EditorPQX::selecionaCelula(int g, int col, int row)
{
    if (g < 0 || g > 2) return;
    Lote lote(*this);
    // Another row: what was typed is taken, unless its amount is refused.
    if (m_pendente && m_pendente->g == g && m_pendente->row != qBound(1, row, grade(g).rowCount() - 1) &&
        !terminaEdicao())
        return;
    moveCursor(g, col, row);
}

// Does nothing until the programming is loaded. In Modo_Possiveis there is no entry row, so the
// cursor goes to the quantity of the first row.
void EditorPQX::vaiParaEntrada(int g)
{
    if (g < 0 || g > 2 || !m_carregado) return;
    if (Modo_Possiveis)
        moveCursor(g, C_FISICO, 1);
    else
        voltaEntrada(g);
}

// Repeated calls for the same row keep the first snapshot, so cancelling restores the row as it
// was before the whole edit. A pending edit of another row is replaced.
void EditorPQX::iniciaEdicao(int g, int row)
{
    if (m_pendente && m_pendente->g == g && m_pendente->row == row) return;
    m_pendente = Pendente{g, row, grade(g).linha(row)};
}

// Returns false when no edit is pending. std::exchange clears the pending edit before the snapshot
// is written back. Totalizar then makes the totals match the restored row.
bool EditorPQX::cancelaEdicao()
{
    if (!m_pendente) return false;
    Lote lote(*this);
    const Pendente p = *std::exchange(m_pendente, std::nullopt);
    grade(p.g).altera(p.row) = p.antes;
    Totalizar();
    m_cur[p.g].row = p.row;
    atualizaEdicao(p.g);
    return true;
}

namespace
{
// The larger of budget and total, with a missing value counted as zero. aceitaValor uses the same
// measure.
Money valorItem(const Linha_Programacao &l) { return std::max(l.orcado.value_or(Money()), l.total.value_or(Money())); }
} // namespace

// Returns true when nothing is pending or the value is kept. When the user refuses an implausible
// amount, recusaValor restores the snapshot and the caller must not go on.
bool EditorPQX::terminaEdicao()
{
    if (!m_pendente) return true;
    const Pendente p = *m_pendente;
    const Linha_Programacao &l = grade(p.g).linha(p.row);
    // Only a marked row is saved, and only an amount that changed is asked about again.
    if (l.marcada() && valorItem(l) != valorItem(p.antes) && !aceitaValor(p.g, p.row)) {
        recusaValor(p.g, p.row);
        return false;
    }
    m_pendente.reset();
    return true;
}

// On the pending row itself the snapshot is dropped without the value check. Edits on any other
// row go through terminaEdicao.
bool EditorPQX::deixaEdicao(int g, int row)
{
    if (m_pendente && m_pendente->g == g && m_pendente->row == row) {
        m_pendente.reset(); // the event itself decides what the row keeps
        return true;
    }
    return terminaEdicao();
}

// Undoes the pending edit of that row, if there is one, and puts the cursor back on its quantity.
void EditorPQX::recusaValor(int g, int row)
{
    if (m_pendente && m_pendente->g == g && m_pendente->row == row) cancelaEdicao();
    m_cur[g].col = C_FISICO;
    m_cur[g].row = row;
    atualizaEdicao(g);
}

// Returns one undo step per change. It returns nothing while the editor is unloaded, while an edit
// is pending, or when the state equals the last base. The step points at the first grid that
// differs and its first differing row. Rows start at 1, so list index i becomes row i+1; for
// example, [A,B,C] against [A,D,C] gives i = 1 and row 2.
std::optional<Alteracao> EditorPQX::tomaAlteracao()
{
    if (!m_carregado || m_pendente) return std::nullopt;
    EstadoGrades agora = estado();
    if (agora == m_base) return std::nullopt;
    Alteracao a{m_base, agora, G_PAB, 1};
    for (int g = 0; g < 3; ++g) {
        const QList<Linha_Programacao> &x = a.antes.linhas[g], &y = a.depois.linhas[g];
        if (x == y) continue;
        qsizetype i = 0;
        while (i < x.size() && i < y.size() && x.at(i) == y.at(i))
            ++i;
        a.aba = g;
        a.linha = int(i) + 1;
        break;
    }
    // Moving the base forward makes each change be reported only once.
    m_base = std::move(agora);
    return a;
}

// Any pending edit is dropped before the state is written. Only the grids that differ are
// redefined. The base is then taken from the result, so tomaAlteracao does not report the applied
// state as a new change. An aba outside G_PAB..G_FAEC restores the grids without moving the
// cursor.
void EditorPQX::aplica(const EstadoGrades &e, int aba, int linha)
{
    Lote lote(*this);
    m_pendente.reset();
    for (int g = 0; g < 3; ++g)
        if (m_grades[g].linhas() != e.linhas[g]) m_grades[g].defineLinhas(e.linhas[g]);
    m_base = estado();
    Totalizar();
    if (aba < G_PAB || aba > G_FAEC) return;
    const int r = qBound(1, linha, grade(aba).rowCount() - 1);
    if (!Modo_Possiveis && linhaDeEntrada(grade(aba), r))
        voltaEntrada(aba);
    else
        moveCursor(aba, C_FISICO, r);
}

// Decides whether the current cell may be edited. In normal mode the quantity is always editable.
// The unit value is editable only for an aggregate that already has a quantity above zero. The
// code is editable only on the entry row. In Modo_Possiveis only procedure quantities and the
// cells of aggregates are considered.
void EditorPQX::atualizaEdicao(int g)
{
    const GradeProgramacao &gr = grade(g);
    const int c = m_cur[g].col, r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    bool edit = false;
    if (!Modo_Possiveis) {
        if (c == C_FISICO)
            edit = true;
        else if (c == C_UNITARIO && Eh_Agregado(code))
            edit = gr.linha(r).quantidade.valor() > 0;
        else if (c == C_CODIGO)
            edit = linhaDeEntrada(gr, r); // the code of a new item is typed there
    } else if (c == C_FISICO || c == C_UNITARIO) {
        const int nivel = nivelAgregado(code);
        if (nivel == 0) {
            edit = c == C_FISICO && Eh_Procedimento(code);
        } else {
            // linhaDe walks up while the code keeps the first two characters of the current code.
            // It returns -1 when the target code is not found.
            auto marcado = [&](int row) { return gr.linha(row).programada(); };
            auto linhaDe = [&](const QString &alvo) {
                for (int k = r - 1; k >= 1; --k) {
                    const QString ck = codigoLinha(g, k);
                    if (!ck.startsWith(code.left(2))) break;
                    if (ck == alvo) return k;
                }
                return -1;
            };
            // For a code of 7 characters such as "0301010", grupo is "0300000" and sub is
            // "0301000".
            const QString zeros(code.size() - 2, QLatin1Char('0'));
            const QString grupo = code.left(2) + zeros;
            const QString sub = code.left(4) + QString(code.size() - 4, QLatin1Char('0'));
            if (nivel == 1) {
                // A group stays editable only while neither of the next two rows is marked.
                edit = !gr.linha(r + 1).marcada() && !gr.linha(r + 2).marcada();
            } else if (nivel == 2) {
                const int gRow = linhaDe(grupo);
                bool formaMarcada = false;
                // Scans downwards while the first four characters match, looking for a forma de
                // organização that is already programmed.
                for (int k = r + 1; k < gr.rowCount(); ++k) {
                    const QString ck = codigoLinha(g, k);
                    if (!ck.startsWith(code.left(4))) break;
                    if (nivelAgregado(ck) == 3 && marcado(k)) formaMarcada = true;
                }
                edit = !(gRow > 0 && marcado(gRow)) && !formaMarcada;
            } else {
                const int gRow = linhaDe(grupo), sRow = linhaDe(sub);
                edit = !(gRow > 0 && marcado(gRow)) && !(sRow > 0 && marcado(sRow));
            }
        }
    }
    m_cur[g].edit = edit;
}

// The digit counts of the masks are the limits that Tecla_Celula also applies. The unit value has
// no mask; Tecla_Celula filters its keys.
QString EditorPQX::mascaraEdicao(int, int col) const
{
    if (col == C_CODIGO) return QStringLiteral("999999999;1;_");
    if (col == C_FISICO) return QStringLiteral("99999999;1;_");
    return {};
}

// Returns true when a typed digit should start a new code. This happens only on the entry row,
// outside Modo_Possiveis and after loading, and not when the code is already being edited.
bool EditorPQX::entradaPorDigito(int g)
{
    if (Modo_Possiveis || g < 0 || g > 2 || !m_carregado) return false;
    const Cursor &cur = m_cur[g];
    if (!linhaDeEntrada(grade(g), cur.row) || (cur.col == C_CODIGO && cur.edit)) return false;
    voltaEntrada(g);
    return true;
}

// Dispatches on the column. On the quantity column, an aggregate moves on to its unit value, while
// a procedure takes its quantity.
void EditorPQX::enter(int g)
{
    if (g < 0 || g > 2) return;
    Lote lote(*this);
    const int r = m_cur[g].row, c = m_cur[g].col;
    const QString code = codigoLinha(g, r);
    if (c == C_CODIGO && !Modo_Possiveis)
        enterCodigo(g);
    else if (c == C_FISICO) {
        if (Eh_Agregado(code))
            moveCursor(g, C_UNITARIO, r);
        else if (Eh_Procedimento(code)) // the empty entry row has nothing to take
            enterQuantidade(g);
    } else if (c == C_UNITARIO)
        enterMedio(g);
}

// The snapshot is taken before anything changes, so the row can still be restored.
void EditorPQX::backspace(int g)
{
    if (g < 0 || g > 2) return;
    Lote lote(*this);
    const int r = m_cur[g].row;
    iniciaEdicao(g, r);
    // Only a quantity cleared to blanks unmarks; one never typed leaves the row marked.
    if (!grade(g).linha(r).quantidade.estaApagada())
        recalculaLinha(g, r);
    else
        DesMarca_Programacao(g, m_cur[g].col, codigoLinha(g, r), r);
}

// Writes text typed into a cell, first keeping a snapshot of the row. A changed quantity
// recomputes the row at once. A changed unit value does not; enterMedio works the totals out from
// it.
void EditorPQX::defineTextoEdicao(int g, int col, int row, const QString &text)
{
    if (g < 0 || g > 2) return;
    Lote lote(*this);
    iniciaEdicao(g, row);
    Linha_Programacao &l = grade(g).altera(row);
    switch (col) {
    case C_CODIGO:
        l.codigo = text.trimmed();
        break;
    case C_FISICO:
        l.quantidade = Quantidade::doTexto(text);
        recalculaLinha(g, row);
        break;
    case C_UNITARIO: {
        // Decimal comma; a text that is not an amount, or does not fit IPU_VU_O, is no value.
        const AmountRead r = Money::read(text, AmountForm::Typed, AmountRange::doublePrecision().nonNegative());
        l.unitario = r.ok() ? std::optional<Money>(r.value()) : std::nullopt;
        break;
    }
    default:
        break;
    }
}

// With no quantity, the budget, increment and total are cleared. With no unit value, the row is
// left as it is. Otherwise Calcula_Totais works them out from the quantity, the unit value and the
// increment percentage, each passed through centavos.
void EditorPQX::recalculaLinha(int g, int row)
{
    GradeProgramacao &gr = grade(g);
    const Linha_Programacao &atual = gr.linha(row);
    if (!atual.quantidade.temValor()) {
        Linha_Programacao &l = gr.altera(row);
        l.orcado = l.valorIncremento = l.total = std::nullopt;
        Totalizar();
        return;
    }
    if (!atual.unitario) return;
    Linha_Programacao &l = gr.altera(row);
    TotaisItem t;
    bool cabe = true;
    try {
        t = Calcula_Totais(l.quantidade.valor(), centavos(*l.unitario), centavos(l.percentual.value_or(Money())));
        cabe = AmountRange::doublePrecision().contains(t.total);
    } catch (const AmountError &) {
        cabe = false;
    }
    // The row is still recomputed and the totals refreshed, so the grid shows no amount for the
    // row that overflowed.
    if (!cabe) {
        // Quantity x unit value past what IPU_TT_O holds: the row keeps no total to store.
        l.orcado = l.valorIncremento = l.total = std::nullopt;
        Totalizar();
        avisa(QStringLiteral("Valor Total (quantidade x valor unitário) passa do limite de %1.")
                  .arg(Money::fromRaw(AmountRange::doublePrecision().maxRaw()).format()),
              MsgKind::Error);
        return;
    }
    l.orcado = centavos(t.valorOrcado);
    l.valorIncremento = centavos(t.valorIncr);
    l.total = centavos(t.total);
    Totalizar();
}

// Sorts only rows 1 to last, the rows that have a code. For example, with codes on rows 1 to 5 and
// an empty row 6, only rows 1 to 5 move. The cursor then follows the code to its new row, or stays
// on keepRow when the code is not found.
void EditorPQX::ordenaPorCodigo(int g, int keepRow)
{
    GradeProgramacao &gr = grade(g);
    const QString code = codigoLinha(g, keepRow);
    // Rows without a code (the entry row) stay at the bottom.
    int last = gr.rowCount() - 1;
    while (last >= 1 && codigoLinha(g, last).isEmpty())
        --last;
    gr.ordenaPorCodigo(1, last);
    const int novo = gr.findRow(code);
    moveCursor(g, C_FISICO, novo > 0 ? novo : keepRow);
}

void EditorPQX::enterCodigo(int g)
{
    GradeProgramacao &gr = grade(g);
    const int r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    // A code of any other length leaves the cursor where it is, with no message.
    if (code.size() != 7 && code.size() != 9) return;
    const QString cmp = Competencia_Editor;
    const QString financ = nomeGrade(g);
    if (Esta_programado(g, code)) {
        avisa(QStringLiteral("Este Procedimento já faz parte da programação\n\nou para este Grupo já tem "
                             "outro Agregado Programado"));
        voltaEntrada(g);
        return;
    }
    const QString desc = m_rules->Descricao_Procedimento(code, cmp);
    // Descricao_Procedimento reports failure as text starting with "ERRO", and that text is shown
    // as the message.
    if (desc.startsWith(QLatin1String("ERRO"))) {
        avisa(desc);
        voltaEntrada(g);
        return;
    }
    if (Eh_Agregado(code)) {
        if (g == G_FAEC) {
            avisa(MSG_FAEC_AGREGADO);
            voltaEntrada(g);
            return;
        }
        {
            Linha_Programacao &l = gr.altera(r);
            l.valorIncremento = Money();
            l.total = Money();
        }
        // The competence is text in year-month form, so comparing it as a string orders it by
        // date. PAB takes PCA, and also PCF before 201407.
        QStringList ctfs{QStringLiteral("PRD"), QStringLiteral("PCM")};
        if (g == G_PAB) {
            ctfs = {QStringLiteral("PCA")};
            if (cmp < QLatin1String("201407")) ctfs << QStringLiteral("PCF");
        }
        QStringList membros;
        // Only procedure codes under the aggregate's prefix become members.
        for (const QString &p : m_rules->Procedimentos(cmp, Prefixo_Agregado(code), ctfs))
            if (Eh_Procedimento(p)) membros << p;
        if (membros.isEmpty()) {
            avisa(QStringLiteral("Para esse agregado, não foram encontrados Procedimentos ") + financ);
            voltaEntrada(g);
            return;
        }
        gr.altera(r).descricao = desc;
        ListaRejeicoes rej;
        int onde = r + 1;
        // Members that are already programmed or refused are skipped. Each accepted member is
        // inserted right below the aggregate, in list order, and its rejections are collected for
        // the rejections tab.
        for (const QString &p : membros) {
            if (Esta_programado(g, p)) continue;
            const QString dp = m_rules->Descricao_Procedimento(p, cmp);
            if (!Pode_Programar(*m_rules, p, codigo, financ, dp, cmp, dados, rej)) continue;
            Linha_Programacao l;
            l.codigo = p;
            l.descricao = dp;
            l.unitario = centavos(m_rules->Valor_Local_Procedimento(cmp, p, QStringLiteral("TOTAL")));
            if (g == G_PAB) l.percentual = centavos(m_rules->Percentual_Incremento(p, codigo, cmp));
            gr.insertRow(onde++, l);
        }
        acrescentaRejeicoes(rej);
        // If onde is still r + 1, no member row was inserted.
        if (onde == r + 1) {
            avisa(QStringLiteral("Para esse agregado, todos os procedimentos foram rejeitados\n\n") +
                  (g == G_PAB ? QStringLiteral("Verifique o nmotivo na ABA de rejeições")
                              : QStringLiteral("Verifique o motivo na ABA de rejeições")));
            voltaEntrada(g);
            return;
        }
        // Dropping the snapshot keeps a later cancel from undoing the accepted code.
        m_pendente.reset(); // the code is taken
        ordenaPorCodigo(g, r);
        return;
    }
    // The code must first be accepted for this grid's financing. Only then is it checked against
    // the programming rules. Rejections are added to the tab even when the code passes.
    const ResultadoAba aba = Financiamento_Aba(*m_rules, financ, code, codigo, cmp, dados);
    if (!aba.aceito) {
        avisa(aba.mensagem);
        voltaEntrada(g);
        return;
    }
    ListaRejeicoes rej;
    const bool ok = Pode_Programar(*m_rules, code, codigo, financ, desc, cmp, dados, rej);
    acrescentaRejeicoes(rej);
    if (!ok) {
        avisa(QStringLiteral("Procedimento não pode ser programado\n\nVerifique o motivo na aba de "
                             "rejeições"));
        voltaEntrada(g);
        return;
    }
    Linha_Programacao &l = gr.altera(r);
    l.descricao = desc;
    l.unitario = centavos(Valor_Unitario_Programacao(*m_rules, financ, cmp, code, true));
    l.percentual = centavos(Incremento_Procedimento(*m_rules, financ, code, codigo, cmp));
    m_pendente.reset(); // the code is taken
    ordenaPorCodigo(g, r);
}

// On the last row a new empty row is appended first, so the row after the one being taken always
// exists. For a consultation, Verifica_Capacidade may lower the quantity to the installed
// capacity, and the row is then recomputed. If the capacity check does not accept the quantity,
// the row is not marked.
void EditorPQX::enterQuantidade(int g)
{
    GradeProgramacao &gr = grade(g);
    const int r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    if (r == gr.rowCount() - 1) gr.appendRow();
    const QString cmp = Competencia_Editor;
    const bool consulta = Consulta_Medica(code, cmp);
    bool recusado = false;
    const Quantidade q = gr.linha(r).quantidade;
    if (q.temValor() && gr.linha(r).unitario) {
        if (consulta) {
            const int cap = m_rules->Capacidade_Instalada(code, codigo, cmp);
            const ResultadoCapacidade res = Verifica_Capacidade(q.valor(), cap, cmp);
            if (!res.mensagem.isEmpty()) avisa(res.mensagem);
            if (res.quantidade != q.valor()) {
                gr.altera(r).quantidade = Quantidade::de(res.quantidade);
                recalculaLinha(g, r);
            }
            recusado = !res.aceito;
        }
        // The plausibility question comes after the capacity check, so it sees the quantity that
        // was finally kept.
        if (!recusado && !aceitaValor(g, r)) {
            recusaValor(g, r);
            return;
        }
        if (!recusado) {
            m_pendente.reset();
            Marca_Programacao(g, C_FISICO, code, r);
        }
    } else if (consulta && q.valor() == 0) {
        avisa(QStringLiteral("É necessário informar a quantidade em procedimento de consulta!"));
        recusado = true;
    }
    // The cursor moves down only when the next row is programmed and nothing was refused.
    if (!recusado && gr.linha(r + 1).programada()) moveCursor(g, C_FISICO, r + 1);
}

// Requires a quantity. The budget and total both become unit value × quantity, and the percentage
// and increment are zero. For example, 10,50 × 3 gives 31,50.
void EditorPQX::enterMedio(int g)
{
    GradeProgramacao &gr = grade(g);
    const int r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    if (!gr.linha(r).quantidade.temValor()) {
        avisa(QStringLiteral("Tem que digitar uma Quantidade antes do Valor Médio"));
        moveCursor(g, C_FISICO, r);
        return;
    }
    {
        Linha_Programacao &l = gr.altera(r);
        const Money v = l.unitario.value_or(Money());
        l.unitario = centavos(v);
        const Money orc = centavos(v * l.quantidade.valor());
        l.orcado = orc;
        l.total = orc;
        l.percentual = Money();
        l.valorIncremento = Money();
    }
    if (!aceitaValor(g, r)) {
        recusaValor(g, r); // the quantity and the value typed go together
        return;
    }
    m_pendente.reset();
    Marca_Programacao(g, C_UNITARIO, code, r);
    m_cur[g].edit = false;
    // In Modo_Possiveis the cursor skips 3 rows after a group, 2 after a subgroup and 1 otherwise.
    if (Modo_Possiveis) {
        const int passo = Eh_Grupo(code) ? 3 : Eh_SubGrupo(code) ? 2 : 1;
        moveCursor(g, C_FISICO, r + passo);
    } else if (gr.linha(r + 1).programada()) {
        moveCursor(g, C_FISICO, r + 1);
    }
}

// An amount up to Limite_Plausivel_Item is accepted without a question. Above it, the user's
// answer decides.
bool EditorPQX::aceitaValor(int g, int row)
{
    const Linha_Programacao &l = grade(g).linha(row);
    const Money valor = std::max(l.orcado.value_or(Money()), l.total.value_or(Money()));
    if (valor <= Limite_Plausivel_Item()) return true;
    return pergunta(Pergunta_Valor_Implausivel(l.codigo, valor), QStringLiteral("AVISO"), false);
}

// Delete acts only on a row with a code, and only after confirmation. A pending edit of that row
// is dropped without the value check. Any other key first finishes the pending edit. A new entry
// row is appended when the last row holds a programmed code, and the cursor then goes back to the
// entry row.
void EditorPQX::teclaSolta(int g, TeclaSolta key)
{
    if (Modo_Possiveis || g < 0 || g > 2) return;
    Lote lote(*this);
    GradeProgramacao &gr = grade(g);
    if (key == TeclaSolta::Delete) {
        const int r = m_cur[g].row;
        const QString code = codigoLinha(g, r);
        if (code.isEmpty() || !deixaEdicao(g, r)) return;
        if (!pergunta(QStringLiteral("Confirma exclusão do procedimento ") + code + QStringLiteral("\n\n") +
                      gr.cell(C_DESCRICAO, r) + QStringLiteral(" ?")))
            return;
        gr.deleteRow(r);
        moveCursor(g, m_cur[g].col, r);
        Totalizar();
        return;
    }
    if (!terminaEdicao()) return;
    const int last = gr.rowCount() - 1;
    if (!codigoLinha(g, last).isEmpty() && gr.linha(last).programada()) gr.appendRow();
    voltaEntrada(g);
}

// Works only on the mark column, and unmarks only a row that is marked.
void EditorPQX::duploClique(int g)
{
    if (g < 0 || g > 2 || m_cur[g].col != C_MARCA) return;
    Lote lote(*this);
    const int r = m_cur[g].row;
    if (!deixaEdicao(g, r)) return;
    if (grade(g).linha(r).marcada()) DesMarca_Programacao(g, C_MARCA, codigoLinha(g, r), r);
}

// An aggregate takes its own level as apuracao and marks the member rows below it. This runs until
// the first empty code or the first code outside its prefix, skipping nested aggregates. A member
// with no quantity gets quantity 0, the aggregate's level and no increment or total. A member with
// its own quantity gets level 4.
void EditorPQX::Marca_Programacao(int g, int, const QString &code, int row)
{
    GradeProgramacao &gr = grade(g);
    const int nivel = nivelAgregado(code);
    if (nivel > 0) {
        gr.altera(row).apuracao = codigoNivel(nivel);
        Muda_Cor(g, row, QStringLiteral("Azul"));
        const QString pref = Prefixo_Agregado(code);
        for (int k = row + 1; k < gr.rowCount(); ++k) {
            const QString ck = codigoLinha(g, k);
            if (ck.isEmpty() || !ck.startsWith(pref)) break;
            if (Eh_Agregado(ck)) continue;
            Linha_Programacao &l = gr.altera(k);
            if (l.quantidade.zeroOuVazia()) {
                l.quantidade = Quantidade::de(0);
                l.apuracao = codigoNivel(nivel);
                l.valorIncremento = Money();
                l.total = Money();
            } else {
                l.apuracao = codigoNivel(4);
            }
            Muda_Cor(g, k, QStringLiteral("Azul"));
        }
    } else {
        // The Verifica functions read m_cur[g].row, so the cursor row is pointed at row for the
        // two calls and then restored.
        const int saved = m_cur[g].row;
        m_cur[g].row = row;
        const int c = Verifica_Programacao_agregado(g, code);
        const int d = Verifica_Apuracao_agregado(g, code);
        m_cur[g].row = saved;
        Linha_Programacao &l = gr.altera(row);
        // With a quantity, the row gets level 4 when a programmed aggregate lies above it;
        // otherwise it gets the level found among its neighbours. Without a quantity it always
        // gets that neighbour level, and it loses its increment and total.
        if (!l.quantidade.zero()) {
            l.apuracao = codigoNivel((c >= 1 && c <= 3) ? 4 : d);
        } else {
            l.apuracao = codigoNivel(d);
            l.valorIncremento = Money();
            l.total = Money();
        }
        Muda_Cor(g, row, QStringLiteral("Azul"));
    }
    Totalizar();
}

// The question is asked only for an aggregate. The row itself is always cleared. When the answer
// is yes, the following rows under the same prefix are cleared too, while nested aggregates are
// kept.
void EditorPQX::DesMarca_Programacao(int g, int, const QString &code, int row)
{
    GradeProgramacao &gr = grade(g);
    const bool agregado = Eh_Agregado(code);
    const bool todos =
        agregado && pergunta(QStringLiteral("Vc quer desmarcar os procedimentos?"), QStringLiteral("AVISO"));
    auto desmarca = [&](int r) {
        Linha_Programacao &l = gr.altera(r);
        l.quantidade = Quantidade();
        l.orcado = l.valorIncremento = l.total = std::nullopt;
        l.apuracao.clear();
        l.marca = Marca::Desmarcada;
    };
    desmarca(row);
    if (todos) {
        const QString pref = Prefixo_Agregado(code);
        for (int k = row + 1; k < gr.rowCount(); ++k) {
            const QString ck = codigoLinha(g, k);
            if (ck.isEmpty() || !ck.startsWith(pref)) break;
            if (!Eh_Agregado(ck)) desmarca(k);
        }
    }
    Totalizar();
}

// Walks up from the cursor row, not from a row argument, while the first two characters match. It
// returns the level of the first programmed aggregate it meets, or 4 when there is none; FAEC
// always gets 4.
int EditorPQX::Verifica_Programacao_agregado(int g, const QString &code) const
{
    if (g == G_FAEC) return 4;
    const GradeProgramacao &gr = grade(g);
    for (int k = m_cur[g].row - 1; k >= 1; --k) {
        const QString ck = codigoLinha(g, k);
        if (ck.left(2) != code.left(2)) break;
        const int n = nivelAgregado(ck);
        if (n > 0 && gr.linha(k).programada()) return n;
    }
    return 4;
}

// Looks for the level that governs a procedure inside a prefix of 5 characters, or 2 in FAEC.
// Going up, a programmed aggregate gives its level and an unprogrammed one is passed over. A
// procedure labelled 1 to 3 gives that label. Going down, the search stops at the first aggregate.
// When nothing is found, the result is 4.
int EditorPQX::Verifica_Apuracao_agregado(int g, const QString &code) const
{
    const GradeProgramacao &gr = grade(g);
    const int len = g == G_FAEC ? 2 : 5;
    const QString pref = code.left(len);
    const int r = m_cur[g].row;
    auto nivelRotulo = [&](int k) {
        const QString a = gr.linha(k).apuracao;
        return a.isEmpty() ? 0 : a.toInt();
    };
    for (int k = r - 1; k >= 1; --k) {
        const QString ck = codigoLinha(g, k);
        if (ck.left(len) != pref) break;
        const int n = nivelAgregado(ck);
        if (n > 0) {
            if (gr.linha(k).programada()) return n;
            continue;
        }
        const int nr = nivelRotulo(k);
        if (nr >= 1 && nr <= 3) return nr;
    }
    for (int k = r + 1; k < gr.rowCount(); ++k) {
        const QString ck = codigoLinha(g, k);
        if (ck.left(len) != pref || Eh_Agregado(ck)) break;
        const int nr = nivelRotulo(k);
        if (nr >= 1 && nr <= 3) return nr;
    }
    return 4;
}

// A code counts as programmed when it, or an aggregate above it, is already in the grid. For
// "0301010" the codes "0300000" and "0301000" are also looked for. The entry row is skipped. In
// PAB a row counts only when it is programmed, while in the other grids its presence is enough.
bool EditorPQX::Esta_programado(int g, const QString &code) const
{
    const GradeProgramacao &gr = grade(g);
    QStringList alvos{code};
    if (code.size() == 7) {
        if (Eh_Forma_Organizacao(code) && !Eh_SubGrupo(code))
            alvos << code.left(2) + QStringLiteral("00000") << code.left(4) + QStringLiteral("000");
        else if (Eh_SubGrupo(code) && !Eh_Grupo(code))
            alvos << code.left(2) + QStringLiteral("00000");
    }
    for (int r = 1; r < gr.rowCount() - 1; ++r) {
        if (!alvos.contains(codigoLinha(g, r))) continue;
        if (g != G_PAB || gr.linha(r).programada()) return true;
    }
    return false;
}

// Decides which items of the level menu are enabled. For an unmarked row, all items are off. For a
// procedure, the level it inherits and any programmed aggregate above it restrict the choice. For
// an aggregate, the menu opens only when it is programmed and its neighbouring rows have no
// quantity.
EstadoPopup EditorPQX::estadoPopup(int g) const
{
    EstadoPopup e;
    if (g < 0 || g > 2) return e;
    const GradeProgramacao &gr = grade(g);
    const int r = m_cur[g].row;
    const Linha_Programacao &linha = gr.linha(r);
    if (!linha.marcada()) return e;
    const bool marcado = linha.programada();
    const QString code = codigoLinha(g, r);
    auto qtdVazia = [&](int row) {
        if (row < 1) return false; // above the first data row counts as "0"
        return !gr.linha(row).quantidade.temValor();
    };
    const int nivel = nivelAgregado(code);
    if (nivel == 0) {
        const int a = Verifica_Apuracao_agregado(g, code);
        const int b = Verifica_Programacao_agregado(g, code);
        const bool q0 = linha.quantidade.zeroOuVazia();
        e.grupo = (a == 1 || a == 4) && (b == 4 || (b == 1 && q0));
        e.subGrupo = (a == 2 || a == 4) && (b == 4 || (b == 2 && q0));
        e.forma = (a == 3 || a == 4) && (b == 4 || (b == 3 && q0));
        e.procedimento = g != G_PAB || !q0;
    } else if (marcado) {
        if (nivel == 1 && qtdVazia(r + 1) && qtdVazia(r + 2)) e.grupo = true;
        if (nivel == 2 && qtdVazia(r - 1) && qtdVazia(r + 1)) e.grupo = e.subGrupo = true;
        if (nivel == 3 && qtdVazia(r - 1) && qtdVazia(r - 2)) e.grupo = e.subGrupo = e.forma = true;
    }
    return e;
}

// A pending edit of the row is dropped without the value check, and the chosen label is turned
// into the level code by Codigo_Nivel_Apuracao.
void EditorPQX::escolhePopup(int g, const QString &rotulo)
{
    if (g < 0 || g > 2) return;
    Lote lote(*this);
    const int c = m_cur[g].col, r = m_cur[g].row;
    // The items set the level of the row (the menu opens on column 6 only).
    if (c == C_APURACAO && deixaEdicao(g, r)) grade(g).altera(r).apuracao = Codigo_Nivel_Apuracao(rotulo);
}

} // namespace pqx
