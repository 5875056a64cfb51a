#include "values/core/ImportaVpa.h"
#include "db/core/ReferenceTables.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "imports/core/ConsisteValores.h"
#include "imports/core/DbfTable.h"
#include "programming/core/RecalculaProgramacao.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

QString Arquivo_S_VPA(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(QLatin1String("S_VPA.DBF"), Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return dir.filePath(QStringLiteral("S_VPA.DBF"));
}

bool Importa_S_VPA(AppContext &ctx, const QString &cmp, const QString &folder, Progress &progress,
                   ResultadoRecalculo *recalculo)
{
    Transaction &tr = ctx.dm.tx();
    bool bloqueando = true; // a failure while locking the competence is another user's lock
    try {
        UnitOfWork uow(tr);
        {
            Query lock(tr);
            lock.add(QStringLiteral("Select VPA_CMP from S_VPA where VPA_CMP = :CMP FOR UPDATE WITH LOCK"));
            lock.bind(QStringLiteral("CMP"), cmp);
            lock.open();
            while (lock.next()) {
            }
        }
        bloqueando = false;
        const QString path = Arquivo_S_VPA(folder);
        if (!QFileInfo::exists(path)) {
            ctx.dialogs.error(QStringLiteral("Arquivo ") + path + QStringLiteral(" não encontrado!"));
            return false;
        }
        // The old values file writes its amounts with "." decimals; they go to double precision columns.
        auto numero = [](const DbfTable &t, int campo) {
            return t.amount(campo, AmountForm::Decimal, AmountRange::doublePrecision()).toDouble();
        };
        DbfTable dbf(path);
        if (dbf.fieldCount() < 5)
            throw ImportError(QStringLiteral("O arquivo %1 não tem os campos de valores esperados.").arg(path));
        qint64 achados = 0;
        while (dbf.next())
            if (dbf.text(2).trimmed() == cmp) ++achados;
        if (achados == 0) {
            ctx.dialogs.error(QStringLiteral("Não foi encontrada a competencia no arquivo selecionado!"));
            return false;
        }
        progress.setRange(achados);
        Query ins(tr);
        // Over the stored row of the same procedure, as the import promises.
        ins.add(QStringLiteral("UPDATE OR INSERT INTO S_VPA (VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR, "
                               "VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL, VPA_TOTAL, VPA_SP, VPA_SA, VPA_CMP, "
                               "VPA_PA)"));
        ins.add(QStringLiteral("VALUES (0, 0, 0, 0, 0, 0, :vVPA_TOTAL, :vVPA_SP, :vVPA_SA, :vVPA_CMP, :vVPA_ID)"));
        ins.add(QStringLiteral("MATCHING (VPA_CMP, VPA_PA)"));
        dbf.rewind();
        qint64 n = 0;
        while (dbf.next()) {
            if (dbf.text(2).trimmed() != cmp) continue;
            if (progress.cancelled()) return false;
            progress.setValue(++n);
            ins.bind(QStringLiteral("vVPA_TOTAL"), numero(dbf, 3));
            ins.bind(QStringLiteral("vVPA_SP"), numero(dbf, 4));
            ins.bind(QStringLiteral("vVPA_SA"), numero(dbf, 5));
            ins.bind(QStringLiteral("vVPA_CMP"), cmp);
            ins.bind(QStringLiteral("vVPA_ID"), dbf.text(1).trimmed());
            ins.exec();
        }
        Marca_Tabelas_Referencia(tr);
        uow.commit();
        Tabelas_Referencia_Gravadas(tr.database());
    } catch (const ImportError &e) {
        ctx.dialogs.error(e.message());
        return false;
    } catch (const DbError &e) {
        if (bloqueando)
            ctx.dialogs.error(
                QStringLiteral("A Manutenção dos Valores Locais dessa competencia está sendo realizada por "
                               "outro usuário!\r\r                    Enquanto isso a ficha ficará BLOQUEADA."));
        else
            ctx.dialogs.error(QStringLiteral("ERRO AO ATUALIZAR VALOR!\n") + e.message(), QStringLiteral("ERRO"));
        return false;
    }
    progress.setText(QStringLiteral("Aguarde, consistindo com Tabela de Procedimentos"));
    const QString aviso = Aviso_Relatorio_Consistencia(
        Consiste_Valores_Tabela(ctx, cmp, QStringLiteral("0"), QStringLiteral("S_PA"), true, false));
    if (!aviso.isEmpty()) ctx.dialogs.info(aviso);
    PassosRecalculo passos;
    passos.tipoFinanciamento = false;
    passos.antes = [&](Passo p) {
        progress.setText(p == Passo::Valores ? QStringLiteral("Aplicando Valores Locais na Programação")
                                             : QStringLiteral("Aplicando Incremento"));
    };
    const ResultadoRecalculo feito = Recalcula_Programacao(ctx, cmp, passos);
    if (recalculo) *recalculo = feito;
    ctx.dialogs.info(QStringLiteral("Importação Concluida!"));
    return true;
}

} // namespace pqx
