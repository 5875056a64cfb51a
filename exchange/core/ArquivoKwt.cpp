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
    for (int b = 0; b < 256; ++b)
        t.bytes[b] = static_cast<unsigned char>(b);
    QSet<QChar> alvo;
    for (qsizetype i = 0; i < origem.size(); ++i) {
        const QChar de = origem[i], para = destino[i];
        if (de.isSpace() || para.isSpace()) return falha(QStringLiteral("a tabela não pode conter brancos"));
        if (toAnsi(QString(de)) == "?" && de != QLatin1Char('?'))
            return falha(QStringLiteral("caractere fora do código de página: ") + de);
        if (t.troca.contains(de) || alvo.contains(para))
            return falha(QStringLiteral("caractere repetido na tabela: ") + (t.troca.contains(de) ? de : para));
        t.troca.insert(de, para);
        alvo.insert(para);
        t.bytes[static_cast<unsigned char>(toAnsi(QString(de)).at(0))] =
            static_cast<unsigned char>(toAnsi(QString(para)).at(0));
    }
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
    const QString campo = QStringLiteral("PQX") + cmp + versao.leftJustified(11, QLatin1Char(' '), true);
    return Embaralha_Campo(campo, cmp, chaves) + QByteArray(122, ' ');
}

std::optional<QByteArray> Linha_Item_Kwt(const ItemKwt &item, const ChavesKwt &chaves)
{
    const QStringList campos = Campos_Item_Kwt(item);
    const QString texto = campos.join(QString());
    if (texto.size() != 138) return std::nullopt;
    for (QChar c : texto)
        if (!c.isDigit() || c.unicode() > 0x7F) return std::nullopt;
    QByteArray linha;
    for (const QString &c : campos)
        linha += Embaralha_Campo(c, item.cmp, chaves);
    linha += Embaralha_Campo(QString::number(Numero_Controle(texto)), item.cmp, chaves);
    if (linha.size() != 142) return std::nullopt;
    return linha;
}

} // namespace pqx
