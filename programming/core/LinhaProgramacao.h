#pragma once
// A row of a programming grid as typed values (Linha_Programacao), and the grid of such rows the
// editor keeps per financing type. The window shows the texts Texto_Celula gives; nothing is ever
// read back from those texts.
#include "base/Money.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pqx
{

// Columns of a programming grid.
enum ColunaPQX {
    C_MARCA = 0,
    C_CODIGO = 1,
    C_DESCRICAO = 2,
    C_FISICO = 3,
    C_UNITARIO = 4,
    C_ORCADO = 5,
    C_APURACAO = 6,
    C_PERC = 7,
    C_VLINCR = 8,
    C_TOTAL = 9
};

// The row's mark, which also gives its colour: untouched (default colour), unmarked (grey, " "),
// programmed (blue, "*"), programmed with an error status (red, "ERRO").
enum class Marca { Nenhuma, Desmarcada, Programada, Erro };

// The quantity as the user left it: never typed, cleared (the mask's blanks), or a number.
class Quantidade
{
public:
    Quantidade() = default;
    static Quantidade apagada()
    {
        Quantidade q;
        q.m_estado = Estado::Apagada;
        return q;
    }
    static Quantidade de(qint64 n)
    {
        Quantidade q;
        q.m_estado = Estado::Valor;
        q.m_valor = n;
        return q;
    }
    // What an in-place editor holds: "" is a cleared cell, digits a number.
    static Quantidade doTexto(const QString &texto);

    bool temValor() const { return m_estado == Estado::Valor; }
    bool estaApagada() const { return m_estado == Estado::Apagada; }
    qint64 valor() const { return m_valor; } // 0 without a value
    bool zero() const { return temValor() && m_valor == 0; }
    bool zeroOuVazia() const { return !temValor() || m_valor == 0; }
    QString texto() const { return temValor() ? QString::number(m_valor) : QString(); }
    bool operator==(const Quantidade &) const = default;

private:
    enum class Estado { Vazia, Apagada, Valor };
    Estado m_estado = Estado::Vazia;
    qint64 m_valor = 0;
};

struct Linha_Programacao {
    Marca marca = Marca::Nenhuma;
    QString codigo;      // without the indentation
    int recuoCodigo = 0; // blanks shown before the code (possible lists)
    QString descricao;   // without the indentation
    int recuoDescricao = 0;
    Quantidade quantidade;
    std::optional<Money> unitario, orcado, percentual, valorIncremento, total;
    QString apuracao; // level code "1" to "5", "" when none

    bool programada() const { return marca == Marca::Programada; }
    bool marcada() const { return marca == Marca::Programada || marca == Marca::Erro; }
    bool operator==(const Linha_Programacao &) const = default;
};

// The text a grid shows in a column of the row; amounts with "," decimals and "." thousands.
QString Texto_Celula(const Linha_Programacao &l, int col);
QStringList Textos_Linha(const Linha_Programacao &l);
// "Azul", "Verm", "Cinza", or "" for an untouched row.
QString Nome_Cor(Marca m);
// Marker of a stored status: "0" and "A" programmed, "E" with an error, others none.
Marca Marca_Status(const QString &status);

// The rows of one programming grid, addressed the grid way: row 0 holds the titles, data rows
// start at 1, and there is always at least one data row. A view subscribes to its changes.
class GradeProgramacao
{
public:
    GradeProgramacao();

    static const QStringList &titulos();
    int colCount() const { return 10; }
    int rowCount() const { return int(m_linhas.size()) + 1; } // title row included
    void setRowCount(int n);                                  // at least 2

    const Linha_Programacao &linha(int row) const; // an empty row outside the grid
    // Every data row at once, to keep a state and to bring it back (undo, redo).
    const QList<Linha_Programacao> &linhas() const { return m_linhas; }
    void defineLinhas(const QList<Linha_Programacao> &linhas);
    // The row to change; the view hears of it when the current batch closes (open one first).
    Linha_Programacao &altera(int row);
    void defineLinha(int row, const Linha_Programacao &l);
    void appendRow(const Linha_Programacao &l = {});
    void insertRow(int row, const Linha_Programacao &l); // the rows from row on move down
    void deleteRow(int row);                             // the rows below move up
    void limpa();                                        // one empty data row
    // Sorts rows [first, last] by code, ascending.
    void ordenaPorCodigo(int first, int last);
    // Index of the row with this code, -1 when none.
    int findRow(const QString &codigo, int from = 1) const;

    // The texts and colour the view shows.
    QString cell(int col, int row) const;
    QStringList rowTexts(int row) const;
    QString cor(int row) const { return Nome_Cor(linha(row).marca); }

    // Notifications for a view: rows changed, or the whole grid (rows added, removed, sorted).
    std::function<void(int row)> onRowChanged;
    std::function<void()> onReset;
    // While a batch is open nothing is sent; closing the outermost sends what changed. Rows
    // added, removed or sorted outside a batch are sent at once.
    void beginBatch() { ++m_batch; }
    void endBatch();

private:
    QList<Linha_Programacao> m_linhas; // grid row r is m_linhas[r - 1]
    int m_batch = 0;
    bool m_reset = false;
    QSet<int> m_alteradas;
    void reset();
    void flush();
};

} // namespace pqx
