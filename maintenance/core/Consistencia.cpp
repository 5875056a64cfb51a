/*
 * Checks the current competence's programming against the rules, records findings and warnings,
 * and writes a status back to every checked item. Executa_Consistencia first runs the value-table
 * check inside one unit of work. It then either marks the whole competence as error when it has no
 * establishments or no procedures, or runs Verificador. Finally it registers the step and commits.
 * Verificador reads every S_IPU row into compact items and sorts them as the database would. It
 * flags establishments missing from S_UPS, checks items group by group and one by one, and writes
 * each item's new status. A cancel or failure empties the result except the warnings.
 */
#include "maintenance/core/Consistencia.h"
#include "base/Encoding.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "schema/core/updates/ValueCodec.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "maintenance/core/ConsistenciaInterna.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RulesCache.h"
#include "session/core/Etapas.h"
#include "base/Falha.h"
#include "ui/core/Progress.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pqx
{

// An empty financing name is reported as "ERR".
QString Nome_Financiamento_Consistencia(const QString &tpfin)
{
    const QString n = Nome_Financiamento(tpfin);
    return n.isEmpty() ? QStringLiteral("ERR") : n;
}

namespace
{

// One programmed item, kept small: a state's competence holds a million of them. The codes are
// indices into the run's tables of establishment and procedure codes; the one-character columns
// are their character (0 when blank or NULL).
struct Item {
    // uid and pa are indices into the run's code tables (m_uids, m_pas), not codes.
    quint32 uid = 0, pa = 0;
    char tpfin = 0, napu = 0, status = 0;
    char marca = '0'; // status the run gives it: '0', 'A' or 'E'
    qint64 qt = 0;
    double vu = 0, vl = 0, pc = 0;
    // Items whose status is F or G are skipped by every check, raise no finding and are left out
    // of the status write.
    bool verificado() const { return status != 'F' && status != 'G'; }
};

// The text of a one-character column; "" for 0.
const QString &texto1(char c)
{
    // Built once on first use, so each byte value is converted to text only once however many
    // items there are. Index 0 stays the empty string.
    static const std::array<QString, 256> t = [] {
        std::array<QString, 256> a;
        for (int i = 1; i < 256; ++i)
            a[size_t(i)] = fromAnsi(QByteArray(1, char(i)));
        return a;
    }();
    return t[uchar(c)];
}

// The first character of a column's bytes once trimmed; 0 when nothing is left.
char caractere(QByteArrayView b)
{
    // Trimming first makes a blank column read as 0, the same as NULL.
    b = b.trimmed();
    return b.isEmpty() ? 0 : b.front();
}

// Text columns compare as bytes, the shorter one padded with blanks.
int comparaComoBanco(const QByteArray &a, const QByteArray &b)
{
    // Bytes compare unsigned, and the shorter side is padded with blanks. For example, "AB" and
    // "AB  " compare equal, while "AB" sorts before "AB!" because '!' is above a blank.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar x = i < a.size() ? uchar(a[i]) : uchar(' '), y = i < b.size() ? uchar(b[i]) : uchar(' ');
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The levels '1' to '3' are the aggregate ones and index nivel[] in regraProgramacao.
bool nivelAgregado(char napu) { return napu == '1' || napu == '2' || napu == '3'; }

bool isOneOf(const QString &v, std::initializer_list<const char *> set)
{
    for (const char *s : set)
        if (v == QLatin1String(s)) return true;
    return false;
}

// One run over one competence. run() needs its order: lerItens builds the code tables every later
// step indexes, the registry check fills m_semCadastro for percorre, and gravaStatus writes the
// marks percorre sets.
class Verificador
{
public:
    Verificador(AppContext &ctx, RuleSource &rules, Progress &progress, ResultadoConsistencia &r, const QString &cmp)
        : m_ctx(ctx), m_rules(rules), m_progress(progress), m_r(r), m_cmp(cmp), m_tr(ctx.dm.tx())
    {
    }

    void run()
    {
        lerItens();
        estabelecimentosNaoCadastrados();
        percorre();
        gravaStatus();
    }

private:
    // Read in storage order and sorted here by establishment, financing and code, as the database
    // would sort them (bytes padded with blanks); cheaper than the database's sort of every row.
    void lerItens()
    {
        Query q(m_tr);
        q.add(
            QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_PC_INCR,"));
        q.add(QStringLiteral("       IPU_STATUS"));
        q.add(QStringLiteral("from S_IPU where IPU_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), m_cmp);
        q.open();
        const int iUid = q.fieldIndex(QStringLiteral("IPU_UID")), iPa = q.fieldIndex(QStringLiteral("IPU_PA")),
                  iFin = q.fieldIndex(QStringLiteral("IPU_TPFIN")), iNapu = q.fieldIndex(QStringLiteral("IPU_NAPU")),
                  iQt = q.fieldIndex(QStringLiteral("IPU_QT_O")), iVu = q.fieldIndex(QStringLiteral("IPU_VU_O")),
                  iVl = q.fieldIndex(QStringLiteral("IPU_VL_O")), iPc = q.fieldIndex(QStringLiteral("IPU_PC_INCR")),
                  iSt = q.fieldIndex(QStringLiteral("IPU_STATUS"));
        // Codes by their bytes (right-trimmed, as the database pads them): each text made once.
        std::unordered_map<std::string, quint32> uids, pas;
        std::vector<QByteArray> bytesUid, bytesPa;
        // Gives each distinct byte form of a code an index, the next free one on first sight. Its
        // raw bytes are kept for sorting and its trimmed text for display and lookups. A repeated
        // code gets its earlier index back.
        auto indice = [](std::unordered_map<std::string, quint32> &mapa, std::vector<QByteArray> &bytes,
                         std::vector<QString> &textos, QByteArrayView b) {
            const auto [it, novo] = mapa.try_emplace(std::string(b.data(), size_t(b.size())), quint32(textos.size()));
            if (novo) {
                bytes.push_back(b.toByteArray());
                textos.push_back(fromAnsi(b.data(), int(b.size())).trimmed());
            }
            return it->second;
        };
        while (q.next()) {
            Item it;
            it.uid = indice(uids, bytesUid, m_uids, q.bytes(iUid));
            it.pa = indice(pas, bytesPa, m_pas, q.bytes(iPa));
            it.tpfin = caractere(q.bytes(iFin));
            it.napu = caractere(q.bytes(iNapu));
            it.qt = q.integer(iQt);
            it.vu = q.dbl(iVu);
            it.vl = q.dbl(iVl);
            it.pc = q.dbl(iPc);
            it.status = caractere(q.bytes(iSt));
            m_itens.push_back(it);
        }
        q.close();
        // Each code's place in the database's order, then the items sorted by those places: the
        // key is unique (it is the table's key), so the order is the database's own.
        auto ordem = [](const std::vector<QByteArray> &bytes) {
            // For example, the bytes {"B","A","C"} sort idx to {1,0,2}, so pos becomes {1,0,2} and
            // code 0 ("B") ranks 1.
            std::vector<quint32> idx(bytes.size()), pos(bytes.size());
            for (quint32 i = 0; i < idx.size(); ++i)
                idx[i] = i;
            std::sort(idx.begin(), idx.end(),
                      [&](quint32 a, quint32 b) { return comparaComoBanco(bytes[a], bytes[b]) < 0; });
            for (quint32 k = 0; k < idx.size(); ++k)
                pos[idx[k]] = k;
            return pos;
        };
        const std::vector<quint32> posUid = ordem(bytesUid), posPa = ordem(bytesPa);
        // A financing of 0 (blank or NULL) sorts as a blank, as the padded column would.
        auto fin = [](char c) { return uchar(c ? c : ' '); };
        // After this sort the items of one establishment are contiguous, and within it those of
        // one financing. regraProgramacao, percorre and gravaStatus all walk blocks on that basis.
        std::sort(m_itens.begin(), m_itens.end(), [&](const Item &a, const Item &b) {
            if (a.uid != b.uid) return posUid[a.uid] < posUid[b.uid];
            if (a.tpfin != b.tpfin) return fin(a.tpfin) < fin(b.tpfin);
            return posPa[a.pa] < posPa[b.pa];
        });
        m_itens.shrink_to_fit();
        // Sized to the procedure code table so that later lookups by it.pa are a direct index.
        m_descricoes.resize(m_pas.size());
        m_codigos.resize(m_pas.size());
    }

    const QString &uid(const Item &it) const { return m_uids[it.uid]; }
    const QString &pa(const Item &it) const { return m_pas[it.pa]; }

    // Each establishment of a checked item that is absent from S_UPS for the competence gets one
    // "006" finding, however many items it has. All of its checked items are then marked 'E'. The
    // registry is matched by trimmed text.
    void estabelecimentosNaoCadastrados()
    {
        QSet<QString> cadastrados;
        Query q(m_tr);
        q.add(QStringLiteral("select UPS_ID from S_UPS where UPS_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), m_cmp);
        q.open();
        while (q.next())
            cadastrados.insert(q.value(0).toString().trimmed());
        q.close();
        // Indexed by establishment code index; the flag also stops a second finding for the same
        // establishment.
        m_semCadastro.assign(m_uids.size(), false);
        for (const Item &it : m_itens) {
            if (!it.verificado() || m_semCadastro[it.uid] || cadastrados.contains(uid(it))) continue;
            m_semCadastro[it.uid] = true;
            m_r.programacao.append({QString(), uid(it), QString(), QString(),
                                    QStringLiteral("006-Estabelecimento não Cadastrado"), false});
        }
        for (Item &it : m_itens)
            if (it.verificado() && m_semCadastro[it.uid]) it.marca = 'E';
    }

    void percorre()
    {
        const qint64 total = qint64(m_itens.size());
        m_progress.setRange(total);
        // Only a RulesCache is preloaded. The checked establishments are already in sorted order,
        // so comparing with the last one added lists each establishment once.
        if (auto *cache = dynamic_cast<RulesCache *>(&m_rules)) {
            QStringList estabs;
            for (const Item &it : m_itens)
                if (it.verificado() && !m_semCadastro[it.uid] && (estabs.isEmpty() || estabs.last() != uid(it)))
                    estabs << uid(it);
            cache->Precarrega_Estabelecimentos(m_cmp, estabs);
        }
        quint32 estab = 0;
        bool temEstab = false;
        size_t grupoFim = 0;
        for (size_t i = 0; i < m_itens.size(); ++i) {
            Item &it = m_itens[i];
            // Cancel is polled every 256 items and the progress text every 100 items and on the
            // last; skipped items still advance the count.
            if ((i & 255) == 0 && m_progress.cancelled()) throw Cancelado{};
            if ((i % 100) == 0 || i + 1 == m_itens.size()) {
                m_progress.setValue(qint64(i) + 1);
                m_progress.setText(QStringLiteral(" RZOL: ") + uid(it) + QStringLiteral(" - Proc: ") + pa(it) +
                                   QStringLiteral(" - Reg: ") + QString::number(i + 1) + QLatin1Char('/') +
                                   QString::number(total) + QStringLiteral(" - ") +
                                   QString::number(m_r.programacao.size()) + QStringLiteral(" com alerta ou erro/"));
            }
            if (!it.verificado() || m_semCadastro[it.uid]) continue;
            // Establishment data is loaded once per contiguous block of its items, and warnings
            // from loading accumulate in m_r.avisos.
            if (!temEstab || it.uid != estab) {
                estab = it.uid;
                temEstab = true;
                m_r.avisos += m_rules.Carrega_Incremento_Estabelecimento(uid(it), m_cmp);
                m_dados = m_rules.Dados_Estabelecimento(uid(it), m_cmp);
            }
            // The group check runs at the first checked item beyond the previous group and returns
            // where the next group begins. A group's findings therefore come before the per-item
            // checks of its items.
            if (i >= grupoFim) grupoFim = regraProgramacao(i);
            // The value checks run only on items that passed every podeProgramar check.
            if (podeProgramar(it)) depoisDePassar(it);
        }
        m_progress.setValue(total);
    }

    // Items of the same establishment, financing and group as item `inicio`; returns the end.
    size_t regraProgramacao(size_t inicio)
    {
        const Item &a = m_itens[inicio];
        // A group is the first two characters of the code, within one establishment and one
        // financing.
        const QString grupo = pa(a).left(2);
        size_t fim = inicio;
        std::vector<size_t> linhas;
        while (fim < m_itens.size() && m_itens[fim].uid == a.uid && m_itens[fim].tpfin == a.tpfin &&
               QStringView(pa(m_itens[fim])).left(2) == grupo) {
            if (m_itens[fim].verificado()) linhas.push_back(fim);
            ++fim;
        }
        int nGrupo = 0, nSub = 0, nForma = 0;
        bool nivel[4] = {false, false, false, false};
        for (size_t k : linhas) {
            const Item &it = m_itens[k];
            const QString n = Nivel_Codigo(pa(it));
            if (n == QLatin1String("1"))
                ++nGrupo;
            else if (n == QLatin1String("2"))
                ++nSub;
            else if (n == QLatin1String("3"))
                ++nForma;
            if (nivelAgregado(it.napu)) nivel[it.napu - '0'] = true;
        }
        // Counts how many distinct code levels are present. For example, one level-1 code and two
        // level-3 codes give tipos 2, so under PAB or MAC every checked line of the group gets
        // "002".
        const int tipos = (nGrupo > 0) + (nSub > 0) + (nForma > 0);
        const QString &tpfin = texto1(a.tpfin);
        if (tpfin == TPFIN_PAB || tpfin == TPFIN_MAC) {
            if (tipos >= 2)
                for (size_t k : linhas)
                    erro(m_itens[k], QStringLiteral("002-Mais de um tipo de agregado programado. Grupo ") + grupo +
                                         QStringLiteral(" todo marcado com ERRO"));
            if (tipos > 0)
                for (size_t k : linhas) {
                    const Item &it = m_itens[k];
                    if (Eh_Procedimento(pa(it)) && it.qt > 0 && nivelAgregado(it.napu))
                        erro(m_itens[k], QStringLiteral("003-Programação no Agregado e qtd no Procedimento, tem que "
                                                        "apurar por Procedimento"));
                }
        } else if (tpfin == TPFIN_FAEC && tipos > 0) {
            for (size_t k : linhas)
                if (!Eh_Procedimento(pa(m_itens[k])) && !Nivel_Codigo(pa(m_itens[k])).isEmpty())
                    erro(m_itens[k], QStringLiteral("001-Estratégico não pode programar no agregado"));
        }
        // With no aggregate codes programmed, a group whose items name two or more different
        // aggregate levels gets "004" on each of those items. For example, napu '1' on one item
        // and '3' on another makes nivel[1] + nivel[3] equal 2.
        if (tipos == 0 && (nivel[1] + nivel[2] + nivel[3]) >= 2)
            for (size_t k : linhas)
                if (nivelAgregado(m_itens[k].napu))
                    erro(m_itens[k],
                         QStringLiteral("004-Pode definir apenas um nível de Apuração, além do Procedimento"));
        return fim;
    }

    bool podeProgramar(Item &it)
    {
        bool ok = true;
        // Every failure is recorded instead of stopping at the first. Each one goes through erro,
        // so the item is marked 'E' and ok ends false.
        auto falha = [&](const QString &msg) {
            erro(it, msg);
            ok = false;
        };
        const QString &code = pa(it), &estab = uid(it), &tpfin = texto1(it.tpfin);
        if (it.napu < '1' || it.napu > '5') falha(QStringLiteral("005-Nivel de Apuração Inválido"));
        // An unknown procedure returns at once, since the remaining rules would be asked about a
        // code the competence lacks.
        if (descricao(it).startsWith(QLatin1String("ERRO"))) {
            falha(QStringLiteral("007-Procedimento nao cadastrado na competencia"));
            return false;
        }
        const Codigo &cod = codigo(it);
        if (cod.consulta) {
            const int capacidade = m_rules.Capacidade_Instalada(code, estab, m_cmp);
            // A consultation within capacity passes unless its quantity is zero. Above capacity,
            // the item gets a warning from 201501 on and an error before that.
            if (it.qt <= capacidade) {
                if (it.qt == 0) falha(QStringLiteral("014-Procedimento de consulta especializada exige qtd. orçada"));
            } else if (m_desde201501) {
                aviso(it, QStringLiteral("008-Alerta! Quantidade Orçada (") + QString::number(it.qt) +
                              QStringLiteral(") está ultrapassando o parâmetro recomendado pela Portaria GM/TZ nº "
                                             "1.101/2002 que é de 4 consultas médicas por hora"));
            } else {
                falha(QStringLiteral("008-Quantidade Orçada (") + QString::number(it.qt) +
                      QStringLiteral(") Excedeu a Capacidade Instalada (") + QString::number(capacidade) +
                      QStringLiteral(")"));
            }
        }
        // A free code gives "0", as does a financing the mapping does not know, and "0" skips the
        // "009" check.
        const QString esperado = cod.livre ? QStringLiteral("0") : financiamentoEsperado(code, estab);
        if (esperado != QLatin1String("0") && esperado != tpfin)
            falha(QStringLiteral("009-Procedimento ") + Nome_Financiamento_Consistencia(esperado) +
                  QStringLiteral(" não pode ser Orçado na ABA ") + Nome_Financiamento_Consistencia(tpfin));
        const bool servico = m_rules.Compativel_Servico(code, estab, m_cmp);
        if (!servico) {
            // Before 200809, missing service or CBO gives only a warning and leaves ok true.
            if (m_antes200809)
                aviso(it, QStringLiteral("ADVERTENCIA: Procedimento Exige Serviço/Classificação Não Cadastrado"));
            else
                falha(QStringLiteral("010-Procedimento Exige Serviço/Classificação Não Cadastrado"));
        }
        if (!m_rules.Compativel_Habilitacao(code, estab, m_cmp))
            falha(QStringLiteral("011-Procedimento Exige Habilitação Não Cadastrada"));
        // The service result is passed on to the CBO check.
        if (!m_rules.Compativel_CBO(code, estab, m_cmp, servico)) {
            if (m_antes200809)
                aviso(it, QStringLiteral("ADVERTENCIA: Procedimento Exige CBO Não Cadastrado"));
            else
                falha(QStringLiteral("012-Procedimento Exige CBO Não Cadastrado"));
        }
        if (!m_rules.Compativel_Tipo_Prestador(code, estab, m_cmp, m_dados.tipoPrestador))
            falha(QStringLiteral("013-Procedimento Incompativel com Tipo de Prestador"));
        if (!m_rules.Compativel_Gestao(code, m_cmp, Nome_Financiamento(tpfin)))
            falha(QStringLiteral("015-Procedimento Incompativel com gestao da secretaria."));
        return ok;
    }

    // What a procedure code decides whatever the establishment, asked once per code: a state's
    // competence repeats each code over thousands of establishments.
    struct Codigo {
        // Set once the entry is filled; entries live in m_codigos, indexed by procedure code
        // index.
        bool pronto = false;
        bool consulta = false;     // a specialised medical consultation
        bool livre = false;        // may be budgeted on any financing tab
        bool procedimento = false; // a procedure, not an aggregate
    };
    const Codigo &codigo(const Item &it)
    {
        Codigo &c = m_codigos[it.pa];
        if (c.pronto) return c;
        const QString &code = pa(it);
        c.consulta = Consulta_Medica(code, m_cmp);
        c.procedimento = Eh_Procedimento(code);
        c.livre = isOneOf(code, {"1703101", "2601101", "2601103", "2601104", "021102001", "021102002", "020101014",
                                 "030401051"}) ||
                  m_rules.Eh_Eletiva(m_cmp, code);
        // Because || short-circuits, no further Tem_Regra calls are made once the code is free.
        for (const char *regra : {"0002", "0005", "0004", "0010", "0012"})
            c.livre = c.livre || m_rules.Tem_Regra(code, m_cmp, QString::fromLatin1(regra));
        c.pronto = true;
        return c;
    }

    // The financing tab the procedure belongs to for the establishment, for a code not free of it.
    QString financiamentoEsperado(const QString &code, const QString &estab)
    {
        // Uses the same grouping as Tipo_Financ_Comparacao except for the increment case. For
        // example, at competence 202512 a PCM code whose establishment increment is not "0" gives
        // FAEC. Competences are compared as text.
        const QString ctf = m_rules.Financiamento_Procedimento(m_cmp, code, estab).trimmed();
        if (ctf == QLatin1String("PCA") || ctf == QLatin1String("PCF")) return TPFIN_PAB;
        if (ctf == QLatin1String("PRD") || ctf == QLatin1String("PCM")) {
            // From 202511 a procedure of the establishment's increment list is paid as FAEC.
            if (m_cmp >= QLatin1String("202511") && m_rules.Incremento_Estabelecimento(code) != QLatin1String("0"))
                return TPFIN_FAEC;
            return TPFIN_MAC;
        }
        if (ctf == QLatin1String("EST") || ctf == QLatin1String("REA")) return TPFIN_FAEC;
        return QStringLiteral("0");
    }

    void depoisDePassar(Item &it)
    {
        const Codigo &cod = codigo(it);
        if (cod.procedimento) {
            const Money esperado = Percentual_Incremento_Item(m_rules, texto1(it.tpfin), pa(it), uid(it), m_cmp);
            // The stored percentage and the expected one are compared as Money, so a difference
            // below Money's precision passes.
            if (Money::fromDouble(it.pc) != esperado) erro(it, QStringLiteral("016-Percentual de Incremento inválido"));
        }
        const Money vu = Money::fromDouble(it.vu);
        // The total is checked only when quantity and unit value are positive. The cents of vl
        // must equal those of vu times qt, so a unit value of 12.50 with a quantity of 3 needs
        // 37.50.
        if (it.qt > 0 && vu.raw() > 0 && Money::fromDouble(it.vl).cents() != (vu * it.qt).cents())
            erro(it, QStringLiteral("017-Valor total do procedimento inválido"));
        if (cod.consulta && nivelAgregado(it.napu))
            erro(it, QStringLiteral("018-Proced.deve possuir nivel de apuração apenas no proced."));
        if (nivelAgregado(it.napu) && vu.raw() == 0)
            erro(it, QStringLiteral("019-Proced.deve possuir valor unitario para sobra financeira"));
    }

    const QString &descricao(const Item &it)
    {
        // Each code's description is asked once; later items reuse the cached value.
        std::optional<QString> &d = m_descricoes[it.pa];
        if (!d) d = m_rules.Descricao_Procedimento(pa(it), m_cmp);
        return *d;
    }

    void erro(Item &it, const QString &msg)
    {
        // Records a finding that is not a warning; marking 'E' overrides any earlier 'A'.
        m_r.programacao.append(
            {Nome_Financiamento_Consistencia(texto1(it.tpfin)), uid(it), pa(it), descricao(it), msg, false});
        it.marca = 'E';
    }

    void aviso(Item &it, const QString &msg)
    {
        m_r.programacao.append(
            {Nome_Financiamento_Consistencia(texto1(it.tpfin)), uid(it), pa(it), descricao(it), msg, true});
        // An item already marked 'E' keeps that mark, so a warning never lowers an error.
        if (it.marca == '0') it.marca = 'A';
    }

    // Each checked item ends with the status of the run: only the rows whose status changes are
    // written, each once; an establishment whose checked items all end alike takes one statement.
    void gravaStatus()
    {
        ArmazemProgramacao armazem(m_tr); // its statements prepared once for every establishment
        std::vector<StatusItem> doEstab;
        size_t i = 0;
        while (i < m_itens.size()) {
            doEstab.clear();
            size_t fim = i;
            // Each contiguous block of one establishment is sent with each item's stored status
            // and the run's mark. Cancel is polled between establishments.
            for (; fim < m_itens.size() && m_itens[fim].uid == m_itens[i].uid; ++fim) {
                const Item &it = m_itens[fim];
                if (it.verificado())
                    doEstab.push_back({{uid(it), pa(it), texto1(it.tpfin)}, texto1(it.status), texto1(it.marca)});
            }
            if (m_progress.cancelled()) throw Cancelado{};
            armazem.gravaStatus(m_cmp, doEstab);
            i = fim;
        }
    }

    AppContext &m_ctx;
    RuleSource &m_rules;
    Progress &m_progress;
    ResultadoConsistencia &m_r;
    QString m_cmp;
    Transaction &m_tr;
    std::vector<Item> m_itens;
    std::vector<QString> m_uids, m_pas;               // the codes the items refer to
    std::vector<bool> m_semCadastro;                  // per establishment code: not in the registry
    std::vector<std::optional<QString>> m_descricoes; // per procedure code, asked once
    std::vector<Codigo> m_codigos;                    // per procedure code, decided once
    // These rely on m_cmp being declared above them, so it is already set when they are
    // initialised.
    const bool m_desde201501 = m_cmp >= QLatin1String("201501");
    const bool m_antes200809 = m_cmp < QLatin1String("200809");
    DadosEstabelecimento m_dados;
};

qint64 conta(Transaction &tr, const QString &sql, const QString &cmp)
{
    Query q(tr);
    q.add(sql);
    q.bind(QStringLiteral("CMP"), cmp);
    // Reads TOTALINHAS from the first row and returns 0 when there is none.
    return q.first() ? q.integer(QStringLiteral("TOTALINHAS")) : 0;
}

// Nothing of a run that did not end stays but what it said on the way.
void esvazia(ResultadoConsistencia &r)
{
    // The warnings are moved out before the reset and then put back.
    QList<Aviso> avisos = std::move(r.avisos);
    r = ResultadoConsistencia{};
    r.avisos = std::move(avisos);
}

void erroGeral(ResultadoConsistencia &r, const QString &msg)
{
    // A general finding carries only its message.
    r.programacao.append({QString(), QString(), QString(), QString(), msg, false});
}

} // namespace

ResultadoConsistencia Executa_Consistencia(AppContext &ctx, Progress &progress, RuleSource *rules)
{
    ResultadoConsistencia r;
    Executa_Consistencia(ctx, progress, r, rules);
    return r;
}

void Executa_Consistencia(AppContext &ctx, Progress &progress, ResultadoConsistencia &r, RuleSource *rules)
{
    // Resets the result first, so a reused object starts empty.
    r = ResultadoConsistencia{};
    const QString cmp = ctx.session.Competencia_Atual;
    Transaction &tr = ctx.dm.tx();
    std::unique_ptr<RulesCache> own;
    // Without a rule source, a RulesCache is built here and lives until the run ends.
    if (!rules) {
        own = std::make_unique<RulesCache>(ctx);
        rules = own.get();
    }
    try {
        UnitOfWork uow(tr);
        progress.setText(QStringLiteral("Aguarde: Consistência da Tabela de Valores 1/3"));
        Consiste_VPA(ctx, tr, progress, cmp, r.valores);

        progress.setText(QStringLiteral("Aguarde: Preparando Programação para Consistência 2/3"));
        const QString ups = QStringLiteral("select count(*) as TOTALINHAS from s_UPS Where UPS_CMP =:CMP");
        const QString pa = QStringLiteral("select count(*) as TOTALINHAS from s_PA Where PA_CMP =:CMP");
        // With no establishments, or no procedures, the run adds two general findings and marks
        // the whole competence STATUS_ERRO without running Verificador. The step is still
        // registered and committed.
        if (conta(tr, ups, cmp) == 0) {
            erroGeral(r, QStringLiteral("Nao foram encontrados estabelecimentos nesta competencia"));
            erroGeral(r, QStringLiteral("Por favor, importe o TXT RZOL novamente!"));
            ArmazemProgramacao(tr).marcaStatus(cmp, STATUS_ERRO);
        } else if (conta(tr, pa, cmp) == 0) {
            erroGeral(r, QStringLiteral("Nao foram encontrados procedimentos nesta competencia"));
            erroGeral(r, QStringLiteral("Por favor, importe o BDKWT novamente!"));
            ArmazemProgramacao(tr).marcaStatus(cmp, STATUS_ERRO);
        } else {
            progress.setText(QStringLiteral("Aguarde: Preparando Programação para Consistência 3/3"));
            Verificador(ctx, *rules, progress, r, cmp).run();
        }
        // A last cancel check before registering, so a cancel during the final step discards the
        // run.
        if (progress.cancelled()) throw Cancelado{};
        const qint64 avisos = r.programacao.avisos();
        // Rejections are the value-table findings plus the programming findings that are not
        // warnings. For example, 3 value findings and 10 programming findings of which 4 are
        // warnings give 9.
        const qint64 rejeicoes = r.valores.size() + r.programacao.size() - avisos;
        Registra_Etapa(tr, cmp, Etapa::Consistencia, ctx.session.LM_USERNAME, rejeicoes,
                       Resumo_Consistencia(r.valores.size(), r.programacao.size() - avisos, avisos));
        uow.commit();
        // concluida becomes true only after the commit has returned.
        r.concluida = true;
    } catch (const Cancelado &) {
        esvazia(r);
        throw;
    } catch (const DbError &e) {
        esvazia(r);
        throw Falha(MSG_CONSISTENCIA_PROBLEMAS + e.message());
    } catch (const ErroAchados &e) {
        esvazia(r);
        throw Falha(MSG_CONSISTENCIA_PROBLEMAS + e.message());
    } catch (const ChavesIndisponiveis &e) {
        esvazia(r);
        throw Falha(e.message());
    } catch (const std::bad_alloc &) {
        esvazia(r);
        throw Falha(QStringLiteral("!Falta de memoria! Muitos erros para apresentar!"));
    }
}

QString Resumo_Consistencia(qint64 valores, qint64 rejeicoes, qint64 avisos)
{
    // For example, (3, 6, 4) gives "3 na tabela de valores, 6 rejeições, 4 advertências".
    if (valores + rejeicoes + avisos == 0) return QStringLiteral("sem achados");
    return QStringLiteral("%1 na tabela de valores, %2 rejeições, %3 advertências")
        .arg(valores)
        .arg(rejeicoes)
        .arg(avisos);
}

bool Conclui_Consistencia(Session &session, const ResultadoConsistencia &r)
{
    // An unfinished run is false. With findings, EXP mode turns into ERRO and the result is false;
    // otherwise the result is true only in EXP mode.
    if (!r.concluida) return false;
    if (r.temAchados()) {
        if (session.Modo_Consistencia == QLatin1String("EXP")) session.Modo_Consistencia = QStringLiteral("ERRO");
        return false;
    }
    return session.Modo_Consistencia == QLatin1String("EXP");
}

} // namespace pqx
