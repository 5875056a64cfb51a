#pragma once
// The decisions of the rules, written once. Each road (SqlRules asking the database call by call,
// RulesCache answering from memory) only gathers the facts a rule needs and passes them here, so
// that the two can never decide differently. Nothing here reads the database.
#include "base/Money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace pqx
{

// --- date cut-offs ----------------------------------------------------------------------------
bool Regra_Servico_Vigente(const QString &cmp);              // services/classifications checked from 200809
bool CBO_Por_Quatro_Digitos(const QString &cmp);             // in 200809 four equal digits of an occupation match
bool CBO_Apenas_Advertencia(const QString &cmp);             // before 200809 a missing occupation only warns
bool Tipo_Prestador_Vigente(const QString &cmp);             // the provider type is checked before 201501
bool Regra_Vigente(const QString &rule, const QString &cmp); // rule 0004 counts from 201409
bool Isencao_3802_3806_Vigente(const QString &cmp);          // habilitations 3802-3806 alone exempt from 202507
bool Periodo_Sem_Eletivas(const QString &cmp);               // 202207 to 202302: no procedure is elective
bool CNRAC_Por_Codigo(const QString &cmp);                   // before 200801 CNRAC is a fixed list of codes
bool Habilitacao_1515_3805_Vigente(const QString &cmp);      // the 1515/3805 exception counts from 202603
bool Incremento_Estabelecimento_Vigente(const QString &cmp); // the establishment increment from 202511

// --- habilitations ----------------------------------------------------------------------------
bool Eh_Habilitacao_3802_3806(const QString &ha);
// The habilitation 0505 pairs with service 131 in one of these classifications.
bool Classificacao_Servico_0505(const QString &csf);

struct ExigenciaHabilitacao {
    QString grupo, habilitacao;
};
using ExigenciasHabilitacao = QList<ExigenciaHabilitacao>; // ordered by group, habilitation
using TemHabilitacao = std::function<bool(const QString &ha)>;

// True when every requirement is one of 3802-3806 (and there is one).
bool So_3802_3806(const ExigenciasHabilitacao &req);
// A group whose habilitations the establishment holds all, the 3802-3806 exemption, or an
// authorisation for any required habilitation.
bool Decide_Habilitacao(const ExigenciasHabilitacao &req, const QString &cmp, bool temAlguma, const TemHabilitacao &tem,
                        const TemHabilitacao &autorizada);

// --- increments -------------------------------------------------------------------------------
using IncrementosProcedimento = QList<QPair<QString, Money>>; // habilitation, percent
// The 0505 case: rule 0002 with habilitation 0505 and service 131 (classification 006/007).
bool Caso_0505(bool regra0002, bool tem0505, bool servico131);
// Highest of 2701/2702 compounded with the highest of the others the establishment holds; 0505
// counts only in its case when the procedure has rule 0002.
Money Decide_Incremento(const IncrementosProcedimento &rows, const TemHabilitacao &tem, bool regra0002, bool caso0505);

// --- the other checks -------------------------------------------------------------------------
// exigidos: service + classification pairs the procedure accepts; any pair the establishment has.
bool Decide_Servico(const QString &cmp, const QStringList &exigidos, bool estabTemServico,
                    const std::function<bool(const QString &par)> &estabTem);
bool CBO_Corresponde(const QString &aceito, const QString &tem, const QString &cmp);
// dispensa: the service check passed and the procedure asks for a service; exige: the procedure
// accepts some occupation; estabTem: the establishment has some; casa: one of them matches.
bool Decide_CBO(bool dispensa, bool exige, bool estabTem, const std::function<bool()> &casa);
bool Decide_Tipo_Prestador(const QString &cmp, const QStringList &aceitos, const QString &tipo);
bool Decide_Gestao_Tabela(bool encontrado, const QString &cpx, const QString &ctf);
QString Decide_Financiamento(bool caso0505, bool encontrado, const QString &ctf);
bool Decide_CNRAC(const QString &code, const QString &cmp, const QString &paCnrac);
bool Decide_Eletiva(const QString &cmp, bool encontrado, const QString &paEletiva, const QString &paDoc);

} // namespace pqx
