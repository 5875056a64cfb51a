#pragma once
// The export of the working competence to the outpatient information system: the preparation and
// consistency check before the establishment list, and the export of the marked establishments
// to the programming file (.IMP) and the values file. Shared by the window and the command line.
#include "base/Session.h"
#include "ui/core/Aviso.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pqx
{

class Progress;

// Opening of the export. abreConsistencia runs the consistency check (the window, or the check
// without window on the command line) with the consistency mode already "EXP"; false when the
// check did not finish.
enum class AberturaKwt {
    Pronta,           // the user may choose the establishments
    ProntaComAchados, // the same, after the user chose to export although the check found alerts or errors
    KitInvalido,      // the national tables are not the working competence's (the caller shows
                      // Aviso_BDKWT_Invalido): the export stays disabled
    Desistiu          // the user declined to export with findings: the window closes
};
// Its notices (the work about to start, a pass that could not run) go to avisar as they are made,
// before the check opens.
AberturaKwt Abre_Exportacao_Kwt(AppContext &ctx, const std::function<bool()> &abreConsistencia,
                                const std::function<void(const QList<Aviso> &)> &avisar);

// The name field takes only letters and digits, at most 8.
bool Nome_Arquivo_Digitavel(const QString &nome);
// "OK" of the name dialog: a name is required, and an existing NAME.IMP in the folder is replaced
// after the user agrees (only once the new file is whole). Not ok keeps the dialog open, after the
// notices are shown.
struct ConfirmacaoNome {
    bool ok = false;
    QList<Aviso> avisos;
};
ConfirmacaoNome Confirma_Nome_Arquivo(AppContext &ctx, const QString &pasta, const QString &nome);

struct EscolhaArquivo {
    QString pasta, nome; // nome without extension
};
// Shows the name dialog; nullopt when cancelled.
using EscolheNomeArquivo = std::function<std::optional<EscolhaArquivo>()>;

// Writes the values file of the competence; false with the reasons in erros. Empty: the values
// file writer.
using GravaValores = std::function<bool(AppContext &, const QString &arquivo, const QString &cmp, QStringList &erros)>;

struct ResultadoExportacaoKwt {
    bool programacao = false; // the .IMP was written
    bool valores = false;     // the values file was written
    QString arquivoProgramacao, arquivoValores;
    int itens = 0;
    // What the user is told, in order: the failures on the way, then the ending ("SUCESSO" or
    // which file was not made).
    QList<Aviso> avisos;
};

// The export button for the marked establishment codes. The programming file appears only when
// every line was written; a failure leaves neither it nor a values file. Only the name dialog
// (escolhe) talks to the user; the messages come back in the result.
ResultadoExportacaoKwt Exporta_Kwt(AppContext &ctx, const QStringList &marcados, const EscolheNomeArquivo &escolhe,
                                   Progress &progress, const GravaValores &gravaValores = {});

// The old values file (.VPA) of competences before 201208; false with the failure in avisos.
bool Grava_Valores_Antigos(AppContext &ctx, const QString &arquivo, const QString &cmp, QList<Aviso> &avisos);

inline const QString MSG_PQX_NAO_GERADO = QStringLiteral("ARQUIVO PQX NÃO FOI GERADO!");
inline const QString MSG_ARQUIVOS_GERADOS = QStringLiteral("ARQUIVOS (PQX E VALORES) GERADOS COM SUCESSO !");

} // namespace pqx
