/*
 * Builds the lines of the exported programming file from items and the keys of the keys file.
 * Fields are scrambled with the value codec keys before competence 201408 and with a byte
 * substitution table from then on. An item line is its 14 zero-filled fields, 138 digits, plus the
 * Numero_Controle of those digits, each part scrambled separately; from 201408 a direct path
 * builds and maps the whole line at once and falls back to the field-by-field path when it cannot.
 */
#include "exchange/core/ArquivoKwt.h"
#include "base/Helpers.h"
#include "base/IniFile.h"
#include "base/Encoding.h"
#include "exchange/core/ArquivoAcompanhamento.h"

#include <QSet>

namespace pqx
{

std::optional<TabelaSubstituicao> Tabela_Substituicao(const QString &origem, const QString &destino, QString *why)
{
    auto falha = [why](const QString &m) -> std::optional<TabelaSubstituicao> {
        if (why) *why = m;
        return std::nullopt;
    };
    if (origem.isEmpty() || origem.size() != destino.size())
        return falha(QStringLiteral("ORIGEM e DESTINO devem ter o mesmo tamanho"));
    TabelaSubstituicao t;
    // Bytes outside the table map to themselves.
    for (int b = 0; b < 256; ++b)
        t.bytes[b] = static_cast<unsigned char>(b);
    QSet<QChar> alvo;
    for (qsizetype i = 0; i < origem.size(); ++i) {
        const QChar de = origem[i], para = destino[i];
        if (de.isSpace() || para.isSpace()) return falha(QStringLiteral("a tabela não pode conter brancos"));
        // A character that converts to "?" without being '?' has no byte of its own and cannot be
        // mapped byte by byte.
        if (toAnsi(QString(de)) == "?" && de != QLatin1Char('?'))
            return falha(QStringLiteral("caractere fora do código de página: ") + de);
        // Each character may appear once in ORIGEM and once in DESTINO, so the mapping is
        // one-to-one.
        if (t.troca.contains(de) || alvo.contains(para))
            return falha(QStringLiteral("caractere repetido na tabela: ") + (t.troca.contains(de) ? de : para));
        t.troca.insert(de, para);
        alvo.insert(para);
        t.bytes[static_cast<unsigned char>(toAnsi(QString(de)).at(0))] =
            static_cast<unsigned char>(toAnsi(QString(para)).at(0));
    }
    // With equal sizes this makes DESTINO a reordering of ORIGEM: ORIGEM "12" with DESTINO "21"
    // swaps the two, while DESTINO "13" is refused since '3' is not in ORIGEM.
    for (QChar c : std::as_const(alvo))
        if (!t.troca.contains(c)) return falha(QStringLiteral("DESTINO contém caractere fora de ORIGEM: ") + c);
    return t;
}

std::optional<ChavesKwt> Carrega_Chaves_Kwt(QString *why)
{
    ChavesKwt k;
    const auto desloc = loadValueCodecKeys(why);
    if (!desloc) return std::nullopt;
    k.deslocamento = *desloc;
    const IniFile ini(keysFilePath());
    QString motivo;
    const auto tabela =
        Tabela_Substituicao(ini.read(QStringLiteral("KWT_SUBSTITUICAO"), QStringLiteral("ORIGEM")),
                            ini.read(QStringLiteral("KWT_SUBSTITUICAO"), QStringLiteral("DESTINO")), &motivo);
    if (!tabela) {
        if (why) *why = QStringLiteral("tabela KWT_SUBSTITUICAO inválida em %1: %2").arg(keysFilePath(), motivo);
        return std::nullopt;
    }
    k.substituicao = *tabela;
    return k;
}

QByteArray Embaralha_Campo(const QString &campo, const QString &cmp, const ChavesKwt &chaves)
{
    // Competences are six-digit YYYYMM texts, so text order is time order.
    if (cmp < QLatin1String("201408")) return toAnsi(Codifica_Valor(campo, chaves.deslocamento));
    QByteArray out = toAnsi(campo);
    for (char &c : out)
        c = char(chaves.substituicao.bytes[static_cast<unsigned char>(c)]);
    return out;
}

namespace
{

QString quantidade(qint64 q) { return Zeros_Esquerda(QString::number(q), 8); }
QString valor(Money v)
{
    const qint64 c = v.cents();
    // Cents of -1234 give "000000000001234".
    return Zeros_Esquerda(QString::number(c < 0 ? -c : c), 15); // the sign is dropped with the marks
}

} // namespace

QStringList Campos_Item_Kwt(const ItemKwt &i)
{
    return {i.cmp,        i.uid,        i.pa,
            i.tpfin,      i.napu,       quantidade(i.qtO),
            valor(i.vuO), valor(i.ttO), quantidade(i.qtP),
            valor(i.vuP), valor(i.vlP), quantidade(i.qtA),
            valor(i.vuA), valor(i.vlA)};
}

QByteArray Linha_Cabecalho_Kwt(const QString &cmp, const QString &versao, const ChavesKwt &chaves)
{
    // "PQX", the six-digit competence and the version cut or padded to 11 make 20 characters
    // before scrambling.
    const QString campo = QStringLiteral("PQX") + cmp + versao.leftJustified(11, QLatin1Char(' '), true);
    return Embaralha_Campo(campo, cmp, chaves) + QByteArray(122, ' ');
}

namespace
{

// The item line of the substitution era straight into bytes: the table maps byte by byte, so
// mapping the whole line is the same as mapping every field. False when a field is not plain
// digits of its width (the general road then decides).
bool linhaSubstituida(QByteArray &out, const ItemKwt &i, const TabelaSubstituicao &t)
{
    char buf[142];
    // n is the write position in buf; each helper refuses anything that would run past its 142
    // bytes.
    int n = 0;
    const auto texto = [&](const QString &s) {
        if (n + s.size() > qsizetype(sizeof buf)) return false;
        for (QChar c : s) {
            if (c.unicode() < '0' || c.unicode() > '9') return false;
            buf[n++] = char(c.unicode());
        }
        return true;
    };
    const auto numero = [&](qint64 v, int largura) {
        if (v < 0 || n + largura > int(sizeof buf)) return false;
        // Digits are written right to left; a leftover v means the value was too wide: numero(123,
        // 8) writes "00000123" and succeeds, numero(123456789, 8) fails.
        for (int k = largura - 1; k >= 0; --k, v /= 10)
            buf[n + k] = char('0' + v % 10);
        n += largura;
        return v == 0;
    };
    const auto valor = [&](Money m) {
        const qint64 c = m.cents();
        return numero(c < 0 ? -c : c, 15);
    };
    if (!(texto(i.cmp) && texto(i.uid) && texto(i.pa) && texto(i.tpfin) && texto(i.napu) && numero(i.qtO, 8) &&
          valor(i.vuO) && valor(i.ttO) && numero(i.qtP, 8) && valor(i.vuP) && valor(i.vlP) && numero(i.qtA, 8) &&
          valor(i.vuA) && valor(i.vlA) && n == 138))
        return false;
    int soma = 0;
    for (int k = 0; k < 138; ++k)
        soma += buf[k] - '0';
    // Written at positions 139 to 142, after the 138 digits the check above required.
    numero(soma % 1111 + 1111, 4); // the control number: always four digits
    for (char &c : buf)
        c = char(t.bytes[static_cast<unsigned char>(c)]);
    // Nothing is appended until every field has passed, so a false return leaves out as it was.
    out.append(buf, sizeof buf);
    return true;
}

} // namespace

bool Anexa_Linha_Item_Kwt(QByteArray &destino, const ItemKwt &item, const ChavesKwt &chaves)
{
    // Only from 201408 on; when the direct path refuses, the field-by-field path below decides.
    if (item.cmp >= QLatin1String("201408") && linhaSubstituida(destino, item, chaves.substituicao)) return true;
    const QStringList campos = Campos_Item_Kwt(item);
    const QString texto = campos.join(QString());
    if (texto.size() != 138) return false;
    for (QChar c : texto)
        if (!c.isDigit() || c.unicode() > 0x7F) return false;
    QByteArray linha;
    for (const QString &c : campos)
        linha += Embaralha_Campo(c, item.cmp, chaves);
    // The control number is scrambled as a field of its own, like the others.
    linha += Embaralha_Campo(QString::number(Numero_Controle(texto)), item.cmp, chaves);
    if (linha.size() != 142) return false;
    // destino is touched only after every check, so a refused item leaves it unchanged.
    destino += linha;
    return true;
}

std::optional<QByteArray> Linha_Item_Kwt(const ItemKwt &item, const ChavesKwt &chaves)
{
    QByteArray linha;
    if (!Anexa_Linha_Item_Kwt(linha, item, chaves)) return std::nullopt;
    return linha;
}

} // namespace pqx
