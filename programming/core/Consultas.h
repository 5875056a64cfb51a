#pragma once
// The editor's companions without widgets: the procedure consultation, the totals by group and
// the average values of a procedure, each built as the lines its window shows.
#include "base/Session.h"

#include <QDateTime>
#include <QStringList>

namespace pqx
{

// Everything the reference tables say about one code in one competence.
struct ConsultaProcedimento {
    bool encontrado = false; // the procedure is in the table of the competence
    QStringList memo;
    QStringList habilitacoes, servicos, cbos, tiposPrestador; // sorted
};
// Reads in a scope of its own. Throws DbError.
ConsultaProcedimento Consulta_Procedimento(AppContext &ctx, const QString &cmp, const QString &code);

// The registration data of an establishment ("Consulta RZOL"); encontrado false when no row.
struct ConsultaUps {
    bool encontrado = false;
    QString razaoSocial, nomeFantasia, cgcCpf;
    QList<QPair<QString, QString>> dados;           // label, value of the first tab (address hidden from 201511)
    QList<QStringList> cbo, servicos, habilitacoes; // title row first
};
// Reads in a scope of its own. Throws DbError.
ConsultaUps Consulta_UPS(AppContext &ctx, const QString &code);
// Labels of the first tab for the competence (the address and provider type go from 201511).
QStringList Rotulos_UPS(const QString &cmp);
// Title rows of the grids "CBO", "Serv/Class" and "Habilitação".
QList<QStringList> Titulos_Grades_UPS();

// "Totalização por Grupo": the stored programming (status "0") of an establishment by group.
QStringList Totaliza_Grupos(AppContext &ctx, const QString &cmp, const QString &estab, const QString &nome,
                            const QDateTime &agora = QDateTime::currentDateTime());

// Follow-up of one procedure or aggregate by competence with totals and averages. texto is the
// code + " - " + description handed over by the editor; the whole code before " - " is matched.
QStringList Valor_Medio(AppContext &ctx, const QString &estab, const QString &nome, const QString &texto);

// The name written for a name chosen in "Gerar Arquivo" of the totals: a name ending in ".txt" (any
// case) as it is, else the file name cut at its first "." plus ".TXT" (folders keep their dots).
QString Nome_Arquivo_TXT(const QString &chosen);

} // namespace pqx
