#pragma once
// The import of a values file written by another installation: the managers found in it, and
// the storing of the marked ones, all or nothing, followed by the re-pricing of the programming.
#include "base/Session.h"
#include "programming/core/RecalculaProgramacao.h"
#include "ui/core/Aviso.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pqx
{

class Progress;

// Working competence C, installation type and code M (the federal unit + "0000" for "E", "R",
// "D"), from the control record; C empty when it cannot be read.
struct EstadoValores {
    QString competencia, tipo, municipio;
};
EstadoValores Le_Estado_Valores(AppContext &ctx);

struct GestorArquivo {
    bool importar = true;
    QString codigo;
    QString nome;
    bool jaExiste = false;
};

// Lines up to the first empty one, header included. Throws Falha when the file cannot be read,
// its header carries another competence or a line has another length.
int Total_de_linhas_do_arquivo(const QString &path, const QString &competencia);

struct ListaGestores {
    QString competenciaArquivo;
    bool competenciaOk = false;
    QList<GestorArquivo> gestores;
};
// The managers of the file in the order found; log lines are appended to log.
ListaGestores Apresenta_gestores_Arquivo(AppContext &ctx, const QString &path, const EstadoValores &e, bool marcaTodos,
                                         QStringList &log, Progress &progress);

// The lines whose seal fails, numbered as the seal library counts them (a line ends at LF); empty
// when every line carries its seal. Throws Falha when the file cannot be read.
QList<qint64> Linhas_Selo_Invalido(const QString &path);
// "O selo do arquivo F não confere nas linhas 3, 7." (the first lines, and how many more).
QString Texto_Selo_Invalido(const QString &path, const QList<qint64> &linhas);

struct ResultadoImportacaoValores {
    bool importado = false;
    // Not empty when the seal of some lines failed and the user chose to import all the same:
    // the ending says so.
    QString seloInvalido;
    // Why it was not imported, in the order the window shows them (the last one: "NÃO FOI
    // POSSÍVEL IMPORTAR O ARQUIVO").
    QList<Aviso> avisos;
    ResultadoRecalculo recalculo; // the re-pricing after an import
};

// The whole import of the window's button: path checks, line count, the seal of every line (when
// one fails, the lines are named and the import goes on only if the user says so; the answer
// that stands is No), storing the records of the marked managers in one transaction (nothing
// stored on any failure) and re-pricing. When it was
// imported the caller says so: msg::valoresImportados, or what the passes left when the
// re-pricing is not ok.
ResultadoImportacaoValores ImportaValores(AppContext &ctx, const QString &path, const EstadoValores &e,
                                          const QList<GestorArquivo> &gestores, QStringList &log, Progress &progress);

namespace msg
{
inline QString valoresImportados() { return QStringLiteral("O ARQUVIO DE VALORES(VTP) FOI IMPORTADO COM SUCESSO!"); }
// The ending of an import that went through: valoresImportados, and the seal's failure when the
// user chose to import all the same.
QString fimImportacaoValores(const ResultadoImportacaoValores &r);
} // namespace msg

// The passes after new values (values and increments), with the status texts of the values windows.
PassosRecalculo Passos_Valores_Programacao(Progress &progress);

} // namespace pqx
