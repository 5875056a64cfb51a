/*
 * Reads the registry's fixed-width text files and takes each field from its 1-based positions. A
 * LinhasRegistro reads the whole text once in its constructor and then walks it: linha() cuts the
 * next line at CR LF, LF or CR, and next() refuses any line that is not a whole record, throwing
 * TextRefused with the path and the line number. The field readers (b, bt, v, vt, at, t) cut
 * positions out of the line just read, clipped to its length. The Le_*_Registro functions call
 * them after each next(), and chave refuses a blank key. The views they return point into the text
 * held by the LinhasRegistro, which never changes after construction, so they stay valid while it
 * lives.
 */
#include "imports/core/ArquivosRegistro.h"
#include "base/Encoding.h"

#include <algorithm>

namespace pqx
{

namespace
{

// White space as text trimming sees it (the no-break space included).
bool branco(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == 0xA0; }

// Trims, then reads an int; anything that is not one gives 0. For example " 12 " gives 12, while
// "1a", a blank field and a number too big for an int all give 0.
int inteiro(QByteArrayView s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The same rule for decoded text, used on the padded fields that at() returns.
int inteiro(const QString &s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

int Tamanho_Estabelecimento(bool layout201511) { return layout201511 ? 235 : 509; }

// Below 217 the record is 109 bytes, at 217 it is 114, and above 217 it is 115, following the
// positions that Le_Profissional_Registro shifts for the same versions.
int Tamanho_Profissional(int versao) { return versao < 217 ? 109 : versao == 217 ? 114 : 115; }

namespace
{
// A heading's width is no layout's: lines may reach this before the rule calls the file foreign.
constexpr qsizetype kLinhaMaxima = 1024;
} // namespace

// The line limit is the record length or 1024, whichever is larger, so a long layout still fits.
// For example, the 509-byte layout gets a limit of 1024.
LinhasRegistro::LinhasRegistro(const QString &path, int tamanho, bool pulaCabecalho)
    : m_path(path), m_tamanho(tamanho),
      // Lines of blanks count as empty: a line of one blank closing lvmux021.txt is no record.
      m_texto(readWholeText(path, TextLayout{std::max<qsizetype>(tamanho, kLinhaMaxima), true}))
{
    // The heading is taken with linha() and not next(), so it is not held to the record length,
    // but it still counts in m_numero.
    if (pulaCabecalho) linha();
}

// m_numero is the number of the last line taken, heading included, so the refusal names the line
// whose field failed.
void LinhasRegistro::recusa(const QString &motivo) const { throw TextRefused(m_path, int(m_numero), motivo); }

// Blank here means empty after vt trims spaces, tabs through CR and the no-break space. For
// example, "  12  " at positions 1 to 6 returns "12".
QByteArrayView LinhasRegistro::chave(int first, int last, const char *oque) const
{
    const QByteArrayView k = vt(first, last);
    if (k.isEmpty())
        recusa(
            QStringLiteral("falta %1 (posições %2 a %3 em branco).").arg(QString::fromUtf8(oque)).arg(first).arg(last));
    return k;
}

// The checks run in this order: a cut line is refused first, even when its length is right (a file
// cut exactly at a record's end), then a short line, then any byte other than a space past the
// record. A tab past the record is refused.
bool LinhasRegistro::next()
{
    if (!linha()) return false;
    if (m_cortada) recusa(QStringLiteral("a linha termina sem a quebra de linha: o arquivo foi cortado no meio dela."));
    if (m_size < m_tamanho)
        recusa(QStringLiteral("a linha tem %1 caracteres, e o registro deste arquivo tem %2: a linha está incompleta.")
                   .arg(m_size)
                   .arg(m_tamanho));
    for (qsizetype i = m_tamanho; i < m_size; ++i)
        if (m_line[i] != ' ')
            recusa(QStringLiteral("a linha tem %1 caracteres, e o registro deste arquivo tem %2: há dados além do "
                                  "registro.")
                       .arg(m_size)
                       .arg(m_tamanho));
    return true;
}

// On empty text it returns false at once. When no break follows the last line, m_pos goes past n,
// so the next call returns false.
bool LinhasRegistro::linha()
{
    // The text ends before the first empty line; CR LF, LF and CR alone each end a line.
    const qsizetype n = m_texto.size();
    if (m_pos >= n) return false;
    const char *b = m_texto.constData();
    qsizetype fim = m_pos;
    while (fim < n && b[fim] != '\n' && b[fim] != '\r')
        ++fim;
    m_line = b + m_pos;
    m_size = fim - m_pos;
    m_cortada = fim == n;
    m_pos = fim + 1;
    if (fim + 1 < n && b[fim] == '\r' && b[fim + 1] == '\n') ++m_pos;
    ++m_numero;
    return true;
}

// For example, on a 5-byte line, b(4, 8) gives bytes 4 and 5 followed by three blanks, and b(7, 8)
// gives two blanks. first counts from 1, and last must not be below first.
QByteArray LinhasRegistro::b(int first, int last) const
{
    const qsizetype w = last - first + 1, de = std::min<qsizetype>(first - 1, m_size);
    QByteArray r(m_line + de, std::min(w, m_size - de));
    if (r.size() < w) r.append(w - r.size(), ' ');
    return r;
}

// Trims with the same white space as chave, on the bytes before decoding, and adds no padding.
QByteArray LinhasRegistro::bt(int first, int last) const
{
    qsizetype de = std::min<qsizetype>(first - 1, m_size), ate = std::min<qsizetype>(last, m_size);
    while (de < ate && branco(m_line[de]))
        ++de;
    while (ate > de && branco(m_line[ate - 1]))
        --ate;
    return QByteArray(m_line + de, ate - de);
}

// The end is clipped to the line and there is no padding. For example, on a 40-byte line, v(39,
// 41) is 2 bytes long.
QByteArrayView LinhasRegistro::v(int first, int last) const
{
    const qsizetype de = std::min<qsizetype>(first - 1, m_size);
    return QByteArrayView(m_line + de, std::min<qsizetype>(last, m_size) - de);
}

QByteArrayView LinhasRegistro::vt(int first, int last) const
{
    QByteArrayView r = v(first, last);
    while (!r.isEmpty() && branco(r.front()))
        r = r.sliced(1);
    while (!r.isEmpty() && branco(r.back()))
        r.chop(1);
    return r;
}

// at keeps the padding and t drops the white space, each decoded from the ANSI bytes.
QString LinhasRegistro::at(int first, int last) const { return fromAnsi(b(first, last)); }
QString LinhasRegistro::t(int first, int last) const { return fromAnsi(bt(first, last)); }

// Points and blanks are skipped and the other digits are joined. For example "2.17" gives 217 and
// " 218" gives 218, while "21a7" is refused. A field of only points or blanks, or digits too many
// for an int, reads as 0 and is refused.
ControleRegistro Le_Controle_Registro(const LinhasRegistro &l)
{
    ControleRegistro c;
    c.competencia = l.at(1, 6);
    const QByteArray campo = l.b(7, 10);
    QByteArray v;
    bool outro = false;
    for (char ch : campo) {
        if (ch >= '0' && ch <= '9')
            v += ch;
        else if (ch != '.' && ch != ' ')
            outro = true;
    }
    c.versao = v.toInt();
    if (outro || c.versao <= 0)
        l.recusa(QStringLiteral("a versão do leiaute (posições 7 a 10) é \"%1\", que não é uma versão válida.")
                     .arg(fromAnsi(campo)));
    return c;
}

// The key is only checked; the stored codes are the padded at() texts. anoMes turns MMYYYY into
// YYYYMM, so "032015" becomes "201503", and a blank date stays six blanks.
MunicipioRegistro Le_Municipio_Registro(const LinhasRegistro &l)
{
    auto anoMes = [](const QString &mmyyyy) { return mmyyyy.mid(2, 4) + mmyyyy.left(2); };
    MunicipioRegistro m;
    l.chave(1, 6, "o código do município");
    m.uf = l.at(1, 2), m.municipio = l.at(3, 6), m.nome = l.at(7, 36), m.sigla = l.t(67, 68);
    m.pacto = l.at(70, 70), m.plenoOrig = l.at(71, 71), m.envia = l.at(72, 72), m.cib = l.at(73, 73);
    m.enviaRzol = l.at(74, 74), m.tpMac = l.at(75, 75);
    m.iniPacto = anoMes(l.at(76, 81)), m.fimPacto = anoMes(l.at(82, 87));
    m.iniCib = anoMes(l.at(88, 93)), m.fimCib = anoMes(l.at(94, 99));
    return m;
}

// The pairs do not overlap, so the order of the tests does not matter. For example "04" with "13"
// gives "22", and "05" with "10" falls through to "00".
QString Tipo_Prestador(const QString &e, const QString &r)
{
    if (e == QLatin1String("04") && (r == QLatin1String("14") || r == QLatin1String("16"))) return QStringLiteral("20");
    if (e == QLatin1String("04") && r == QLatin1String("13")) return QStringLiteral("22");
    if (r == QLatin1String("10")) {
        if (e == QLatin1String("01")) return QStringLiteral("30");
        if (e == QLatin1String("02")) return QStringLiteral("40");
        if (e == QLatin1String("03")) return QStringLiteral("50");
    }
    if (e == QLatin1String("04") && r == QLatin1String("12")) return QStringLiteral("60");
    if (e == QLatin1String("04") && r == QLatin1String("11")) return QStringLiteral("61");
    if (e == QLatin1String("04") && r == QLatin1String("15")) return QStringLiteral("80");
    return QStringLiteral("00");
}

// Both layouts share the unit key at 1 to 31, the establishment code at 32 to 38 and pessoa at 53.
// From 201511 (novo) the name, CNPJ/CPF and municipality move, and the address fields become one
// blank.
EstabelecimentoRegistro Le_Estabelecimento_Registro(const LinhasRegistro &l, bool novo)
{
    EstabelecimentoRegistro e;
    e.unidade = l.chave(1, 31, "o identificador da unidade").toByteArray();
    l.chave(32, 38, "o código do estabelecimento");
    e.id = l.b(32, 38), e.pessoa = l.b(53, 53);
    if (novo) {
        e.razao = l.t(54, 113), e.fantasia = l.t(114, 173);
        const QString branco = QStringLiteral(" ");
        e.logradouro = e.numero = e.complemento = e.bairro = e.cep = e.regiao = e.distrito = e.telefone = branco;
        e.cgcCpf = l.t(185, 198), e.tipoPrestador = e.nivel = QStringLiteral("00"), e.municipio = l.at(203, 208);
        return e;
    }
    e.razao = l.t(62, 121), e.fantasia = l.t(122, 181), e.logradouro = l.t(182, 221), e.numero = l.t(222, 231);
    e.complemento = l.t(232, 251), e.bairro = l.t(252, 271), e.cep = l.t(272, 279), e.regiao = l.at(280, 283);
    e.distrito = l.at(290, 293), e.telefone = l.t(298, 310), e.cgcCpf = l.t(365, 378);
    e.tipoPrestador = Tipo_Prestador(l.at(379, 380), l.at(383, 384));
    bool ok = false;
    const int nh = l.t(430, 431).toInt(&ok);
    // For example " 3" is trimmed to "3" and written as "03", while a field that is not a number
    // gives "00".
    e.nivel = ok ? QStringLiteral("%1").arg(nh, 2, 10, QLatin1Char('0')) : QStringLiteral("00");
    e.municipio = l.at(439, 444);
    return e;
}

// The size test guards tipo[0] and tipo[1] when the view is shorter. For example "01" at 34 to 35
// with "05" at 32 to 33 counts as sus, and "08" does not.
AtendimentoRegistro Le_Atendimento_Registro(const LinhasRegistro &l)
{
    const QByteArrayView tipo = l.v(32, 33);
    return {l.chave(1, 31, "o identificador da unidade"),
            l.v(34, 35) == "01" && tipo.size() == 2 && tipo[0] == '0' && tipo[1] >= '2' && tipo[1] <= '7'};
}

QualificacaoRegistro Le_Qualificacao_Registro(const LinhasRegistro &l)
{
    // b pads the flag, so a blank position 33 reads " ", which is not "0", and the unit counts as
    // qualified.
    return {l.chave(1, 31, "o identificador da unidade").toByteArray(), l.b(33, 33) != "0"};
}

ProfissionalRegistro Le_Profissional_Registro(const LinhasRegistro &l, int versao)
{
    // Before 217 the CBO is at 48 to 52, other hours at 55 to 57 and outpatient hours at 58 to 60.
    // For 217 the hours move to 60 and 63. From 218 the CBO also takes 48 to 53, and the hours
    // move to 61 and 64.
    int cbo1 = 48, cbo2 = 52, out1 = 55, amb1 = 58;
    if (versao == 217)
        out1 = 60, amb1 = 63;
    else if (versao >= 218)
        cbo2 = 53, out1 = 61, amb1 = 64;
    return {l.chave(1, 31, "o identificador da unidade"), l.chave(cbo1, cbo2, "a ocupação (CBO)"),
            inteiro(l.v(amb1, amb1 + 2)), inteiro(l.v(out1, out1 + 2))};
}

ServicoRegistro Le_Servico_Registro(const LinhasRegistro &l)
{
    ServicoRegistro s;
    s.unidade = l.chave(1, 31, "o identificador da unidade");
    // The code is checked trimmed but kept untrimmed; only the third party's code is trimmed.
    l.chave(32, 34, "o código do serviço");
    s.servico = l.b(32, 34);
    s.sus = l.v(39, 39) == "1";
    s.classificacao = l.b(64, 66);
    s.terceiro = l.bt(67, 80);
    return s;
}

ServicoCboRegistro Le_Servico_Cbo_Registro(const LinhasRegistro &l)
{
    l.chave(1, 3, "o código do serviço");
    l.chave(4, 6, "o código da classificação");
    l.chave(13, 18, "a ocupação (CBO)");
    // The sequence is read from the padded text at 7 to 12, which inteiro trims. For example
    // "000012" gives 12.
    return {l.at(1, 3), l.at(4, 6), l.t(13, 18), inteiro(l.at(7, 12))};
}

HabilitacaoRegistro Le_Habilitacao_Registro(const LinhasRegistro &l)
{
    const QByteArray unidade = l.chave(1, 31, "o identificador da unidade").toByteArray();
    l.chave(32, 35, "o código da habilitação");
    // The key is checked trimmed, but the habilitation is kept with its blanks.
    return {unidade, l.b(32, 35), l.b(36, 41), l.b(42, 47)};
}

TerceiroRegistro Le_Terceiro_Registro(const LinhasRegistro &l)
{
    TerceiroRegistro t;
    l.chave(1, 7, "o código do estabelecimento");
    t.codigo = l.t(1, 7), t.campoCodigo = l.at(1, 7), t.cns = l.at(8, 22), t.cbo = l.t(23, 28);
    t.origem = l.at(29, 29), t.outras = l.at(30, 32), t.ambulatorial = l.at(33, 35);
    t.inicio = l.at(36, 43), t.fim = l.at(44, 51);
    // The hours come from the fields as written; inteiro trims them first, so " 40" gives 40.
    t.horasOutras = inteiro(t.outras), t.horasAmbulatoriais = inteiro(t.ambulatorial);
    return t;
}

} // namespace pqx
