/*
 * Imports the local values of one competence from the folder's S_VPA.DBF. It locks the competence
 * and counts the file's records for that competence, then writes each record over the stored
 * procedure row. The range totals are checked before a single commit. After the commit it runs the
 * consistency check against S_PA and the programming recalculation outside the transaction. The
 * bloqueando flag marks whether a DbError came from taking the lock, which is reported as another
 * user's hold, or from a later write, which is rethrown as it is.
 */
#include "values/core/ImportaVpa.h"
#include "values/core/ArmazemValores.h"
#include "programming/core/Historico.h"
#include "db/core/ReferenceTables.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "values/core/ConsisteValores.h"
#include "base/DbfTable.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/RulesCache.h"
#include "base/Falha.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QFileInfo>

namespace pqx
{

QString Arquivo_S_VPA(const QString &folder)
{
    const QDir dir(folder);
    // The name is matched in any letter case, so "s_vpa.dbf" is found too. The actual entry name
    // is returned so the path works on case-sensitive file systems.
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(QLatin1String("S_VPA.DBF"), Qt::CaseInsensitive) == 0) return dir.filePath(f);
    // With no match the upper-case path is still returned, so the caller's existence check can
    // name the file it looked for.
    return dir.filePath(QStringLiteral("S_VPA.DBF"));
}

ResultadoImportaVpa Importa_S_VPA(AppContext &ctx, const QString &cmp, const QString &folder, Progress &progress)
{
    ResultadoImportaVpa r;
    Transaction &tr = ctx.dm.tx();
    bool bloqueando = true; // a failure while locking the competence is another user's lock
    try {
        UnitOfWork uow(tr);
        ArmazemValores valores(tr);
        valores.bloqueiaCompetencia(cmp);
        // From here on a DbError is a write failure and is rethrown unchanged by the handler
        // below.
        bloqueando = false;
        valores.registraComo(Origem_Usuario(ctx, OperacaoHistorico::ImportacaoValores, cmp));
        const QString path = Arquivo_S_VPA(folder);
        if (!QFileInfo::exists(path))
            throw Falha(QStringLiteral("Arquivo ") + path + QStringLiteral(" não encontrado!"));
        // The old values file writes its amounts with "." decimals; they go to double precision columns.
        auto numero = [](const DbfTable &t, int campo) {
            return t.amount(campo, AmountForm::Decimal, AmountRange::doublePrecision());
        };
        DbfTable dbf(path);
        if (dbf.fieldCount() < 5)
            throw ImportError(QStringLiteral("O arquivo %1 não tem os campos de valores esperados.").arg(path));
        // The first pass only counts records of the competence, so the progress range is known and
        // an absent competence is refused before anything is written.
        qint64 achados = 0;
        while (dbf.next())
            if (dbf.text(2).trimmed() == cmp) ++achados;
        if (achados == 0) throw Falha(QStringLiteral("Não foi encontrada a competencia no arquivo selecionado!"));
        progress.setRange(achados);
        // The second pass starts from the first record again, after the counting pass left the
        // cursor at the end.
        dbf.rewind();
        qint64 n = 0;
        while (dbf.next()) {
            if (dbf.text(2).trimmed() != cmp) continue;
            // Cancelado is not a DbError, so it leaves the function uncaught and the unit of work
            // is dropped without commit.
            if (progress.cancelled()) throw Cancelado{};
            progress.setValue(++n);
            // Over the stored row of the same procedure, as the import promises; own and federal
            // parts zero.
            ValoresLocais v;
            v.total = numero(dbf, 3);
            v.sp = numero(dbf, 4);
            v.sa = numero(dbf, 5);
            // Field 1, trimmed, is the procedure code; fields 3 to 5 give the total and the two
            // parts written over the stored row.
            valores.gravaProcedimento(cmp, dbf.text(1).trimmed(), v);
        }
        valores.conclui();
        // Values the programming could not carry, increments included, are refused before they
        // are kept: the passes run after the commit.
        try {
            RulesCache regras(ctx);
            // A Recusa here is rethrown with the file's native path in front, and the transaction
            // is still uncommitted.
            Verifica_Faixa_Totais(tr, cmp, regras);
        } catch (const Recusa &e) {
            throw Recusa(QStringLiteral("Arquivo %1 não pode ser importado.\n\n").arg(QDir::toNativeSeparators(path)) +
                         e.message());
        }
        Marca_Tabelas_Referencia(tr);
        uow.commit();
        // The reference-table notice goes out only after the commit succeeded.
        Tabelas_Referencia_Gravadas(tr.database());
        r.registros = n;
    } catch (const DbError &) {
        if (!bloqueando) throw;
        throw Falha(QStringLiteral("A Manutenção dos Valores Locais dessa competencia está sendo realizada por "
                                   "outro usuário!\r\r                    Enquanto isso a ficha ficará BLOQUEADA."));
    }
    progress.setText(QStringLiteral("Aguarde, consistindo com Tabela de Procedimentos"));
    // This runs on the committed values, so its result can no longer undo the import.
    r.consistencia = Consiste_Valores_Tabela(ctx, cmp, QStringLiteral("S_PA"));
    PassosRecalculo passos;
    passos.tipoFinanciamento = false;
    // The callback only relabels the progress text for each pass; the value pass and the increment
    // pass get different texts.
    passos.antes = [&](Passo p) {
        progress.setText(p == Passo::Valores ? QStringLiteral("Aplicando Valores Locais na Programação")
                                             : QStringLiteral("Aplicando Incremento"));
    };
    r.recalculo = Recalcula_Programacao(ctx, cmp, passos);
    return r;
}

} // namespace pqx
