#include "programming/core/Historico.h"
#include "base/Encoding.h"
#include "base/Session.h"
#include "db/core/BulkWriter.h"
#include "db/core/Query.h"

#include <atomic>

namespace pqx
{

namespace
{

struct NomeOperacao {
    OperacaoHistorico op;
    const char *nome;
};

const NomeOperacao kNomes[] = {
    {OperacaoHistorico::GravacaoEditor, "Gravação no editor"},
    {OperacaoHistorico::ImportacaoPqx, "Importação de arquivo PQX"},
    {OperacaoHistorico::Correcao, "Correção da programação"},
    {OperacaoHistorico::Exclusao, "Exclusão da programação"},
    {OperacaoHistorico::ValoresProcedimento, "Valores dos procedimentos"},
    {OperacaoHistorico::ImportacaoValores, "Importação de valores"},
    {OperacaoHistorico::PrecoKit, "Novos valores das tabelas nacionais"},
    {OperacaoHistorico::PassoValores, "Aplicação dos valores locais"},
    {OperacaoHistorico::PassoTipoFinanciamento, "Ajuste do tipo de financiamento"},
    {OperacaoHistorico::PassoIncrementos, "Aplicação dos incrementos"},
    {OperacaoHistorico::CopiaFederal, "Cópia de valores federais"},
    {OperacaoHistorico::ComplementoFederal, "Complemento federal"},
    {OperacaoHistorico::ConsistenciaValores, "Consistência dos valores"},
    {OperacaoHistorico::Limpeza, "Limpeza do histórico"},
};

const QStringList kChave{QStringLiteral("HIT_HIS"), QStringLiteral("HIT_UID"), QStringLiteral("HIT_PA"),
                         QStringLiteral("HIT_TPFIN")};
const QStringList kProgramacao{QStringLiteral("HIT_QT_ANT"), QStringLiteral("HIT_QT_NOVA"),
                               QStringLiteral("HIT_VU_ANT"), QStringLiteral("HIT_VU_NOVO"),
                               QStringLiteral("HIT_VL_ANT"), QStringLiteral("HIT_VL_NOVO"),
                               QStringLiteral("HIT_DETALHE")};
const QStringList kValores{QStringLiteral("HIT_SA_ANT"),  QStringLiteral("HIT_SA_NOVO"), QStringLiteral("HIT_SH_ANT"),
                           QStringLiteral("HIT_SH_NOVO"), QStringLiteral("HIT_SP_ANT"),  QStringLiteral("HIT_SP_NOVO"),
                           QStringLiteral("HIT_VU_ANT"),  QStringLiteral("HIT_VU_NOVO"), QStringLiteral("HIT_DETALHE")};

void texto(Cell &c, const QString &s)
{
    if (s.isEmpty())
        c.setNull();
    else
        c.setText(toAnsi(s));
}

void valor(Cell &c, const std::optional<Money> &m)
{
    if (m)
        c.setNumber(m->toDouble());
    else
        c.setNull();
}

} // namespace

QString Nome_Operacao(OperacaoHistorico op)
{
    for (const NomeOperacao &n : kNomes)
        if (n.op == op) return QString::fromUtf8(n.nome);
    return QString::number(int(op));
}

const QList<OperacaoHistorico> &Operacoes_Historico()
{
    static const QList<OperacaoHistorico> todas = [] {
        QList<OperacaoHistorico> l;
        for (const NomeOperacao &n : kNomes)
            l << n.op;
        return l;
    }();
    return todas;
}

std::optional<OperacaoHistorico> Operacao_Do_Codigo(int codigo)
{
    for (const NomeOperacao &n : kNomes)
        if (int(n.op) == codigo) return n.op;
    return std::nullopt;
}

namespace
{
std::atomic<bool> g_suspenso{false};
} // namespace

void Suspende_Historico_Para_Medida(bool suspenso) { g_suspenso = suspenso; }
bool Historico_Suspenso() { return g_suspenso; }

OrigemHistorico Origem_Usuario(const AppContext &ctx, OperacaoHistorico op, const QString &cmp, const QString &estab)
{
    OrigemHistorico o;
    o.operacao = op;
    o.usuario = ctx.session.LM_USERNAME.trimmed();
    o.cmp = cmp.trimmed();
    o.estab = estab.trimmed();
    return o;
}

RegistroHistorico::RegistroHistorico(Transaction &tr, OrigemHistorico origem) : m_tr(tr), m_origem(std::move(origem)) {}

RegistroHistorico::~RegistroHistorico() = default;

void RegistroHistorico::cabecalho()
{
    if (m_id != 0) return;
    {
        Query g(m_tr, QStringLiteral("select next value for S_HIST_GEN as ID from RDB$DATABASE"));
        g.first();
        m_id = g.integer(QStringLiteral("ID"));
        g.close();
    }
    Query q(m_tr);
    q.add(QStringLiteral(
        "insert into S_HIST (HIS_ID, HIS_DATA, HIS_USUARIO, HIS_OPERACAO, HIS_CMP, HIS_UID, HIS_ITENS,"));
    q.add(QStringLiteral("HIS_OBS) values (:ID, CURRENT_TIMESTAMP, :USUARIO, :OP, :CMP, :UID, 0, :OBS)"));
    q.bind(QStringLiteral("ID"), m_id);
    q.bind(QStringLiteral("USUARIO"), m_origem.usuario.trimmed().left(15));
    q.bind(QStringLiteral("OP"), int(m_origem.operacao));
    q.bind(QStringLiteral("CMP"), m_origem.cmp.isEmpty() ? QVariant() : QVariant(m_origem.cmp));
    q.bind(QStringLiteral("UID"), m_origem.estab.trimmed().isEmpty() ? QVariant() : QVariant(m_origem.estab.trimmed()));
    q.bind(QStringLiteral("OBS"), m_origem.obs.isEmpty() ? QVariant() : QVariant(m_origem.obs.left(120)));
    q.exec();
}

void RegistroHistorico::programacao(const QString &uid, const QString &pa, const QString &tpfin,
                                    const std::optional<ValoresItemHistorico> &antes,
                                    const std::optional<ValoresItemHistorico> &depois, const QString &detalhe)
{
    cabecalho();
    if (!m_programacao) {
        const QStringList cols = kChave + kProgramacao;
        m_programacao = std::make_unique<BulkWriter>(m_tr, insertSql(QStringLiteral("S_HIST_ITEM"), cols),
                                                     columnTypes(m_tr, QStringLiteral("S_HIST_ITEM"), cols));
    }
    Row r(size_t(kChave.size() + kProgramacao.size()));
    r[0].setNumber(double(m_id));
    texto(r[1], uid.trimmed());
    texto(r[2], pa.trimmed());
    texto(r[3], tpfin);
    const auto um = [&](int i, const std::optional<ValoresItemHistorico> &v) {
        if (!v) return;
        r[4 + i].setNumber(double(v->quantidade));
        r[6 + i].setNumber(v->valorUnitario.toDouble());
        r[8 + i].setNumber(v->valorOrcado.toDouble());
    };
    um(0, antes);
    um(1, depois);
    texto(r[10], detalhe.left(60));
    m_programacao->add(r);
    ++m_itens;
}

void RegistroHistorico::valores(const QString &uid, const QString &pa, const ValoresProcedimentoHistorico &antes,
                                const ValoresProcedimentoHistorico &depois, const QString &detalhe)
{
    cabecalho();
    if (!m_valores) {
        const QStringList cols = kChave + kValores;
        m_valores = std::make_unique<BulkWriter>(m_tr, insertSql(QStringLiteral("S_HIST_ITEM"), cols),
                                                 columnTypes(m_tr, QStringLiteral("S_HIST_ITEM"), cols));
    }
    Row r(size_t(kChave.size() + kValores.size()));
    r[0].setNumber(double(m_id));
    texto(r[1], uid.trimmed());
    texto(r[2], pa.trimmed());
    valor(r[4], antes.sa);
    valor(r[5], depois.sa);
    valor(r[6], antes.sh);
    valor(r[7], depois.sh);
    valor(r[8], antes.sp);
    valor(r[9], depois.sp);
    valor(r[10], antes.valor);
    valor(r[11], depois.valor);
    texto(r[12], detalhe.left(60));
    m_valores->add(r);
    ++m_itens;
}

qint64 RegistroHistorico::abre()
{
    cabecalho();
    return m_id;
}

namespace
{
QHash<QString, ValoresProcedimentoHistorico> valoresProprios(Transaction &tr, const QString &cmp)
{
    QHash<QString, ValoresProcedimentoHistorico> out;
    Query q(tr, QStringLiteral("select VPA_PA, VPA_SA_GESTOR, VPA_SH_GESTOR, VPA_SP_GESTOR, VPA_TOTAL from S_VPA "
                               "where VPA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    const auto valor = [&q](int i) {
        return q.isNull(i) ? std::nullopt : std::optional<Money>(Money::fromDouble(q.dbl(i)));
    };
    while (q.next())
        out.insert(q.str(0).trimmed(), {valor(1), valor(2), valor(3), valor(4)});
    q.close();
    return out;
}

bool iguais(const ValoresProcedimentoHistorico &a, const ValoresProcedimentoHistorico &b)
{
    return a.sa == b.sa && a.sh == b.sh && a.sp == b.sp && a.valor == b.valor;
}
} // namespace

FotoValores::FotoValores(Transaction &tr, const QString &cmp) : m_cmp(cmp), m_antes(valoresProprios(tr, cmp)) {}

void FotoValores::registraMudancas(Transaction &tr, RegistroHistorico &h) const
{
    const QHash<QString, ValoresProcedimentoHistorico> depois = valoresProprios(tr, m_cmp);
    QStringList codigos = depois.keys();
    for (auto it = m_antes.cbegin(); it != m_antes.cend(); ++it)
        if (!depois.contains(it.key())) codigos << it.key();
    codigos.sort();
    for (const QString &pa : codigos) {
        const ValoresProcedimentoHistorico a = m_antes.value(pa), d = depois.value(pa);
        if (!iguais(a, d)) h.valores({}, pa, a, d, depois.contains(pa) ? QString() : QStringLiteral("excluído"));
    }
    h.conclui();
}

void RegistroHistorico::conclui(bool mesmoSemItens)
{
    if (mesmoSemItens) cabecalho();
    if (m_programacao) m_programacao->flush();
    if (m_valores) m_valores->flush();
    if (m_id != 0 && m_itens == 0 && !mesmoSemItens) {
        // Opened for a statement that found nothing to change.
        Query q(m_tr, QStringLiteral("delete from S_HIST where HIS_ID = :ID"));
        q.bind(QStringLiteral("ID"), m_id);
        q.exec();
        m_id = 0;
        return;
    }
    if (m_id == 0 || (m_gravados == m_itens && !mesmoSemItens)) return;
    Query q(m_tr, QStringLiteral("update S_HIST set HIS_ITENS = :N where HIS_ID = :ID"));
    q.bind(QStringLiteral("N"), m_itens).bind(QStringLiteral("ID"), m_id);
    q.exec();
    m_gravados = m_itens;
}

} // namespace pqx
