/*
 * Reads the follow-up file into item lines in one pass. The whole text is checked against the
 * 142-character layout first, then the lines are collected, the header is checked for its "KWT"
 * mark and minimum version, and each item line is checked in turn for length, digits, control
 * number, amounts that fit and a single competence. The first failure discards every line read so
 * far and returns only the message, so a caller never gets part of a file. Numero_Controle is also
 * used by the exporter to close its item lines.
 */
#include "exchange/core/ArquivoAcompanhamento.h"
#include "base/Encoding.h"
#include "exchange/core/ArquivoPqx.h"

#include <tuple>

namespace pqx
{

int Numero_Controle(const QString &digitos)
{
    int soma = 0;
    for (QChar c : digitos)
        soma += c.unicode() - '0';
    // The result always lies between 1111 and 2221, so it fills the four-character control field;
    // "123" sums to 6 and gives 1117.
    return soma % 1111 + 1111;
}

namespace
{

struct Campo {
    // Positions are 1-based as in the layout; campo and valor subtract one before calling mid.
    int inicio, tamanho; // inicio from 1
    const char *rotulo;
};
// Positions 1 to 138 and the labels of the corruption message.
const Campo kCampos[] = {
    {1, 6, "Competencia:              "},    {7, 7, "Estabelecimento:          "},
    {14, 9, "Procedimento:             "},   {23, 1, "Financiamento:            "},
    {24, 1, "Nível de Apuração:        "},   {25, 8, "Quantidade Orçada:        "},
    {33, 15, "Valor Unitário Orçado:    "},  {48, 15, "Valor Total Orçado:       "},
    {63, 8, "Quantidade Produzida:     "},   {71, 15, "Valor Unitário Produzido: "},
    {86, 15, "Valor total produzido:    "},  {101, 8, "Quantidade Aprovada:      "},
    {109, 15, "Valor Unitário Aprovado:  "}, {124, 15, "Valor Total Aprovado:     "},
};

// campo(line, 7, 7) takes indexes 6 to 12, the establishment code.
QString campo(const QString &line, int inicio, int tamanho) { return line.mid(inicio - 1, tamanho); }

// An amount field of hundredths (its digits were checked with the line).
Money valor(const QString &line, int inicio, int tamanho)
{
    // The allowed range is taken from the field width.
    return Money::read(QStringView(line).mid(inicio - 1, tamanho), AmountForm::Hundredths,
                       AmountRange::hundredths(tamanho))
        .value();
}

// quantity x unit value, as the import stores it, must fit its double precision column.
bool cabe(qint64 quantidade, Money unitario)
{
    try {
        return AmountRange::doublePrecision().contains(unitario * quantidade);
    } catch (const AmountError &) {
        return false;
    }
}

qint64 numero(const QString &line, int inicio, int tamanho)
{
    // Assumes digits only, which the caller has checked: "00000012" gives 12, and eight digits
    // stay far inside qint64.
    qint64 v = 0;
    for (QChar c : QStringView(line).mid(inicio - 1, tamanho))
        v = v * 10 + (c.unicode() - '0');
    return v;
}

} // namespace

LeituraAcompanhamento Le_Linhas_Acompanhamento(const QByteArray &bytes, const QString &nomeArquivo)
{
    LeituraAcompanhamento r;
    // Every refusal goes through here, clearing lines already parsed so erro and linhas are never
    // both filled.
    auto recusa = [&](const QString &msg) {
        r.linhas.clear();
        r.erro = msg;
        return r;
    };
    try {
        checkWholeText(bytes, nomeArquivo, kLayoutAcompanhamento);
    } catch (const TextRefused &e) {
        return recusa(Mensagem_Recusa_Importacao(e));
    }
    QList<QByteArrayView> raw;
    // The views point into bytes, which outlives raw; returning true keeps the walk going to the
    // end.
    forEachLine(bytes, kLayoutAcompanhamento, [&raw](QByteArrayView l, int) {
        raw.append(l);
        return true;
    });
    // A header alone, or nothing at all, has no item to import; vazio is set before recusa so the
    // caller can tell this case from the others.
    if (raw.size() < 2) {
        r.vazio = true;
        return recusa(QStringLiteral("ARQUIVO ") + nomeArquivo + QStringLiteral(" VAZIO!!\n\nNADA A IMPORTAR !!"));
    }
    const QString header = fromAnsi(raw.first().toByteArray());
    if (!header.startsWith(QLatin1String("KWT")))
        return recusa(QStringLiteral("Esse arquivo não foi gerado pelo KWTSUS\n\nFavor verificar"));
    // The version, taken from index 9, is compared as text, which orders correctly for the same
    // zero-padded form: "01.08" is refused and "01.10" passes.
    if (header.mid(9, 10).trimmed() < VERSAO_MINIMA_KWT)
        return recusa(QStringLiteral("Esse arquivo não foi gerado pelo KWTSUS versão 01.09 ou mais recente\n\n"
                                     "atualize o KWT e gere-o novamente!"));

    const QString corrompido = QStringLiteral("Arquivo a ser importado está corrompido. Nada foi carregado.\n\n");
    r.linhas.reserve(raw.size() - 1);
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const int n = int(i + 1);
        const QString line = fromAnsi(raw.at(i).data(), int(raw.at(i).size()));
        if (line.size() != 142)
            return recusa(
                corrompido +
                QStringLiteral("Linha %1: a linha tem %2 caracteres; são esperados 142.").arg(n).arg(line.size()));
        bool digitos = true;
        // Only positions 1 to 138 must be digits; 139 to 142 hold the control number, checked
        // below.
        for (int k = 0; k < 138 && digitos; ++k)
            digitos = line.at(k) >= QLatin1Char('0') && line.at(k) <= QLatin1Char('9');
        if (!digitos) {
            // The corruption message lists every field so the user can see which one holds the bad
            // character.
            QString msg = corrompido + QStringLiteral("Linha:                    %1\n").arg(n);
            for (const Campo &c : kCampos)
                msg += QString::fromUtf8(c.rotulo) + campo(line, c.inicio, c.tamanho) + QLatin1Char('\n');
            return recusa(msg);
        }
        const QString controle = campo(line, 139, 4);
        const int calculado = Numero_Controle(line.left(138));
        // Compared as text: the computed number always has four digits, so a control field with
        // blanks or another width can never match.
        if (controle != QString::number(calculado))
            return recusa(QStringLiteral("Arquivo a ser importado está corrompido\n\nLinha %1: número de controle "
                                         "\"%2\", esperado %3.\n\nNada foi carregado.")
                              .arg(n)
                              .arg(controle)
                              .arg(calculado));
        LinhaAcompanhamento l;
        l.numero = n;
        l.cmp = campo(line, 1, 6);
        l.uid = campo(line, 7, 7);
        l.pa = campo(line, 14, 9);
        l.tpfin = campo(line, 23, 1);
        l.napu = campo(line, 24, 1);
        l.qtO = numero(line, 25, 8);
        l.vuO = valor(line, 33, 15);
        l.vlO = valor(line, 48, 15);
        l.qtP = numero(line, 63, 8);
        l.vuP = valor(line, 71, 15);
        l.vlP = valor(line, 86, 15);
        l.qtA = numero(line, 101, 8);
        l.vuA = valor(line, 109, 15);
        l.vlA = valor(line, 124, 15);
        // Only quantity times unit value is checked; the totals read above are not used in the
        // test.
        for (const auto &[qt, vu, nome] : {std::tuple{l.qtO, l.vuO, "programado"},
                                           std::tuple{l.qtP, l.vuP, "produzido"}, std::tuple{l.qtA, l.vuA, "aprovado"}})
            if (!cabe(qt, vu))
                return recusa(
                    QStringLiteral("Arquivo %1 não pode ser importado.\n\nLinha %2: o valor %3 (quantidade %4 x "
                                   "valor unitário %5) passa do limite de %6.")
                        .arg(nomeArquivo)
                        .arg(n)
                        .arg(QLatin1String(nome), QString::number(qt), vu.format(),
                             Money::fromRaw(AmountRange::doublePrecision().maxRaw()).format()));
        // The first item line fixes the competence for the whole file.
        if (!r.linhas.isEmpty() && l.cmp != r.linhas.first().cmp)
            return recusa(QStringLiteral("Arquivo %1 não pode ser importado.\n\nLinha %2: a competência %3 difere da "
                                         "competência %4 da primeira linha de itens; um arquivo de acompanhamento "
                                         "traz uma só competência.")
                              .arg(nomeArquivo)
                              .arg(n)
                              .arg(l.cmp, r.linhas.first().cmp));
        r.linhas.append(std::move(l));
    }
    return r;
}

} // namespace pqx
