#pragma once
// The programming mirror: the stored programming (status "0") of a competence for the marked
// establishments, as a report or as the fixed-layout text file.
#include "reports/core/Heading.h"

#include <QDateTime>
#include <QSet>
#include <memory>

namespace pqx
{

class Progress;
class Transaction;

// Competences that have programming, newest first.
QStringList espelhoCompetencias(Transaction &tr);

// Level of apuração as the mirror names it ("F.O.", "Proced.", ...); the code itself otherwise.
QString espelhoNivel(const QString &napu);

// The items of the marked establishments, ordered by establishment and procedure, with the
// names shown beside the codes (fields EST_NOME, PA_DESCR, FIN_DESCR, NAPU_NOME). False when
// cancelled.
bool loadEspelho(Transaction &tr, const QString &cmp, const QSet<QString> &marcados, report::DataSource &out,
                 Progress *progress = nullptr);

std::unique_ptr<report::Report> buildEspelhoReport(report::DataSource data, const ReportHeading &heading);

// The name the text file gets: from the first "." of the file's name on replaced by ".txt",
// or ".txt" appended.
QString espelhoTextName(const QString &chosen);

// The lines of the mirror text file (without line ends).
QStringList espelhoTextLines(const report::DataSource &data, const QString &cmp, const QString &versao,
                             const QDateTime &now);
// (writeTextFile writes them.)

namespace msg
{
inline QString escolhaCompetencia() { return QStringLiteral("Por favor, escolha uma competência"); }
inline QString semPqx() { return QStringLiteral("Para essa seleção, não há PQX Cadastrada"); }
inline QString arquivoGerado(const QString &path)
{
    return QStringLiteral("OK. Arquivo ") + path + QStringLiteral(" gerado");
}
} // namespace msg

} // namespace pqx
