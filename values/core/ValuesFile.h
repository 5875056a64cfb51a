#pragma once
// The values file (.VTP) that KWT, ZORH and other installations read: a header and one 56-character
// record per own or federal complement, every line then sealed with the line-seal library. The
// file is built beside its final name and put in place only when complete and sealed.
#include "base/Session.h"
#include "ui/core/Aviso.h"
#include "base/Money.h"
#include "values/core/ArquivoValores.h"

#include <QString>
#include <QStringList>

namespace pqx
{

class Progress;

struct ResultadoVTP {
    bool ok = false;
    QStringList erros;     // why the file was not written (the database problems found, in order)
    bool gravacao = false; // the file itself could not be written (erros says why)
    int registros = 0;     // value records written (header not counted)
    QList<Aviso> avisos;   // shown before the outcome (the seal library's wrong version)
};

// "Valores_" + competence + ".VTP"
QString Nome_Arquivo_Valores(const QString &competencia);

// Municipality of the installation's records: CTR_MN, or its federal unit + "0000" for "E", "R", "D".
QString Municipio_VTP(const QString &tipo, const QString &ctrMn);

// One local values row (S_VPA with its procedure) as the values file writer reads it.
struct ValoresProcedimentoVTP {
    QString codigo;           // with its check digit
    QString eletiva;          // PA_ELETIVA
    QString maximo;           // maximum federal percentage, from 202501; empty before
    QString competenciaValor; // VPA_CMP
    Money proprioSA, proprioSH, proprioSP;
    Money federalSA, federalSH, federalSP;
    Money refSA, refSH, refSP;
};

// The rules competence of the writer: the session's current competence, else the file's.
QString Competencia_Regras_VTP(const AppContext &ctx, const QString &competencia);

// The federal parts the file carries for the row under the rules of competence w: zero in the
// competences and for the procedures that take none.
void Ajusta_Federal_VTP(ValoresProcedimentoVTP &v, const QString &w);

// Why the writer refuses the row under the rules of competence w (its message, the one the
// consistency check shows too); empty when the row goes into the file.
QString Recusa_Valores_VTP(const ValoresProcedimentoVTP &v, const QString &w);

// Why the writer refuses the federal complement of a municipality of the federal unit
// (S_COMPL_FEDERAL) under the rules of competence w; empty when it goes into the file.
QString Recusa_Complemento_VTP(const QString &ibge, const QString &procedimento, const QString &eletiva,
                               const QString &competenciaValor, Money sa, Money sh, Money sp, Money refSA, Money refSH,
                               Money refSP, const QString &w);

// Writes and seals the values file of the competence (CTR_MVM when the control record exists).
// Shows only the library-version warning; every other reason comes back in erros. On failure
// no file is left at path (an existing one is kept as it was).
ResultadoVTP Grava_Arquivo_Valores(AppContext &ctx, const QString &path, const QString &competencia,
                                   Progress &progress);

struct ExportacaoValores {
    enum class Desfecho { Gerado, BdkwtInvalido, SemCaminho, Falhou };
    Desfecho desfecho = Desfecho::Falhou;
    ResultadoVTP vtp; // the writer's result once it ran
    bool ok() const { return desfecho == Desfecho::Gerado; }
};

// The export of the values window pair and of the command line: the national-tables version
// check, the path check and the writer. The caller shows Mensagem_Exportacao_Valores.
ExportacaoValores Exporta_Arquivo_Valores(AppContext &ctx, const QString &path, Progress &progress);

// The national tables are not the working competence's: the exports refuse to start.
Aviso Aviso_BDKWT_Invalido(const Session &session);

// The values file was not written: the failure, with the problems found (erros) after it; when
// the file itself could not be written (gravacao), why, without the advice to run the check.
Aviso Aviso_VTP_Nao_Gerado(const QStringList &erros, bool gravacao = false);

// The message that ends the export, from its result (the session gives the kit's version and the
// current competence).
Aviso Mensagem_Exportacao_Valores(const Session &session, const ExportacaoValores &r);

} // namespace pqx
