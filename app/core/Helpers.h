#pragma once
// Small text and money helpers shared by every subsystem.
#include "app/core/Session.h"
#include "db/core/Money.h"

#include <QString>
#include <QStringList>

namespace pqx {

QString Zeros_Esquerda(const QString &text, int n);   // "5",3 -> "005"; longer than n -> "X"
QString Alinha_Direita(const QString &text, int n);   // blanks on the left; longer -> first n chars
QString Alinha_Esquerda(const QString &text, int n);  // blanks on the right; longer -> first n chars
QString So_Digitos(const QString &text);              // only the digits, in order
Money Valor_Moeda(const QString &text);               // "1.234,56" -> 1234.56; not a number -> 0
QString Formata_Valor(Money v);                       // "1.234,56"

// Folder of the report files: the program's folder, or beside a local database when the program's
// folder is read-only (PQXZEL_REPORT_DIR overrides both).
QString Pasta_Relatorios(const Session &session);

// Report lines in a text file in Pasta_Relatorios() (header when new or startNew).
// A write failure shows "Erro na gravação do arquivo: " + path and returns false.
bool Grava_Relatorio(AppContext &ctx, const QString &message, const QString &fileName, bool startNew);
// The same for many lines with one opening of the file; returns the file's path, or "" after the
// message.
QString Grava_Relatorio_Linhas(AppContext &ctx, const QStringList &lines, const QString &fileName, bool startNew);

} // namespace pqx
