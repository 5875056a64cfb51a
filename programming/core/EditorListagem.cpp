// The text file of possible and programmed procedures with the rejections ("Gerar Arq.").
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "base/Formats.h"
#include "programming/core/Consultas.h"
#include "programming/core/EditorPQX.h"

#include <QDateTime>

namespace pqx
{

namespace
{
// A negative count, as when a text is wider than its column, gives no padding.
QString espacos(qsizetype n) { return QString(qMax<qsizetype>(0, n), QLatin1Char(' ')); }

QString semBrancosEsquerda(const QString &t)
{
    qsizetype i = 0;
    while (i < t.size() && t.at(i) == QLatin1Char(' '))
        ++i;
    return t.mid(i);
}

// Leading blanks are stripped before padding: " 12" with n 6 gives four blanks and "12"; a text
// longer than n is not cut.
QString alinhaDireita(const QString &text, int n)
{
    const QString t = semBrancosEsquerda(text);
    return espacos(n - t.size()) + t;
}

const QString kCabDescricao = QStringLiteral("Descrição") + espacos(52) + QLatin1Char('|');

// Row 0 holds the titles; a grid counts as empty when no later row has a non-blank code.
template <typename Grade> bool temLinhas(const Grade &g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        if (!g.cell(C_CODIGO, r).trimmed().isEmpty()) return true;
    return false;
}

void secaoFinanciamento(QStringList &out, const GradeProgramacao &g, const QString &nome)
{
    if (!temLinhas(g)) {
        out << QStringLiteral(" ") << QStringLiteral(" NAO CONSTAM PROCEDIMENTOS ") + nome << QStringLiteral(" ");
        return;
    }
    out << QStringLiteral(" ");
    // A blank and the financing name, padded to nine characters.
    const QString campoFin = (QLatin1Char(' ') + nome).leftJustified(9, QLatin1Char(' '));
    for (int r = 1; r < g.rowCount(); ++r) {
        const Linha_Programacao &linha = g.linha(r);
        const QString code = linha.codigo;
        if (code.isEmpty()) continue;
        const QString desc = semBrancosEsquerda(linha.descricao);
        // Programmed rows are flagged "Progr."; others get six blanks so the columns stay aligned.
        QString l = QLatin1Char(' ') + (linha.programada() ? QStringLiteral("Progr.") : espacos(6));
        l += campoFin;
        l += code + espacos(3);
        l += desc.left(57) + espacos(5);
        // The description field is 62 wide whatever its length: 20 characters get 5 plus 37
        // blanks, 70 are cut to 57 and get 5.
        l += espacos(57 - desc.size()) + alinhaDireita(Texto_Celula(linha, C_FISICO), 6) + espacos(2);
        l += alinhaDireita(Texto_Celula(linha, C_UNITARIO), 10) + espacos(2);
        l += alinhaDireita(Texto_Celula(linha, C_ORCADO), 12) + espacos(3);
        l += Texto_Celula(linha, C_APURACAO);
        out << l;
    }
}

void linhasLista(QStringList &out, const GradeTexto &g)
{
    out << QStringLiteral("Financ |  ") + QStringLiteral("Procedim |") + kCabDescricao + QStringLiteral("Mensagem");
    // Up to the row count, as the list always did: it ends with two blank lines.
    for (int r = 1; r <= g.rowCount(); ++r) {
        const QString fin = g.cell(0, r);
        // "FAEC" is one character longer than "PAB" or "MAC", so it gets one blank less to keep
        // the code column aligned.
        out << QLatin1Char(' ') + fin + espacos(3) + (fin == QLatin1String("FAEC") ? espacos(1) : espacos(2)) +
                   g.cell(1, r) + espacos(3) + g.cell(2, r) + espacos(3) + g.cell(3, r) + espacos(5);
    }
}
} // namespace

// A header with date, time, competence and establishment, one section per financing grid, then the
// rejection and not-converted lists.
QStringList Linhas_Arquivo_Possiveis(const EditorPQX &ed, const QString &dataHora)
{
    QStringList out;
    out << dataHora + QStringLiteral("      - Procedimentos Possiveis/Programados -              Versão: ") +
               ed.session().Versao_Sistema;
    out << QStringLiteral(" ");
    out << QStringLiteral("Competencia    : ") + ed.competenciaTexto();
    out << QStringLiteral("Estabelecimento: ") + ed.codigo + QStringLiteral(" - ") + ed.nomeFantasia;
    out << QStringLiteral(" ");
    out << QStringLiteral("Status |") + QStringLiteral("Financ |") + QStringLiteral("Procedim |") + kCabDescricao +
               QStringLiteral("Fisico |") + QStringLiteral("Medio/Unit |") + QStringLiteral("Orçamentario |") +
               QStringLiteral(" Apuração |");
    for (int g = 0; g < 3; ++g)
        secaoFinanciamento(out, ed.grade(g), EditorPQX::nomeGrade(g));

    const GradeTexto &rej = ed.rejeicoes;
    if (!temLinhas(rej)) {
        // In normal mode an empty rejection list prints nothing at all.
        if (ed.Modo_Possiveis)
            out << QStringLiteral(" ") << QStringLiteral(" NAO CONSTAM PROCEDIMENTOS REJEITADOS")
                << QStringLiteral(" ");
    } else {
        out << QStringLiteral(" ")
            << QStringLiteral("Relacao dos procedimentos que este estabelecimento nao pode programar")
            << QStringLiteral(" ");
        linhasLista(out, rej);
    }
    const GradeTexto &nc = ed.naoConvertidos;
    if (!temLinhas(nc)) {
        out << QStringLiteral(" ")
            << QStringLiteral(" TODOS OS PROCEDIMENTOS FORAM CONVERTIDOS PARA A TABELA UNIFICADA")
            << QStringLiteral(" ");
    } else {
        out << QStringLiteral(" ")
            << QStringLiteral("Relacao dos procedimentos NAO CONVERTIDOS para a tabela Unificada")
            << QStringLiteral(" ");
        linhasLista(out, nc);
    }
    out << QStringLiteral(" ");
    return out;
}

void Gera_Arquivo_Possiveis(const EditorPQX &ed, const QString &path)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The file is stamped with the current date and time.
    writeTextFile(path, Linhas_Arquivo_Possiveis(ed, now.toString(kFormatoData) + QLatin1Char(' ') +
                                                         now.toString(kFormatoHoraLonga)));
}

} // namespace pqx
