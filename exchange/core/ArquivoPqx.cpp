/*
 * Turns programming items into fixed-width PQX lines and reads PQX files back into lines; it also
 * derives the file names. Writing appends field by field to a byte buffer through texto, numero
 * and valor, in the column order the reader slices by position. Motivo_Linha_PQX tells beforehand
 * whether those helpers would have to cut a field or write "X". Reading validates the whole text
 * against kLayoutPqx, then checks each line's bytes and slices its first 62 characters. It parses
 * the quantity and two amounts and requires every line to carry the first line's competence. The
 * list reader wraps the streaming reader and shares repeated texts between lines.
 */
#include "exchange/core/ArquivoPqx.h"
#include "base/Encoding.h"
#include "base/Helpers.h"

#include <QSet>

#include <algorithm>

namespace pqx
{

namespace
{

// Cuts the name at its first "." (folders untouched) and appends the extension.
QString trocaExtensao(const QString &chosen, const QString &ext, bool keepDot)
{
    // The file name starts after the last separator of either kind, so a dot in a folder never
    // counts; with no separator this is -1 and the search starts at 0. Example:
    // "dir.x/arq.txt.bak" becomes "dir.x/arq.PQX" for PQX, "arq" becomes "arq.PQX", and for rej
    // "dir.x/arq.txt" becomes "dir.x/arq.rej".
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = chosen.indexOf(QLatin1Char('.'), slash + 1);
    if (dot < 0) return chosen + QLatin1Char('.') + ext;
    return chosen.left(keepDot ? dot + 1 : dot) + (keepDot ? ext : QLatin1Char('.') + ext);
}

// The amount fields of a line: 15 digits of hundredths.
const AmountRange kCampo15 = AmountRange::hundredths(15);
// The largest increment percentage the file's 5-digit field holds (999,99 %).
const Money kMaiorIncremento = Money::fromCents(99999);

const AmountRange kTotal = AmountRange::doublePrecision();

// True when valor times quantidade, plus the largest increment the file can express, still lies in
// kTotal; an AmountError from the product or the percentage counts as not fitting. Example:
// quantity 2 at 100,00 gives 200,00, and 999,99 % of it adds 1.999,98, so 2.199,98 must fit.
bool cabeComIncremento(Money valor, qint64 quantidade = 1)
{
    try {
        const Money v = valor * quantidade;
        return kTotal.contains(v + v.percent(kMaiorIncremento));
    } catch (const AmountError &) {
        return false;
    }
}

// A trimmed run of digits, or nothing.
bool digitos(const QString &field, qint64 &out)
{
    const QString t = field.trimmed();
    // At most 18 digits keeps v below 10^18, inside qint64, so the loop cannot overflow; signs,
    // inner blanks and empty text are refused.
    if (t.isEmpty() || t.size() > 18) return false;
    qint64 v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    out = v;
    return true;
}

// The line is written as bytes: the export forms 100,000 of them, and a text per field costs more
// than the line itself.

// A text field cut or padded with blanks to its width.
void texto(QByteArray &out, const QString &s, int width)
{
    const qsizetype n = std::min<qsizetype>(s.size(), width);
    const QChar *c = s.constData();
    qsizetype i = 0;
    // When every kept character is ASCII, each one is appended as its own byte, skipping the
    // conversion through toAnsi.
    while (i < n && c[i].unicode() < 0x80)
        ++i;
    if (i == n)
        for (i = 0; i < n; ++i)
            out.append(char(c[i].unicode()));
    else
        out += toAnsi(s.left(n));
    // The padding counts characters kept, so "AB" in width 7 gets five blanks after it.
    out.append(width - n, ' ');
}

// Digits zero-filled to the width; "X" when they do not fit.
void numero(QByteArray &out, quint64 v, int width)
{
    // Digits are built from the right; 20 places hold the longest quint64, and the do-while writes
    // "0" for zero. Example: 42 in width 5 gives "00042", and 123456 gives a lone "X", which
    // shortens the line.
    char buf[20];
    int k = sizeof buf;
    do {
        buf[--k] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const int len = int(sizeof buf) - k;
    if (len > width) {
        out.append('X');
        return;
    }
    out.append(width - len, '0');
    out.append(buf + k, len);
}

// An amount as its hundredths, rounded, without marks or sign.
void valor(QByteArray &out, Money v, int width)
{
    const int64_t c = v.cents();
    // Only the magnitude is written; negating through quint64 avoids signed overflow even for the
    // most negative cents. Example: -12,34 is -1234 cents and gives "000000000001234" in width 15.
    numero(out, c < 0 ? 0 - quint64(c) : quint64(c), width);
}

} // namespace

// The checks run in the order texts, quantity, amounts, and the first problem is returned, so the
// message names one field; the widths match those that Anexa_Linha_PQX writes.
QString Motivo_Linha_PQX(const ItemPqx &it)
{
    const struct {
        const char *nome;
        const QString &texto;
        int largura;
    } textos[] = {{"a competência", it.cmp, 6},
                  {"o código do estabelecimento", it.uid, 7},
                  {"o código do procedimento", it.pa, 9},
                  {"o tipo de financiamento", it.tpfin, 1},
                  {"o nível de apuração", it.napu, 1}};
    for (const auto &t : textos)
        if (t.texto.size() > t.largura)
            return QStringLiteral("%1 (%2) tem %3 caracteres; o campo tem %4")
                .arg(QString::fromUtf8(t.nome), t.texto)
                .arg(t.texto.size())
                .arg(t.largura);
    // Counts decimal digits, 1 for zero; e.g. 1.234,56 is 123456 cents, 6 digits, and fits a
    // 15-wide field. This lambda hides the file-level digitos.
    const auto digitos = [](quint64 v) {
        int n = 1;
        while (v >= 10) {
            v /= 10;
            ++n;
        }
        return n;
    };
    if (it.quantidade < 0) return QStringLiteral("a Quantidade Orçada (%1) é negativa").arg(it.quantidade);
    if (digitos(quint64(it.quantidade)) > 8)
        return QStringLiteral("a Quantidade Orçada (%1) tem mais de 8 dígitos").arg(it.quantidade);
    const struct {
        const char *nome;
        Money valor;
        int largura;
    } valores[] = {{"o Valor Unitário/Médio", it.valorUnitario, 15},
                   {"o Valor Orçado", it.valorOrcado, 15},
                   {"o Percentual de Incremento", it.percentualIncr, 5},
                   {"o Valor do Incremento", it.valorIncr, 15},
                   {"o Valor Total", it.total, 15}};
    for (const auto &v : valores) {
        const int64_t c = v.valor.cents();
        if (c < 0) return QStringLiteral("%1 (%2) é negativo").arg(QString::fromUtf8(v.nome), v.valor.format(2));
        if (digitos(quint64(c)) > v.largura)
            return QStringLiteral("%1 (%2) tem mais de %3 dígitos")
                .arg(QString::fromUtf8(v.nome), v.valor.format(2))
                .arg(v.largura);
    }
    return {};
}

QString Campo_Valor(Money v, int width)
{
    QByteArray b;
    valor(b, v, width);
    return QString::fromLatin1(b);
}

// The widths add up to 97: 6+7+9+1+1+8, then 15, 15, 5, 15, 15. These are the positions that
// Le_Linhas_PQX slices back for its first 62 characters.
void Anexa_Linha_PQX(QByteArray &out, const ItemPqx &it)
{
    texto(out, it.cmp, 6);
    texto(out, it.uid, 7);
    texto(out, it.pa, 9);
    texto(out, it.tpfin, 1);
    texto(out, it.napu, 1);
    if (it.quantidade >= 0)
        numero(out, quint64(it.quantidade), 8);
    else // the sign stays where the digits are, as the number's text has it
        out += toAnsi(Zeros_Esquerda(QString::number(it.quantidade), 8));
    valor(out, it.valorUnitario, 15);
    valor(out, it.valorOrcado, 15);
    valor(out, it.percentualIncr, 5);
    valor(out, it.valorIncr, 15);
    valor(out, it.total, 15);
}

QString Linha_PQX(const ItemPqx &it)
{
    QByteArray b;
    b.reserve(kTamanhoLinhaPqx);
    Anexa_Linha_PQX(b, it);
    return fromAnsi(b);
}

QString Nome_Arquivo_PQX(const QString &chosen) { return trocaExtensao(chosen, QStringLiteral("PQX"), true); }

QString Nome_Arquivo_Rej(const QString &chosen) { return trocaExtensao(chosen, QStringLiteral("rej"), false); }

QString Mensagem_Recusa_Importacao(const TextRefused &e)
{
    return QStringLiteral("Arquivo %1 não pode ser importado.\n\nLinha %2: %3")
        .arg(e.file())
        .arg(e.line())
        .arg(e.reason());
}

LeituraPqx Le_Linhas_PQX(const QByteArray &bytes, const QString &nomeArquivo)
{
    LeituraPqx r;
    // Every line kept has 62 characters and its end at least.
    r.linhas.reserve(bytes.size() / 63 + 1);
    // A file repeats few competences, establishments, procedures and codes: each line shares the
    // one copy of its texts instead of holding its own.
    QSet<QString> textos;
    // QSet::insert returns the element already stored when an equal text is present; assigning it
    // shares that copy through QString's implicit sharing.
    const auto unico = [&textos](QString &t) { t = *textos.insert(t); };
    r.erro = Le_Linhas_PQX(bytes, nomeArquivo, [&](LinhaPqx &&l) {
        for (QString *t : {&l.cmp, &l.uid, &l.pa, &l.tpfin, &l.napu})
            unico(*t);
        r.linhas.append(std::move(l));
    });
    // On refusal, the lines read before it are dropped and squeeze gives back their memory.
    if (!r.erro.isEmpty()) {
        r.linhas.clear();
        r.linhas.squeeze();
    }
    return r;
}

QString Le_Linhas_PQX(QByteArrayView bytes, const QString &nomeArquivo, const std::function<void(LinhaPqx &&)> &linha)
{
    try {
        checkWholeText(bytes, nomeArquivo, kLayoutPqx);
    } catch (const TextRefused &e) {
        return Mensagem_Recusa_Importacao(e);
    }
    QString erro, primeira;
    int numero = 0;
    // Builds the same message as Mensagem_Recusa_Importacao with the current line number; its
    // false is what each refusal returns from the line callback.
    auto recusa = [&](const QString &motivo) {
        erro = QStringLiteral("Arquivo %1 não pode ser importado.\n\nLinha %2: %3")
                   .arg(nomeArquivo)
                   .arg(numero)
                   .arg(motivo);
        return false;
    };
    forEachLine(bytes, kLayoutPqx, [&](QByteArrayView bytesLinha, int n) {
        numero = n;
        for (qsizetype c = 0; c < bytesLinha.size(); ++c) {
            const uchar b = uchar(bytesLinha.at(c));
            // Checked on the raw bytes before decoding, with a 1-based position: a tab as the
            // first byte reports "código 9 na posição 1".
            if (b < 0x20 || b == 0x7F)
                return recusa(QStringLiteral("caractere de controle (código %1) na posição %2.").arg(b).arg(c + 1));
        }
        const QString line = fromAnsi(bytesLinha.data(), int(bytesLinha.size()));
        if (line.size() < 62)
            return recusa(QStringLiteral("a linha tem %1 caracteres; são necessários ao menos 62.").arg(line.size()));
        LinhaPqx l;
        l.numero = numero;
        // The competence keeps its blanks so the comparison with the first line is exact; the
        // other texts are trimmed.
        l.cmp = line.mid(0, 6);
        l.uid = line.mid(6, 7).trimmed();
        l.pa = line.mid(13, 9).trimmed();
        l.tpfin = line.mid(22, 1).trimmed();
        l.napu = line.mid(23, 1).trimmed();
        // The 8-character field always stays within digitos' 18-digit limit, so only blanks, an
        // empty field or a non-digit refuse here.
        if (!digitos(line.mid(24, 8), l.quantidade))
            return recusa(
                QStringLiteral("a Quantidade Orçada (posições 25 a 32) não é um número: \"%1\".").arg(line.mid(24, 8)));
        const AmountRead vu = Money::read(QStringView(line).mid(32, 15), AmountForm::Hundredths, kCampo15);
        if (!vu.ok()) return recusa(vu.message(QStringLiteral("Valor Unitário/Médio (posições 33 a 47)")));
        const AmountRead vl = Money::read(QStringView(line).mid(47, 15), AmountForm::Hundredths, kCampo15);
        if (!vl.ok()) return recusa(vl.message(QStringLiteral("Valor Orçado (posições 48 a 62)")));
        l.valorUnitario = vu.value();
        l.valorOrcado = vl.value();
        // The stored item is priced again (quantity x unit value) and takes its increment; with the
        // largest increment the file can express it must still fit the total column, or no later
        // pass could price the competence.
        if (!cabeComIncremento(l.valorOrcado) || !cabeComIncremento(l.valorUnitario, l.quantidade))
            return recusa(QStringLiteral("o Valor Orçado (Quantidade %1 x Valor Unitário %2, ou %3 informado), "
                                         "com o maior incremento que o arquivo admite (999,99 %), passa do "
                                         "limite de %4.")
                              .arg(QString::number(l.quantidade), l.valorUnitario.format(), l.valorOrcado.format(),
                                   Money::fromRaw(kTotal.maxRaw()).format()));
        if (numero == 1)
            primeira = l.cmp;
        else if (l.cmp != primeira)
            return recusa(QStringLiteral("a competência %1 difere da competência %2 da primeira linha; "
                                         "um arquivo de PQX traz uma só competência.")
                              .arg(l.cmp, primeira));
        linha(std::move(l));
        return true;
    });
    return erro;
}

} // namespace pqx
