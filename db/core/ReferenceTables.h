#pragma once
// A count of the changes to the reference tables (procedure tables, registry, values). Every
// writer of those tables bumps it after its commit, whatever its layer (the upgrade's loads, the
// imports, the rollover, a restore); caches built over the tables drop what they hold when it moved.
//
// Across stations the count is a generator in the database: a writer of the procedure tables of a
// competence (S_PA, S_VPA, S_PASRV, S_PAHA, S_PACBO, S_PATP, S_PAIN, S_PAREGR, S_PADET) bumps it
// inside its transaction (Marca_Tabelas_Referencia) and again after its commit
// (Tabelas_Referencia_Gravadas): generators ignore transactions, so the second bump covers a
// reader that read the marker between the first bump and the commit.
#include <QString>
#include <QtGlobal>

namespace pqx
{

class Database;
class Transaction;

inline constexpr const char *kGeradorTabelasReferencia = "G_TABELAS_REF";

void Tabelas_Referencia_Alteradas();
quint64 Geracao_Tabelas_Referencia();

// Inside the writing transaction, before its commit. A database without the generator: nothing.
void Marca_Tabelas_Referencia(Transaction &tr);
// After the commit: the count of this process and the generator again (its own short transaction).
void Tabelas_Referencia_Gravadas(Database &db);
// The generator's value with the database's creation time (a restored or re-created file reads
// differently); empty when the database has no generator or it cannot be read: always reload.
QString Marcador_Tabelas_Referencia(Database &db);

} // namespace pqx
