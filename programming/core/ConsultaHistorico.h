#pragma once
// Reading the history (see Historico.h): the entries a filter selects, newest first, the items of
// one, their CSV and text, and the clearing of old entries. One set of functions for the
// "Histórico" window and for `pqxzel-cli history`.
#include "programming/core/Historico.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pqx
{

class Transaction;
struct AppContext;

struct FiltroHistorico {
    QString cmp;   // empty: every competence
    QString estab; // the entry's establishment or one of its items'
    QString proc;  // one of its items' procedure
    QString usuario;
    std::optional<OperacaoHistorico> operacao;
    QDate desde, ate; // inclusive; null: open
};

struct EntradaHistorico {
    qint64 id = 0;
    QDateTime data;
    QString usuario;
    OperacaoHistorico operacao = OperacaoHistorico::GravacaoEditor;
    QString cmp, estab, obs;
    qint64 itens = 0;
};

struct ItemHistorico {
    QString uid, pa, tpfin;
    std::optional<qint64> qtAnt, qtNova;
    std::optional<Money> vuAnt, vuNovo, vlAnt, vlNovo;
    std::optional<Money> saAnt, saNovo, shAnt, shNovo, spAnt, spNovo;
    QString detalhe;
};

// The entries the filter selects, newest first (at most limite when given). Throws DbError.
std::vector<EntradaHistorico> Le_Historico(Transaction &tr, const FiltroHistorico &f, int limite = 0);
// The items of an entry, those of the filter's establishment and procedure when given, in the
// order written. Throws DbError.
std::vector<ItemHistorico> Itens_Historico(Transaction &tr, qint64 id, const FiltroHistorico &f = {});

// The columns of an item as the window and the CSV show them.
QStringList Cabecalho_Itens_Historico();
QStringList Colunas_Item_Historico(const ItemHistorico &it);
// The columns of an entry.
QStringList Cabecalho_Entradas_Historico();
QStringList Colunas_Entrada_Historico(const EntradaHistorico &e);

// Every entry the filter selects with its items: one CSV line (fields separated by ";") per item,
// or one per entry without items, in Windows-1252 through the output writer. Returns the lines
// written (heading excluded). Throws DbError, Falha (the file could not be written).
qint64 Exporta_Historico_Csv(Transaction &tr, const FiltroHistorico &f, const QString &arquivo);
// The same as text lines for the command line: one line per entry, its items indented below it.
QStringList Historico_Texto(Transaction &tr, const FiltroHistorico &f);

struct ResultadoLimpeza {
    qint64 entradas = 0, itens = 0;
};
// Removes the entries older than antesDe (of every competence) and records the clearing as an
// entry of its own. Only a user with the users' administration grant may: otherwise Recusa, and
// nothing is removed. Commits. Throws Recusa, DbError.
ResultadoLimpeza Limpa_Historico(AppContext &ctx, const QDate &antesDe);
// Whether the logged-in user may clear the history.
bool Pode_Limpar_Historico(AppContext &ctx);

// "AAAA-MM-DD" as a date; null when it is not one.
QDate Data_Historico(const QString &texto);

} // namespace pqx
