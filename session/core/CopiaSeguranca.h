#pragma once
// Safety copies: before work that replaces data wholesale, a copy of the database file made while
// it stays open, under the engine's backup lock, in the folder "copias" beside the database. The
// last few are kept ([COPIAS] MANTER of PQXZEL.ini, 3 by default), each with a small description
// beside it; one of them can be put back in the database's place (maintenance's restore).
#include "base/Session.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace pqx
{

class Progress;

struct CopiaSeguranca {
    int numero = 0;      // 1 for the newest
    QString arquivo;     // the copy, a database file that opens as it is
    QDateTime data;      // when it was made
    QString operacao;    // the work it preceded
    QString competencia; // the working competence then
    QString usuario;     // the program's user then
    qint64 tamanho = 0;  // bytes
};

// Names of the operations that make a copy, as listed.
namespace OperacaoCopia
{
inline const QString Kit = QStringLiteral("Importação das tabelas do KWT");
inline const QString Cadastro = QStringLiteral("Importação do cadastro de estabelecimentos");
inline const QString Competencia = QStringLiteral("Alteração de competência");
inline const QString Restauracao = QStringLiteral("Restauração do banco");
inline const QString Atualizacao = QStringLiteral("Atualização do banco");
inline const QString Correcao = QStringLiteral("Correção da programação");
inline const QString ImportacaoPqx = QStringLiteral("Importação de PQX (todos)");
} // namespace OperacaoCopia

// For the whole process: the command line's --sem-copia turns the copies off for its run (scripted
// runs that make their own backups), as the upgrade does for the steps after its own copy.
void Define_Copia_Seguranca(bool ligada);
bool Copia_Seguranca_Ligada();

// How many copies are kept: [COPIAS] MANTER of PQXZEL.ini, then of the shipped defaults; 3 when
// none. 0 turns the copies off.
int Copias_A_Manter();

// The folder of the copies of a database on this machine: "copias" beside its file. Empty for a
// database on another machine.
QString Pasta_Copias(const QString &databaseName);

// Makes the safety copy before `operacao` and drops the oldest beyond Copias_A_Manter(). Nothing
// when the copies are off (Define_Copia_Seguranca) or MANTER is 0. The
// database is never changed by it. Throws Falha with the cause in Portuguese (a full disk, a
// database whose file this computer cannot reach), Cancelado (no partial copy is left).
std::optional<CopiaSeguranca> Faz_Copia_Seguranca(AppContext &ctx, const QString &operacao, Progress &progress);

// The copies of the database, newest first, numbered from 1.
QList<CopiaSeguranca> Lista_Copias_Seguranca(const QString &databaseName);

// "14/12/2026 05:30:12" and "12,3 MB", as the copies are listed.
QString Texto_Data_Copia(const CopiaSeguranca &c);
QString Texto_Tamanho_Copia(const CopiaSeguranca &c);

// The copy numbered `numero` in Lista_Copias_Seguranca. Throws Recusa naming the numbers there are.
CopiaSeguranca Copia_Seguranca_Numero(const QString &databaseName, int numero);

// A file copied while the engine held its backup lock says so in its header, and the engine would
// then look for the changes made meanwhile in a file beside it. The copy holds the database as it
// was when the lock was taken, so it is marked as a database of its own. False when the bytes are
// not the start of a database file.
bool Marca_Copia_Independente(char *primeiraPagina, qsizetype tamanho);

} // namespace pqx
