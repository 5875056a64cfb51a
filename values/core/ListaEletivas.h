#pragma once
// The list of elective procedures with their own percentages ("rel_proc_elet_incr_fed.txt") that
// the bulk application of federal percentages reads: loading, including, removing and saving.
#include <QList>
#include <QString>
#include <QStringList>

namespace pqx
{

// Columns: code with check digit (ten digits), description, % ambulatory, % hospital, % professional.
using LinhaEletiva = QStringList;

// Title row of the competence: "Procedimento", "Descrição" and, from 202310, "% Amb.", "% Hosp.",
// "% Prof." (empty titles before).
LinhaEletiva Titulos_Lista_Eletivas(const QString &cmp);
bool Percentuais_Na_Lista(const QString &cmp); // the percentage columns and fields are shown

// The grid as the file holds it: the title row of the competence, then one row per line after the
// first (each split at ";", five cells). A missing file gives only the title row.
QList<LinhaEletiva> Carrega_Lista_Eletivas(const QString &path, const QString &cmp);
// Sorts the data rows by the code and writes the whole grid (title row included), cells joined by
// ";", Windows-1252, CRLF; the file is replaced only when complete. Throws OutputError.
void Grava_Lista_Eletivas(const QString &path, QList<LinhaEletiva> linhas);

enum class InclusaoEletiva { Incluida, NaoPreenchido, JaInformado };
// "Incluir": "PROCEDIMENTO NÃO PREENCHIDO!" for an empty code, "PROCEDIMENTO JÁ INFORMADO!" for a
// code already in the list (the list unchanged), else the row is appended.
InclusaoEletiva Inclui_Eletiva(QList<LinhaEletiva> &linhas, const LinhaEletiva &linha);
QString Mensagem_Inclusao(InclusaoEletiva r); // "" for Incluida

// Data rows whose code is the given one, in order; "Excluir" asks for each.
QList<int> Linhas_Do_Codigo(const QList<LinhaEletiva> &linhas, const QString &codigo);

} // namespace pqx
