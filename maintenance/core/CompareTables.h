#pragma once
// Comparison of the procedure tables (S_PA) of two competences: one merge walk over both tables
// in code order, counters of what changed, and the report "COMPARA_PA.TXT".
#include "base/Session.h"
#include "base/Money.h"

#include <QStringList>
#include <functional>

namespace pqx
{

class Progress;
class Transaction;

// What is detailed in the report; the counters are kept whatever is chosen.
struct OpcoesComparacao {
    bool c1SemC2 = true, c2SemC1 = true, valor = true, macMenor = true, descricao = true, rubrica = true,
         complexidade = true, tipo = true;
};

struct ContagemComparacao {
    qint64 totalC1 = 0, totalC2 = 0, alterados = 0, c1SemC2 = 0, c2SemC1 = 0, valor = 0, macMenor = 0, descricao = 0,
           rubrica = 0, complexidade = 0, tipo = 0;
};

struct ResultadoComparacao {
    bool ok = false;
    ContagemComparacao n;
    QString arquivo;    // path of the report
    QStringList resumo; // the summary lines as written
    QString erro;       // why the report could not be written (ok false)
};

// Competences of the procedure table, newest first; read in a unit of its own. Throws DbError.
QStringList Competencias_Tabela(AppContext &ctx);
// "PCA"/"PCF" -> "PAB", "PCM"/"PRD" -> "MAC", "EST"/"REA" -> "FAEC"; others as stored.
QString Tipo_Financ_Comparacao(const QString &ctf);

// Compares C1 with C2 and writes the report; onStep is called now and then with the counters so
// far (the window refreshes its labels). A competence without procedures throws Recusa ("Não há
// procedimentos cadastrados na competencia " + competence), a database failure DbError; a cancel
// throws Cancelado and writes no report. ok is false when the report could not be written (erro
// says why).
ResultadoComparacao Compara_Tabelas(AppContext &ctx, const QString &c1, const QString &c2,
                                    const OpcoesComparacao &opcoes, Progress &progress,
                                    const std::function<void(const ContagemComparacao &)> &onStep = {});

} // namespace pqx
