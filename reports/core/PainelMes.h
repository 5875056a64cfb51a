#pragma once
// The month at a glance: where the working competence's work stands, step by step in the order the
// start-up reminder names them, and the programmed amount of each financing type against the
// financial limits of the manager's municipality. Read from counts and the programming's stored
// totals (schema/core/TotaisProgramacao.h), never from every item, so that it is cheap on a
// state's database; the main window's panel and `pqxzel-cli status` show it.
#include "base/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pqx
{

struct AppContext;

enum class EstadoPasso {
    Feito,       // nothing to do
    Pendente,    // due: acao says what to do
    Informativo, // neither: what was last done (the .PQX exchange)
};

struct PassoPainel {
    QString nome;   // object name of its item in the window ("Passo_Kit")
    QString item;   // the menu item that opens its window ("UTLKWT")
    QString titulo; // "Tabelas nacionais (kit)"
    EstadoPasso estado = EstadoPasso::Pendente;
    QDateTime data;   // when it was last done; invalid when not known
    QString situacao; // what stands: "20.000 procedimentos"
    QString acao;     // what to do when it is due
};

struct FinanciamentoPainel {
    QString sigla; // "PAB", "MAC", "FAEC"
    Money programado;
    std::optional<Money> limite; // absent when no limit is registered
    bool acimaDoLimite() const { return limite && programado > *limite; }
};

struct PainelMes {
    QString cmp;       // AAAAMM
    QString municipio; // the manager's municipality: "355030 - SAO PAULO"; empty without a profile
    QList<PassoPainel> passos;
    QList<FinanciamentoPainel> financiamentos; // PAB, MAC, FAEC, always the three
    qint64 registrados = 0, programados = 0;   // establishments registered / with programming
};

// Reads the panel of the working competence. Throws DbError when the database cannot be read.
PainelMes Le_Painel_Mes(AppContext &ctx);

// "MM/AAAA" of a competence AAAAMM.
QString Competencia_Painel(const QString &cmp);
// The state's word: "feito", "pendente", "informação".
QString Nome_Estado_Passo(EstadoPasso e);
// "14/12/2026 08:30", or "" for an invalid date.
QString Data_Painel(const QDateTime &d);
// An integer with "." between thousands: "1.000.000".
QString Inteiro_Painel(qint64 n);
// The panel as text: one line per step, then one per financing type, as `status` prints it.
QStringList Texto_Painel(const PainelMes &p);

} // namespace pqx
