// libFuzzer target of the registry text files' reader. The first byte chooses the file (and the
// layout of lvmux004 or the version of lvmux021), the second whether a heading line is skipped;
// the rest is the file. Any file reads without a crash or is refused naming itself; fields have
// their widths. What the reader accepts it reads whole: one record for every line after the
// heading that holds more than blanks.
#include "base/Encoding.h"
#include "fuzz/FuzzFile.h"
#include "imports/core/ArquivosRegistro.h"

#include <QByteArrayList>
#include <algorithm>
#include <cstdint>

using namespace pqx;

namespace
{

QByteArray j(std::initializer_list<QByteArrayView> campos)
{
    QByteArray out;
    for (QByteArrayView c : campos)
        out += c.toByteArray() + '\x1f';
    return out;
}

QByteArray a(const QString &s) { return s.toUtf8(); }
QByteArray n(int v) { return QByteArray::number(v); }

// One line of the file as its record, in bytes that compare.
QByteArray registro(const LinhasRegistro &l, int tipo)
{
    switch (tipo) {
    case 0: {
        const ControleRegistro c = Le_Controle_Registro(l);
        exige(c.competencia.size() == 6 && c.versao >= 0);
        return j({a(c.competencia), n(c.versao)});
    }
    case 1: {
        const MunicipioRegistro m = Le_Municipio_Registro(l);
        exige(m.uf.size() == 2 && m.municipio.size() == 4 && m.nome.size() == 30 && m.iniPacto.size() == 6 &&
              m.fimCib.size() == 6);
        return j({a(m.uf), a(m.municipio), a(m.nome), a(m.sigla), a(m.pacto), a(m.plenoOrig), a(m.envia), a(m.cib),
                  a(m.enviaRzol), a(m.tpMac), a(m.iniPacto), a(m.fimPacto), a(m.iniCib), a(m.fimCib)});
    }
    case 2:
    case 3: {
        const EstabelecimentoRegistro e = Le_Estabelecimento_Registro(l, tipo == 3);
        exige(e.id.size() == 7 && e.pessoa.size() == 1 && e.unidade.size() <= 31 && e.nivel.size() == 2 &&
              e.tipoPrestador.size() == 2 && e.municipio.size() == 6);
        return j({e.unidade, e.id, e.pessoa, a(e.razao), a(e.fantasia), a(e.logradouro), a(e.numero), a(e.complemento),
                  a(e.bairro), a(e.cep), a(e.regiao), a(e.distrito), a(e.telefone), a(e.cgcCpf), a(e.tipoPrestador),
                  a(e.nivel), a(e.municipio)});
    }
    case 4: {
        const AtendimentoRegistro r = Le_Atendimento_Registro(l);
        exige(r.unidade.size() <= 31);
        return j({r.unidade, n(r.sus)});
    }
    case 5: {
        const QualificacaoRegistro r = Le_Qualificacao_Registro(l);
        return j({r.unidade, n(r.qualificado)});
    }
    case 6:
    case 7:
    case 8: {
        const ProfissionalRegistro r = Le_Profissional_Registro(l, 216 + tipo - 6);
        exige(r.cbo.size() <= 6 && r.ambulatorial >= -99 && r.ambulatorial <= 999 && r.outras >= -99 &&
              r.outras <= 999);
        return j({r.unidade, r.cbo, n(r.ambulatorial), n(r.outras)});
    }
    case 9: {
        const ServicoRegistro r = Le_Servico_Registro(l);
        exige(r.servico.size() == 3 && r.classificacao.size() == 3 && r.terceiro.size() <= 14);
        return j({r.unidade, r.servico, r.classificacao, r.terceiro, n(r.sus)});
    }
    case 10: {
        const ServicoCboRegistro r = Le_Servico_Cbo_Registro(l);
        exige(r.servico.size() == 3 && r.classificacao.size() == 3 && r.cbo.size() <= 6);
        return j({a(r.servico), a(r.classificacao), a(r.cbo), n(r.sequencia)});
    }
    case 11: {
        const HabilitacaoRegistro r = Le_Habilitacao_Registro(l);
        exige(r.habilitacao.size() == 4 && r.inicio.size() == 6 && r.fim.size() == 6);
        return j({r.unidade, r.habilitacao, r.inicio, r.fim});
    }
    default: {
        const TerceiroRegistro r = Le_Terceiro_Registro(l);
        exige(r.campoCodigo.size() == 7 && r.inicio.size() == 8 && r.fim.size() == 8);
        return j({a(r.codigo), a(r.campoCodigo), a(r.cns), a(r.cbo), a(r.origem), a(r.outras), a(r.ambulatorial),
                  a(r.inicio), a(r.fim), n(r.horasOutras), n(r.horasAmbulatoriais)});
    }
    }
}

int tamanho(int tipo)
{
    static const int t[] = {Tamanho_Controle,
                            Tamanho_Municipio,
                            Tamanho_Estabelecimento(false),
                            Tamanho_Estabelecimento(true),
                            Tamanho_Atendimento,
                            Tamanho_Qualificacao,
                            Tamanho_Profissional(216),
                            Tamanho_Profissional(217),
                            Tamanho_Profissional(218),
                            Tamanho_Servico,
                            Tamanho_Servico_Cbo,
                            Tamanho_Habilitacao,
                            Tamanho_Terceiro};
    return t[tipo];
}

// The records, or the refusal's message as the only item after an empty one.
QByteArrayList le(const QString &path, int tipo, bool cabecalho)
{
    QByteArrayList out;
    try {
        LinhasRegistro l(path, tamanho(tipo), cabecalho);
        while (l.next())
            out << registro(l, tipo);
        exige(!l.next());
    } catch (const Falha &e) {
        exige(e.message().contains(path));
        return {QByteArray(), e.message().toUtf8()};
    }
    return out;
}

// Lines with more than blanks, split as the reader splits them (CR LF, LF, CR alone), the
// heading left out.
qsizetype comDados(QByteArrayView b, bool cabecalho)
{
    qsizetype n = 0, linha = 0;
    bool dados = false, algo = false;
    for (qsizetype i = 0; i <= b.size(); ++i) {
        const bool fim = i == b.size();
        if (fim || b[i] == '\n' || b[i] == '\r') {
            if (!fim && b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
            if (fim && !algo) break;
            if (dados && !(cabecalho && linha == 0)) ++n;
            ++linha;
            dados = algo = false;
        } else {
            algo = true;
            dados = dados || (b[i] != ' ' && b[i] != '\t');
        }
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzz::arquivo(QStringLiteral("LVMUX004.txt"));
    if (size < 2) return 0;
    const int tipo = data[0] % 13;
    const bool cabecalho = data[1] & 1;
    fuzz::grava(path, QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QByteArrayList lidos = le(path, tipo, cabecalho);
    if (!lidos.isEmpty() && lidos.first().isNull()) return 0; // refused
    exige(lidos.size() == comDados(bytes, cabecalho));
    try {
        checkWholeText(bytes, path, {std::max<qsizetype>(tamanho(tipo), 1024), true});
    } catch (const TextRefused &) {
        std::abort(); // the rule gives the same answer on the bytes as on the file
    }
    return 0;
}
