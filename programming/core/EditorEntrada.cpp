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
bool vazio(const QString &q) { return q.trimmed().isEmpty(); }
bool zeroOuVazio(const QString &q) { return vazio(q) || q.trimmed() == QLatin1String("0"); }
int nivelAgregado(const QString &code)
{
    if (Eh_Grupo(code)) return 1;
    if (Eh_SubGrupo(code)) return 2;
    if (Eh_Forma_Organizacao(code)) return 3;
    return 0;
}
int nivelRotulo(const QString &rotulo)
{
    const QString c = Codigo_Nivel_Apuracao(rotulo.trimmed());
    return c.isEmpty() ? 0 : c.toInt();
}
QString rotuloNivel(int n) { return Rotulo_Nivel_Apuracao(QString::number(n)); }
} // namespace

void EditorPQX::moveCursor(int g, int col, int row)
{
    m_cur[g].col = col;
    m_cur[g].row = qBound(1, row, grade(g).rowCount() - 1);
    m_cur[g].editorAberto = false;
    atualizaEdicao(g);
}

void EditorPQX::voltaEntrada(int g)
{
    m_cur[g].col = C_CODIGO;
    m_cur[g].row = grade(g).rowCount() - 1;
    m_cur[g].editorAberto = false;
    m_cur[g].edit = true;
}

void EditorPQX::selecionaCelula(int g, int col, int row)
{
    if (g < 0 || g > 2) return;
    moveCursor(g, col, row);
}

void EditorPQX::atualizaEdicao(int g)
{
    const GradeTexto &gr = grade(g);
    const int c = m_cur[g].col, r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    bool edit = false;
    if (!Modo_Possiveis) {
        if (c == C_FISICO)
            edit = true;
        else if (c == C_UNITARIO && Eh_Agregado(code))
            edit = gr.cell(C_FISICO, r).trimmed().toLongLong() > 0;
    } else if (c == C_FISICO || c == C_UNITARIO) {
        const int nivel = nivelAgregado(code);
        if (nivel == 0) {
            edit = c == C_FISICO && Eh_Procedimento(code);
        } else {
            auto marcado = [&](int row) { return gr.cell(C_MARCA, row) == QLatin1String("*"); };
            auto linhaDe = [&](const QString &alvo) {
                for (int k = r - 1; k >= 1; --k) {
                    const QString ck = codigoLinha(g, k);
                    if (!ck.startsWith(code.left(2))) break;
                    if (ck == alvo) return k;
                }
                return -1;
            };
            const QString zeros(code.size() - 2, QLatin1Char('0'));
            const QString grupo = code.left(2) + zeros;
            const QString sub = code.left(4) + QString(code.size() - 4, QLatin1Char('0'));
            if (nivel == 1) {
                edit = vazio(gr.cell(C_MARCA, r + 1)) && vazio(gr.cell(C_MARCA, r + 2));
            } else if (nivel == 2) {
                const int gRow = linhaDe(grupo);
                bool formaMarcada = false;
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

QString EditorPQX::mascaraEdicao(int, int col) const
{
    if (col == C_CODIGO) return QStringLiteral("999999999;1;_");
    if (col == C_FISICO) return QStringLiteral("99999999;1;_");
    return {};
}

QChar EditorPQX::teclaPressionada(int g, QChar key)
{
    if (g < 0 || g > 2) return {};
    if (key == QLatin1Char('.')) key = QLatin1Char(',');
    const bool digito = key.unicode() >= '0' && key.unicode() <= '9';
    if (key != kBackspace && key != kEnter && !digito && key != QLatin1Char(',')) return {};
    Cursor &cur = m_cur[g];
    GradeTexto &gr = grade(g);
    const int r = cur.row, c = cur.col;

    if (key == kEnter) {
        cur.editorAberto = false;
        if (c == C_CODIGO && !Modo_Possiveis)
            enterCodigo(g);
        else if (c == C_FISICO) {
            if (Eh_Agregado(codigoLinha(g, r)))
                moveCursor(g, C_UNITARIO, r);
            else
                enterQuantidade(g);
        } else if (c == C_UNITARIO)
            enterMedio(g);
        return {};
    }
    if (key == kBackspace) {
        const QString atual = gr.cell(c, r);
        if (!vazio(gr.cell(C_FISICO, r)))
            recalculaLinha(g, r, gr.cell(C_FISICO, r));
        else
            DesMarca_Programacao(g, c, codigoLinha(g, r), r);
        if (cur.edit && !atual.isEmpty()) {
            cur.editorAberto = true;
            defineTextoEdicao(g, c, r, atual.left(atual.size() - 1));
        }
        return cur.edit ? key : QChar();
    }
    if (!cur.edit) return {};
    QString texto = cur.editorAberto ? gr.cell(c, r) : QString();
    if (c == C_UNITARIO) {
        const qsizetype virgula = texto.indexOf(QLatin1Char(','));
        if (virgula >= 0 && (key == QLatin1Char(',') || texto.size() - virgula > 2)) return {};
    } else if (!digito) {
        return {}; // the masks of the code and quantity take digits only
    }
    const int limite = c == C_CODIGO ? 9 : c == C_FISICO ? 8 : 20;
    if (texto.size() >= limite) return {};
    cur.editorAberto = true;
    defineTextoEdicao(g, c, r, texto + key);
    return key;
}

void EditorPQX::defineTextoEdicao(int g, int col, int row, const QString &text)
{
    if (g < 0 || g > 2) return;
    grade(g).setCell(col, row, text);
    if (col == C_FISICO) recalculaLinha(g, row, text);
}

void EditorPQX::recalculaLinha(int g, int row, const QString &quantidade)
{
    GradeTexto &gr = grade(g);
    if (vazio(quantidade)) {
        gr.setCell(C_ORCADO, row, QString());
        gr.setCell(C_VLINCR, row, QString());
        gr.setCell(C_TOTAL, row, QString());
        Totalizar();
        return;
    }
    if (gr.cell(C_UNITARIO, row).isEmpty()) return;
    const Money v = Valor_Moeda(gr.cell(C_UNITARIO, row));
    const Money p = lePerc(gr.cell(C_PERC, row));
    const qint64 q = So_Digitos(quantidade).toLongLong();
    const TotaisItem t = Calcula_Totais(q, v, p);
    gr.setCell(C_ORCADO, row, fmtValor(t.valorOrcado));
    gr.setCell(C_VLINCR, row, fmtValor(t.valorIncr));
    gr.setCell(C_TOTAL, row, fmtValor(t.total));
    Totalizar();
}

void EditorPQX::ordenaPorCodigo(int g, int keepRow)
{
    GradeTexto &gr = grade(g);
    const QString code = codigoLinha(g, keepRow);
    // Rows without a code (the entry row) stay at the bottom.
    int last = gr.rowCount() - 1;
    while (last >= 1 && codigoLinha(g, last).isEmpty())
        --last;
    gr.sortRows(C_CODIGO, 1, last);
    const int novo = gr.findRow(C_CODIGO, code);
    moveCursor(g, C_FISICO, novo > 0 ? novo : keepRow);
}

void EditorPQX::enterCodigo(int g)
{
    GradeTexto &gr = grade(g);
    const int r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    if (code.size() != 7 && code.size() != 9) return;
    const QString cmp = Competencia_Editor;
    const QString financ = nomeGrade(g);
    if (Esta_programado(g, code)) {
        m_ctx.dialogs.info(QStringLiteral("Este Procedimento já faz parte da programação\n\nou para este Grupo já tem "
                                          "outro Agregado Programado"));
        voltaEntrada(g);
        return;
    }
    const QString desc = m_rules->Descricao_Procedimento(code, cmp);
    if (desc.startsWith(QLatin1String("ERRO"))) {
        m_ctx.dialogs.info(desc);
        voltaEntrada(g);
        return;
    }
    if (Eh_Agregado(code)) {
        if (g == G_FAEC) {
            m_ctx.dialogs.info(MSG_FAEC_AGREGADO);
            voltaEntrada(g);
            return;
        }
        gr.setCell(C_VLINCR, r, QStringLiteral("0,00"));
        gr.setCell(C_TOTAL, r, QStringLiteral("0,00"));
        QStringList ctfs{QStringLiteral("PRD"), QStringLiteral("PCM")};
        if (g == G_PAB) {
            ctfs = {QStringLiteral("PCA")};
            if (cmp < QLatin1String("201407")) ctfs << QStringLiteral("PCF");
        }
        QStringList membros;
        for (const QString &p : m_rules->Procedimentos(cmp, Prefixo_Agregado(code), ctfs))
            if (Eh_Procedimento(p)) membros << p;
        if (membros.isEmpty()) {
            m_ctx.dialogs.info(QStringLiteral("Para esse agregado, não foram encontrados Procedimentos ") + financ);
            voltaEntrada(g);
            return;
        }
        gr.setCell(C_DESCRICAO, r, desc);
        ListaRejeicoes rej;
        int onde = r + 1;
        gr.beginBatch();
        for (const QString &p : membros) {
            if (Esta_programado(g, p)) continue;
            const QString dp = m_rules->Descricao_Procedimento(p, cmp);
            if (!Pode_Programar(*m_rules, p, codigo, financ, dp, cmp, dados, rej)) continue;
            QStringList t(10);
            t[C_CODIGO] = p;
            t[C_DESCRICAO] = dp;
            t[C_UNITARIO] = fmtValor(m_rules->Valor_Local_Procedimento(cmp, p, QStringLiteral("TOTAL")));
            if (g == G_PAB) t[C_PERC] = fmtPerc(m_rules->Percentual_Incremento(p, codigo, cmp));
            gr.insertRow(onde++, t);
        }
        gr.endBatch();
        GradeTexto &rg = grade(G_REJ);
        for (const Rejeicao &x : rej) {
            rg.setRowTexts(rg.rowCount() - 1, {x.financiamento, x.codigo, x.descricao, x.mensagem});
            rg.appendRow();
        }
        if (onde == r + 1) {
            m_ctx.dialogs.info(QStringLiteral("Para esse agregado, todos os procedimentos foram rejeitados\n\n") +
                               (g == G_PAB ? QStringLiteral("Verifique o nmotivo na ABA de rejeições")
                                           : QStringLiteral("Verifique o motivo na ABA de rejeições")));
            voltaEntrada(g);
            return;
        }
        ordenaPorCodigo(g, r);
        return;
    }
    const ResultadoAba aba = Financiamento_Aba(*m_rules, financ, code, codigo, cmp, dados);
    if (!aba.aceito) {
        m_ctx.dialogs.info(aba.mensagem);
        voltaEntrada(g);
        return;
    }
    ListaRejeicoes rej;
    const bool ok = Pode_Programar(*m_rules, code, codigo, financ, desc, cmp, dados, rej);
    GradeTexto &rg = grade(G_REJ);
    for (const Rejeicao &x : rej) {
        rg.setRowTexts(rg.rowCount() - 1, {x.financiamento, x.codigo, x.descricao, x.mensagem});
        rg.appendRow();
    }
    if (!ok) {
        m_ctx.dialogs.info(QStringLiteral("Procedimento não pode ser programado\n\nVerifique o motivo na aba de "
                                          "rejeições"));
        voltaEntrada(g);
        return;
    }
    gr.setCell(C_DESCRICAO, r, desc);
    gr.setCell(C_UNITARIO, r, fmtValor(Valor_Unitario_Programacao(*m_rules, financ, cmp, code, true)));
    gr.setCell(C_PERC, r, fmtPerc(Incremento_Procedimento(*m_rules, financ, code, codigo, cmp)));
    ordenaPorCodigo(g, r);
}

void EditorPQX::enterQuantidade(int g)
{
    GradeTexto &gr = grade(g);
    const int r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    if (r == gr.rowCount() - 1) gr.appendRow();
    const QString cmp = Competencia_Editor;
    const bool consulta = Consulta_Medica(code, cmp);
    bool recusado = false;
    const QString q = gr.cell(C_FISICO, r);
    if (!vazio(q) && !gr.cell(C_UNITARIO, r).isEmpty()) {
        if (consulta) {
            const int cap = m_rules->Capacidade_Instalada(code, codigo, cmp);
            const ResultadoCapacidade res = Verifica_Capacidade(q.trimmed().toLongLong(), cap, cmp);
            if (!res.mensagem.isEmpty()) m_ctx.dialogs.info(res.mensagem);
            if (res.quantidade != q.trimmed().toLongLong())
                defineTextoEdicao(g, C_FISICO, r, QString::number(res.quantidade));
            recusado = !res.aceito;
        }
        if (!recusado) Marca_Programacao(g, C_FISICO, code, r);
    } else if (consulta && q.trimmed().toLongLong() == 0) {
        m_ctx.dialogs.info(QStringLiteral("É necessário informar a quantidade em procedimento de consulta!"));
        recusado = true;
    }
    if (!recusado && gr.cell(C_MARCA, r + 1) == QLatin1String("*")) moveCursor(g, C_FISICO, r + 1);
}

void EditorPQX::enterMedio(int g)
{
    GradeTexto &gr = grade(g);
    const int r = m_cur[g].row;
    const QString code = codigoLinha(g, r);
    if (vazio(gr.cell(C_FISICO, r))) {
        m_ctx.dialogs.info(QStringLiteral("Tem que digitar uma Quantidade antes do Valor Médio"));
        moveCursor(g, C_FISICO, r);
        return;
    }
    QString t = gr.cell(C_UNITARIO, r).trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Money v = Money::fromDouble(t.toDouble(&ok));
    const qint64 q = gr.cell(C_FISICO, r).trimmed().toLongLong();
    gr.setCell(C_UNITARIO, r, fmtValor(ok ? v : Money()));
    const Money orc = (ok ? v : Money()) * q;
    gr.setCell(C_ORCADO, r, fmtValor(orc));
    gr.setCell(C_TOTAL, r, fmtValor(orc));
    gr.setCell(C_PERC, r, QStringLiteral("0"));
    gr.setCell(C_VLINCR, r, QStringLiteral("0"));
    Marca_Programacao(g, C_UNITARIO, code, r);
    m_cur[g].edit = false;
    if (Modo_Possiveis) {
        const int passo = Eh_Grupo(code) ? 3 : Eh_SubGrupo(code) ? 2 : 1;
        moveCursor(g, C_FISICO, r + passo);
    } else if (gr.cell(C_MARCA, r + 1) == QLatin1String("*")) {
        moveCursor(g, C_FISICO, r + 1);
    }
}

void EditorPQX::teclaSolta(int g, TeclaSolta key)
{
    if (Modo_Possiveis || g < 0 || g > 2) return;
    GradeTexto &gr = grade(g);
    if (key == TeclaSolta::Delete) {
        const int r = m_cur[g].row;
        const QString code = codigoLinha(g, r);
        if (code.isEmpty()) return;
        if (!m_ctx.dialogs.askYesNo(QStringLiteral("Confirma exclusão do procedimento ") + code +
                                    QStringLiteral("\n\n") + gr.cell(C_DESCRICAO, r) + QStringLiteral(" ?")))
            return;
        gr.deleteRow(r);
        moveCursor(g, m_cur[g].col, r);
        Totalizar();
        return;
    }
    const int last = gr.rowCount() - 1;
    if (!codigoLinha(g, last).isEmpty() && gr.cell(C_MARCA, last).startsWith(QLatin1Char('*'))) gr.appendRow();
    voltaEntrada(g);
}

void EditorPQX::duploClique(int g)
{
    if (g < 0 || g > 2 || m_cur[g].col != C_MARCA) return;
    const int r = m_cur[g].row;
    const QString m = grade(g).cell(C_MARCA, r);
    if (m == QLatin1String("*") || m == QLatin1String("ERRO")) DesMarca_Programacao(g, C_MARCA, codigoLinha(g, r), r);
}

void EditorPQX::Marca_Programacao(int g, int, const QString &code, int row)
{
    GradeTexto &gr = grade(g);
    const int nivel = nivelAgregado(code);
    if (nivel > 0) {
        gr.setCell(C_APURACAO, row, rotuloNivel(nivel));
        Muda_Cor(g, row, QStringLiteral("Azul"));
        const QString pref = Prefixo_Agregado(code);
        for (int k = row + 1; k < gr.rowCount(); ++k) {
            const QString ck = codigoLinha(g, k);
            if (ck.isEmpty() || !ck.startsWith(pref)) break;
            if (Eh_Agregado(ck)) continue;
            if (zeroOuVazio(gr.cell(C_FISICO, k))) {
                gr.setCell(C_FISICO, k, QStringLiteral("0"));
                gr.setCell(C_APURACAO, k, rotuloNivel(nivel));
                gr.setCell(C_VLINCR, k, QStringLiteral("0"));
                gr.setCell(C_TOTAL, k, QStringLiteral("0"));
            } else {
                gr.setCell(C_APURACAO, k, QStringLiteral("Procedim"));
            }
            Muda_Cor(g, k, QStringLiteral("Azul"));
        }
    } else {
        const int saved = m_cur[g].row;
        m_cur[g].row = row;
        const int c = Verifica_Programacao_agregado(g, code);
        const int d = Verifica_Apuracao_agregado(g, code);
        m_cur[g].row = saved;
        if (gr.cell(C_FISICO, row).trimmed() != QLatin1String("0")) {
            gr.setCell(C_APURACAO, row, (c >= 1 && c <= 3) ? QStringLiteral("Procedim") : rotuloNivel(d));
        } else {
            gr.setCell(C_APURACAO, row, rotuloNivel(d));
            gr.setCell(C_VLINCR, row, QStringLiteral("0"));
            gr.setCell(C_TOTAL, row, QStringLiteral("0"));
        }
        Muda_Cor(g, row, QStringLiteral("Azul"));
    }
    Totalizar();
}

void EditorPQX::DesMarca_Programacao(int g, int, const QString &code, int row)
{
    GradeTexto &gr = grade(g);
    const bool agregado = Eh_Agregado(code);
    const bool todos = agregado && m_ctx.dialogs.askYesNo(QStringLiteral("Vc quer desmarcar os procedimentos?"),
                                                          QStringLiteral("AVISO"));
    auto desmarca = [&](int r) {
        for (int c : {C_MARCA, C_FISICO, C_ORCADO, C_APURACAO, C_VLINCR, C_TOTAL})
            gr.setCell(c, r, QString());
        Muda_Cor(g, r, QStringLiteral("Cinza"));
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

int EditorPQX::Verifica_Programacao_agregado(int g, const QString &code) const
{
    if (g == G_FAEC) return 4;
    const GradeTexto &gr = grade(g);
    for (int k = m_cur[g].row - 1; k >= 1; --k) {
        const QString ck = codigoLinha(g, k);
        if (ck.left(2) != code.left(2)) break;
        const int n = nivelAgregado(ck);
        if (n > 0 && gr.cell(C_MARCA, k) == QLatin1String("*")) return n;
    }
    return 4;
}

int EditorPQX::Verifica_Apuracao_agregado(int g, const QString &code) const
{
    const GradeTexto &gr = grade(g);
    const int len = g == G_FAEC ? 2 : 5;
    const QString pref = code.left(len);
    const int r = m_cur[g].row;
    for (int k = r - 1; k >= 1; --k) {
        const QString ck = codigoLinha(g, k);
        if (ck.left(len) != pref) break;
        const int n = nivelAgregado(ck);
        if (n > 0) {
            if (gr.cell(C_MARCA, k) == QLatin1String("*")) return n;
            continue;
        }
        const int nr = nivelRotulo(gr.cell(C_APURACAO, k));
        if (nr >= 1 && nr <= 3) return nr;
    }
    for (int k = r + 1; k < gr.rowCount(); ++k) {
        const QString ck = codigoLinha(g, k);
        if (ck.left(len) != pref || Eh_Agregado(ck)) break;
        const int nr = nivelRotulo(gr.cell(C_APURACAO, k));
        if (nr >= 1 && nr <= 3) return nr;
    }
    return 4;
}

bool EditorPQX::Esta_programado(int g, const QString &code) const
{
    const GradeTexto &gr = grade(g);
    QStringList alvos{code};
    if (code.size() == 7) {
        if (Eh_Forma_Organizacao(code) && !Eh_SubGrupo(code))
            alvos << code.left(2) + QStringLiteral("00000") << code.left(4) + QStringLiteral("000");
        else if (Eh_SubGrupo(code) && !Eh_Grupo(code))
            alvos << code.left(2) + QStringLiteral("00000");
    }
    for (int r = 1; r < gr.rowCount() - 1; ++r) {
        if (!alvos.contains(codigoLinha(g, r))) continue;
        if (g != G_PAB || gr.cell(C_MARCA, r) == QLatin1String("*")) return true;
    }
    return false;
}

EstadoPopup EditorPQX::estadoPopup(int g) const
{
    EstadoPopup e;
    if (g < 0 || g > 2) return e;
    const GradeTexto &gr = grade(g);
    const int r = m_cur[g].row;
    const QString m = gr.cell(C_MARCA, r);
    const bool marcado = m == QLatin1String("*");
    if (!marcado && !m.startsWith(QLatin1String("ERRO"))) return e;
    const QString code = codigoLinha(g, r);
    auto qtdVazia = [&](int row) {
        if (row < 1) return false; // above the first data row counts as "0"
        return vazio(gr.cell(C_FISICO, row));
    };
    const int nivel = nivelAgregado(code);
    if (nivel == 0) {
        const int a = Verifica_Apuracao_agregado(g, code);
        const int b = Verifica_Programacao_agregado(g, code);
        const bool q0 = zeroOuVazio(gr.cell(C_FISICO, r));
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

void EditorPQX::escolhePopup(int g, const QString &rotulo)
{
    if (g < 0 || g > 2) return;
    grade(g).setCell(m_cur[g].col, m_cur[g].row, rotulo);
}

} // namespace pqx
