/*
 * Keeps the elective-procedure list as a grid of five-cell rows, with row 0 always the title row
 * of the competence. Loading skips the file's first line and puts the computed title row in its
 * place. Saving keeps row 0 first, sorts the data rows by code and writes every row as five
 * ";"-joined cells. Inclusion refuses blank codes and codes already present.
 */
#include "values/core/ListaEletivas.h"
#include "base/Competencia.h"
#include "base/OutputFile.h"
#include "base/TextFile.h"
#include "base/Encoding.h"
#include "programming/core/Consultas.h"

#include <QFile>
#include <algorithm>

namespace pqx
{

namespace
{
LinhaEletiva cinco(LinhaEletiva l)
{
    // Each row is padded with empty cells or cut so it has exactly five cells.
    while (l.size() < 5)
        l << QString();
    return l.mid(0, 5);
}
} // namespace

bool Percentuais_Na_Lista(const QString &cmp) { return Competencia::de(cmp) >= Calendario::inicioPercentuaisAmpliados; }

LinhaEletiva Titulos_Lista_Eletivas(const QString &cmp)
{
    if (!Percentuais_Na_Lista(cmp)) return {QStringLiteral("Procedimento"), QStringLiteral("Descrição"), {}, {}, {}};
    return {QStringLiteral("Procedimento"), QStringLiteral("Descrição"), QStringLiteral("% Amb."),
            QStringLiteral("% Hosp."), QStringLiteral("% Prof.")};
}

QList<LinhaEletiva> Carrega_Lista_Eletivas(const QString &path, const QString &cmp)
{
    QList<LinhaEletiva> out{Titulos_Lista_Eletivas(cmp)};
    QFile f(path);
    // If the file cannot be opened, the grid holds only the title row.
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // Index 0 is the file's own title line, which is replaced by the title row of the competence.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        QByteArray l = linhas.at(i);
        // Splitting at "\n" leaves the "\r" of CRLF lines, which is removed here.
        if (l.endsWith('\r')) l.chop(1);
        if (l.trimmed().isEmpty()) continue;
        out << cinco(fromAnsi(l).split(QLatin1Char(';')));
    }
    return out;
}

void Grava_Lista_Eletivas(const QString &path, QList<LinhaEletiva> linhas)
{
    // Sorting from index 1 keeps the title row first. The sort is stable, so rows with equal codes
    // keep their order. Codes compare as untrimmed text.
    if (!linhas.isEmpty())
        std::stable_sort(linhas.begin() + 1, linhas.end(),
                         [](const LinhaEletiva &a, const LinhaEletiva &b) { return a.value(0) < b.value(0); });
    QStringList texto;
    for (const LinhaEletiva &l : linhas)
        texto << cinco(l).join(QLatin1Char(';'));
    writeTextFile(path, texto);
}

InclusaoEletiva Inclui_Eletiva(QList<LinhaEletiva> &linhas, const LinhaEletiva &linha)
{
    const QString codigo = linha.value(0).trimmed();
    if (codigo.isEmpty()) return InclusaoEletiva::NaoPreenchido;
    // The trimmed code is compared against each data row's exact first cell.
    if (!Linhas_Do_Codigo(linhas, codigo).isEmpty()) return InclusaoEletiva::JaInformado;
    linhas << cinco(linha);
    return InclusaoEletiva::Incluida;
}

QString Mensagem_Inclusao(InclusaoEletiva r)
{
    switch (r) {
    case InclusaoEletiva::NaoPreenchido:
        return QStringLiteral("PROCEDIMENTO NÃO PREENCHIDO!");
    case InclusaoEletiva::JaInformado:
        return QStringLiteral("PROCEDIMENTO JÁ INFORMADO!");
    default:
        return {};
    }
}

QList<int> Linhas_Do_Codigo(const QList<LinhaEletiva> &linhas, const QString &codigo)
{
    QList<int> out;
    // The loop starts at 1 so the title row is never returned as a match.
    for (int i = 1; i < linhas.size(); ++i)
        if (linhas.at(i).value(0) == codigo) out << i;
    return out;
}

} // namespace pqx
