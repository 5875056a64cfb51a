#include "values/core/ArmazemValores.h"
#include "db/core/BulkWriter.h"
#include "db/core/Catalog.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"

namespace pqx
{

QString ArmazemValores::texto(Sql sql)
{
    switch (sql) {
    case Sql::Existe:
        return QStringLiteral("Select VPA_TOTAL from S_VPA where VPA_CMP = :CMP and VPA_PA = :PA");
    case Sql::Grava:
        return QStringLiteral("Update Or Insert Into S_VPA (VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR, "
                              "VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL, VPA_TOTAL, VPA_SP, VPA_SA, VPA_CMP, "
                              "VPA_PA) Values (:OSA, :OSH, :OSP, :FSA, :FSH, :FSP, :TOTAL, :SP, :SA, :CMP, :PA) "
                              "Matching (VPA_CMP, VPA_PA)");
    case Sql::Inclui:
        return QStringLiteral("Insert into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                              "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) "
                              "values (:CMP, :PA, :TOTAL, :SP, :SA, :OSA, :OSH, :OSP, :FSA, :FSH, :FSP)");
    case Sql::AlteraFederal:
        return QStringLiteral("Update S_VPA set VPA_SA_FEDERAL = :FSA, VPA_SH_FEDERAL = :FSH, VPA_SP_FEDERAL = :FSP "
                              "where VPA_CMP = :CMP and VPA_PA = :PA");
    case Sql::AlteraProprio:
        return QStringLiteral("Update S_VPA set VPA_TOTAL = :TOTAL, VPA_SP = :SP, VPA_SA = :SA, "
                              "VPA_SA_GESTOR = :OSA, VPA_SH_GESTOR = :OSH, VPA_SP_GESTOR = :OSP "
                              "where VPA_CMP = :CMP and VPA_PA = :PA");
    case Sql::IncluiComplemento:
        return QStringLiteral("insert into S_COMPL_FEDERAL (FED_CMPT, FED_IBGE, FED_PROC, FED_TIPO_VALOR, FED_SA, "
                              "FED_SH, FED_SP, FED_FINANC, FED_RUBRICA) "
                              "values (:CMP, :IBGE, :PROC, :TIPO, :SA, :SH, :SP, :FINANC, :RUBRICA)");
    case Sql::ComplementoExiste:
        return QStringLiteral("select FED_CMPT from S_COMPL_FEDERAL where FED_CMPT = :CMP and FED_TIPO_VALOR = :TIPO "
                              "and FED_IBGE = :IBGE and FED_PROC = :PROC");
    case Sql::Exclui:
        return QStringLiteral("Delete from S_VPA where VPA_CMP = :CMP and VPA_PA = :PA");
    case Sql::AlteraReferencia:
        return QStringLiteral("Update S_VPA set VPA_TOTAL = :TOTAL, VPA_SP = :SP, VPA_SA = :SA "
                              "where VPA_CMP = :CMP and VPA_PA = :PA");
    }
    return {};
}

namespace
{

void bindValores(Query &q, const ValoresLocais &v)
{
    q.bindMoney(QStringLiteral("TOTAL"), v.total).bindMoney(QStringLiteral("SP"), v.sp);
    q.bindMoney(QStringLiteral("SA"), v.sa);
    q.bindMoney(QStringLiteral("OSA"), v.saGestor).bindMoney(QStringLiteral("OSH"), v.shGestor);
    q.bindMoney(QStringLiteral("OSP"), v.spGestor);
    q.bindMoney(QStringLiteral("FSA"), v.saFederal).bindMoney(QStringLiteral("FSH"), v.shFederal);
    q.bindMoney(QStringLiteral("FSP"), v.spFederal);
}

void bindComplemento(Query &q, const ComplementoFederal &c)
{
    q.bind(QStringLiteral("CMP"), c.cmp).bind(QStringLiteral("IBGE"), c.ibge).bind(QStringLiteral("PROC"), c.proc);
    q.bind(QStringLiteral("TIPO"), c.tipoValor);
    q.bindMoney(QStringLiteral("SA"), c.sa).bindMoney(QStringLiteral("SH"), c.sh).bindMoney(QStringLiteral("SP"), c.sp);
    q.bind(QStringLiteral("FINANC"), c.financ).bind(QStringLiteral("RUBRICA"), c.rubrica);
}

} // namespace

ArmazemValores::ArmazemValores(Transaction &tr) : m_tr(tr) {}

ArmazemValores::~ArmazemValores() = default;

Query &ArmazemValores::preparada(Sql s)
{
    auto &q = m_preparadas[s];
    if (!q) q = std::make_unique<Query>(m_tr, texto(s));
    return *q;
}

void ArmazemValores::bloqueiaCompetencia(const QString &cmp)
{
    Query lock(m_tr, QStringLiteral("Select VPA_CMP from S_VPA where VPA_CMP = :CMP FOR UPDATE WITH LOCK"));
    lock.bind(QStringLiteral("CMP"), cmp);
    lock.open();
    while (lock.next()) {
    }
    lock.close();
}

bool ArmazemValores::existe(const QString &cmp, const QString &pa)
{
    Query &q = preparada(Sql::Existe);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    const bool achou = q.first();
    q.close();
    return achou;
}

bool ArmazemValores::temFederal(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("select VPA_CMP from S_VPA where VPA_CMP = :CMP and "
                                 "VPA_SA_FEDERAL+VPA_SH_FEDERAL+VPA_SP_FEDERAL > 0"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

bool ArmazemValores::temComplemento(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("select FED_CMPT from S_COMPL_FEDERAL where FED_CMPT = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

bool ArmazemValores::temValores(const QString &cmp)
{
    Query q(m_tr, QStringLiteral("SELECT DISTINCT VPA_CMP FROM S_VPA WHERE VPA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    return q.first();
}

void ArmazemValores::copiaCompetencia(const QString &origem, const QString &nova)
{
    copyRowsOfCompetence(m_tr, QStringLiteral("S_VPA"), QStringLiteral("VPA_CMP"), origem, nova);
}

void ArmazemValores::copiaComplementoCompetencia(const QString &origem, const QString &nova)
{
    copyRowsOfCompetence(m_tr, QStringLiteral("S_COMPL_FEDERAL"), QStringLiteral("FED_CMPT"), origem, nova);
}

void ArmazemValores::gravaProcedimento(const QString &cmp, const QString &pa, const ValoresLocais &v)
{
    Query &q = preparada(Sql::Grava);
    bindValores(q, v);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::excluiValoresLocais(const QString &cmp)
{
    execSql(m_tr, QStringLiteral("Delete from S_VPA where VPA_CMP = :CMP"), {cmp});
}

void ArmazemValores::excluiComplementoMunicipio(const QString &cmp, const QString &ibge)
{
    execSql(m_tr, QStringLiteral("delete from S_COMPL_FEDERAL where FED_CMPT = :CMP and FED_IBGE = :IBGE"),
            {cmp, ibge});
}

void ArmazemValores::incluiProcedimento(const QString &cmp, const QString &pa, const ValoresLocais &v)
{
    Query &q = preparada(Sql::Inclui);
    bindValores(q, v);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::alteraFederal(const QString &cmp, const QString &pa, Money sa, Money sh, Money sp)
{
    Query &q = preparada(Sql::AlteraFederal);
    q.bindMoney(QStringLiteral("FSA"), sa).bindMoney(QStringLiteral("FSH"), sh).bindMoney(QStringLiteral("FSP"), sp);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::alteraProprio(const QString &cmp, const QString &pa, const ValoresLocais &v)
{
    Query &q = preparada(Sql::AlteraProprio);
    q.bindMoney(QStringLiteral("TOTAL"), v.total).bindMoney(QStringLiteral("SP"), v.sp);
    q.bindMoney(QStringLiteral("SA"), v.sa);
    q.bindMoney(QStringLiteral("OSA"), v.saGestor).bindMoney(QStringLiteral("OSH"), v.shGestor);
    q.bindMoney(QStringLiteral("OSP"), v.spGestor);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

bool ArmazemValores::incluiComplemento(const ComplementoFederal &c)
{
    Query &q = preparada(Sql::IncluiComplemento);
    bindComplemento(q, c);
    try {
        q.exec();
    } catch (const LockConflictError &) {
        throw;
    } catch (const DbError &) {
        return false; // the key is taken: the stored row stays as it is
    }
    return true;
}

void ArmazemValores::copiaFederal(const QString &origem, const QString &alvo)
{
    Query src(m_tr, QStringLiteral("select VPA_PA, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL from S_VPA "
                                   "where VPA_CMP = :CMP and VPA_SA_FEDERAL+VPA_SH_FEDERAL+VPA_SP_FEDERAL > 0"));
    src.bind(QStringLiteral("CMP"), origem);
    // A new row carries only the federal parts; its other columns stay NULL.
    Query ins(m_tr, QStringLiteral("insert into S_VPA (VPA_CMP, VPA_PA, VPA_SA_FEDERAL, VPA_SH_FEDERAL, "
                                   "VPA_SP_FEDERAL) values (:CMP, :PA, :FSA, :FSH, :FSP)"));
    src.open();
    while (src.next()) {
        const QString pa = src.str(QStringLiteral("VPA_PA"));
        const Money sa = src.money(QStringLiteral("VPA_SA_FEDERAL")), sh = src.money(QStringLiteral("VPA_SH_FEDERAL")),
                    sp = src.money(QStringLiteral("VPA_SP_FEDERAL"));
        if (existe(alvo, pa)) {
            alteraFederal(alvo, pa, sa, sh, sp);
            continue;
        }
        ins.bind(QStringLiteral("CMP"), alvo).bind(QStringLiteral("PA"), pa);
        ins.bindMoney(QStringLiteral("FSA"), sa)
            .bindMoney(QStringLiteral("FSH"), sh)
            .bindMoney(QStringLiteral("FSP"), sp);
        ins.exec();
    }
}

void ArmazemValores::copiaComplementoFederal(const QString &origem, const QString &alvo)
{
    const QString tipo = QStringLiteral("01");
    Query src(m_tr, QStringLiteral("select FED_IBGE, FED_PROC, FED_SA, FED_SH, FED_SP, FED_RUBRICA from "
                                   "S_COMPL_FEDERAL where FED_CMPT = :CMP and FED_TIPO_VALOR = :TIPO"));
    src.bind(QStringLiteral("CMP"), origem).bind(QStringLiteral("TIPO"), tipo);
    Query &busca = preparada(Sql::ComplementoExiste);
    Query &ins = preparada(Sql::IncluiComplemento);
    src.open();
    while (src.next()) {
        ComplementoFederal c;
        c.cmp = alvo;
        c.ibge = src.str(QStringLiteral("FED_IBGE"));
        c.proc = src.str(QStringLiteral("FED_PROC"));
        busca.bind(QStringLiteral("CMP"), alvo).bind(QStringLiteral("TIPO"), tipo);
        busca.bind(QStringLiteral("IBGE"), c.ibge).bind(QStringLiteral("PROC"), c.proc);
        const bool existe = busca.first();
        busca.close();
        if (existe) continue;
        c.tipoValor = tipo;
        c.sa = src.money(QStringLiteral("FED_SA"));
        c.sh = src.money(QStringLiteral("FED_SH"));
        c.sp = src.money(QStringLiteral("FED_SP"));
        c.financ = QStringLiteral("04");
        c.rubrica = src.str(QStringLiteral("FED_RUBRICA"));
        bindComplemento(ins, c);
        ins.exec();
    }
}

void ArmazemValores::substituiComplementoUf(const QString &cmp, const QString &uf,
                                            const std::vector<ComplementoFederal> &linhas)
{
    // Only the state's rows: other units' complement must survive.
    execSql(m_tr,
            QStringLiteral("DELETE FROM S_COMPL_FEDERAL WHERE FED_CMPT = :CMP AND "
                           "SUBSTRING(FED_IBGE FROM 1 FOR 2) = :UF"),
            {cmp, uf});
    Query &ins = preparada(Sql::IncluiComplemento);
    for (const ComplementoFederal &c : linhas) {
        bindComplemento(ins, c);
        ins.exec();
    }
}

void ArmazemValores::incluiReferencia(const QString &cmp, const QString &pa, std::optional<double> total, double sp,
                                      double sa, bool comValoresGestor)
{
    std::unique_ptr<BulkWriter> &w = m_referencias[comValoresGestor ? 1 : 0];
    if (!w) {
        const QStringList cols{QStringLiteral("VPA_CMP"), QStringLiteral("VPA_PA"), QStringLiteral("VPA_TOTAL"),
                               QStringLiteral("VPA_SP"), QStringLiteral("VPA_SA")};
        w = std::make_unique<BulkWriter>(
            m_tr,
            comValoresGestor
                ? QStringLiteral("Insert Into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA, VPA_SA_GESTOR, "
                                 "VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL) "
                                 "Values (:VPA_CMP, :VPA_PA, :VPA_TOTAL, :VPA_SP, :VPA_SA, 0, 0, 0, 0, 0, 0)")
                : QStringLiteral("Insert Into S_VPA (VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA) "
                                 "Values (:VPA_CMP, :VPA_PA, :VPA_TOTAL, :VPA_SP, :VPA_SA)"),
            columnTypes(m_tr, QStringLiteral("S_VPA"), cols));
    }
    Row row(5);
    row[0].setText(cmp.toLatin1());
    row[1].setText(pa.toLatin1());
    if (total)
        row[2].setNumber(*total);
    else
        row[2].setNull();
    row[3].setNumber(sp);
    row[4].setNumber(sa);
    w->add(row);
}

void ArmazemValores::excluiProcedimento(const QString &cmp, const QString &pa)
{
    Query &q = preparada(Sql::Exclui);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::alteraReferencia(const QString &cmp, const QString &pa, double total, double sp, double sa)
{
    Query &q = preparada(Sql::AlteraReferencia);
    q.bind(QStringLiteral("TOTAL"), total).bind(QStringLiteral("SP"), sp).bind(QStringLiteral("SA"), sa);
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), pa);
    q.exec();
}

void ArmazemValores::concluiConsistencia()
{
    for (auto &w : m_referencias)
        if (w) w->flush();
}

} // namespace pqx
