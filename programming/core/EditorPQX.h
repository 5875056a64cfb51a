#pragma once
// The programming editor without widgets: one establishment, its three programming grids (PAB,
// MAC, FAEC), the rejection and not-converted lists, the side grids and the window state. The
// window forwards its events here and paints what this holds; tests drive it directly.
#include "base/Session.h"
#include "base/Money.h"
#include "programming/core/Eligibility.h"
#include "programming/core/GradeTexto.h"
#include "programming/core/LinhaProgramacao.h"
#include "ui/core/Aviso.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pqx
{

class Progress;
class RuleSource;
struct ItemIPU;
struct ListaPA;

// Tabs of the editor: the three programming grids, then the rejection and not-converted lists.
enum GradeId { G_PAB = 0, G_MAC = 1, G_FAEC = 2, G_REJ = 3, G_NAOCONV = 4 };

enum class TeclaSolta { Delete, Insert };

// Items of the level pop-up on column 6.
struct EstadoPopup {
    bool grupo = false, subGrupo = false, forma = false, procedimento = false;
};

// What a key typed into the current cell's in-place editor leaves there: the character to append
// ("." becomes ","), or a null character when the key is dropped. The code takes up to nine digits,
// the quantity up to eight, a unit value one "," and two decimals.
QChar Tecla_Celula(int col, const QString &textoAtual, QChar key);

// The rows of the three programming grids at one moment.
struct EstadoGrades {
    QList<Linha_Programacao> linhas[3];
    bool operator==(const EstadoGrades &) const = default;
};

// One change of the programming (a code added, a quantity changed, a row deleted, a mark set) as
// undo and redo apply it: the grids before and after, and the tab and row it touched.
struct Alteracao {
    EstadoGrades antes, depois;
    int aba = G_PAB, linha = 1;
};

class EditorPQX
{
public:
    explicit EditorPQX(AppContext &ctx, RuleSource *rules = nullptr);
    ~EditorPQX();
    EditorPQX(const EditorPQX &) = delete;
    EditorPQX &operator=(const EditorPQX &) = delete;

    AppContext &ctx() { return m_ctx; }
    const Session &session() const { return m_ctx.session; }
    RuleSource &rules() { return *m_rules; }

    // --- hooks set by the window (or a test) ---
    // The establishment browse (Consulta_Tabela "UPS"); "" when nothing was chosen.
    std::function<QString()> procuraUps;
    // Gauge of the possible lists (may be null).
    Progress *progresso = nullptr;

    // --- the establishment shown ---
    QString Competencia_Editor;
    QString competenciaTexto() const; // Mes_Atual + "/" + Ano_Atual
    QString codigo;                   // the code field
    QString nomeFantasia, tipoPrestador, nivelHierarquia;
    DadosEstabelecimento dados; // provider type, hierarchy and the four habilitation flags
    bool Modo_Possiveis = false;
    // An establishment is shown: its code is fixed and it can be saved, until it is cleared.
    bool carregado() const { return m_carregado; }
    bool fechar = false; // the window is to close
    // The shown programming differs from what was loaded or last saved.
    bool alterado() const;
    // Leaving ("Sair", "Cancelar", Esc, the close box): true when nothing is unsaved or the user
    // agrees to drop it. Text typed and not yet taken counts as unsaved.
    bool podeSair();
    // What the last save wrote, for the status bar; "" when it did not save.
    QString resumoGravacao() const { return m_resumo; }
    // The messages of the events since the last call, in the order they arose, taken for the window
    // or the command line to show. A question (or the establishment browse) asked mid-event first
    // shows the ones pending, so that each box still comes before the question it led to.
    QList<Aviso> avisos() { return std::exchange(m_avisos, {}); }

    // The programming grids (G_PAB, G_MAC, G_FAEC), the lists beside them and the side grids.
    GradeProgramacao &grade(int g);
    const GradeProgramacao &grade(int g) const;
    GradeTexto rejeicoes, naoConvertidos;
    GradeTexto cbo, servicos, habilitacoes;
    static QString nomeGrade(int g); // "PAB", "MAC", "FAEC", "REJ"

    // Totals bar ("PAB:", "MAC:", "FAEC:", "Total: ").
    Money totalPAB, totalMAC, totalFAEC, totalGeral;

    // Current cell and the editing option of each programming grid.
    int col(int g) const { return m_cur[g].col; }
    int row(int g) const { return m_cur[g].row; }
    bool edicao(int g) const { return m_cur[g].edit; }

    // --- choosing the establishment ---
    void confirmaCodigo(const QString &code); // Enter on the code field
    void Procura_UPS();
    bool Localiza_Estabelecimento(const QString &code);
    void Mostra_PQX(const QString &estab, const QString &cmp);

    // --- display ---
    void Muda_Cor(int g, int row, const QString &cor);
    void Totalizar();
    void Limpa_StringGrid(int g);
    // "Grupo:" search on a tab (G_PAB ... G_NAOCONV): the row to put at the top, or -1 after the
    // message.
    int procuraGrupo(int aba, const QString &entrada);

    // --- the row being typed, and the changes made ---
    // Text was typed on a row and not yet taken (by Enter, or by leaving the row).
    bool edicaoPendente() const { return m_pendente.has_value(); }
    // Esc: the row being typed gets back what it held; the cursor stays. False when none was.
    bool cancelaEdicao();
    // Leaving the row being typed takes what was typed, after the question about an implausible
    // amount: "Não" gives the row back what it held, keeps the cursor on its quantity and answers
    // false.
    bool terminaEdicao();
    // The change made since the last call, once nothing is being typed; each event that changes the
    // grids gives one.
    std::optional<Alteracao> tomaAlteracao();
    // Undo and redo: the grids as a change found or left them, the cursor on the row it touched.
    void aplica(const EstadoGrades &estado, int aba, int linha);
    // The cursor to the entry row (the quantity of the first row in the possible lists).
    void vaiParaEntrada(int g);
    // Find on a tab: from row `de` on, wrapping, the first row whose code begins with the digits
    // typed or whose description holds every word typed (case and accents aside); -1 when none.
    int localiza(int aba, const QString &texto, int de = 1) const;

    // --- entry, marking and saving ---
    void selecionaCelula(int g, int col, int row);
    QString mascaraEdicao(int g, int col) const;
    // The in-place editor of the current cell now holds text (SetEditText).
    void defineTextoEdicao(int g, int col, int row, const QString &text);
    // A digit typed on the empty entry row (normal mode) starts a code there: true when the
    // current cell moved to the code with editing on.
    bool entradaPorDigito(int g);
    void enter(int g);     // Enter on the current cell
    void backspace(int g); // Backspace on the current cell, before the editor drops a character
    void teclaSolta(int g, TeclaSolta key);
    void duploClique(int g);
    EstadoPopup estadoPopup(int g) const;
    void escolhePopup(int g, const QString &rotulo);
    void Marca_Programacao(int g, int col, const QString &code, int row);
    void DesMarca_Programacao(int g, int col, const QString &code, int row);
    int Verifica_Programacao_agregado(int g, const QString &code) const;
    int Verifica_Apuracao_agregado(int g, const QString &code) const;
    bool Esta_programado(int g, const QString &code) const;
    void Grava();
    void Cancela();
    // "EXCLUIR PQX": deletes the stored programming of the checked financing types; false when
    // nothing was deleted (fields missing, the user declined, the deletion failed: see avisos()).
    bool Exclui_Programacao(bool pab, bool mac, bool faec);

    // The database version text at least "3.05.A": the FAEC 053 rule applies on display.
    bool regra053() const;

private:
    struct Cursor {
        int col = 1, row = 1;
        bool edit = false;
    };
    // Opens a batch on every grid for one operation, so that a view repaints once.
    class Lote;
    AppContext &m_ctx;
    std::unique_ptr<RuleSource> m_ownRules;
    RuleSource *m_rules;
    GradeProgramacao m_grades[3];
    Cursor m_cur[3];
    bool m_carregado = false;
    // The grids as loaded or last saved, to tell unsaved changes; as the last change taken left
    // them, to tell the next one.
    EstadoGrades m_salvo, m_base;
    EstadoGrades estado() const;
    // The row being typed and what it held before.
    struct Pendente {
        int g, row;
        Linha_Programacao antes;
    };
    std::optional<Pendente> m_pendente;
    void iniciaEdicao(int g, int row);
    bool deixaEdicao(int g, int row); // an event acts on this row: what is typed elsewhere is taken
    void recusaValor(int g, int row); // "Não" to an implausible amount
    QString m_resumo;
    QList<Aviso> m_avisos;
    void avisa(const QString &texto, MsgKind tipo = MsgKind::Information) { m_avisos.append(Aviso{tipo, texto, {}}); }
    // padraoSim false: Enter alone answers "Não" (leaving without saving, an implausible amount).
    bool pergunta(const QString &texto, const QString &titulo = {}, bool padraoSim = true);
    bool aceitaValor(int g, int row); // asks when the row's value is beyond any plausible budget

    void limpaJanela();
    void leEstabelecimento(const QString &estab);
    void listaPossiveis();
    void listaPossiveisGrade(int g, ListaPA &pa);
    bool leProgramacao(const QString &estab); // false when the rows are locked
    void linhaNormal(int g, const ItemIPU &it);
    void linhaMesclada(int g, int row, const ItemIPU &it);
    Money incrementoFAEC(const QString &code, Money armazenado, bool *usaCalculado);
    void recalculaLinha(int g, int row);
    void enterCodigo(int g);
    void enterQuantidade(int g);
    void enterMedio(int g);
    void voltaEntrada(int g);
    void moveCursor(int g, int col, int row);
    void ordenaPorCodigo(int g, int keepRow);
    void atualizaEdicao(int g);
    void acrescentaRejeicoes(const ListaRejeicoes &rej);
    QString codigoLinha(int g, int row) const;
};

// The status-bar line of a save: items written per financing type, the total of the programmed
// ones, stored items removed, rows the database refused.
QString Resumo_Gravacao(const QString &estab, const int gravados[3], Money total, qint64 excluidos, int recusados);

// The text file of possible and programmed procedures with the rejections, from the editor's
// current grids; lines without their ends.
QStringList Linhas_Arquivo_Possiveis(const EditorPQX &ed, const QString &dataHora);
// Writes that file (Windows-1252, CRLF) through the output writer; throws OutputError.
void Gera_Arquivo_Possiveis(const EditorPQX &ed, const QString &path);

} // namespace pqx
