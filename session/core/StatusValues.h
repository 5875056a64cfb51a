#pragma once
// The program-wide values read from the control record S_CTR, which the main window shows in its
// status bar and every window reads from the session.
#include "base/Session.h"
#include "ui/core/Aviso.h"

#include <QString>
#include <optional>

namespace pqx
{

// "JAN" .. "DEZ"; empty outside 1..12.
QString Mes_Abreviado(int month);
// "MAR/2006" for "200603"; "XXX/XXXX" when the text is not a competence.
QString Rotulo_Competencia(const QString &competencia, bool *ok = nullptr);
// "201208" up to the competence "201207" (as text), "201207" afterwards.
QString Competencia_Corte_Compl(const QString &competencia);

// Loads Competencia_Atual, Mes_Atual, Ano_Atual, Municipio_Instalacao, Tipo_Gestao,
// Estado_Sistema, Nome_Gestor, AnoMes, Competencia_Corte_Compl and Condicao_Gestao from S_CTR.
// Returns false when the record could not be read into the labels: AnoMes is then "XXX/XXXX"
// and the other status values keep what they had. Never raises.
bool Muda_Label_CMP(AppContext &ctx);
// Tipo_Gestao and Condicao_Gestao ("EP", "MN", "PG", "PA" or the raw type). Never raises.
void Atualiza_Condicao_Gestao(AppContext &ctx);
// Whether the current competence has procedure details. When it has none, aviso is the error that
// says to import the kit again, for the caller to show; tables that cannot be read refuse with the
// database's reason.
struct DetalhesCmp {
    bool ok = false;
    std::optional<Aviso> aviso;
    explicit operator bool() const { return ok; }
};
DetalhesCmp Verifica_Detalhes_CMP(AppContext &ctx);
// What the status bar shows when the database holds no kit version.
inline const QString kBdkwtNaoEncontrado = QStringLiteral("Não Encontrado no Cadastro");
// Description of the national-tables kit version (S_CDN table "55"), or "Não Encontrado no Cadastro".
QString Descricao_Versao_BDKWT(AppContext &ctx);

// Main window caption for the manager name.
QString tituloJanelaPrincipal(const QString &nomeGestor);

} // namespace pqx
