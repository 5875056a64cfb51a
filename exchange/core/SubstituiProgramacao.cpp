/*
 * Replaces the stored programming items of one competence with a file's items while rewriting as
 * few rows as possible. bloqueia must run first. It reads the column types and locks the
 * competence's items. It keeps those of the chosen establishments and financing types as encoded
 * key bytes, each mapped to its encoded value and increment bytes. aplica then encodes each file
 * item the same way and marks the stored rows it matches. It classifies every item as kept,
 * updated or inserted, lets exclui delete the unmatched stored rows, and then writes through
 * BulkWriters created on first use.
 */
#include "exchange/core/SubstituiProgramacao.h"
#include "base/Encoding.h"
#include "db/core/BulkWriter.h"
#include "programming/core/ApplyRules.h"

namespace pqx
{

namespace
{

// Key columns in the order of the encoded key: UID, then PA, then TPFIN. The byte offsets used in
// bloqueia and exclui depend on this order.
const QStringList kChave{QStringLiteral("IPU_UID"), QStringLiteral("IPU_PA"), QStringLiteral("IPU_TPFIN")};
// Value columns in the order of both the Gravado::valores bytes and linha's value cells. Changing
// the order here changes both sides together.
const QStringList kValores{QStringLiteral("IPU_NAPU"), QStringLiteral("IPU_QT_O"),   QStringLiteral("IPU_VU_O"),
                           QStringLiteral("IPU_VL_O"), QStringLiteral("IPU_STATUS"), QStringLiteral("IPU_QT_P"),
                           QStringLiteral("IPU_VU_P"), QStringLiteral("IPU_VL_P"),   QStringLiteral("IPU_QT_A"),
                           QStringLiteral("IPU_VU_A"), QStringLiteral("IPU_VL_A"),   QStringLiteral("IPU_AUX")};
const QStringList kIncrementos{QStringLiteral("IPU_PC_INCR"), QStringLiteral("IPU_VL_INCR"),
                               QStringLiteral("IPU_TT_O")};

// Produces the same fixed-width layout readEncoded delivers for these column types. The result can
// therefore be compared byte for byte with a stored row and used as its hash key.
QByteArray codifica(const std::vector<ColumnType> &tipos, const Row &celulas)
{
    QByteArray out(encodedWidth(tipos), '\0');
    encodeCells(tipos, celulas.data(), out.data());
    return out;
}

// An empty string is bound as NULL, anything else as ANSI text.
void texto(Cell &c, const QString &s)
{
    if (s.isEmpty())
        c.setNull();
    else
        c.setText(toAnsi(s));
}

} // namespace

SubstituicaoProgramacao::SubstituicaoProgramacao(Transaction &tr, const QString &cmp, const QSet<QString> &estabs,
                                                 const QStringList &tipos)
    : m_tr(tr), m_cmp(cmp), m_estabs(estabs)
{
    // Codes are trimmed and blanks dropped, so " 1 " and "1" select the same type.
    for (const QString &t : tipos)
        if (!t.trimmed().isEmpty()) m_tipos << t.trimmed();
}

SubstituicaoProgramacao::~SubstituicaoProgramacao() = default;

void SubstituicaoProgramacao::bloqueia()
{
    m_chave = columnTypes(m_tr, QStringLiteral("S_IPU"), kChave);
    m_valores = columnTypes(m_tr, QStringLiteral("S_IPU"), kValores);
    m_incrementos = columnTypes(m_tr, QStringLiteral("S_IPU"), kIncrementos);
    m_tipoCmp = columnTypes(m_tr, QStringLiteral("S_IPU"), {QStringLiteral("IPU_CMP")});
    // Index 1 of the key types is IPU_PA.
    m_paVariavel = m_chave[1].sqlType().startsWith(QLatin1String("VARCHAR")); // its length is the code's
    std::vector<ColumnType> todas = m_chave;
    todas.insert(todas.end(), m_valores.begin(), m_valores.end());
    todas.insert(todas.end(), m_incrementos.begin(), m_incrementos.end());
    const int wChave = encodedWidth(m_chave), wValores = encodedWidth(m_valores), wIncr = encodedWidth(m_incrementos);
    const int wUid = m_chave[0].encodedWidth(), wPa = m_chave[1].encodedWidth();

    // Every item of the competence is locked, as any import of programming does; only those of
    // the chosen establishments and types are kept.
    const QString sql = QStringLiteral("select %1, %2, %3 from S_IPU where IPU_CMP = :CMP for update with lock")
                            .arg(kChave.join(QStringLiteral(", ")), kValores.join(QStringLiteral(", ")),
                                 kIncrementos.join(QStringLiteral(", ")));
    // Each row arrives as one buffer: the key, then the values, then the increments, each field at
    // its encoded width.
    readEncoded(m_tr, sql, todas,
                [&](const char *r) {
                    // Decodes one text field by skipping its first byte and dropping trailing
                    // blanks from the other w - 1 bytes. With w = 8 and text "1234   ", n falls
                    // from 7 to 4, giving "1234".
                    const auto campo = [](const char *p, int w) {
                        int n = w - 1;
                        while (n > 0 && p[1 + n - 1] == ' ')
                            --n;
                        return fromAnsi(QByteArray(p + 1, n));
                    };
                    if (!m_estabs.contains(campo(r, wUid))) return;
                    // TPFIN follows UID and PA in the key bytes.
                    if (!m_tipos.contains(campo(r + wUid + wPa, m_chave[2].encodedWidth()))) return;
                    // Only the key bytes form the hash key. The rest is kept in two parts so that
                    // aplica can compare values and increments separately.
                    m_gravados.insert(QByteArray(r, wChave), Gravado{QByteArray(r + wChave, wValores),
                                                                     QByteArray(r + wChave + wValores, wIncr)});
                },
                {toAnsi(m_cmp)});
}

SubstituicaoProgramacao::Linha SubstituicaoProgramacao::linha(const ItemGravacao &item) const
{
    Linha l;
    l.chave.resize(kChave.size());
    texto(l.chave[0], item.uid);
    texto(l.chave[1], item.pa);
    texto(l.chave[2], item.tpfin);
    l.valores.resize(kValores.size());
    texto(l.valores[0], item.napu);
    l.valores[1].setNumber(double(item.quantidade));
    l.valores[2].setNumber(item.valorUnitario.toDouble());
    l.valores[3].setNumber(item.valorOrcado.toDouble());
    texto(l.valores[4], item.status);
    // An item without increment as the increments pass leaves it, so that the pass has nothing to
    // write for it; any other item gets its increment from the pass, as a new row would.
    l.incrementos.resize(kIncrementos.size());
    // The increments are filled only when the PA column is variable-length and
    // Procedimento_Dos_Incrementos accepts the code. Otherwise the three cells stay as
    // constructed.
    if (m_paVariavel && Procedimento_Dos_Incrementos(item.pa)) {
        l.incrementos[0].setNumber(0);
        l.incrementos[1].setNumber(0);
        // The total is computed on raw amounts. For example, a unit value of 2.50 with quantity 4
        // gives 10.00.
        l.incrementos[2].setNumber(Money::fromRaw(item.valorUnitario.raw() * item.quantidade).toDouble());
    }
    return l;
}

bool SubstituicaoProgramacao::aplica(const std::vector<ItemGravacao> &itens,
                                     const std::function<bool(qsizetype)> &continua)
{
    // What each item needs, before anything is written: the deletions go first.
    enum Acao : unsigned char { Manter, Alterar, Inserir };
    // An item stays Inserir when its key is not stored, or when an earlier item of the file
    // already matched that key.
    std::vector<Acao> acoes(itens.size(), Inserir);
    for (size_t i = 0; i < itens.size(); ++i) {
        const Linha l = linha(itens[i]);
        auto it = m_gravados.find(codifica(m_chave, l.chave));
        if (it == m_gravados.end() || it->visto) continue;
        it->visto = true;
        // Kept only when it is byte for byte the row the insert would write: the passes after the
        // import then see the same rows either way.
        const bool igual =
            it->valores == codifica(m_valores, l.valores) && it->incrementos == codifica(m_incrementos, l.incrementos);
        acoes[i] = igual ? Manter : Alterar;
    }
    // m_atual stays -1 throughout exclui, so a failure while deleting names no item.
    m_atual = -1;
    exclui();
    for (size_t i = 0; i < itens.size(); ++i) {
        // m_atual is set before writing, so atual() names the item whose update or insert threw.
        // It also stays set when continua stops the loop.
        m_atual = qsizetype(i);
        // linha is rebuilt rather than kept from the first pass. Manter items write nothing but
        // still get their continua call.
        if (acoes[i] == Alterar)
            altera(linha(itens[i]));
        else if (acoes[i] == Inserir)
            insere(linha(itens[i]));
        if (!continua(qsizetype(i))) return false;
    }
    m_atual = -1;
    return true;
}

void SubstituicaoProgramacao::altera(const Linha &l)
{
    // The statement is prepared on the first changed item. Its parameters are values, increments,
    // key, then competence, and the row built below must follow that order.
    if (!m_update) {
        QStringList sets;
        for (const QString &c : kValores + kIncrementos)
            sets << c + QStringLiteral(" = :") + c;
        std::vector<ColumnType> tipos = m_valores;
        tipos.insert(tipos.end(), m_incrementos.begin(), m_incrementos.end());
        tipos.insert(tipos.end(), m_chave.begin(), m_chave.end());
        tipos.push_back(m_tipoCmp.front());
        m_update = std::make_unique<BulkWriter>(
            m_tr,
            QStringLiteral("update S_IPU set %1 where IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN and "
                           "IPU_CMP = :CMP")
                .arg(sets.join(QStringLiteral(", "))),
            tipos);
        m_update->setBlockRows(1); // a refused row is the one being written
    }
    Row r = l.valores;
    r.insert(r.end(), l.incrementos.begin(), l.incrementos.end());
    r.insert(r.end(), l.chave.begin(), l.chave.end());
    r.emplace_back().setText(toAnsi(m_cmp));
    m_update->add(r);
}

void SubstituicaoProgramacao::insere(const Linha &l)
{
    // The statement is prepared on the first new item. Its columns are CMP, key, values,
    // increments, the same order the row is assembled in.
    if (!m_insert) {
        std::vector<ColumnType> tipos = m_tipoCmp;
        tipos.insert(tipos.end(), m_chave.begin(), m_chave.end());
        tipos.insert(tipos.end(), m_valores.begin(), m_valores.end());
        tipos.insert(tipos.end(), m_incrementos.begin(), m_incrementos.end());
        const QStringList cols = QStringList{QStringLiteral("IPU_CMP")} + kChave + kValores + kIncrementos;
        m_insert = std::make_unique<BulkWriter>(m_tr, insertSql(QStringLiteral("S_IPU"), cols), tipos);
        m_insert->setBlockRows(1);
    }
    Row r(1);
    r[0].setText(toAnsi(m_cmp));
    r.insert(r.end(), l.chave.begin(), l.chave.end());
    r.insert(r.end(), l.valores.begin(), l.valores.end());
    r.insert(r.end(), l.incrementos.begin(), l.incrementos.end());
    m_insert->add(r);
}

// The replaced items the file does not bring: an establishment that keeps none of them loses them
// in one statement, the others one by one.
void SubstituicaoProgramacao::exclui()
{
    const int wUid = m_chave[0].encodedWidth(), wPa = m_chave[1].encodedWidth(), wTp = m_chave[2].encodedWidth();
    QHash<QByteArray, int> fica; // establishment (encoded) -> items it keeps
    // Every stored establishment gets an entry, even one with zero seen items, because += creates
    // it.
    for (auto it = m_gravados.cbegin(); it != m_gravados.cend(); ++it)
        fica[it.key().left(wUid)] += it->visto ? 1 : 0;

    // Parameters of the whole-establishment delete: competence, UID and three TPFIN slots.
    std::vector<ColumnType> tipos{m_tipoCmp.front(), m_chave[0]};
    for (int i = 0; i < 3; ++i)
        tipos.push_back(m_chave[2]);
    BulkWriter todos(
        m_tr, QStringLiteral("delete from S_IPU where IPU_CMP = :CMP and IPU_UID = :UID and IPU_TPFIN in (:T1, :T2, :T3)"),
        tipos);
    todos.setBlockRows(1);
    tipos = m_chave;
    tipos.push_back(m_tipoCmp.front());
    BulkWriter um(
        m_tr, QStringLiteral("delete from S_IPU where IPU_UID = :UID and IPU_PA = :PA and IPU_TPFIN = :TPFIN and IPU_CMP = :CMP"),
        tipos);
    um.setBlockRows(1);

    // A zero first byte binds NULL. Otherwise the text after that byte is bound with its padding.
    const auto campo = [](Cell &c, const char *p, int w) {
        if (*p == 0)
            c.setNull();
        else
            c.setText(p + 1, w - 1);
    };
    // An establishment that keeps none of its stored items loses all of them in one statement. For
    // example, 3 stored items and none in the file gives one delete. If the file brings 1 of the
    // 3, the loop below issues two single deletes instead.
    for (auto f = fica.cbegin(); f != fica.cend(); ++f) {
        if (f.value() != 0) continue;
        Row r(5);
        r[0].setText(toAnsi(m_cmp));
        campo(r[1], f.key().constData(), wUid);
        for (int i = 0; i < 3; ++i)
            r[2 + i].setText(i < m_tipos.size() ? toAnsi(m_tipos[i]) : QByteArray());
        todos.add(r);
    }
    for (auto it = m_gravados.cbegin(); it != m_gravados.cend(); ++it) {
        if (it->visto) continue;
        const char *k = it.key().constData();
        // This item was already removed by its establishment's whole delete above.
        if (fica.value(it.key().left(wUid)) == 0) continue;
        Row r(4);
        campo(r[0], k, wUid);
        campo(r[1], k + wUid, wPa);
        campo(r[2], k + wUid + wPa, wTp);
        r[3].setText(toAnsi(m_cmp));
        um.add(r);
    }
}

} // namespace pqx
