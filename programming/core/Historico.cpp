/*
 * Records one history entry in two stages: each item of programming or values carries an id drawn
 * from the S_HIST_GEN sequence and goes to S_HIST_ITEM, and conclui then inserts or updates the
 * S_HIST row with the item count. Items of each kind first wait in a buffer; at 64 they move to a
 * BulkWriter that takes every later item directly. The operation table drives the display names,
 * their order and the decoding of stored codes. A process-wide flag tells the stores whether to
 * record at all.
 */
#include "programming/core/Historico.h"
#include "base/Encoding.h"
#include "base/Session.h"
#include "db/core/BulkWriter.h"
#include "db/core/Database.h"
#include "db/core/Query.h"

#include <QMutex>

#include <atomic>

namespace pqx
{

namespace
{

struct NomeOperacao {
    OperacaoHistorico op;
    const char *nome;
};

// The order of this table is the order Operacoes_Historico returns; an operation missing here is
// shown by its number and not decoded by Operacao_Do_Codigo.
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

// Item rows are filled by position over these lists: kChave takes cells 0 to 3 and the kind's own
// columns follow from cell 4.
const QStringList kChave{QStringLiteral("HIT_HIS"), QStringLiteral("HIT_UID"), QStringLiteral("HIT_PA"),
                         QStringLiteral("HIT_TPFIN")};
const QStringList kProgramacao{QStringLiteral("HIT_QT_ANT"), QStringLiteral("HIT_QT_NOVA"),
                               QStringLiteral("HIT_VU_ANT"), QStringLiteral("HIT_VU_NOVO"),
                               QStringLiteral("HIT_VL_ANT"), QStringLiteral("HIT_VL_NOVO"),
                               QStringLiteral("HIT_DETALHE")};
const QStringList kValores{QStringLiteral("HIT_SA_ANT"),  QStringLiteral("HIT_SA_NOVO"), QStringLiteral("HIT_SH_ANT"),
                           QStringLiteral("HIT_SH_NOVO"), QStringLiteral("HIT_SP_ANT"),  QStringLiteral("HIT_SP_NOVO"),
                           QStringLiteral("HIT_VU_ANT"),  QStringLiteral("HIT_VU_NOVO"), QStringLiteral("HIT_DETALHE")};

// An empty text is stored as null, any other converted by toAnsi.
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
    // Built once, on the first call, from kNomes.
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
// Shared by every thread; this file only stores and reads it, and the stores consult
// Historico_Suspenso.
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

// The entry's number; its row is written by conclui, with its count, once it has items.
void RegistroHistorico::cabecalho()
{
    // A nonzero id means the number was already drawn, so every item and the header of one entry
    // share it.
    if (m_id != 0) return;
    Query g(m_tr, QStringLiteral("select next value for S_HIST_GEN as ID from RDB$DATABASE"));
    g.first();
    m_id = g.integer(QStringLiteral("ID"));
    g.close();
}

namespace
{
// Fewer items than this are written row by row at the end (see Escrita).
constexpr size_t kPoucos = 64;

// The item table's columns as the engine declares them: the same for every entry of a database.
std::vector<ColumnType> tiposItem(Transaction &tr, const QStringList &colunas)
{
    static QMutex trava;
    static QHash<QString, std::vector<ColumnType>> lidos;
    // The key joins the database name and the column list, so the two item kinds of one database
    // are cached apart.
    const QString chave = tr.database().name() + QLatin1Char('\n') + colunas.join(QLatin1Char(','));
    {
        QMutexLocker l(&trava);
        const auto it = lidos.constFind(chave);
        if (it != lidos.cend()) return *it;
    }
    std::vector<ColumnType> tipos = columnTypes(tr, QStringLiteral("S_HIST_ITEM"), colunas);
    QMutexLocker l(&trava);
    lidos.insert(chave, tipos);
    return tipos;
}
} // namespace

void RegistroHistorico::adiciona(Escrita &e, const QStringList &colunas, Row &&linha)
{
    // Items are counted when added, so m_itens includes rows still waiting in the buffer.
    ++m_itens;
    if (e.writer) {
        e.writer->add(linha);
        return;
    }
    e.espera.push_back(std::move(linha));
    // The 64th waiting item triggers descarrega, which prepares the writer with its default block
    // size since 64 rows wait; later items skip the buffer.
    if (e.espera.size() >= kPoucos) descarrega(e, colunas);
}

void RegistroHistorico::descarrega(Escrita &e, const QStringList &colunas)
{
    // A kind that got no items creates no writer and prepares no statement.
    if (!e.writer && e.espera.empty()) return;
    if (!e.writer) {
        e.writer = std::make_unique<BulkWriter>(m_tr, insertSql(QStringLiteral("S_HIST_ITEM"), colunas),
                                                tiposItem(m_tr, colunas));
        // A few rows: the single row's statement, not one of many rows prepared for nothing.
        if (e.espera.size() < kPoucos) e.writer->setBlockRows(1);
    }
    for (const Row &r : e.espera)
        e.writer->add(r);
    e.espera.clear();
}

void RegistroHistorico::programacao(const QString &uid, const QString &pa, const QString &tpfin,
                                    const std::optional<ValoresItemHistorico> &antes,
                                    const std::optional<ValoresItemHistorico> &depois, const QString &detalhe)
{
    cabecalho();
    // Cells follow kChave + kProgramacao: 4 and 5 are old and new quantity, 6 and 7 the unit
    // values, 8 and 9 the budgeted values, 10 the detail. um(0, antes) fills the old ones and
    // um(1, depois) the new; an absent side leaves its cells as the Row made them.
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
    // The detail is cut to 60 characters, as in valores.
    texto(r[10], detalhe.left(60));
    adiciona(m_programacao, kChave + kProgramacao, std::move(r));
}

void RegistroHistorico::valores(const QString &uid, const QString &pa, const ValoresProcedimentoHistorico &antes,
                                const ValoresProcedimentoHistorico &depois, const QString &detalhe)
{
    cabecalho();
    // Cell 3, the financing type, is not set here; cells 4 to 11 pair old and new SA, SH, SP and
    // single value, each absent one stored as null.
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
    adiciona(m_valores, kChave + kValores, std::move(r));
}

qint64 RegistroHistorico::abre()
{
    // Only draws the entry number; the S_HIST row itself is written by conclui, whose count
    // includes what contaItens added.
    cabecalho();
    return m_id;
}

void RegistroHistorico::conclui(bool mesmoSemItens)
{
    // Waiting rows go to the writers and both writers flush before the header, so the items are in
    // the transaction before S_HIST is written or its count changed.
    descarrega(m_programacao, kChave + kProgramacao);
    descarrega(m_valores, kChave + kValores);
    if (m_programacao.writer) m_programacao.writer->flush();
    if (m_valores.writer) m_valores.writer->flush();
    // An entry opened for a statement that found nothing to change is not written.
    if (m_itens == 0 && !mesmoSemItens) return;
    cabecalho();
    // conclui may run several times for one entry: the first run that writes inserts the row, and
    // later runs only update HIS_ITENS when the count moved since the last write, tracked by
    // m_gravados.
    if (!m_cabecalhoGravado) {
        Query q(m_tr);
        q.add(QStringLiteral(
            "insert into S_HIST (HIS_ID, HIS_DATA, HIS_USUARIO, HIS_OPERACAO, HIS_CMP, HIS_UID, HIS_ITENS,"));
        q.add(QStringLiteral("HIS_OBS) values (:ID, CURRENT_TIMESTAMP, :USUARIO, :OP, :CMP, :UID, :N, :OBS)"));
        q.bind(QStringLiteral("ID"), m_id);
        // The user is cut to 15 characters and the observation to 120; an empty competence,
        // establishment or observation is stored as null.
        q.bind(QStringLiteral("USUARIO"), m_origem.usuario.trimmed().left(15));
        q.bind(QStringLiteral("OP"), int(m_origem.operacao));
        q.bind(QStringLiteral("CMP"), m_origem.cmp.isEmpty() ? QVariant() : QVariant(m_origem.cmp));
        q.bind(QStringLiteral("UID"),
               m_origem.estab.trimmed().isEmpty() ? QVariant() : QVariant(m_origem.estab.trimmed()));
        q.bind(QStringLiteral("N"), m_itens);
        q.bind(QStringLiteral("OBS"), m_origem.obs.isEmpty() ? QVariant() : QVariant(m_origem.obs.left(120)));
        q.exec();
        m_cabecalhoGravado = true;
    } else if (m_gravados != m_itens) {
        Query q(m_tr, QStringLiteral("update S_HIST set HIS_ITENS = :N where HIS_ID = :ID"));
        q.bind(QStringLiteral("N"), m_itens).bind(QStringLiteral("ID"), m_id);
        q.exec();
    }
    m_gravados = m_itens;
}

} // namespace pqx
