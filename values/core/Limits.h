#pragma once
// Financial limits (S_LF): the grid copy the window edits, the entry bar's checks, and the save
// that replaces every stored limit by the grid in one transaction.
#include "base/Session.h"

#include <QList>
#include <QStringList>

namespace pqx
{

class Transaction;

// Columns of a limit line, as the grid shows them.
enum ColunaLimite { LimCompetencia = 0, LimMunicipio, LimFonte, LimFinanciamento, LimValor, LimColunas };
using LinhaLimite = QStringList; // LimColunas texts

inline const QString FONTE_FEDERAL = QStringLiteral("01-Federal");
inline const QString FAEC_OUTROS = QStringLiteral(" OUTROS - Demais FAECs");
// The type list, in order: PAB, MAC, FAEC.
const QStringList &Tipos_Financiamento_Limite();
inline constexpr int kTipoFaec = 2;

// RUB_DC of the rubric, or "Não Encontrado".
QString Nome_Rubrica(Transaction &tr, const QString &codigo);
// " OUTROS - Demais FAECs" and one "<rubric> - <description>" per strategic rubric, sorted.
QStringList Lista_FAEC(Transaction &tr);
// Every stored limit as grid lines, in the order the database returns them.
QList<LinhaLimite> Carrega_Limites(Transaction &tr);

// What the entry bar holds.
struct EntradaLimite {
    QString competencia; // "MM/AAAA" as typed (blanks where nothing was typed)
    QString municipio;   // code
    QString nome;        // municipality name
    QString fonte = FONTE_FEDERAL;
    int tipo = -1; // index in Tipos_Financiamento_Limite(), -1 none
    QString faec;  // FAEC item text (only for FAEC)
    QString valor;
};

enum class CampoLimite { Nenhum, Competencia, Municipio, Fonte, Tipo, Faec, Valor };

struct ResultadoLimite {
    bool ok = false;
    CampoLimite foco = CampoLimite::Nenhum;
    QString mensagem; // the refusal, shown as a warning
    int linha = -1;   // line changed or added
};

// The add button: checks in order, then changes every line of the same key or appends one.
ResultadoLimite Inclui_Linha_Limite(QList<LinhaLimite> &linhas, const EntradaLimite &e);
// A grid line back into the entry bar.
EntradaLimite Linha_Para_Entrada(const LinhaLimite &linha);

// "10" -> "10,00", "10,5" -> "10,50", then formatted and right-aligned in 20 characters.
QString Completa_Valor_Limite(const QString &typed);
// A key typed into the value field at the end of text: the character to insert (a "." becomes
// ","), or a null QChar when refused. Backspace is handled by the field itself.
QChar Tecla_Valor_Limite(const QString &text, QChar c);

// The month of a "MM/AAAA" entry as two digits ("3 " -> "03"), the year without blanks.
QString Mes_Entrada(const QString &competencia);
QString Ano_Entrada(const QString &competencia);

// Deletes every stored limit and writes the lines back, all in one transaction; a failure
// (DbError, or a Falha naming the line whose value is out of range) leaves the stored limits
// unchanged.
void Grava_Limites(AppContext &ctx, const QList<LinhaLimite> &linhas);

namespace msg
{
inline QString limitesGravados() { return QStringLiteral("Registros Gravados com Sucesso"); }
inline QString limitesNaoGravados()
{
    return QStringLiteral("Erro ao gravar os limites financeiros. Os limites gravados anteriormente foram mantidos.");
}
// The same, with the failure's own text on the next line.
inline QString limitesNaoGravados(const QString &falha) { return limitesNaoGravados() + QLatin1Char('\n') + falha; }
} // namespace msg

} // namespace pqx
