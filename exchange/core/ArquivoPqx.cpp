#include "exchange/core/ArquivoPqx.h"
#include "base/Helpers.h"
#include "base/Encoding.h"

#include <algorithm>

namespace pqx
{

namespace
{

QString fixo(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

QString zeros(const QString &digits, int width) { return Zeros_Esquerda(digits.trimmed(), width); }

// Cuts the name at its first "." (folders untouched) and appends the extension.
QString trocaExtensao(const QString &chosen, const QString &ext, bool keepDot)
{
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = chosen.indexOf(QLatin1Char('.'), slash + 1);
    if (dot < 0) return chosen + QLatin1Char('.') + ext;
    return chosen.left(keepDot ? dot + 1 : dot) + (keepDot ? ext : QLatin1Char('.') + ext);
}

// A trimmed run of digits, or nothing.
bool digitos(const QString &field, qint64 &out)
{
    const QString t = field.trimmed();
    if (t.isEmpty() || t.size() > 18) return false;
    qint64 v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    out = v;
    return true;
}

} // namespace

QString Campo_Valor(Money v, int width)
{
    // Rounded to hundredths; marks and sign dropped, as the amount pattern's digits.
    const int64_t c = v.cents();
    return zeros(QString::number(c < 0 ? -c : c), width);
}

QString Linha_PQX(const ItemPqx &it)
{
    QString s;
    s.reserve(97);
    s += fixo(it.cmp, 6);
    s += fixo(it.uid, 7);
    s += fixo(it.pa, 9);
    s += fixo(it.tpfin, 1);
    s += fixo(it.napu, 1);
    s += zeros(QString::number(it.quantidade), 8);
    s += Campo_Valor(it.valorUnitario, 15);
    s += Campo_Valor(it.valorOrcado, 15);
    s += Campo_Valor(it.percentualIncr, 5);
    s += Campo_Valor(it.valorIncr, 15);
    s += Campo_Valor(it.total, 15);
    return s;
}

QString Nome_Arquivo_PQX(const QString &chosen) { return trocaExtensao(chosen, QStringLiteral("PQX"), true); }

QString Nome_Arquivo_Rej(const QString &chosen) { return trocaExtensao(chosen, QStringLiteral("rej"), false); }

QList<QByteArray> Linhas_Ate_Vazia(const QByteArray &bytes)
{
    QList<QByteArray> out;
    qsizetype pos = 0;
    const qsizetype n = bytes.size();
    while (pos < n) {
        qsizetype end = bytes.indexOf('\n', pos);
        qsizetype next = end < 0 ? n : end + 1;
        if (end < 0) end = n;
        qsizetype stop = end;
        if (stop > pos && bytes.at(stop - 1) == '\r') --stop;
        if (stop == pos) break; // the first empty line ends the file
        out.append(bytes.mid(pos, stop - pos));
        pos = next;
    }
    return out;
}

LeituraPqx Le_Linhas_PQX(const QByteArray &bytes, const QString &nomeArquivo)
{
    LeituraPqx r;
    const QList<QByteArray> raw = Linhas_Ate_Vazia(bytes);
    r.linhas.reserve(raw.size());
    auto recusa = [&](int numero, const QString &motivo) {
        r.linhas.clear();
        r.erro = QStringLiteral("Arquivo %1 não pode ser importado.\n\nLinha %2: %3")
                     .arg(nomeArquivo)
                     .arg(numero)
                     .arg(motivo);
        return r;
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const int numero = int(i + 1);
        const QString line = fromAnsi(raw.at(i));
        if (line.size() < 62)
            return recusa(numero,
                          QStringLiteral("a linha tem %1 caracteres; são necessários ao menos 62.").arg(line.size()));
        LinhaPqx l;
        l.numero = numero;
        l.cmp = line.mid(0, 6);
        l.uid = line.mid(6, 7).trimmed();
        l.pa = line.mid(13, 9).trimmed();
        l.tpfin = line.mid(22, 1).trimmed();
        l.napu = line.mid(23, 1).trimmed();
        qint64 vu = 0, vl = 0;
        if (!digitos(line.mid(24, 8), l.quantidade))
            return recusa(
                numero,
                QStringLiteral("a Quantidade Orçada (posições 25 a 32) não é um número: \"%1\".").arg(line.mid(24, 8)));
        if (!digitos(line.mid(32, 15), vu))
            return recusa(numero, QStringLiteral("o Valor Unitário/Médio (posições 33 a 47) não é um número: \"%1\".")
                                      .arg(line.mid(32, 15)));
        if (!digitos(line.mid(47, 15), vl))
            return recusa(
                numero,
                QStringLiteral("o Valor Orçado (posições 48 a 62) não é um número: \"%1\".").arg(line.mid(47, 15)));
        l.valorUnitario = Money::fromCents(vu);
        l.valorOrcado = Money::fromCents(vl);
        if (!r.linhas.isEmpty() && l.cmp != r.linhas.first().cmp)
            return recusa(numero, QStringLiteral("a competência %1 difere da competência %2 da primeira linha; "
                                                 "um arquivo de PQX traz uma só competência.")
                                      .arg(l.cmp, r.linhas.first().cmp));
        r.linhas.append(std::move(l));
    }
    return r;
}

} // namespace pqx
