#include "values/core/CopyFederal.h"
#include "db/core/ReferenceTables.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

namespace pqx
{
namespace
{

QString competenciaOrigem(Transaction &tr) { return ArmazemProgramacao(tr).competenciaTrabalho(); }

} // namespace

const QStringList &Competencias_Copia_Federal()
{
    static const QStringList c = {QStringLiteral("201207"), QStringLiteral("201208"), QStringLiteral("201209"),
                                  QStringLiteral("201210"), QStringLiteral("201211")};
    return c;
}

QString Rotulo_Competencia_Copia(const QString &cmp) { return cmp.mid(4, 2) + QLatin1Char('/') + cmp.left(4); }

bool Pode_copiar_valores(Transaction &tr, const QString &alvo)
{
    Query q(tr);
    q.add(QStringLiteral("select VPA_CMP from S_VPA where VPA_CMP=:OLD_FED_CMPT and "
                         "VPA_SA_FEDERAL+VPA_SH_FEDERAL+VPA_SP_FEDERAL > 0"));
    q.bind(QStringLiteral("OLD_FED_CMPT"), alvo);
    return !q.first();
}

void Copia_valor_federal(Transaction &tr, const QString &alvo)
{
    const QString origem = competenciaOrigem(tr);
    Query src(tr);
    src.add(QStringLiteral("select * from S_VPA where VPA_CMP=:OLD_FED_CMPT and "
                           "VPA_SA_FEDERAL+VPA_SH_FEDERAL+VPA_SP_FEDERAL > 0"));
    src.bind(QStringLiteral("OLD_FED_CMPT"), origem);
    Query busca(tr, QStringLiteral("Select VPA_TOTAL from S_VPA  where VPA_CMP = :VPA_CMP and VPA_PA = :VPA_PA "));
    Query ins(tr, QStringLiteral("insert into S_VPA (VPA_CMP,VPA_PA,VPA_SA_FEDERAL,VPA_SH_FEDERAL,VPA_SP_FEDERAL) "
                                 "values (:VPA_CMP,:VPA_PA,:VPA_SA_FEDERAL,:VPA_SH_FEDERAL,:VPA_SP_FEDERAL)"));
    Query upd(tr, QStringLiteral("Update S_VPA set VPA_SA_FEDERAL=:VPA_SA_FEDERAL,VPA_SH_FEDERAL=:VPA_SH_FEDERAL,"
                                 "VPA_SP_FEDERAL=:VPA_SP_FEDERAL  where VPA_CMP=:VPA_CMP and VPA_PA=:VPA_PA "));
    src.open();
    while (src.next()) {
        const QString pa = src.str(QStringLiteral("VPA_PA"));
        busca.bind(QStringLiteral("VPA_CMP"), alvo).bind(QStringLiteral("VPA_PA"), pa);
        const bool existe = busca.first();
        busca.close();
        Query &w = existe ? upd : ins;
        w.bind(QStringLiteral("VPA_CMP"), alvo).bind(QStringLiteral("VPA_PA"), pa);
        for (const char *c : {"VPA_SA_FEDERAL", "VPA_SH_FEDERAL", "VPA_SP_FEDERAL"})
            w.bindMoney(QLatin1String(c), src.money(QLatin1String(c)));
        w.exec();
    }
}

bool Pode_copiar_valores_Gestor(Transaction &tr, const QString &alvo)
{
    Query q(tr, QStringLiteral("select FED_CMPT from S_COMPL_FEDERAL where FED_CMPT=:OLD_FED_CMPT"));
    q.bind(QStringLiteral("OLD_FED_CMPT"), alvo);
    return !q.first();
}

void Copia_valor_federal_Gestor(Transaction &tr, const QString &alvo)
{
    const QString origem = competenciaOrigem(tr);
    const QString tipo = QStringLiteral("01");
    Query src(tr, QStringLiteral("select * from S_COMPL_FEDERAL where FED_CMPT = :OLD_FED_CMPT and "
                                 "FED_TIPO_VALOR = :TPVALOR"));
    src.bind(QStringLiteral("OLD_FED_CMPT"), origem).bind(QStringLiteral("TPVALOR"), tipo);
    Query busca(tr);
    busca.add(QStringLiteral("select DISTINCT FED_CMPT from S_COMPL_FEDERAL where FED_CMPT = :OLD_FED_CMPT and "
                             "FED_TIPO_VALOR = :TPVALOR AND FED_IBGE  = :IBGE AND FED_PROC = :PROCEDIMENTO "));
    Query ins(tr, QStringLiteral("INSERT INTO S_COMPL_FEDERAL (FED_CMPT,FED_IBGE,FED_PROC,FED_TIPO_VALOR,FED_SA,"
                                 "FED_SH,FED_SP,FED_FINANC,FED_RUBRICA) VALUES (:FED_CMPT,:FED_IBGE,:FED_PROC,"
                                 ":FED_TIPO_VALOR,:FED_SA,:FED_SH,:FED_SP,:FED_FINANC,:FED_RUBRICA)"));
    src.open();
    while (src.next()) {
        const QString ibge = src.str(QStringLiteral("FED_IBGE"));
        const QString proc = src.str(QStringLiteral("FED_PROC"));
        busca.bind(QStringLiteral("OLD_FED_CMPT"), alvo).bind(QStringLiteral("TPVALOR"), tipo);
        busca.bind(QStringLiteral("IBGE"), ibge).bind(QStringLiteral("PROCEDIMENTO"), proc);
        const bool existe = busca.first();
        busca.close();
        if (existe) continue;
        ins.bind(QStringLiteral("FED_CMPT"), alvo).bind(QStringLiteral("FED_IBGE"), ibge);
        ins.bind(QStringLiteral("FED_PROC"), proc).bind(QStringLiteral("FED_TIPO_VALOR"), tipo);
        for (const char *c : {"FED_SA", "FED_SH", "FED_SP"})
            ins.bindMoney(QLatin1String(c), src.money(QLatin1String(c)));
        ins.bind(QStringLiteral("FED_FINANC"), QStringLiteral("04"));
        ins.bind(QStringLiteral("FED_RUBRICA"), src.str(QStringLiteral("FED_RUBRICA")));
        ins.exec();
    }
}

void Copia_Valores_Federais(AppContext &ctx, const QStringList &alvos, Progress &progress, QStringList &log)
{
    Transaction &tr = ctx.dm.tx();
    QStringList ordem;
    for (const QString &c : Competencias_Copia_Federal())
        if (alvos.contains(c)) ordem << c;
    log << QStringLiteral("Inicio...");
    progress.setRange(ordem.size());
    {
        UnitOfWork uow(tr);
        int n = 0;
        for (const QString &alvo : ordem) {
            progress.stopIfCancelled();
            log << QStringLiteral("Competencia : ") + alvo;
            progress.setText(QStringLiteral("Competencia : ") + alvo);
            if (Pode_copiar_valores(tr, alvo)) Copia_valor_federal(tr, alvo);
            if (Pode_copiar_valores_Gestor(tr, alvo)) {
                log << QStringLiteral("Gestores : ") + alvo;
                Copia_valor_federal_Gestor(tr, alvo);
            }
            progress.setValue(++n);
        }
        progress.stopIfCancelled();
        Marca_Tabelas_Referencia(tr);
        uow.commit();
        Tabelas_Referencia_Gravadas(tr.database());
    }
}

} // namespace pqx
