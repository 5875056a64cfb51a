/*
 * Builds and checks the 56-character value records of the .VTP file, and reads its lines and
 * records back. Registro_VTP only joins the parts, so a writer asks Motivo_Registro_VTP first and
 * refuses the file when the reason is not empty. On import, LeitorArquivoValores gives one line
 * per next() call after open() or usa(), and Le_Registro_Valores cuts each line into fields,
 * throwing AmountError for an amount that is not eight digits.
 */
#include "values/core/ArquivoValores.h"
#include "base/Encoding.h"
#include "base/Helpers.h"

namespace pqx
{

namespace
{

// An amount field of 8 digits in hundredths; one that is not a number (blanks, the "X" of an
// amount that did not fit, a short line) refuses the file rather than being stored as 0.
Money valor(const QString &line, int pos, const char *nome, int numero)
{
    // mid() past the end of a short line gives fewer than 8 characters. The field name counts
    // positions from 1, so pos 24 gives "Valor SA (posições 25 a 32)".
    const QStringView f = QStringView(line).mid(pos, 8);
    const QString campo = QStringLiteral("%1 (posições %2 a %3)").arg(QLatin1String(nome)).arg(pos + 1).arg(pos + 8);
    // A cut field is refused as not a number, with the same message form as a parse failure.
    if (f.size() < 8)
        throw AmountError(
            AmountRead::refusal(AmountRead::NotANumber, f, AmountRange::hundredths(8)).message(campo, numero));
    return Money::parse(f, AmountForm::Hundredths, AmountRange::hundredths(8), campo, numero);
}

} // namespace

QString Valor_VTP(Money v)
{
    // The sign is dropped and the cents are zero-filled: 1.234,56 is 123456 cents and gives
    // "00123456". A negative amount is caught by Motivo_Valores_VTP before a record is made.
    const int64_t c = v.cents();
    return Zeros_Esquerda(QString::number(c < 0 ? -c : c), 8);
}

QString Registro_VTP(const QString &competencia, const QString &procedimento, const QString &municipio,
                     const QString &tipo, Money sa, Money sh, Money sp, const QString &financiamento,
                     const QString &detalhe)
{
    // The record is 56 characters only when each part has its width: competence 6, procedure with
    // digit 10, municipality 6, type 2, three amounts of 8, financing 2 and detail 6
    // (6+10+6+2+24+2+6 = 56).
    return competencia + procedimento + municipio + tipo + Valor_VTP(sa) + Valor_VTP(sh) + Valor_VTP(sp) +
           financiamento + detalhe;
}

QString Motivo_Valores_VTP(const QString &procedimento, Money sa, Money sh, Money sp)
{
    const QString fim = QStringLiteral("; o arquivo não foi gerado.");
    for (const Money v : {sa, sh, sp}) {
        if (v.cents() < 0)
            return QStringLiteral("Registro com valor negativo no procedimento %1").arg(procedimento) + fim;
        // Any text that is not 8 characters means the amount does not fit: 1.000.000,00 is
        // 100000000 cents, nine digits.
        if (Valor_VTP(v).size() != 8)
            return QStringLiteral("Registro com valor acima de 999.999,99 no procedimento %1").arg(procedimento) + fim;
    }
    return {};
}

QString Motivo_Registro_VTP(const QString &competencia, const QString &procedimento, const QString &municipio,
                            const QString &tipo, Money sa, Money sh, Money sp, const QString &financiamento,
                            const QString &detalhe)
{
    const QString fim = QStringLiteral("; o arquivo não foi gerado.");
    // The amounts are checked first, so a record with both a bad amount and a bad field reports
    // the amount.
    if (QString m = Motivo_Valores_VTP(procedimento, sa, sh, sp); !m.isEmpty()) return m;
    if (municipio.size() != 6)
        return QStringLiteral("O município do gestor (\"%1\") não tem 6 dígitos: informe-o no perfil do gestor")
                   .arg(municipio) +
               fim;
    if (procedimento.size() != 10)
        return QStringLiteral("Procedimento %1 com %2 caracteres (com o dígito); o registro pede 10")
                   .arg(procedimento)
                   .arg(procedimento.size()) +
               fim;
    const struct {
        const char *nome;
        const QString &texto;
        int largura;
    } campos[] = {{"a competência", competencia, 6},
                  {"o tipo de registro", tipo, 2},
                  {"o financiamento", financiamento, 2},
                  {"o detalhe", detalhe, 6}};
    // Only the first field of the wrong width is reported.
    for (const auto &c : campos)
        if (c.texto.size() != c.largura)
            return QStringLiteral("Registro do procedimento %1: %2 (\"%3\") tem %4 caracteres; o campo tem %5")
                       .arg(procedimento, QString::fromUtf8(c.nome), c.texto)
                       .arg(c.texto.size())
                       .arg(c.largura) +
                   fim;
    return {};
}

bool LeitorArquivoValores::open()
{
    // Position and message are reset before reading, so a second open() starts over. On failure
    // the bytes are cleared, so next() returns false at once.
    m_pos = 0;
    m_erro.clear();
    try {
        m_bytes = readWholeText(m_path, kLayoutVTP);
    } catch (const Falha &f) {
        m_bytes.clear();
        m_erro = f.message();
        return false;
    }
    return true;
}

bool LeitorArquivoValores::next(QString &line)
{
    const qsizetype n = m_bytes.size();
    if (m_pos >= n) return false;
    qsizetype end = m_pos;
    // A line ends at CR or LF; a CR followed by LF counts as one line end, so files with either
    // convention give the same lines.
    while (end < n && m_bytes.at(end) != '\n' && m_bytes.at(end) != '\r')
        ++end;
    line = fromAnsi(m_bytes.constData() + m_pos, int(end - m_pos));
    if (end < n && m_bytes.at(end) == '\r') ++end;
    if (end < n && m_bytes.at(end) == '\n') ++end;
    m_pos = end;
    return true;
}

RegistroValores Le_Registro_Valores(const QString &line, int numero)
{
    RegistroValores r;
    r.competencia = line.left(6);
    // The procedure is taken without its check digit, which goes to digito. The amounts start at
    // offsets 24, 32 and 40.
    r.procedimento = line.mid(6, 9);
    r.digito = line.mid(15, 1);
    r.municipio = line.mid(16, 6);
    r.tipo = line.mid(22, 2);
    r.sa = valor(line, 24, "Valor SA", numero);
    r.sh = valor(line, 32, "Valor SH", numero);
    r.sp = valor(line, 40, "Valor SP", numero);
    return r;
}

} // namespace pqx
