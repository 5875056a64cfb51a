#pragma once
// The registry's text files (VMUX export) as the import reads them: each file read by the rule for
// outside text files (base/InputText.h: a regular file, no NUL, no byte-order mark, no line past
// the limit, nothing after a blank line; blank lines at the end close the file), then every line
// a whole record of its file's layout, or the file is refused with TextRefused naming it and the
// line: a line shorter than the record, one with more than blanks past it (two records run
// together), a last line without its line break (the file was cut) and a line without its key.
// Of each line, the fields the import uses, at their fixed positions (1-based). Nothing here
// touches the database; names are given as the file has them (the import folds their accents).
#include "base/ImportError.h"
#include "base/InputText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pqx
{

// Record length of each file: the last position of its layout.
constexpr int Tamanho_Controle = 10;            // CVMUX000.txt
constexpr int Tamanho_Municipio = 99;           // nvmux005.txt
constexpr int Tamanho_Atendimento = 59;         // lvmux006.txt
constexpr int Tamanho_Qualificacao = 33;        // nvmux073.txt
constexpr int Tamanho_Servico = 80;             // lvmux032.txt
constexpr int Tamanho_Servico_Cbo = 18;         // nvmux041.txt
constexpr int Tamanho_Habilitacao = 53;         // lvmux045.txt
constexpr int Tamanho_Terceiro = 51;            // PROFTERC.TXT
int Tamanho_Estabelecimento(bool layout201511); // lvmux004.txt
int Tamanho_Profissional(int versao);           // lvmux021.txt

class LinhasRegistro
{
public:
    // Reads the whole file; one that is not a regular file, cannot be read or breaks the rule
    // throws Falha naming it. tamanho: the record length of its layout.
    LinhasRegistro(const QString &path, int tamanho, bool pulaCabecalho);
    // The next record, its line break (CR LF, LF or CR alone) left out; false at the end. A line
    // that is not a whole record throws TextRefused.
    bool next();
    // Number of the line just read, from 1 (a heading counts).
    qint64 numero() const { return m_numero; }
    const QString &path() const { return m_path; }
    // Throws TextRefused for the line just read.
    [[noreturn]] void recusa(const QString &motivo) const;
    // Positions first to last, trimmed; blank ones throw TextRefused saying that `oque` is missing.
    QByteArrayView chave(int first, int last, const char *oque) const;

    // Bytes of positions first to last, untrimmed, padded with blanks to their width.
    QByteArray b(int first, int last) const;
    // The same without leading and trailing white space.
    QByteArray bt(int first, int last) const;
    // A view of positions first to last within the line (shorter when the line is): for values
    // compared with a text without blanks or read trimmed, where the missing blanks do not count.
    QByteArrayView v(int first, int last) const;
    QByteArrayView vt(int first, int last) const;
    QString at(int first, int last) const; // b, decoded
    QString t(int first, int last) const;  // bt, decoded

private:
    bool linha(); // the next line as it stands
    QString m_path;
    int m_tamanho;
    QByteArray m_texto;
    qsizetype m_pos = 0;
    const char *m_line = nullptr;
    qsizetype m_size = 0;
    bool m_cortada = false; // the line just read is the last one and has no line break
    qint64 m_numero = 0;
};

// CVMUX000.txt, first line: the competence of the export and the layout version (its digits). A
// version field with anything but digits, points and blanks, or that reads as 0, is refused: it
// would choose the layout of the other files.
struct ControleRegistro {
    QString competencia;
    int versao = 0;
};
ControleRegistro Le_Controle_Registro(const LinhasRegistro &l);

// nvmux005.txt. Dates are turned from MMYYYY into YYYYMM.
struct MunicipioRegistro {
    QString uf, municipio, nome, sigla, pacto, plenoOrig, envia, cib, enviaRzol, tpMac;
    QString iniPacto, fimPacto, iniCib, fimCib;
};
MunicipioRegistro Le_Municipio_Registro(const LinhasRegistro &l);

// lvmux004.txt, in the layout of competences before 201511 or the one from 201511 (where the
// address, region, district, telephone and level are absent: blank texts, type and level "00").
struct EstabelecimentoRegistro {
    QByteArray unidade, id, pessoa; // id untrimmed, 7 bytes
    QString razao, fantasia, logradouro, numero, complemento, bairro, cep, regiao, distrito, telefone, cgcCpf;
    QString tipoPrestador, nivel, municipio;
};
EstabelecimentoRegistro Le_Estabelecimento_Registro(const LinhasRegistro &l, bool layout201511);

// Provider type from the administrative sphere and the tax retention code ("00" for other pairs).
QString Tipo_Prestador(const QString &esfera, const QString &retencao);

// lvmux006.txt: whether the line is an attendance to the public system (agreement "01" with
// attendance type "02" to "07").
struct AtendimentoRegistro {
    QByteArrayView unidade;
    bool sus = false;
};
AtendimentoRegistro Le_Atendimento_Registro(const LinhasRegistro &l);

// nvmux073.txt: a unit is qualified unless its flag is "0".
struct QualificacaoRegistro {
    QByteArray unidade;
    bool qualificado = false;
};
QualificacaoRegistro Le_Qualificacao_Registro(const LinhasRegistro &l);

// lvmux021.txt, in the positions of the layout version; hours that are not numbers give 0.
struct ProfissionalRegistro {
    QByteArrayView unidade, cbo;
    int ambulatorial = 0, outras = 0;
};
ProfissionalRegistro Le_Profissional_Registro(const LinhasRegistro &l, int versao);

// lvmux032.txt.
struct ServicoRegistro {
    QByteArrayView unidade;
    QByteArray servico, classificacao, terceiro; // terceiro trimmed; empty when the unit provides it
    bool sus = false;
};
ServicoRegistro Le_Servico_Registro(const LinhasRegistro &l);

// nvmux041.txt.
struct ServicoCboRegistro {
    QString servico, classificacao, cbo;
    int sequencia = 0;
};
ServicoCboRegistro Le_Servico_Cbo_Registro(const LinhasRegistro &l);

// lvmux045.txt.
struct HabilitacaoRegistro {
    QByteArray unidade, habilitacao, inicio, fim;
};
HabilitacaoRegistro Le_Habilitacao_Registro(const LinhasRegistro &l);

// PROFTERC.TXT.
struct TerceiroRegistro {
    QString codigo;                                                           // trimmed, to look the provider up
    QString campoCodigo, cns, cbo, origem, outras, ambulatorial, inicio, fim; // as written; cbo trimmed
    int horasOutras = 0, horasAmbulatoriais = 0;
};
TerceiroRegistro Le_Terceiro_Registro(const LinhasRegistro &l);

} // namespace pqx
