/*
 * Copies the federal values and the other municipalities' federal complement from the working
 * competence to the chosen targets among the fixed five. Everything runs in one UnitOfWork, with a
 * log line and a progress step per target. Cancellation is checked before each target and once
 * more before the commit.
 */
#include "values/core/CopyFederal.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "values/core/ArmazemValores.h"
#include "db/core/ReferenceTables.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Historico.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

namespace pqx
{

const QStringList &Competencias_Copia_Federal()
{
    // The order of this list is the order of copying.
    static const QStringList c = {QStringLiteral("201207"), QStringLiteral("201208"), QStringLiteral("201209"),
                                  QStringLiteral("201210"), QStringLiteral("201211")};
    return c;
}

// Expects YYYYMM: "201207" becomes "07/2012".
QString Rotulo_Competencia_Copia(const QString &cmp) { return cmp.mid(4, 2) + QLatin1Char('/') + cmp.left(4); }

void Copia_Valores_Federais(AppContext &ctx, const QStringList &alvos, Progress &progress, QStringList &log)
{
    Transaction &tr = ctx.dm.tx();
    QStringList ordem;
    // Targets are taken in the fixed order; unknown entries are ignored, and duplicates in alvos
    // are copied once.
    for (const QString &c : Competencias_Copia_Federal())
        if (alvos.contains(c)) ordem << c;
    log << QStringLiteral("Inicio...");
    progress.setRange(ordem.size());
    {
        UnitOfWork uow(tr);
        // The source is the working competence, read inside the same transaction.
        const QString origem = CompetenciaTrabalho(tr).le();
        ArmazemValores valores(tr);
        valores.registraComo(Origem_Usuario(ctx, OperacaoHistorico::CopiaFederal, origem));
        int n = 0;
        for (const QString &alvo : ordem) {
            progress.stopIfCancelled();
            log << QStringLiteral("Competencia : ") + alvo;
            progress.setText(QStringLiteral("Competencia : ") + alvo);
            // Each part is copied only when the target lacks it, so existing values are kept.
            if (!valores.temFederal(alvo)) valores.copiaFederal(origem, alvo);
            if (!valores.temComplemento(alvo)) {
                log << QStringLiteral("Gestores : ") + alvo;
                valores.copiaComplementoFederal(origem, alvo);
            }
            progress.setValue(++n);
        }
        // A last cancel check, so a late cancel still writes nothing.
        progress.stopIfCancelled();
        valores.conclui();
        Marca_Tabelas_Referencia(tr);
        uow.commit();
        Tabelas_Referencia_Gravadas(tr.database());
    }
}

} // namespace pqx
