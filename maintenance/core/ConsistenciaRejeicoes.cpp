// The rejections file of the consistency check: what every message means and how to resolve it,
// then the findings themselves.
#include "base/Helpers.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "maintenance/core/Consistencia.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace pqx
{
namespace
{

// Shared action text for the messages whose only effect is to mark the one procedure with ERRO.
// Most kAjudas entries use it as their acao.
const char kErroNaoExporta[] = "Marca o procedimento com ERRO e não o exporta para o KWT.";

// One help entry of the rejections file: the message as the check words it, what the check does
// about it, and how the user resolves it. The fields are UTF-8 C strings, turned into QString with
// fromUtf8 when written.
struct Ajuda {
    const char *mensagem;
    // May also span several lines separated by '\n', as in entry 008.
    const char *acao;
    const char *resolver; // lines separated by '\n'
};

// Written to the file in this order, each entry as three labelled blocks followed by a blank line.
// Entry 008's acao carries a second line that already starts with sixteen spaces, and bloco leaves
// that line as it is.
const Ajuda kAjudas[] = {
    {"001-Estratégico não pode programar no agregado",
     "Marca com ERRO as linhas de agregado (grupo, sub-grupo ou forma de organização) da aba FAEC e não as "
     "exporta para o KWT.",
     "Na aba FAEC programe apenas procedimentos: exclua o agregado e inclua cada procedimento\n"
     "com a sua quantidade e valor."},
    {"002-Mais de um tipo de agregado programado. Grupo XX todo marcado com ERRO",
     "Marca com ERRO todas as linhas do grupo nesse financiamento e não as exporta para o KWT.",
     "Dentro de um grupo use um só tipo de agregado: ou o grupo, ou sub-grupos, ou formas de\n"
     "organização. Exclua os agregados do tipo que sobra e programe de novo pelo tipo escolhido."},
    {"003-Programação no Agregado e qtd no Procedimento, tem que apurar por Procedimento", kErroNaoExporta,
     "Quando o grupo tem agregado programado, o procedimento com quantidade deve ter nível de\n"
     "apuração \"Procedim\" (4). Altere o nível de apuração do procedimento ou zere a sua quantidade."},
    {"004-Pode definir apenas um nível de Apuração, além do Procedimento",
     "Marca com ERRO as linhas com nível de apuração de agregado e não as exporta para o KWT.",
     "No mesmo grupo use um só nível de apuração de agregado (Grupo, Sub-Grupo ou F.Organiz) além do\n"
     "nível Procedim. Altere os níveis das linhas para que fique apenas um."},
    {"005-Nivel de Apuração Inválido", kErroNaoExporta,
     "Abra o estabelecimento em ELABORAR PQX e escolha um nível de apuração válido (Grupo, Sub-Grupo,\n"
     "F.Organiz, Procedim ou Proc.atr) para o procedimento."},
    {"006-Estabelecimento não Cadastrado",
     "Marca com ERRO todos os procedimentos do estabelecimento e não os exporta para o KWT.",
     "O estabelecimento não está no cadastro (RZOL) da competência. Importe o TXT RZOL da competência\n"
     "novamente; se ele continuar fora do cadastro, exclua a sua programação."},
    {"007-Procedimento nao cadastrado na competencia", kErroNaoExporta,
     "O código não existe na tabela de procedimentos da competência. Confira se o BDKWT importado é\n"
     "o da competência; se for, exclua o procedimento e programe o código que o substituiu."},
    {"008-Quantidade Orçada (n) Excedeu a Capacidade Instalada (n)",
     "Até 12/2014: marca o procedimento com ERRO e não o exporta para o KWT. A partir de 01/2015 é um\n"
     "                AVISO (008-Alerta!): o procedimento é exportado.",
     "Reduza a quantidade de consultas para a capacidade instalada (horas dos profissionais do\n"
     "estabelecimento no cadastro) ou atualize o cadastro dos profissionais."},
    {"009-Procedimento <financiamento> não pode ser Orçado na ABA <aba>", kErroNaoExporta,
     "Exclua o procedimento da aba em que está e programe-o na aba do financiamento indicado na\n"
     "mensagem."},
    {"010-Procedimento Exige Serviço/Classificação Não Cadastrado", kErroNaoExporta,
     "O estabelecimento não tem no cadastro o serviço/classificação que o procedimento exige. Atualize\n"
     "o cadastro do estabelecimento e importe o TXT RZOL, ou exclua o procedimento."},
    {"011-Procedimento Exige Habilitação Não Cadastrada", kErroNaoExporta,
     "O estabelecimento não tem habilitação vigente exigida pelo procedimento. Atualize as habilitações\n"
     "no cadastro e importe o TXT RZOL, ou exclua o procedimento."},
    {"012-Procedimento Exige CBO Não Cadastrado", kErroNaoExporta,
     "Nenhum profissional do estabelecimento tem a ocupação (CBO) exigida pelo procedimento. Atualize\n"
     "o cadastro dos profissionais e importe o TXT RZOL, ou exclua o procedimento."},
    {"013-Procedimento Incompativel com Tipo de Prestador", kErroNaoExporta,
     "O tipo de prestador do estabelecimento não pode realizar o procedimento. Confira o cadastro do\n"
     "estabelecimento ou exclua o procedimento."},
    {"014-Procedimento de consulta especializada exige qtd. orçada", kErroNaoExporta,
     "Informe a quantidade orçada da consulta especializada ou exclua o procedimento."},
    {"015-Procedimento Incompativel com gestao da secretaria.", kErroNaoExporta,
     "A condição de gestão do gestor (CADASTRO DO GESTOR) não permite programar o procedimento nesse\n"
     "financiamento. Confira o perfil do gestor ou exclua o procedimento."},
    {"016-Percentual de Incremento inválido", kErroNaoExporta,
     "Abra o estabelecimento em ELABORAR PQX e grave a programação novamente para recalcular o\n"
     "incremento, ou exporte de novo (a exportação reaplica os incrementos antes da consistência)."},
    {"017-Valor total do procedimento inválido", kErroNaoExporta,
     "O valor total não é a quantidade vezes o valor unitário. Abra o estabelecimento em ELABORAR PQX,\n"
     "confira quantidade e valor unitário e grave novamente."},
    {"018-Proced.deve possuir nivel de apuração apenas no proced.", kErroNaoExporta,
     "A consulta especializada deve ter nível de apuração \"Procedim\" (4). Altere o nível de\n"
     "apuração do procedimento."},
    {"019-Proced.deve possuir valor unitario para sobra financeira", kErroNaoExporta,
     "O procedimento apurado em agregado precisa de valor unitário. Informe o valor unitário ou altere\n"
     "o nível de apuração para \"Procedim\"."},
};

// Sixteen spaces, the width of every block label (for example "Mensagem      : " is 8 letters, 6
// spaces and ": "). Continuation lines therefore line up under the text that follows the label.
const QString kRecuo(16, QLatin1Char(' '));

// The lines of the file, handed one by one to the writer.
struct Linhas {
    // Receives every line of the file. In Grava_Rejeicoes it encodes the line and hands it to the
    // output file, so the text is never built whole in memory.
    std::function<void(const QString &)> escreve;
    Linhas &operator<<(const QString &linha)
    {
        escreve(linha);
        // Returning the same object lets lines chain, as in l << branco << branco << branco.
        return *this;
    }
};

// One finding row: the columns go through Alinha_Esquerda with widths 8, 10, 10 and 62, and the
// message follows last without a width. The caller picks the order of the first two columns. The
// values grid passes unit then financing, and the programming grid passes financing then unit,
// matching each section's header.
QString linhaAchado(const QString &primeira, const QString &segunda, const Achado &a)
{
    return Alinha_Esquerda(QStringLiteral(" ") + primeira + QStringLiteral("   "), 8) +
           Alinha_Esquerda(QStringLiteral("  ") + segunda + QStringLiteral("   "), 10) +
           Alinha_Esquerda(a.procedimento + QStringLiteral("   "), 10) +
           Alinha_Esquerda(a.descricao + QStringLiteral("     "), 62) + a.mensagem;
}

// The first part of the text goes on the label's own line, and each later part goes on its own
// line under kRecuo. For example, "A\nB" under "Mensagem      : " gives "Mensagem      : A", then
// sixteen spaces and "B". An empty text still splits into one empty part, so first() always
// exists.
void bloco(Linhas &l, const QString &rotulo, const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char('\n'));
    l << rotulo + partes.first();
    for (qsizetype i = 1; i < partes.size(); ++i)
        l << (partes[i].startsWith(kRecuo) ? partes[i] : kRecuo + partes[i]);
}

} // namespace

QString Grava_Rejeicoes(const Session &session, const ResultadoConsistencia &r, const QString &path)
{
    // A blank or whitespace-only path writes no file and returns an empty string.
    if (path.trimmed().isEmpty()) return {};
    const QFileInfo fi(path);
    // completeBaseName drops only the last extension, so "dir/prog.v1.txt" becomes
    // "dir/prog.v1.rej". A path with no extension just gets ".rej" appended. A bare name like
    // "a.txt" becomes "./a.rej", because path() is "." there.
    const QString destino = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".rej");
    const QString cmp = session.Competencia_Atual;
    const QString branco = QStringLiteral(" ");

    // Written as the lines come: a state's findings do not fit in memory as one text.
    OutputFile f(destino);
    f.create();
    // The writer buffers and records a failed write; commit() reports it.
    Linhas l{[&](const QString &linha) { f.write(toAnsi(linha) + "\r\n"); }};
    // The heading line: when the file was written, the title, and the system version from the
    // session.
    l << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
             QStringLiteral("              - Consistência da Programação -              Versão: ") +
             session.Versao_Sistema;
    l << branco;
    // The introduction tells the user that ERRO items stay out of the export. It also says that
    // (AVISO) lines are not errors, and that only a new consistency run clears an item's ERRO
    // mark.
    l << QStringLiteral("ATENÇÃO: Este relatório consiste a programação e marca o procedimento rejeitado com código "
                        "de erro.");
    l << QStringLiteral("         O procedimento marcado com ERRO não será exportado para o KWT.");
    l << QStringLiteral("         Corrija o procedimento na tela ELABORAR PQX conforme as instruções abaixo.");
    l << QStringLiteral("         Depois execute novamente a rotina de CONSISTÊNCIA.");
    l << QStringLiteral(
        "ATENÇÃO: As mensagens com a marcação (AVISO) não são um erro! servem para um aviso do sistema.");
    l << QStringLiteral("IMPORTANTE: A simples alteração do procedimento na tela ELABORAR PQX não elimina o código de "
                        "ERRO do procedimento.");
    l << QStringLiteral("TEM QUE EXECUTAR NOVAMENTE A ROTINA DE CONSISTENCIA PARA O SISTEMA AVALIAR SE O PROCEDIMENTO "
                        "FOI CORRIGIDO.");
    l << branco;
    l << QStringLiteral("Possiveis Mensagens de Rejeição");
    l << branco;
    // The help of every message, taken from kAjudas in table order, before any finding is listed.
    for (const Ajuda &a : kAjudas) {
        bloco(l, QStringLiteral("Mensagem      : "), QString::fromUtf8(a.mensagem));
        bloco(l, QStringLiteral("Ação do PQXZEL: "), QString::fromUtf8(a.acao));
        bloco(l, QStringLiteral("Para resolver : "), QString::fromUtf8(a.resolver));
        l << branco;
    }
    // The values grid has its own help block. Its last lines name the current competence and the
    // BDKWT version from the session, so the user can check that the right table was imported.
    l << QStringLiteral(" ----- TABELA DE VALORES --------");
    bloco(l, QStringLiteral("Mensagem      : "),
          QStringLiteral("Valores próprios negativos ou não permitidos na competência, valor federal de eletiva "
                         "informado\nfora das regras da portaria, valor próprio sem valor de referência WOKLIB."));
    bloco(l, QStringLiteral("Ação do PQXZEL: "),
          QStringLiteral("Lista o valor em \"INCONSISTENCIAS ENCONTRADAS NO CADASTRO DE VALORES\"; o arquivo de "
                         "valores (VTP)\nnão é gerado enquanto houver valor inválido."));
    bloco(l, QStringLiteral("Para resolver : "),
          QStringLiteral("Abra VALORES VIGENTES DOS PROCEDIMENTOS (ou o complemento federal de outros municípios, "
                         "quando o\ngestor da linha for outro município), corrija o valor indicado e grave.\n") +
              QStringLiteral("Tenha certeza de estar com o BDKWT correto para a competência : ") + cmp +
              QStringLiteral("\nBDKWT utilizado : ") + session.Versao_BDKWT);
    l << branco;
    l << QStringLiteral("INCONSISTENCIAS ENCONTRADAS NO CADASTRO DE VALORES");
    // Column titles for the values findings, in the same order as the first two arguments
    // linhaAchado gets below.
    l << QStringLiteral("Gestor |") + QStringLiteral(" Financ. |") + QStringLiteral(" Procedim|") +
             Alinha_Esquerda(QStringLiteral(" Descrição"), 61) + QStringLiteral("|") + QStringLiteral(" Mensagem");
    // Every values finding is listed, with no filter for warnings.
    for (const Achado &a : r.valores)
        l << linhaAchado(a.unidade, a.financ, a);
    // Three blank lines separate the values section from the programming section.
    l << branco << branco << branco;
    l << QStringLiteral("INCONSISTENCIAS ENCONTRADAS NO ORCAMENTO");
    // Column titles for the programming findings: financing first, then the establishment column.
    l << QStringLiteral("Financ |") + QStringLiteral(" RZOL    |") + QStringLiteral(" Procedim|") +
             Alinha_Esquerda(QStringLiteral(" Descrição"), 61) + QStringLiteral("|");
    for (const Achado &a : r.programacao)
        if (!a.aviso) l << linhaAchado(a.financ, a.unidade, a);
    l << branco << branco;

    // Must come after the last line. The path is returned only when commit does not throw, so a
    // caller that gets destino back has the complete file.
    f.commit();
    return destino;
}

} // namespace pqx
