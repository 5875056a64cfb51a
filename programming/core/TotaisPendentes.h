#pragma once
// Part of the programming store (see ArmazemProgramacao.h): each of its writes marks what it
// touched, and the stored totals of that (schema/core/TotaisProgramacao.h) are computed again in
// the same transaction just before it commits; a rollback drops the marks with the work. A unit
// that writes many establishments computes them once, at its end.
#include <QString>
#include <QStringList>

namespace pqx
{

class Transaction;

// The establishments' totals of cmp; estabs empty: the whole competence. Nothing where the
// database has no totals (a database being upgraded to them).
void Marca_Totais(Transaction &tr, const QString &cmp, const QStringList &estabs = {});

} // namespace pqx
